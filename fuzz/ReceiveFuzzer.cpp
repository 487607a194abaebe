// Arbitrary bytes from the converter into a receiving picture window, read by
// its transfer tick as the program reads them. The first byte chooses the
// mode, the window size, the multi-window option and whether the operator
// gives the QRM command half-way; the second how many bytes arrive per tick.
// A second window, idle all along, must keep its picture.
#include "FuzzApplication.h"

#include "BareMainWindow.h"
#include "DialogRecorder.h"
#include "MemorySerialPort.h"
#include "core/ConverterLink.h"
#include "core/Globals.h"
#include "core/ModeTable.h"
#include "transfer/CommandMessages.h"
#include "transfer/ScanDraw.h"

#include <QCoreApplication>

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

BareMainWindow* Main = nullptr;
// The window that stays idle through every input, and its picture.
TScanDraw* Bystander = nullptr;
const QImage* BystanderPicture = nullptr;

// Mode ids with a layout, one without, and one out of range.
constexpr std::array<std::int16_t, 10> ModeIds{1, 2, 3, 4, 5, 8, 9, 10, 6, 77};
constexpr std::array<std::int16_t, 3> SizeCodes{100, 200, 300};

QImage Pattern()
{
    QImage picture = NewPicture();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x & 0xFF, y, (x * y) & 0xFF));
    return picture;
}

void CloseReceivingWindows()
{
    for (QMdiSubWindow* window : Main->area.subWindowList()) {
        if (window != Bystander)
            delete window;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MakeFuzzApplication();
    static DialogRecorder dialogs;
    Main = new BareMainWindow;
    Main->area.resize(1400, 1100);
    Main->area.show();
    SetMainWindowLink(Main);
    InitToolState();
    ResetSettingsAndState();
    Bystander = Main->Neu1Click();
    FUZZ_REQUIRE(Bystander);
    BystanderPicture = new QImage(Pattern());
    Bystander->Picture = *BystanderPicture;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    InitToolState();
    ResetSettingsAndState();
    const std::uint8_t setup = data[0];
    ModeId = ModeIds[(setup & 0x0F) % ModeIds.size()];
    WindowSizeCode = SizeCodes[((setup >> 4) & 0x03) % SizeCodes.size()];
    ApplyWindowSizeCode(WindowSizeCode);
    MultiWindow = (setup & 0x80) != 0;
    const bool qrmHalfWay = (setup & 0x40) != 0;
    const std::size_t perTick = 1 + data[1] * 4u;
    MemorySerialPort* port = InstallMemoryLink();

    TScanDraw* first = Main->Neu1Click();
    FUZZ_REQUIRE(first);
    SendPictureMessage(first, Msg::Receive, Param::Start);
    FUZZ_REQUIRE(ReceiveWindow == first);

    for (std::size_t at = 2; at < size; at += perTick) {
        if (qrmHalfWay && at < size / 2 && at + perTick >= size / 2 && ReceiveWindow)
            SendPictureMessage(ReceiveWindow, Msg::Qrm);
        port->feed(QByteArray(reinterpret_cast<const char*>(data + at), qsizetype(std::min(perTick, size - at))));
        // A picture that ends within a tick leaves the rest to the next window.
        for (int tick = 0; tick < 16 && port->waiting() > 0; ++tick) {
            FUZZ_REQUIRE(ReceiveWindow);
            ReceiveWindow->TransferTick();
        }
        if (LayoutOfMode(ModeId))
            FUZZ_REQUIRE(port->waiting() == 0);
    }
    // The watchdog may end what the bytes left open.
    if (ReceiveWindow && Main->qrmTimer.isActive())
        SendPictureMessage(ReceiveWindow, Msg::Watchdog);

    FUZZ_REQUIRE(Bystander->Picture == *BystanderPicture);
    for (QMdiSubWindow* sub : Main->area.subWindowList()) {
        const auto* window = qobject_cast<TScanDraw*>(sub);
        FUZZ_REQUIRE(window && window->Picture.size() == QSize(PictureWidth, PictureHeight));
    }
    if (ReceiveWindow)
        SendPictureMessage(ReceiveWindow, Msg::Receive, Param::Stop);
    CloseReceivingWindows();
    CommId.reset();
    return 0;
}
