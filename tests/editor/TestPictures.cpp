/*
 * Makes, saves and measures in-memory pictures, so tests can check exact pixels.
 */
#include "TestPictures.h"

#include <gtest/gtest.h>

QImage Filled(int width, int height, QColor color)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(color);
    return picture;
}

void WriteBmp(const QImage& picture, const QString& path)
{
    // A failed ASSERT leaves only this helper; the calling test runs on with the failure recorded.
    ASSERT_TRUE(picture.save(path, "BMP")) << path.toStdString();
}

int CountColor(const QImage& picture, QColor color)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += picture.pixelColor(x, y) == color ? 1 : 0;
    return count;
}
