/*
 * Builds command lines and gives them to ParseServeOptions, which hands back either the parsed
 * options or an empty result with a reason in the error string. Accepted lines are checked field
 * by field, including the defaults left by options that were not given. Refused ones are held in a
 * table that pairs each line with a piece of its message. Parsing also looks at the disk, so the
 * tests that name folders work inside temporary directories that vanish with the test.
 */
#include "serve/ServeOptions.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>

namespace kt9 {
namespace {

// Puts "serve" in front, so the parser sees the subcommand word at index 0 and the options from
// index 1; Args({}) is therefore a line with no options, not an empty vector.
std::vector<std::string> Args(std::initializer_list<std::string> rest)
{
    std::vector<std::string> args{"serve"};
    args.insert(args.end(), rest);
    return args;
}

TEST(ServeOptions, ReadsEveryOption)
{
    // A real folder is needed because --save-dir and --tx-wav are refused when their directory
    // cannot be written; it must outlive the parses below that use its path.
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    std::string error;
    // "-3.5" has to be read as the value of --snr although it starts with a dash, and "USB" as the
    // optional name after --sound.
    const auto o = ParseServeOptions(Args({"--link", d + "/kt9", "--sound", "USB", "--tx-wav", d + "/tx", "--demo",
                                         "--snr", "-3.5", "--save-dir", d, "--panel", "-v"}),
        &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->linkPath, d + "/kt9");
    EXPECT_TRUE(o->sound);
    EXPECT_EQ(o->soundName, "USB");
    EXPECT_EQ(o->txWavPrefix, d + "/tx");
    EXPECT_TRUE(o->demo);
    EXPECT_DOUBLE_EQ(*o->snrDb, -3.5);
    EXPECT_EQ(o->saveDir, d);
    EXPECT_TRUE(o->verbose);
    EXPECT_TRUE(o->panel);

    // The word after --sound is another option here, so it is not taken as a card name: sound is
    // on, the name stays empty and --device keeps its own value.
    const auto p = ParseServeOptions(Args({"--sound", "--device", "/dev/ttyUSB0"}), &error);
    ASSERT_TRUE(p) << error;
    EXPECT_TRUE(p->sound);
    EXPECT_EQ(p->soundName, "");
    EXPECT_EQ(p->device, "/dev/ttyUSB0");
    EXPECT_DOUBLE_EQ(p->speed, 1.0);

    const auto q = ParseServeOptions(Args({"--link", "x", "--rx-wav", "in.wav", "--speed", "25"}), &error);
    ASSERT_TRUE(q) << error;
    EXPECT_EQ(q->rxWav, "in.wav");
    EXPECT_DOUBLE_EQ(q->speed, 25.0);
    EXPECT_FALSE(q->ptt);

    // Lead and tail are given in milliseconds and stored in seconds, so 300 becomes 0.3. A tail of
    // 0 is valid, while -5 and 9000 are refused in the table further down.
    const auto r = ParseServeOptions(
        Args({"--link", "x", "--ptt", "rts:/dev/ttyUSB1", "--ptt-invert", "--ptt-lead", "300", "--ptt-tail", "0"}),
        &error);
    ASSERT_TRUE(r) << error;
    ASSERT_TRUE(r->ptt);
    EXPECT_EQ(r->ptt->kind, PttChoice::Kind::Rts);
    EXPECT_EQ(r->ptt->device, "/dev/ttyUSB1");
    EXPECT_TRUE(r->pttInvert);
    EXPECT_DOUBLE_EQ(r->pttLeadSeconds, 0.3);
    EXPECT_DOUBLE_EQ(r->pttTailSeconds, 0.0);

    // A bare "rigctld" falls back to localhost:4532, and lead and tail to 150 ms and 50 ms.
    const auto t = ParseServeOptions(Args({"--link", "x", "--ptt", "rigctld"}), &error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->ptt->device, "localhost:4532");
    EXPECT_FALSE(t->pttInvert);
    EXPECT_DOUBLE_EQ(t->pttLeadSeconds, 0.150);
    EXPECT_DOUBLE_EQ(t->pttTailSeconds, 0.050);

    // Without --rate, piped samples are taken at 48000 a second; --rate is accepted only together
    // with --rx-stdin.
    const auto piped = ParseServeOptions(Args({"--link", "x", "--rx-stdin"}), &error);
    ASSERT_TRUE(piped) << error;
    EXPECT_TRUE(piped->rxStdin);
    EXPECT_DOUBLE_EQ(piped->rxStdinRate, 48000.0);
    const auto pipedRaw = ParseServeOptions(Args({"--link", "x", "--rx-stdin", "--rate", "24000"}), &error);
    ASSERT_TRUE(pipedRaw) << error;
    EXPECT_DOUBLE_EQ(pipedRaw->rxStdinRate, 24000.0);
    // A slash is allowed in the call sign, whereas the table below has lower case and a hyphen
    // refused.
    const auto f = ParseServeOptions(Args({"--link", "x", "--fsk-id", "G4XYZ/P"}), &error);
    ASSERT_TRUE(f) << error;
    EXPECT_EQ(f->fskId, "G4XYZ/P");
    // The settings file need not exist yet: the program writes it at its first start.
    const auto g = ParseServeOptions(Args({"--link", "x", "--fsk-id-from", d + "/PELMAR.KT9"}), &error);
    ASSERT_TRUE(g) << error;
    EXPECT_EQ(g->fskIdFrom, d + "/PELMAR.KT9");
}

TEST(ServeOptions, AMissingPicturesFolderIsMadeWithItsParents)
{
    QTemporaryDir dir;
    // Neither Pictures nor Pelmar exists yet, so both levels have to be created by the parse
    // itself: a successful call changes the disk.
    const std::string pictures = dir.path().toStdString() + "/Pictures/Pelmar";
    std::string error;
    const auto o = ParseServeOptions(Args({"--link", "x", "--save-dir", pictures}), &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->saveDir, pictures);
    EXPECT_TRUE(std::filesystem::is_directory(pictures));
}

TEST(ServeOptions, RefusesABadCommandLineWithItsReason)
{
    // The reason is only a fragment of the expected message, so wording around it may change
    // freely. Where a line breaks a rule about two options, the fragment names the pair, which
    // pins down which check fired. "-v" followed by "--verbose" counts as a repeat, since both
    // spell one option.
    const struct Case {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {Args({}), "either --link PATH or --device DEV"},
        {Args({"--link", "a", "--device", "b"}), "either --link PATH or --device DEV"},
        {Args({"--link"}), "--link needs a value"},
        {Args({"--link", "a", "--speed", "0"}), "--speed needs a number"},
        {Args({"--link", "a", "--speed", "fast"}), "--speed needs a number"},
        {Args({"--link", "a", "--snr", "10dB"}), "--snr needs a number"},
        {Args({"--link", "a", "--sound", "--rx-wav", "f.wav"}), "--sound and --rx-wav"},
        {Args({"--link", "a", "--rx-stdin", "--demo"}), "--rx-stdin gives the reception"},
        {Args({"--link", "a", "--rx-stdin", "--rx-wav", "f.wav"}), "--rx-stdin gives the reception"},
        {Args({"--link", "a", "--rate", "48000"}), "--rate is for raw samples"},
        {Args({"--link", "a", "--rx-stdin", "--rate", "4000"}), "--rate needs a sample rate"},
        {Args({"--link", "a", "--rx-stdin", "--speed", "4"}), "--speed is for files"},
        {Args({"--link", "a", "--demo", "--rx-wav", "f.wav"}), "--demo and --rx-wav"},
        {Args({"--link", "a", "--sound", "--speed", "4"}), "--speed is for files"},
        {Args({"--link", "a", "--save-dir", "/dev/null/dir"}), "not a writable directory"},
        {Args({"--link", "a", "--tx-wav", "/nonexistent/dir/tx"}), "directory is not writable"},
        {Args({"--link", "a", "--colour"}), "unknown argument \"--colour\""},
        {Args({"--link", "a", "--fsk-id", "dl1abc"}), "--fsk-id wants a call sign of 1 to 12 characters"},
        {Args({"--link", "a", "--fsk-id", "DL1ABC-12"}), "not \"DL1ABC-12\""},
        {Args({"--link", "a", "--fsk-id-from"}), "--fsk-id-from needs a value"},
        {Args({"--link", "a", "--fsk-id", "K1A", "--fsk-id-from", "f"}), "--fsk-id and --fsk-id-from"},
        {Args({"--link", "a", "--ptt"}), "--ptt needs a value"},
        {Args({"--link", "a", "--ptt", "vox"}), "--ptt needs hamlib:MODEL"},
        {Args({"--link", "a", "--ptt", "rigctld", "--ptt-lead", "-5"}), "--ptt-lead needs milliseconds"},
        {Args({"--link", "a", "--ptt", "rigctld", "--ptt-tail", "9000"}), "--ptt-tail needs milliseconds"},
        {Args({"--link", "a", "--ptt-lead", "100"}), "go with --ptt"},
        {Args({"--link", "a", "--ptt-invert"}), "go with --ptt"},
        {Args({"--link", "a", "--ptt", "hamlib:1", "--ptt-invert"}), "--ptt-invert is for the serial lines"},
        // Every option at most once, whatever it is.
        {Args({"--link", "a", "--link", "b"}), "--link given twice"},
        {Args({"--link", "a", "--demo", "--demo"}), "--demo given twice"},
        {Args({"--link", "a", "--speed", "2", "--speed", "3"}), "--speed given twice"},
        {Args({"--link", "a", "-v", "--verbose"}), "--verbose given twice"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a message left by the case before cannot satisfy the
        // search.
        std::string error;
        EXPECT_FALSE(ParseServeOptions(c.args, &error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The reason must fit on one line, without even a trailing newline.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace kt9
