// The panel's window on a real QApplication (offscreen), fed as the serving
// loop feeds it, and the sound card's side of it played by a thread at the
// card's pace.
#include "panel/PanelWindow.h"

#include "panel/WaterfallView.h"
#include "serve/SoundCard.h"

#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

namespace kt9 {
namespace {

using namespace std::chrono_literals;

bool ShowsText(const QWidget& window, const QString& text)
{
    const QList<QLabel*> labels = window.findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(), [&](const QLabel* l) { return l->text() == text; });
}

TEST(PanelWindow, ShowsTheFramesAndOutlivesItsClosingButNotTheConverter)
{
    PanelFeed feed(0, 0);
    PanelWindow window(feed, "/srv/sstv");
    window.show();
    EXPECT_EQ(window.windowTitle(), "KT9");
    PanelState state;
    state.activity = BoxActivity::Receiving;
    state.mode = "Martin1";
    state.line = 12;
    state.mistuningHz = 35;
    feed.Publish(state);
    ASSERT_TRUE(WaitFor([&] { return ShowsText(window, "Ablage +35 Hz"); }, 5000));
    EXPECT_TRUE(ShowsText(window, "Empfang Martin1, Zeile 12 von 256"));
    EXPECT_TRUE(ShowsText(window, "Bilder nach /srv/sstv"));

    // Closed by the operator: hidden, and it still takes what comes.
    window.close();
    EXPECT_FALSE(window.isVisible());
    state.line = 13;
    feed.Publish(state);
    ASSERT_TRUE(WaitFor([&] { return ShowsText(window, "Empfang Martin1, Zeile 13 von 256"); }, 5000));
    window.show();
    // The converter ends: the window goes.
    feed.Finish();
    EXPECT_TRUE(WaitFor([&] { return !window.isVisible(); }, 5000));
}

TEST(PanelWindow, TheWaterfallShowsEachToneInItsColumnNewestOnTop)
{
    PanelFeed feed(11025, 0);
    PanelWindow window(feed, "");
    window.show();
    auto* waterfall = window.findChild<WaterfallView*>();
    ASSERT_TRUE(waterfall);
    auto publishTone = [&](double hz) {
        std::vector<float> tone(2205);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / 11025));
        feed.Heard(tone.data(), tone.size());
        feed.Publish({});
    };
    for (int i = 0; i < 10; ++i)
        publishTone(1300);
    publishTone(2100);
    ASSERT_TRUE(WaitFor([&] { return window.Model().FramesTaken() == 11; }, 5000));
    const QImage shot = waterfall->grab().toImage();
    // Columns of two pixels from 800 Hz on; the rows start below the scale.
    auto brightness = [&](double hz, int row) {
        const int x = static_cast<int>((hz - kPanelLowHz) / kPanelBinHz) * 2 + 1;
        return qGray(shot.pixel(x, shot.height() - WaterfallView::Rows + row));
    };
    EXPECT_GT(brightness(2100, 0), 200);
    EXPECT_LT(brightness(1300, 0), 60);
    EXPECT_GT(brightness(1300, 5), 200);
    EXPECT_LT(brightness(2100, 5), 60);
    EXPECT_LT(brightness(1000, 5), 60);
    // Below the rows heard so far the waterfall is dark.
    EXPECT_LT(brightness(1300, 20), 60);
}

// The card's thread: 10 ms blocks of a 1900 Hz tone, at the card's pace.
class CardThread {
public:
    CardThread(SoundCard& card) : card_(card), thread_([this] { Run(); }) {}
    ~CardThread() { Stop(); }
    void Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    std::uint64_t Captured() const { return captured_; }

private:
    void Run()
    {
        const auto frames = static_cast<std::size_t>(card_.SampleRate() / 100);
        std::vector<float> input(frames);
        std::vector<float> output(frames);
        auto at = std::chrono::steady_clock::now();
        double phase = 0;
        while (!stop_) {
            for (float& s : input) {
                s = 0.5f * static_cast<float>(std::sin(phase));
                phase = std::fmod(phase + 2 * std::numbers::pi * 1900 / card_.SampleRate(), 2 * std::numbers::pi);
            }
            card_.Process(input.data(), output.data(), frames);
            captured_ += frames;
            at += 10ms;
            std::this_thread::sleep_until(at);
        }
    }

    SoundCard& card_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> captured_{0};
    std::thread thread_;
};

// The serving loop's part: drains the card and feeds the panel on the
// card's clock, so that the frames made do not hang on the machine's load.
class ServingThread {
public:
    ServingThread(SoundCard& card, PanelFeed& feed) : card_(card), feed_(feed), thread_([this] { Run(); }) {}
    ~ServingThread()
    {
        stop_ = true;
        thread_.join();
    }
    std::uint64_t Heard() const { return heard_; }

private:
    void Run()
    {
        // A piece at a time, so that however late this thread runs the clock
        // never jumps by a frame's period.
        std::vector<float> piece(static_cast<std::size_t>(card_.SampleRate() / 1000));
        while (!stop_) {
            while (const std::size_t n = card_.Capture(piece.data(), piece.size())) {
                feed_.Heard(piece.data(), n);
                heard_ += n;
                if (feed_.Due(static_cast<double>(heard_) / card_.SampleRate()))
                    feed_.Publish({});
            }
            std::this_thread::sleep_for(5ms);
        }
    }

    SoundCard& card_;
    PanelFeed& feed_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> heard_{0};
    std::thread thread_;
};

TEST(PanelWindow, AudioFlowsWhileThePanelsThreadIsBlockedForTwoSeconds)
{
    const std::unique_ptr<SoundCard> card = SoundCard::Unstreamed(48000);
    PanelFeed feed(card->SampleRate(), 0);
    PanelWindow window(feed, "");
    window.show();
    ServingThread serving(*card, feed);
    CardThread playing(*card);
    ASSERT_TRUE(WaitFor([&] { return window.Model().Rows().size() >= 5; }, 10000));
    const std::uint64_t droppedBefore = feed.DroppedFrames();

    // This thread is the panel's: it now takes no frames for two seconds of
    // the card's audio.
    const std::uint64_t blockedAt = playing.Captured();
    ASSERT_TRUE(WaitFor([&] { return playing.Captured() >= blockedAt + 2 * 48000; }, 20000, Events::Held, 10));
    playing.Stop();
    const std::uint64_t captured = playing.Captured();
    // Still blocked: the serving side has taken every sample the card had.
    ASSERT_TRUE(WaitFor([&] { return serving.Heard() == captured; }, 20000, Events::Held, 10));
    EXPECT_EQ(card->CaptureOverruns(), 0u);
    // Two seconds make 40 frames; what did not fit the ring went.
    EXPECT_GE(feed.DroppedFrames() - droppedBefore, 40 - PanelFeed::RingFrames - 1);

    // Unblocked, the panel takes frames again, and they show the tone.
    const std::size_t rows = window.Model().Rows().size();
    ASSERT_TRUE(WaitFor([&] { return window.Model().Rows().size() > rows; }, 10000));
    const PanelRow& newest = window.Model().Rows().front();
    const auto peak = std::max_element(newest.begin(), newest.end()) - newest.begin();
    EXPECT_NEAR(PanelBinHz(static_cast<int>(peak)), 1900, kPanelBinHz / 2);
}

}  // namespace
}  // namespace kt9
