#include "BitmapFiles.h"
#include "FileLimits.h"
#include "TestPictures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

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

    std::atomic<bool> released {false};
    std::atomic<int> openedByReader {0};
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
