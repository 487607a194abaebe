/*
 * Checks the 374-byte settings record and its way to and from PELMAR.KT9. The tests set shared
 * settings such as PortNumber and CallSign, call EncodeSettings or SaveSettings and compare raw
 * bytes, or they prepare bytes, run DecodeSettings or LoadSettings and compare the settings.
 * Encoding also depends on what earlier calls left in the record, such as the bytes behind a short
 * text, so the order of calls within a test matters. The later tests turn to the file itself, with
 * links, withdrawn write permission and size limits, and expect a failed save to keep the old
 * content.
 */
#include "core/SettingsFile.h"
#include "CoreFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tests compare the whole list dialogs.shown with one of these messages, so title and text must
// match exactly, including the CR LF, and a second dialog would fail the test too.
const ShownMessage LoadMessage{
    "Information", "Fehler beim laden der Datei PELMAR.KT9\r\nDatei beschädigt oder nicht vorhanden."};
const ShownMessage SaveMessage{"Warnung", "Fehler bei schreiben der Datei PELMAR.KT9"};

// The settings file lives in the fresh start directory.
class SettingsFile : public CoreTest {
protected:
    QString path() const { return startDir.filePath("PELMAR.KT9"); }
    // A file that cannot be opened gives the same empty array as an empty file, so tests check the
    // size or the full content.
    QByteArray fileBytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The ASSERT macros need a void function and leave only this helper, not the calling test. The
    // QFile is closed on return, so the bytes are written out before the next load.
    void writeFile(const QByteArray& bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // The record of the defaults, with some fields changed.
    QByteArray defaultRecord() const { return EncodeSettings(); }
};

TEST_F(SettingsFile, DefaultsGiveTheDocumentedBytes)
{
    SaveSettings();
    const QByteArray bytes = fileBytes();
    ASSERT_EQ(bytes.size(), 374);
    // Numbers are stored low byte first: 0x65 0x00 is port 101, the default that the missing-file
    // test expects as well.
    EXPECT_EQ(bytes.mid(4, 2), QByteArray::fromHex("6500"));
    EXPECT_EQ(bytes.mid(6, 16), QByteArray(16, '\0'));
    EXPECT_EQ(bytes.mid(22, 81), QByteArray(81, '\0'));
    EXPECT_EQ(bytes.mid(103, 2), QByteArray::fromHex("0101"));
    EXPECT_EQ(bytes.mid(105, 2), QByteArray::fromHex("6400"));
    EXPECT_EQ(bytes.mid(107, 2), QByteArray::fromHex("1501"));
    EXPECT_EQ(bytes.mid(109, 1), QByteArray::fromHex("01"));
    // The banner: a length byte and that many characters of one line.
    const int bannerLength = std::uint8_t(bytes[110]);
    EXPECT_GT(bannerLength, 0);
    EXPECT_FALSE(bytes.mid(111, bannerLength).contains('\n'));
    // The banner field takes 256 bytes from 110 to 365. After the length byte and the text, 255 -
    // bannerLength bytes remain, and with the defaults they are zero.
    EXPECT_EQ(bytes.mid(111 + bannerLength, 255 - bannerLength), QByteArray(255 - bannerLength, '\0'));
    EXPECT_EQ(bytes.mid(366, 4), QByteArray::fromHex("FFFF0000"));
    EXPECT_EQ(bytes.mid(370, 4), QByteArray::fromHex("00000000"));
    EXPECT_TRUE(dialogs.shown.empty());
}

// Every setting gets a value other than its default, so a field that is not written, or is written
// elsewhere, shows up.
TEST_F(SettingsFile, EveryFieldLandsAtItsOffset)
{
    PortNumber = 103;
    CallSign = "DL1AB";
    PictureFileName = "/home/op/bild.bmp";
    StampCallSign = false;
    MultiWindow = false;
    WindowSizeCode = 300;
    SettingsReserved = -2;
    OverlapWindows = false;
    TextShadowColor = 0x00112233;
    Format4x3 = true;
    FreeInsetScaling = true;
    ReceiveAfterTransmit = true;
    NewWindowPerReceive = true;
    const QByteArray bytes = EncodeSettings();
    ASSERT_EQ(bytes.size(), 374);
    EXPECT_EQ(bytes.mid(4, 2), QByteArray::fromHex("6700"));
    // The literal is split after the length byte because a hex escape takes every hex digit that
    // follows, and the D of the call sign would become part of it.
    EXPECT_EQ(bytes.mid(6, 16), QByteArray("\x05"
                                           "DL1AB") +
                                    QByteArray(10, '\0'));
    // 0x11 is the path's 17 characters; with the length byte and 63 zeros the field has its 81
    // bytes.
    EXPECT_EQ(bytes.mid(22, 81), QByteArray("\x11/home/op/bild.bmp") + QByteArray(63, '\0'));
    EXPECT_EQ(bytes.mid(103, 2), QByteArray::fromHex("0000"));
    // 300 is 0x012C and gives 2C 01, -2 in two's complement gives FE FF, and the last byte is
    // OverlapWindows switched off.
    EXPECT_EQ(bytes.mid(105, 5), QByteArray::fromHex("2C01FEFF00"));
    EXPECT_EQ(bytes.mid(366, 8), QByteArray::fromHex("3322110001010101"));
}

TEST_F(SettingsFile, LoadThenSaveReproducesTheFile)
{
    // A file of another build: its own banner and port-name reference.
    QByteArray original = defaultRecord();
    original.replace(0, 4, QByteArray::fromHex("1A2B3C4D"));
    const QByteArray banner = QByteArray("\x0C"
                                         "Other banner") +
                              QByteArray(243, 'x');
    // One length byte, 12 characters and 243 filler bytes replace exactly the 256 bytes of the
    // field. Another total would shift the fields behind it.
    original.replace(110, 256, banner);
    original[4] = 0x64;
    original.replace(6, 4,
        QByteArray("\x03"
                   "ABC"));
    original[104] = 0;
    original[372] = 1;
    writeFile(original);

    LoadSettings();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(PortNumber, 100);
    EXPECT_EQ(CallSign, "ABC");
    EXPECT_FALSE(MultiWindow);
    EXPECT_TRUE(ReceiveAfterTransmit);

    SaveSettings();
    const QByteArray saved = fileBytes();
    ASSERT_EQ(saved.size(), 374);
    // The first four bytes are left out of the comparison; all others must return, including the
    // foreign banner and its filler, which no setting checked here carries.
    EXPECT_EQ(saved.mid(4), original.mid(4));
}

TEST_F(SettingsFile, LoadThenSaveKeepsThePaddingBehindEachText)
{
    // Bytes behind the texts, as another writer's memory left them.
    QByteArray original = defaultRecord();
    // Length byte, 5 characters and 10 further bytes fill the 16-byte field. The further bytes
    // must not enter CallSign, yet must be written back.
    original.replace(6, 16,
        QByteArray("\x05"
                   "DL1AB"
                   "CDEFGHIJ\x01\x02"));
    original.replace(22, 81,
        QByteArray("\x05"
                   "a.bmp") +
            QByteArray(75, 'p'));
    writeFile(original);

    LoadSettings();
    EXPECT_EQ(CallSign, "DL1AB");
    EXPECT_EQ(PictureFileName, "a.bmp");
    SaveSettings();
    EXPECT_EQ(fileBytes().mid(4), original.mid(4));
}

// Encoding copies only the new characters over the previous ones: DK0X over DL1ABCD leaves BCD
// standing. The length byte 4 is what ends the text for a reader. The first EncodeSettings call is
// needed for its effect on the record, not for its result.
TEST_F(SettingsFile, AShorterTextLeavesTheLongerOnesCharactersBehindIt)
{
    CallSign = "DL1ABCD";
    EncodeSettings();
    CallSign = "DK0X";
    EXPECT_EQ(EncodeSettings().mid(6, 16), QByteArray("\x04"
                                                      "DK0XBCD") +
                                               QByteArray(8, '\0'));
}

TEST_F(SettingsFile, FlagsReadAnyNonzeroByteAsOn)
{
    QByteArray record = defaultRecord();
    record[103] = char(0x80);
    record[109] = char(0x00);
    record[373] = char(0xFF);
    ASSERT_TRUE(DecodeSettings(record));
    EXPECT_TRUE(StampCallSign);
    EXPECT_FALSE(OverlapWindows);
    EXPECT_TRUE(NewWindowPerReceive);
    // A flag is written as 1 whatever nonzero byte was read, so 0x80 and 0xFF do not survive a
    // round trip, unlike text padding.
    EXPECT_EQ(EncodeSettings()[103], 1);
    EXPECT_EQ(EncodeSettings()[373], 1);
}

TEST_F(SettingsFile, MissingFileShowsTheMessageAndKeepsDefaults)
{
    LoadSettings();
    EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{LoadMessage});
    EXPECT_EQ(PortNumber, 101);
    // The next save creates it.
    SaveSettings();
    EXPECT_EQ(fileBytes().size(), 374);
}

