// The receive path for whole pictures: decoding every line and drawing its
// rows into the window surface, per line layout and window size, against
// the 5,760 bytes per second of the converter's wire.
#include "BareMainWindow.h"
#include "MemorySerialPort.h"
#include "core/ConverterLink.h"
#include "core/Globals.h"
#include "core/ModeTable.h"
#include "transfer/CommandMessages.h"
#include "transfer/MainWindowLink.h"
#include "transfer/ScanDraw.h"

#include <QApplication>
#include <QMdiArea>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

constexpr double WireBytesPerSecond = 57600.0 / 10.0;  // 8N1: ten bits a byte

// A picture as the converter sends it: start byte, then 256 lines of even
// samples, each closed by an end-of-line byte.
QByteArray PictureOnTheWire(const LayoutInfo& info)
{
    const int dataBytes = info.samplesPerColour * 3;
    QByteArray bytes(1, '\xFF');
    for (int line = 0; line < 256; ++line) {
        for (int k = 0; k < dataBytes; ++k)
            bytes.append(static_cast<char>(((k + line * 5) * 2) & 0xFE));
        bytes.append('\x01');
    }
    return bytes;
}

void ReceivePictures(benchmark::State& state)
{
    const auto modeId = static_cast<std::int16_t>(state.range(0));
    const auto sizeCode = static_cast<std::int16_t>(state.range(1));
    InitToolState();
    ResetSettingsAndState();
    BareMainWindow main;
    SetMainWindowLink(&main);
    MemorySerialPort* port = InstallMemoryLink();
    SelectMode(modeId);
    MultiWindow = false;  // every picture goes into the same window
    ApplyWindowSizeCode(sizeCode);
    WindowSizeCode = sizeCode;
    TScanDraw* window = TScanDraw::Create();
    SendPictureMessage(window, Msg::Receive, Param::Start);
    const QByteArray picture = PictureOnTheWire(InfoOf(*LayoutOfMode(modeId)));

    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        port->feed(picture);
        window->TransferTick();
        benchmark::DoNotOptimize(window->Surface().constBits());
        port->takeWritten();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(picture.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    // How many times faster than the wire can deliver (target: 1,000 or more).
    state.counters["x_wire"] = bytes / elapsed.count() / WireBytesPerSecond;
    state.SetLabel(FindMode(modeId)->caption);

    delete window;
    CommId.reset();
    SetMainWindowLink(nullptr);
}

// Martin 1, Martin 2, Scottie 1, Scottie 2, Scottie DX: the five line layouts.
BENCHMARK(ReceivePictures)
    ->ArgsProduct({{1, 2, 3, 4, 5}, {100, 200, 300}})
    ->ArgNames({"mode", "size"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
