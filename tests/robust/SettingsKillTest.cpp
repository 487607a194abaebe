// The settings file under a process killed in the middle of saving: a child
// saves two different records in turn without pause and is killed at random
// moments; every time the file holds one of the two records, whole.
#include "FreshStart.h"
#include "core/Globals.h"
#include "core/SettingsFile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void FirstSettings()
{
    CallSign = QStringLiteral("DL1AAA");
    PictureFileName = QStringLiteral("/home/op/erstes.bmp");
    MultiWindow = false;
    WindowSizeCode = 100;
    TextShadowColor = 0x00102030;
}

void SecondSettings()
{
    CallSign = QStringLiteral("OE9ZZZZZZZZZZZZ");
    PictureFileName = QStringLiteral("/srv/bilder/ein/viel/laengerer/pfad/zweites.bmp");
    MultiWindow = true;
    WindowSizeCode = 300;
    TextShadowColor = 0x00FFEEDD;
}

QByteArray FileBytes()
{
    QFile file(SettingsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Saves both records in turn until killed; writes one byte to `ready` after
// the first save of the second record.
[[noreturn]] void SaveForever(int ready)
{
    SecondSettings();
    SaveSettings();
    const char byte = 1;
    (void)!::write(ready, &byte, 1);
    for (;;) {
        FirstSettings();
        SaveSettings();
        SecondSettings();
        SaveSettings();
    }
}

using SettingsFileKilled = FreshStartTest;

TEST_F(SettingsFileKilled, EveryKillLeavesOneWholeRecord)
{
    SecondSettings();
    const QByteArray second = EncodeSettings();
    FirstSettings();
    const QByteArray first = EncodeSettings();
    ASSERT_NE(first, second);
    SaveSettings();
    ASSERT_EQ(FileBytes(), first);

    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> pauseUs(0, 3000);
    int foundFirst = 0;
    int foundSecond = 0;
    constexpr int Kills = 120;
    for (int i = 0; i < Kills; ++i) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            SaveForever(pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        char byte = 0;
        const bool started = ::read(pipeEnds[0], &byte, 1) == 1;
        ::close(pipeEnds[0]);
        ::usleep(useconds_t(pauseUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "the saving child did not get to its first save";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        const QByteArray bytes = FileBytes();
        ASSERT_TRUE(bytes == first || bytes == second)
            << "kill " << i << " left " << bytes.size() << " bytes that are neither record";
        ++(bytes == first ? foundFirst : foundSecond);
    }
    EXPECT_TRUE(dialogs.shown.empty());
    // How the kills fell, and what the unfinished saves left beside the file.
    const int leftovers = int(QDir(startDir.path()).entryList(QDir::Files).size()) - 1;
    RecordProperty("first_record_found", foundFirst);
    RecordProperty("second_record_found", foundSecond);
    RecordProperty("temporary_files_left", leftovers);
    std::printf("settings kill: %d kills, first record %d times, second %d times, %d temporary files left\n", Kills,
        foundFirst, foundSecond, leftovers);
}

}  // namespace
