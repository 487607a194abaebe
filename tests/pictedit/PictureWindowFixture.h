// A picture window in a stand-in main window after a fresh start of the
// program: the main window's side of the link records what the edits ask of it.
#pragma once

#include "BareMainWindow.h"
#include "FreshStart.h"
#include "core/Globals.h"
#include "pictedit/EditCommands.h"
#include "pictedit/PictureEditing.h"
#include "raster/Raster.h"
#include "transfer/MainWindowLink.h"
#include "transfer/ScanDraw.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

class RecordingMainWindow : public BareMainWindow {
public:
    void SetTextCommandsEnabled(bool enabled) override { textCommandsEnabled = enabled; }
    void SpeedButton1Click() override
    {
        editorShownWith = WorkCopy;
        if (editorAccepts)
            editorAccepts();
    }
    void OpenPictureInNewWindow() override { newWindowFiles.push_back(PictureFileName); }

    bool textCommandsEnabled = true;
    std::optional<std::optional<QImage>> editorShownWith;
    std::function<void()> editorAccepts;
    QStringList newWindowFiles;
};

class RecordingEditCommands : public EditCommandControls {
public:
    RecordingEditCommands()
    {
        for (Command c : All)
            enabled[c] = true;
    }
    void SetEditCommandEnabled(Command command, bool on) override { enabled[command] = on; }

    static constexpr Command All[] = {Command::CloseAll, Command::Save, Command::Copy, Command::Paste, Command::Inset,
        Command::InsetLoad, Command::Edit};
    std::map<Command, bool> enabled;
};

class PictureWindowTest : public FreshStartTest {
protected:
    void SetUp() override
    {
        SetMainWindowLink(&main);
        SetEditCommandControls(&commands);
        RegisterPictureEditing();
        main.area.resize(1400, 1100);
        main.area.show();
    }

    void TearDown() override
    {
        for (QMdiSubWindow* w : main.area.subWindowList())
            delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetEditCommandControls(nullptr);
        SetMainWindowLink(nullptr);
    }

    // A new picture window at the size code (100, 200 or 300).
    TScanDraw& OpenWindow(std::int16_t sizeCode = 100)
    {
        ApplyWindowSizeCode(sizeCode);
        TScanDraw* window = TScanDraw::Create();
        EXPECT_NE(window, nullptr);
        return *window;
    }

    static void Press(TScanDraw& w, Qt::MouseButton b, int x, int y) { w.PaintBox1MouseDown(b, x, y, {}); }
    static void Move(TScanDraw& w, int x, int y, Qt::MouseButtons held = Qt::NoButton)
    {
        w.PaintBox1MouseMove(held, x, y, {});
    }
    static void Release(TScanDraw& w, Qt::MouseButton b, int x, int y) { w.PaintBox1MouseUp(b, x, y, {}); }
    static void Click(TScanDraw& w, Qt::MouseButton b, int x, int y)
    {
        Press(w, b, x, y);
        Release(w, b, x, y);
    }

    // A key as the window's client area gets it from the keyboard.
    static void Key(TScanDraw& w, int key, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(w.PaintBox1, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(w.PaintBox1, &release);
    }
    static void Type(TScanDraw& w, const QString& text)
    {
        for (QChar c : text)
            Key(w, c.toUpper().unicode(), QString(c));
    }

    // What the surface shows besides the stretched picture: the bounding box
    // of the pixels an overlay changed (empty when there is none).
    static QRect OverlayBox(TScanDraw& w)
    {
        const QImage shown = w.Surface().copy();
        w.FormPaint();
        const QImage clean = w.Surface().copy();
        w.Surface() = shown;
        QRect box;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != clean.pixel(x, y))
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    // A picture of one colour with a distinct pixel pattern, for telling
    // pictures apart.
    static QImage Pattern(int width, int height, QRgb base)
    {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, (x + y) % 7 == 0 ? qRgb(255, 255, 255) : base);
        return image;
    }

    RecordingMainWindow main;
    RecordingEditCommands commands;
};