TEST_F(SettingsFile, NamesThatAreNoFileCountAsMissing)
{
    const QByteArray name = QFile::encodeName(path());
    // Opening a FIFO for reading normally blocks until a writer appears, so a load that simply
    // opened the name would hang here. Both removal calls run after each case; the one that does
    // not fit the kind of entry just fails.
    for (const auto& make : std::initializer_list<std::function<bool()>>{
             [&] { return QDir().mkdir(path()); },
             [&] { return ::mkfifo(name.constData(), 0600) == 0; },
         }) {
        ASSERT_TRUE(make());
        dialogs.shown.clear();
        LoadSettings();
        EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{LoadMessage});
        EXPECT_EQ(PortNumber, 101);
        ::rmdir(name.constData());
        ::unlink(name.constData());
    }
}

// A field counts only when all its bytes are present, and the fields before the cut are kept even
// though the error message is shown.
TEST_F(SettingsFile, ShortFileKeepsTheFieldsReadCompletely)
{
    QByteArray record = defaultRecord();
    record[4] = 0x66;  // COM3
    record.replace(6, 6,
        QByteArray("\x05"
                   "DK0XY"));
    record[103] = 0;           // StampCallSign off
    record[105] = char(0x2C);  // WindowSizeCode 300, cut after its first byte
    record[106] = 0x01;
    struct Case {
        int size;
        std::int16_t port;
        QString callSign;
        bool stamp;
        std::int16_t windowSize;
    };
    // The sizes lie on either side of field ends. With 21 bytes the call sign's five characters
    // are all there, but its 16-byte field lacks the last byte, so it stays empty; with 22 it is
    // taken. With 106 bytes WindowSizeCode has only its low byte and stays 100; with 107 it
    // becomes 300.
    const Case cases[] = {
        {0, 101, "", true, 100},
        {5, 101, "", true, 100},
        {6, 102, "", true, 100},
        {21, 102, "", true, 100},
        {22, 102, "DK0XY", true, 100},
        {106, 102, "DK0XY", false, 100},
        {107, 102, "DK0XY", false, 300},
        {373, 102, "DK0XY", false, 300},
    };
    for (const Case& c : cases) {
        // Without the reset, values loaded in the previous case would pass for fields read in this
        // one.
        ResetSettingsAndState();
        dialogs.shown.clear();
        writeFile(record.left(c.size));
        LoadSettings();
        EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{LoadMessage}) << c.size;
        EXPECT_EQ(PortNumber, c.port) << c.size;
        EXPECT_EQ(CallSign, c.callSign) << c.size;
        EXPECT_EQ(StampCallSign, c.stamp) << c.size;
        EXPECT_EQ(WindowSizeCode, c.windowSize) << c.size;
        EXPECT_FALSE(NewWindowPerReceive) << c.size;
    }
    // The next save writes a whole record again.
    SaveSettings();
    EXPECT_EQ(fileBytes().size(), 374);
}

