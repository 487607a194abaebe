#include "core/BitmapFiles.h"
#include "FileLimits.h"
#include "TestPictures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void AppendLe(QByteArray& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// A bitmap file with a 40-byte info header, the palette and the data as given.
QByteArray BitmapBytes(std::int32_t width, std::int32_t height, int bitCount, std::uint32_t compression,
    const std::vector<QRgb>& palette, const QByteArray& data)
{
    const std::uint32_t offset = 14 + 40 + std::uint32_t(palette.size()) * 4;
    QByteArray bytes("BM");
    AppendLe(bytes, offset + std::uint32_t(data.size()), 4);
    AppendLe(bytes, 0, 4);
    AppendLe(bytes, offset, 4);
    AppendLe(bytes, 40, 4);
    AppendLe(bytes, std::uint32_t(width), 4);
    AppendLe(bytes, std::uint32_t(height), 4);
    AppendLe(bytes, 1, 2);
    AppendLe(bytes, std::uint32_t(bitCount), 2);
    AppendLe(bytes, compression, 4);
    AppendLe(bytes, std::uint32_t(data.size()), 4);
    AppendLe(bytes, 2835, 4);
    AppendLe(bytes, 2835, 4);
    AppendLe(bytes, std::uint32_t(palette.size()), 4);
    AppendLe(bytes, 0, 4);
    for (QRgb colour : palette)
        AppendLe(bytes, colour & 0xFFFFFF, 4);
    return bytes + data;
}

// Every entry white but 1 (red) and 2 (blue): memory the data does not reach
// shows as something other than black whatever it holds.
std::vector<QRgb> WhitePalette(int entries)
{
    std::vector<QRgb> palette(std::size_t(entries), qRgb(255, 255, 255));
    palette[1] = qRgb(255, 0, 0);
    palette[2] = qRgb(0, 0, 255);
    return palette;
}

class BitmapFiles : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QTemporaryDir dir;
};

