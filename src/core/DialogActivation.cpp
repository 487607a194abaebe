#include "core/DialogActivation.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

DialogActivation::DialogActivation(QWidget* dialog, std::function<void()> activate)
    : QObject(dialog), dialog_(dialog), activate_(std::move(activate))
{
    dialog->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &DialogActivation::FocusWindowChanged);
}

// No focus window at all means another application has the focus.
void DialogActivation::FocusWindowChanged(QWindow* focus)
{
    if (focus && dialog_->isVisible() && focus != dialog_->windowHandle())
        ownWindowHadFocus_ = true;
}

bool DialogActivation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != dialog_)
        return false;
    // Opened by the program, not shown again after being minimised.
    const bool opened = event->type() == QEvent::Show && !event->spontaneous();
    const bool backFromOwnWindow = event->type() == QEvent::WindowActivate && ownWindowHadFocus_;
    if (opened || backFromOwnWindow) {
        ownWindowHadFocus_ = false;
        activate_();
    }
    return false;
}
