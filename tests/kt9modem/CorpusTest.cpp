// The picture corpus itself: the photographs load and resample faithfully, the card's
// line pairs are where it says they are.

#include "Corpus.h"

#include <gtest/gtest.h>

namespace kt9::corpus {
namespace {

TEST(Corpus, EveryPhotographAtAnySize)
{
    for (const QString& name : PhotoNames()) {
        EXPECT_FALSE(Photo(name).isNull()) << name.toStdString();
        for (QSize size : {QSize(341, 256), QSize(800, 616), QSize(160, 120)})
            EXPECT_EQ(Photo(name, size).size(), size) << name.toStdString();
    }
    EXPECT_TRUE(Photo("nonexistent").isNull());
}

TEST(Corpus, LanczosKeepsFlatAreasAndEdges)
{
    QImage halves(400, 300, QImage::Format_RGB32);
    halves.fill(qRgb(20, 200, 90));
    for (int y = 0; y < 300; ++y)
        for (int x = 200; x < 400; ++x)
            halves.setPixel(x, y, qRgb(230, 10, 140));
    const QImage small = Lanczos(halves, QSize(100, 75));
    EXPECT_EQ(small.pixel(10, 40), qRgb(20, 200, 90));
    EXPECT_EQ(small.pixel(90, 40), qRgb(230, 10, 140));
    // Beyond the kernel's reach the colours are exact, and the edge stays sharp and in place.
    EXPECT_EQ(small.pixel(46, 40), qRgb(20, 200, 90));
    EXPECT_EQ(small.pixel(54, 40), qRgb(230, 10, 140));
    EXPECT_GT(qGreen(small.pixel(49, 40)), 180);
    EXPECT_LT(qGreen(small.pixel(50, 40)), 30);
}

TEST(Corpus, ResolutionCardLinePairsHaveFullContrast)
{
    for (QSize size : {QSize(341, 256), QSize(320, 240), QSize(800, 616)}) {
        const QImage card = ResolutionCard(size);
        const std::vector<LinePairs> patches = ResolutionCardLinePairs(size);
        ASSERT_GE(patches.size(), 12u);
        for (const LinePairs& patch : patches) {
            EXPECT_TRUE(card.rect().contains(patch.area));
            EXPECT_DOUBLE_EQ(LinePairContrast(card, patch), 255);
        }
        // A grey picture shows no line pairs.
        QImage grey(size, QImage::Format_RGB32);
        grey.fill(qRgb(128, 128, 128));
        EXPECT_DOUBLE_EQ(LinePairContrast(grey, patches.front()), 0);
    }
}

}  // namespace
}  // namespace kt9::corpus
