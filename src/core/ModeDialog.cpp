#include "core/ModeDialog.h"

#include "core/ModeTable.h"

#include <QFrame>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace {

struct ButtonPlace {
    std::int16_t modeId;
    int x, y;
    void (TForm3::*handler)();
};

constexpr int ButtonWidth = 97;
constexpr int ButtonHeight = 25;

const ButtonPlace Places[] = {
    {1, 16, 16, &TForm3::SpeedM1Click},
    {2, 120, 16, &TForm3::SpeedM2Click},
    {3, 16, 48, &TForm3::SpeedS1Click},
    {4, 120, 48, &TForm3::SpeedS2Click},
    {9, 16, 80, &TForm3::SpeedT120Click},
    {10, 120, 80, &TForm3::SpeedT60Click},
    {8, 16, 112, &TForm3::SpeedT180Click},
    {5, 120, 112, &TForm3::SpeedSDXClick},
};

QFrame* Bevel(QWidget* parent, const QRect& place, QFrame::Shape shape)
{
    auto* bevel = new QFrame(parent);
    bevel->setFrameStyle(shape | QFrame::Raised);
    bevel->setLineWidth(1);
    bevel->setGeometry(place);
    return bevel;
}

}  // namespace

TForm3::TForm3(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Mode"));
    setFixedSize(233, 154);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0x80, 0x00, 0x80));
    setPalette(colours);

    Bevel(this, QRect(8, 8, 217, 137), QFrame::Panel);
    Bevel(this, QRect(8, 148, 217, 3), QFrame::HLine);

    for (const ButtonPlace& place : Places) {
        const ModeInfo* mode = FindMode(place.modeId);
        auto* button = new QPushButton(QString::fromLatin1(mode->caption), this);
        button->setObjectName(QString::fromLatin1(mode->buttonName));
        button->setGeometry(place.x, place.y, ButtonWidth, ButtonHeight);
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        button->setPalette(QGuiApplication::palette());
        connect(button, &QPushButton::clicked, this, place.handler);
    }
}

QAbstractButton* TForm3::button(const char* name) const
{
    return findChild<QAbstractButton*>(QString::fromLatin1(name));
}

void TForm3::SpeedM1Click() { choose(1); }
void TForm3::SpeedM2Click() { choose(2); }
void TForm3::SpeedS1Click() { choose(3); }
void TForm3::SpeedS2Click() { choose(4); }
void TForm3::SpeedT120Click() { choose(9); }
void TForm3::SpeedT180Click() { choose(8); }
void TForm3::SpeedT60Click() { choose(10); }
void TForm3::SpeedSDXClick() { choose(5); }

void TForm3::choose(std::int16_t modeId)
{
    SelectMode(modeId);
    accept();
}

void TForm3::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}
