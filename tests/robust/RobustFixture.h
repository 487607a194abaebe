// The real main window with real picture windows after a fresh start of the
// program, with a pinned clock.
// The link is whatever the test installs in CommId before StartMain.
#pragma once

#include "FreshStart.h"
#include "PseudoTerminal.h"
#include "core/ConverterLink.h"
#include "core/Globals.h"
#include "core/QSerialPortBackend.h"
#include "mainwin/CommandStates.h"
#include "mainwin/MainFenster.h"
#include "pictedit/PictureEditing.h"
#include "transfer/ScanDraw.h"

#include <QCoreApplication>
#include <QImage>
#include <QMdiArea>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class RobustTest : public FreshStartTest {
protected:
    void SetUp() override
    {
        static const bool registered = [] {
            RegisterPictureEditing();
            return true;
        }();
        (void)registered;
        TScanDraw::SetClock([] { return QTime(9, 30); });
    }

    void TearDown() override
    {
        main.reset();
        CommId.reset();
        TScanDraw::SetClock(nullptr);
    }

    // The main window after its first paint: window 1 receives.
    void StartMain()
    {
        main = std::make_unique<TMainFenster>();
        main->ExitProgram = [this](int code) { exitCodes.push_back(code); };
        main->resize(1200, 900);
        main->show();
        QCoreApplication::processEvents();
    }

    TScanDraw* Window(int index) const
    {
        const auto windows = main->MdiArea->subWindowList(QMdiArea::CreationOrder);
        return index < windows.size() ? qobject_cast<TScanDraw*>(windows[index]) : nullptr;
    }
    int WindowCount() const { return int(main->MdiArea->subWindowList().size()); }

    void StopReceiving()
    {
        if (TransferState == StateReceiving)
            main->Empfang1->trigger();
        ASSERT_EQ(TransferState, StateIdle);
    }

    // Makes `window` active and sends its picture, as "&Senden" does.
    void Transmit(TScanDraw* window)
    {
        main->MdiArea->setActiveSubWindow(window);
        ASSERT_EQ(ActivePictureWindow.data(), window);
        main->Senden1->trigger();
        ASSERT_EQ(TransferState, StateTransmitting);
        ASSERT_EQ(TransmitWindow.data(), window);
    }

    // Closes the main window as the operator does; true when it closed.
    bool QuitInOrder()
    {
        main->close();
        QCoreApplication::processEvents();
        return !main->isVisible();
    }

    // A picture no reception or transmission produces by chance.
    static QImage Pattern(int seed)
    {
        QImage picture = NewPicture();
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb((x * 3 + seed) & 0xFF, (y * 5 + seed * 7) & 0xFF, (x ^ y ^ seed) & 0xFF));
        return picture;
    }

    std::unique_ptr<TMainFenster> main;
    std::vector<int> exitCodes;
};

// The same with the real serial backend on a pseudo-terminal as the link; the
// test plays the converter on the terminal's other end.
class RealLinkTest : public RobustTest {
protected:
    void OpenLink()
    {
        ASSERT_TRUE(pty.open());
        auto port = std::make_unique<QSerialPortBackend>();
        ASSERT_EQ(port->open(pty.path()), PortOpenError::None);
        backend = port.get();
        CommId = std::move(port);
    }

    PseudoTerminal pty;
    QSerialPortBackend* backend = nullptr;
};
