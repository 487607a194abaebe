// A started main window with real picture windows on an in-memory link: the
// first paint has run (no start-up dialog), so window 1 receives.
#pragma once

#include "MainwinFixture.h"
#include "mainwin/CommandStates.h"
#include "mainwin/MainFenster.h"
#include "pictedit/PictureEditing.h"
#include "transfer/ScanDraw.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <vector>

class MainFensterTest : public MainwinTest {
public:
    void SetUp() override
    {
        MainwinTest::SetUp();
        static const bool registered = [] {
            RegisterPictureEditing();
            return true;
        }();
        (void)registered;
        SetClipboardText();
        StartMain();
    }

    // A fresh main window on a fresh link, every global at its default.
    void StartMain()
    {
        main.reset();
        ResetSettingsAndState();
        link = InstallMemoryLink();
        record = link->record();
        taken = 0;
        main = std::make_unique<TMainFenster>();
        main->ExitProgram = [this](int code) { exitCodes.push_back(code); };
        main->resize(1000, 800);
        main->show();
        QCoreApplication::processEvents();  // the queued first paint
    }

    void TearDown() override
    {
        main.reset();
        MainwinTest::TearDown();
    }

    // Bytes written to the converter since the last call.
    QByteArray TakeBytes()
    {
        // What the test looks at has gone out: a later flush cannot take it back.
        if (CommId.get() == link)
            link->drain();
        QByteArray bytes = record->mid(taken);
        taken = record->size();
        return bytes;
    }

    TScanDraw* Window(int index) const
    {
        const auto windows = main->MdiArea->subWindowList(QMdiArea::CreationOrder);
        return index < windows.size() ? qobject_cast<TScanDraw*>(windows[index]) : nullptr;
    }
    int WindowCount() const { return int(main->MdiArea->subWindowList().size()); }

    void Activate(TScanDraw* window)
    {
        main->MdiArea->setActiveSubWindow(window);
        ASSERT_EQ(ActivePictureWindow.data(), window);
    }

    // Reception off from the menu entry: every window idle.
    void StopReceiving()
    {
        if (TransferState == StateReceiving)
            main->Empfang1->trigger();
        ASSERT_EQ(TransferState, StateIdle);
    }

    // n idle windows, the last one active.
    void IdleWindows(int n)
    {
        StopReceiving();
        while (WindowCount() < n)
            main->Neu1Click();
        ASSERT_EQ(WindowCount(), n);
        ASSERT_EQ(PictureWindowCount, n);
    }

    static void SetClipboardPicture()
    {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QGuiApplication::clipboard()->setImage(picture);
    }
    static void SetClipboardText() { QGuiApplication::clipboard()->setText(QStringLiteral("kein Bild")); }

    MemorySerialPort* link = nullptr;
    std::shared_ptr<const QByteArray> record;
    qsizetype taken = 0;
    std::unique_ptr<TMainFenster> main;
    std::vector<int> exitCodes;
};
