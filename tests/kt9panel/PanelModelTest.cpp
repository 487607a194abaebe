/*
 * Checks what the panel's model makes of the frames it takes: the German status texts, the
 * waterfall's rows and the held input peak. Frames are built by hand and given to Take, then the
 * model's answers are read back. Text tests use a new model for each case, while the tests of rows
 * and peak feed one model many frames, because there the history is what counts.
 */
#include "panel/PanelModel.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace kt9 {
namespace {

// Fills the band with the floor level, so that a test sets only the bins it cares about.
PanelFrame Frame(const PanelState& state, float inputPeak = 0)
{
    PanelFrame f;
    f.state = state;
    f.inputPeak = inputPeak;
    f.bandDb.fill(kPanelFloorDb);
    return f;
}

TEST(PanelModel, StatesReadAsTheOperatorSeesThem)
{
    PanelState receiving;
    receiving.activity = BoxActivity::Receiving;
    receiving.mode = "Scottie1";
    receiving.line = 37;
    receiving.programConnected = true;
    // The fractions show the rounding to the nearest whole number: 35.4 reads +35, -7.6 reads -8,
    // and a noise figure of 17.6 reads 18. The sign is written for positive values too.
    receiving.mistuningHz = 35.4;
    receiving.snrDb = 17.6;
    PanelState sending;
    sending.activity = BoxActivity::Transmitting;
    sending.mode = "Martin1";
    sending.line = 12;
    sending.pttOn = true;
    sending.mistuningHz = -7.6;
    PanelState waiting;
    waiting.activity = BoxActivity::Waiting;
    waiting.mode = "Martin 2";
    waiting.programConnected = true;
    // Activity, mistuning and noise figure keep their defaults in this state, which must read as
    // ready, with a dash for each missing value.
    PanelState idle;
    idle.mode = "Martin1";

    const struct Case {
        PanelState state;
        const char* activity;
        const char* ptt;
        const char* program;
        const char* tuning;
        const char* snr;
    } cases[] = {
        {receiving, "Empfang Scottie1, Zeile 37 von 256", "PTT aus", "Programm verbunden", "Ablage +35 Hz",
            "Rauschabstand 18 dB"},
        {sending, "Sendung Martin1, Zeile 12 von 256", "PTT an", "Kein Programm verbunden", "Ablage -8 Hz",
            "Rauschabstand \u2013"},
        {waiting, "Warte auf ein Bild (Martin 2)", "PTT aus", "Programm verbunden", "Ablage \u2013",
            "Rauschabstand \u2013"},
        {idle, "Bereit (Martin1)", "PTT aus", "Kein Programm verbunden", "Ablage \u2013", "Rauschabstand \u2013"},
    };
    for (const Case& c : cases) {
        PanelModel model(10, "");
        model.Take(Frame(c.state));
        EXPECT_EQ(model.ActivityText(), c.activity);
        EXPECT_EQ(model.PttText(), c.ptt) << c.activity;
        EXPECT_EQ(model.ProgramText(), c.program) << c.activity;
        EXPECT_EQ(model.TuningText(), c.tuning) << c.activity;
        EXPECT_EQ(model.SnrText(), c.snr) << c.activity;
    }
}

// The time is given in Unix seconds and must read as UTC, whatever zone the machine is set to. An
// empty folder name means that pictures go to the program only.
TEST(PanelModel, LastPictureClipsAndWherePicturesGo)
{
    PanelState state;
    state.lastPictureMode = "Martin1";
    state.lastPictureTime = 1797940512;  // 22.12.2026 11:55:12 UTC
    PanelFrame frame = Frame(state);
    frame.clips = 4;
    PanelModel saving(10, "/srv/sstv");
    saving.Take(frame);
    EXPECT_EQ(saving.LastPictureText(), "Letztes Bild: Martin1, 22.12.2026 11:55:12 UTC");
    EXPECT_EQ(saving.ClipText(), "\u00dcbersteuert: 4");
    EXPECT_EQ(saving.SaveText(), "Bilder nach /srv/sstv");
    PanelModel fresh(10, "");
    fresh.Take(Frame({}));
    EXPECT_EQ(fresh.LastPictureText(), "Letztes Bild: \u2013");
    EXPECT_EQ(fresh.SaveText(), "Bilder nur an das Programm");
}

TEST(PanelModel, KeepsTheNewestRowsFirst)
{
    PanelModel model(3, "");
    for (int i = 0; i < 5; ++i) {
        PanelFrame f = Frame({});
        // Marks each frame in its first bin. With room for three rows, the frames 0 to -4 leave
        // -4, -3 and -2, newest at the front.
        f.bandDb[0] = static_cast<float>(-i);
        model.Take(f);
    }
    ASSERT_EQ(model.Rows().size(), 3u);
    EXPECT_EQ(model.Rows()[0][0], -4.0f);
    EXPECT_EQ(model.Rows()[2][0], -2.0f);
}

// A loud frame at 0.5, or -6.02 dB, is followed by quiet ones at 0.01, or -40 dB. The hold must
// stay put for more than 10 and fewer than 100 frames.
TEST(PanelModel, ThePeakIsHeldThenFalls)
{
    PanelModel model(3, "");
    model.Take(Frame({}, 0.5f));
    const float held = model.InputPeakDb();
    EXPECT_NEAR(held, -6.02, 0.01);
    int frames = 0;
    // Ends at the first frame in which the hold moves. The limit of 1000 keeps a hold that never
    // falls from looping for ever.
    while (model.InputHoldDb() == held && frames < 1000) {
        model.Take(Frame({}, 0.01f));
        ++frames;
    }
    EXPECT_GT(frames, 10);
    EXPECT_LT(frames, 100);
    EXPECT_LT(model.InputHoldDb(), held);
    // The hold sinks gradually: after its first step it still lies above the quiet input and does
    // not drop straight to it.
    EXPECT_GT(model.InputHoldDb(), model.InputPeakDb());
    // A louder peak takes the hold at once.
    model.Take(Frame({}, 1.0f));
    // Full scale is 0 dB exactly, as the logarithm of 1 is 0.
    EXPECT_EQ(model.InputHoldDb(), 0.0f);
}

}  // namespace
}  // namespace kt9