TEST_F(BitmapFiles, WrittenPictureReadsBackPixelForPixel)
{
    QImage picture = Filled(341, 256, QColor(10, 20, 30));
    picture.setPixelColor(340, 255, QColor(255, 0, 255));
    picture.setPixelColor(0, 0, QColor(1, 2, 3));
    ASSERT_EQ(bitmapfile::Write(picture, Path("round.bmp")), QString());
    const auto read = bitmapfile::Read(Path("round.bmp"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->format(), QImage::Format_RGB32);
    EXPECT_EQ(*read, picture);
}

TEST_F(BitmapFiles, WritesTwentyFourBitsPerPixel)
{
    ASSERT_EQ(bitmapfile::Write(Filled(4, 2, Qt::red), Path("depth.bmp")), QString());
    QFile file(Path("depth.bmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(30);
    EXPECT_EQ(static_cast<int>(head[28]), 24);
}

TEST_F(BitmapFiles, UnreadableFilesGiveNothing)
{
    WriteBmp(Filled(64, 64, Qt::green), Path("whole.bmp"));
    QFile whole(Path("whole.bmp"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    struct Case {
        const char* name;
        QByteArray content;
    };
    const Case cases[] = {
        {"empty.bmp", {}},
        {"header.bmp", bytes.left(54)},
        {"half.bmp", bytes.left(bytes.size() / 2)},
        {"short-by-one.bmp", bytes.left(bytes.size() - 1)},
        {"garbage.bmp", QByteArray(4000, 'x')},
    };
    for (const Case& c : cases) {
        QFile file(Path(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        EXPECT_FALSE(bitmapfile::Read(Path(c.name))) << c.name;
    }
    EXPECT_FALSE(bitmapfile::Read(Path("missing.bmp")));
    EXPECT_TRUE(bitmapfile::Read(Path("whole.bmp")));
}

// A FIFO named like a picture, directly or behind a symlink, must be refused
// without being opened: opening it waits for a writer that may never come.
// The writer here records whether a reader opened the FIFO before the test
// itself does so at the end.
TEST_F(BitmapFiles, FifoIsRefusedWithoutBeingOpened)
{
    const QString fifo = Path("p.bmp");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(fifo, Path("q.bmp")));
    QFile picture(Path("whole.bmp"));
    WriteBmp(Filled(8, 8, Qt::green), picture.fileName());
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    const QByteArray bytes = picture.readAll();

    std::atomic<bool> released{false};
    std::atomic<int> openedByReader{0};
    std::thread writer([&] {
        for (;;) {
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
            if (released)
                break;
            ++openedByReader;
            (void)!::write(fd, bytes.constData(), size_t(bytes.size()));
            ::close(fd);
        }
    });
    for (const char* name : {"p.bmp", "q.bmp"})
        EXPECT_FALSE(bitmapfile::Read(Path(name))) << name;
    released = true;
    const int release = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    writer.join();
    ::close(release);
    EXPECT_EQ(openedByReader, 0);
}

// Run-length data that ends early, or jumps or ends lines short, leaves
// pixels the file does not supply: they are black in every run, never what
// the memory held.
TEST_F(BitmapFiles, RunLengthPixelsTheFileDoesNotSupplyAreBlack)
{
    constexpr std::uint32_t RunLength8 = 1;
    constexpr std::uint32_t RunLength4 = 2;
    const QRgb black = qRgb(0, 0, 0);
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    struct Case {
        const char* name;
        QByteArray file;
        QSize size;
        // Expected colour at (x, y), y from the top.
        std::function<QRgb(int, int)> expected;
    };
    const Case cases[] = {
        // One bottom row of red, then the end of the picture.
        {"one-row-rle8.bmp", BitmapBytes(64, 48, 8, RunLength8, WhitePalette(256), QByteArray::fromHex("40010001")),
            {64, 48}, [&](int, int y) { return y == 47 ? red : black; }},
        // Half a row, end of line, a jump of 4 right and 1 up, 2 blue, end.
        {"short-lines-rle8.bmp",
            BitmapBytes(64, 48, 8, RunLength8, WhitePalette(256),
                QByteArray::fromHex("2001"
                                    "0000"
                                    "00020401"
                                    "0202"
                                    "0001")),
            {64, 48},
            [&](int x, int y) {
                if (y == 47)
                    return x < 32 ? red : black;
                return y == 45 && (x == 4 || x == 5) ? blue : black;
            }},
        // Four bits: a run alternating red and blue, an absolute run of
        // three, then the data simply stops.
        {"cut-rle4.bmp",
            BitmapBytes(16, 8, 4, RunLength4, WhitePalette(16),
                QByteArray::fromHex("0612"
                                    "0003"
                                    "2120")),
            {16, 8},
            [&](int x, int y) {
                if (y != 7 || x >= 9)
                    return black;
                if (x < 6)
                    return x % 2 == 0 ? red : blue;
                return x == 7 ? red : blue;
            }},
    };
    for (const Case& c : cases) {
        QFile file(Path(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.file);
        file.close();
        const auto read = bitmapfile::Read(Path(c.name));
        ASSERT_TRUE(read) << c.name;
        ASSERT_EQ(read->size(), c.size) << c.name;
        for (int y = 0; y < read->height(); ++y)
            for (int x = 0; x < read->width(); ++x)
                ASSERT_EQ(read->pixel(x, y), c.expected(x, y)) << c.name << " at " << x << ", " << y;
    }
}

// Sizes whose products overflow 64 bits are refused, not computed with.
TEST_F(BitmapFiles, HugeDeclaredSizesAreRefused)
{
    const QByteArray file = BitmapBytes(2147483647, 2147483647, 32, 0, {}, QByteArray(16, '\0'));
    ASSERT_EQ(file.size(), 70);
    QFile out(Path("huge.bmp"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();
    EXPECT_FALSE(bitmapfile::Read(Path("huge.bmp")));
}

TEST_F(BitmapFiles, FailedWriteReportsAndCreatesNothing)
{
    const QString path = Path("no/such/folder/x.bmp");
    EXPECT_NE(bitmapfile::Write(Filled(4, 4, Qt::red), path), QString());
    EXPECT_FALSE(QFile::exists(path));
}

// A folder that takes no new file, holding a picture file we may write: the
// save goes in place, and a disk that cannot take the new picture must leave
// the old one whole (it used to hold the first 4096 bytes of the new one).
TEST_F(BitmapFiles, InPlaceWriteThatCannotFitKeepsTheOldFile)
{
    const QString path = Path("old.bmp");
    ASSERT_EQ(bitmapfile::Write(Filled(16, 16, Qt::green), path), QString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray old = file.readAll();
    file.close();
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions(0x6666)));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x5555)));
    QString message;
    {
        const FileSizeLimit limit(4096);
        AsUnprivileged([&] { message = bitmapfile::Write(Filled(341, 256, Qt::red), path); });
    }
    EXPECT_NE(message, QString());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.bmp"});

    // Where it fits, the same save goes through in place.
    AsUnprivileged([&] { message = bitmapfile::Write(Filled(8, 8, Qt::red), path); });
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(message, QString());
    const auto read = bitmapfile::Read(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, Filled(8, 8, Qt::red));
}

}  // namespace