TEST_F(SettingsFile, ExtraBytesAreDroppedAtTheNextSave)
{
    const QByteArray record = defaultRecord();
    writeFile(record + QByteArray(100, 'z'));
    LoadSettings();
    EXPECT_TRUE(dialogs.shown.empty());
    SaveSettings();
    // The full comparison includes the first four bytes, and it shows that the file shrinks back
    // to one record.
    EXPECT_EQ(fileBytes(), record);
}

TEST_F(SettingsFile, LengthBytesAboveTheCapacityAreClamped)
{
    QByteArray record = defaultRecord();
    // A length of 255 is cut to the 15 characters the field holds, and 200 in the path field to
    // 80. Trusting either would read into the following fields.
    record.replace(6, 16,
        QByteArray("\xFF"
                   "ABCDEFGHIJKLMNO"));
    record.replace(22, 81, QByteArray("\xC8") + QByteArray(80, 'p'));
    record.replace(110, 1, QByteArray("\xFF"));
    writeFile(record);
    LoadSettings();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(CallSign, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(PictureFileName, QString(80, 'p'));
    // Fields after them are still read from their own offsets.
    EXPECT_TRUE(StampCallSign);
    EXPECT_EQ(WindowSizeCode, 100);
    const QByteArray saved = EncodeSettings();
    EXPECT_EQ(std::uint8_t(saved[6]), 15);
    EXPECT_EQ(std::uint8_t(saved[22]), 80);
}

TEST_F(SettingsFile, TextsAreWindowsAnsiCutAtTheirCapacity)
{
    CallSign = QString::fromUtf8("Ä€ß–DL1ABCDEFGHIJKLM");  // 19 characters
    const QByteArray bytes = EncodeSettings();
    // The euro sign and the dash become 0x80 and 0x96, which Latin-1 does not assign to them. The
    // cut comes after 15 bytes: four special characters and DL1ABCDEFGH.
    EXPECT_EQ(bytes.mid(6, 16), QByteArray("\x0F\xC4\x80\xDF\x96"
                                           "DL1ABCDEFGH"));
    ASSERT_TRUE(DecodeSettings(bytes));
    EXPECT_EQ(CallSign, QString::fromUtf8("Ä€ß–DL1ABCDEFGH"));
    // A character without a counterpart becomes a question mark and still counts, hence the length
    // 3.
    CallSign = QString::fromUtf8("DL\u4E2D");  // no Windows-1252 form
    EXPECT_EQ(EncodeSettings().mid(6, 4), QByteArray("\x03"
                                                     "DL?"));
}

// A shortened path would name a different file, so a path above 80 bytes is stored as empty,
// whereas a call sign is cut. The limit applies to encoded bytes, not characters: 40 times ö takes
// 80 bytes and fits, 41 times takes 82 and does not.
TEST_F(SettingsFile, PathsAreStoredWholeOrNotAtAll)
{
    struct Case {
        QString path;
        QByteArray stored;
    };
    const QString fits = "/" + QString(79, 'a');
    const QString tooLong = "/" + QString(80, 'a');
    const QString umlaut = QString::fromUtf8("/tmp/Bilder/Größe.bmp");
    const Case cases[] = {
        {fits, QFile::encodeName(fits)}, {tooLong, ""},
        {umlaut, QByteArray("/tmp/Bilder/Gr\xC3\xB6\xC3\x9F"
                            "e.bmp")},
        {QString(40, QChar(0x00F6)), QByteArray(40, 'x').replace('x', "\xC3\xB6")},  // 80 bytes: fits
        {QString(41, QChar(0x00F6)), ""},                                            // 82 bytes
    };
    for (const Case& c : cases) {
        PictureFileName = c.path;
        const QByteArray bytes = EncodeSettings();
        const QByteArray& expected = c.stored;
        EXPECT_EQ(bytes.mid(23, std::uint8_t(bytes[22])), expected) << c.path.toStdString();
        // In memory the whole path stays.
        EXPECT_EQ(PictureFileName, c.path);
        // Decoding replaces the path in memory, so a path that was too long is gone after a round
        // trip.
        ASSERT_TRUE(DecodeSettings(bytes));
        EXPECT_EQ(PictureFileName, expected.isEmpty() ? QString() : c.path);
    }
}

TEST_F(SettingsFile, SaveFollowsASymlinkAndKeepsPermissions)
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.path() + "/settings.bin";
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::link(target, path()));
    CallSign = "DF2XY";
    SaveSettings();
    EXPECT_TRUE(dialogs.shown.empty());
    // A save that renamed a new file onto the link's own name would put a plain file in its place
    // and leave the target unchanged.
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), EncodeSettings());
    // Qt reports the current user's rights in the User flags besides those of the owner, so they
    // appear here although only the owner flags were set.
    EXPECT_EQ(QFile::permissions(target), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

// The same rights for everybody, so that they hold whatever the test's groups.
constexpr QFileDevice::Permissions ReadOnlyFile(0x4444);
// The four hex digits stand for owner, current user, group and others; in each, 4 is read, 2 write
// and 1 execute. A directory with 5 can be listed and entered, but no entry can be created,
// renamed or removed in it.
constexpr QFileDevice::Permissions WritableFile(0x6666);
constexpr QFileDevice::Permissions ReadOnlyDirectory(0x5555);

TEST_F(SettingsFile, SaveIntoReadOnlyDirectoryLeavesTheOldFile)
{
    const QByteArray old("old settings");
    writeFile(old);
    QFile::setPermissions(path(), ReadOnlyFile);
    QFile::setPermissions(startDir.path(), ReadOnlyDirectory);
    CallSign = "DL1ZZ";
    // Root is not held back by permission bits, so a save under root would succeed and show no
    // message.
    AsUnprivileged([] { SaveSettings(); });
    // Write permission has to return before anything in this directory can be deleted again.
    QFile::setPermissions(startDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{SaveMessage});
    EXPECT_EQ(fileBytes(), old);
    // Hidden files are listed too, so a temporary file left by the failed save would be noticed.
    EXPECT_EQ(QDir(startDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"PELMAR.KT9"});
    EXPECT_EQ(CallSign, "DL1ZZ");
}

// No new file can be created beside the old one here, but the old one may be opened for writing,
// so the save has to succeed by that way.
TEST_F(SettingsFile, ReadOnlyDirectoryWithWritableFileIsWrittenInPlace)
{
    writeFile("old settings");
    QFile::setPermissions(path(), WritableFile);
    QFile::setPermissions(startDir.path(), ReadOnlyDirectory);
    CallSign = "DL1ZZ";
    AsUnprivileged([] { SaveSettings(); });
    QFile::setPermissions(startDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(fileBytes(), EncodeSettings());
}

// In place, a full disk or a size limit must not cost the old file: with
// `ulimit -f 0` it used to be left empty.
TEST_F(SettingsFile, InPlaceSaveBeyondTheSizeLimitKeepsTheOldFile)
{
    const QByteArray old("old settings");
    writeFile(old);
    QFile::setPermissions(path(), WritableFile);
    QFile::setPermissions(startDir.path(), ReadOnlyDirectory);
    CallSign = "DL1ZZ";
    {
        // The inner block ends the life of this object before the checks. With a limit of 0 no
        // byte can be written, so the 12 old bytes survive only if they are not truncated first.
        const FileSizeLimit limit(0);
        AsUnprivileged([] { SaveSettings(); });
    }
    QFile::setPermissions(startDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{SaveMessage});
    EXPECT_EQ(fileBytes(), old);
}

TEST_F(SettingsFile, WriteCutShortLeavesTheOldFileAndWarns)
{
    const QByteArray old = defaultRecord();
    writeFile(old);
    // A full disk after 100 bytes: the write of the new file fails.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write exceeds the limit. Ignored, it lets the
    // write fail with an error that SaveSettings can report.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered; an unprivileged process could not raise the hard limit again
    // afterwards. The record's 374 bytes do not fit into 100.
    limited.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    CallSign = "DL9NEW";
    SaveSettings();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{SaveMessage});
    EXPECT_EQ(fileBytes(), old);
    EXPECT_EQ(QDir(startDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"PELMAR.KT9"});
}

TEST_F(SettingsFile, SaveIntoMissingDirectoryWarns)
{
    // Saving does not create missing directories; it reports them like any other failed write.
    StartDirectory = startDir.path() + "/gone/";
    SaveSettings();
    EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{SaveMessage});
}

TEST_F(SettingsFile, InitSettingsLoadsFromTheStartDirectory)
{
    CallSign = "DB0ABC";
    WindowSizeCode = 200;
    SaveSettings();
    InitSettings();
    EXPECT_EQ(StartDirectory, startDir.path() + "/");
    EXPECT_EQ(CallSign, "DB0ABC");
    EXPECT_EQ(WindowSizeCode, 200);
    EXPECT_EQ(WindowClientWidth, 341);  // the main window applies the size later
    EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
