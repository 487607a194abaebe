// The activations a dialog of this program answers: being opened, and
// becoming the active window again after one of the program's own windows
// (a message box it raised) had the focus. Coming back from another
// application is none of them, so what the operator typed meanwhile stays.
#pragma once

#include <QObject>

#include <functional>

class QWidget;
class QWindow;

class DialogActivation : public QObject {
public:
    // Watches `dialog` (which owns this) and runs `activate` on each of its activations.
    DialogActivation(QWidget* dialog, std::function<void()> activate);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FocusWindowChanged(QWindow* focus);

    QWidget* dialog_;
    std::function<void()> activate_;
    bool ownWindowHadFocus_ = false;
};
