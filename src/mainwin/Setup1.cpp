/*
 * Builds the set-up dialog in code and moves its values between the widgets and the globals
 * CallSign, PortNumber and PortName. Each activation refills the widgets from the globals. A click
 * on a port button writes PortNumber at once, whereas the call sign is taken over only on OK. OK
 * then runs the check, the opening of the port and the saving in that order, and the dialog closes
 * only if the check and the opening succeed.
 */
#include "mainwin/Setup1.h"

#include "core/ConverterLink.h"
#include "core/DialogActivation.h"
#include "core/Dialogs.h"
#include "core/Globals.h"
#include "core/SettingsFile.h"
#include "raster/Raster.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>

#include <algorithm>

namespace {

constexpr std::int16_t FirstPort = 100;
constexpr int CallSignMaxTyped = 14;
constexpr int CallSignLeast = 5;
// It has exactly the five characters the length check asks for, so it passes that check and is
// then turned into an empty call sign.
const QString NoCallSign = QStringLiteral("XXXXX");

// Every letter becomes upper case as it is typed.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // QLineEdit takes over the changed input. Nothing is refused, and replacing character by
    // character keeps the length, so the cursor position stays valid.
    State validate(QString& input, int&) const override
    {
        for (QChar& c : input)
            c = c.toUpper();
        return Acceptable;
    }
};

// The parent owns the returned widget, so the caller must not delete it; the same holds for Label.
QFrame* RaisedFrame(QWidget* parent, const QRect& geometry)
{
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setGeometry(geometry);
    return frame;
}

QLabel* Label(QWidget* parent, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    return label;
}

}  // namespace

TSetup1::TSetup1(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Setup"));
    setFixedSize(320, 235);
    setModal(true);
    setFont(raster::PixelFont(QStringLiteral("DejaVu Sans"), 13, true));
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(silver);
    setAutoFillBackground(true);

    QFrame* top = RaisedFrame(this, QRect(8, 8, 304, 161));
    auto* group = new QGroupBox(QString::fromUtf8("Anschlüsse"), top);
    group->setGeometry(8, 6, 129, 147);
    ports_ = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QStringLiteral(" Commport %1").arg(i + 1), group);
        radio->setGeometry(10, 24 + 30 * i, 112, 22);
        ports_->addButton(radio, i);
        RadioButtons[static_cast<std::size_t>(i)] = radio;
        // clicked is emitted for the operator's clicks but not for setChecked(), so FormActivate
        // can show the port without writing PortNumber.
        connect(radio, &QRadioButton::clicked, this,
            [this, i] { RadioButtonClick(static_cast<std::int16_t>(FirstPort + i)); });
    }

    QLabel* name = Label(top, QStringLiteral("Pelmar"), QRect(150, 4, 146, 42));
    QFont nameFont = raster::PixelFont(QStringLiteral("DejaVu Sans"), 32, true);
    nameFont.setItalic(true);
    name->setFont(nameFont);
    QPalette navy = name->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    name->setPalette(navy);
    Label(top, QStringLiteral("Version 3.0"), QRect(152, 50, 140, 18));
    Label(top, QString::fromUtf8("für KT9"), QRect(152, 68, 140, 18));
    Label(top, QStringLiteral("Rufzeichen"), QRect(152, 98, 140, 18));
    Rufzeichen = new QLineEdit(top);
    Rufzeichen->setGeometry(152, 118, 140, 24);
    Rufzeichen->setValidator(new UpperCaseValidator(Rufzeichen));

    QFrame* bottom = RaisedFrame(this, QRect(8, 176, 304, 51));
    BitBtn1 = new QPushButton(QStringLiteral("&OK"), bottom);
    BitBtn1->setGeometry(24, 9, 113, 33);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("&Abbruch"), bottom);
    BitBtn2->setGeometry(168, 9, 113, 33);
    // Without auto-default, Enter still triggers OK while this button has the focus.
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TSetup1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TSetup1::BitBtn2Click);
    new DialogActivation(this, [this] { FormActivate(); });
}

void TSetup1::FormActivate()
{
    // Typing stops at 14 characters; a longer stored call sign stays whole.
    Rufzeichen->setMaxLength(std::max(CallSignMaxTyped, int(CallSign.size())));
    Rufzeichen->setText(CallSign);
    const int index = PortNumber - FirstPort;
    if (index >= 0 && index < 4) {
        RadioButtons[static_cast<std::size_t>(index)]->setChecked(true);
        return;
    }
    // No port of ours: no button checked.
    ports_->setExclusive(false);
    for (QRadioButton* radio : RadioButtons)
        radio->setChecked(false);
    ports_->setExclusive(true);
}

void TSetup1::RadioButtonClick(std::int16_t portNumber) { PortNumber = portNumber; }

bool TSetup1::FormCloseQuery()
{
    // This check comes before any global is written, so a call sign that is too short leaves the
    // stored one as it was.
    if (Rufzeichen->text().size() < CallSignLeast) {
        Dialogs().ShowMessage(MessageKind::Information, QString::fromUtf8("Rufzeichen unvollständig!"));
        return false;
    }
    if (Rufzeichen->text() == NoCallSign)
        Rufzeichen->clear();
    // CallSign is stored before the port is opened. If opening fails and the dialog is activated
    // again, the edit is refilled with the new entry.
    CallSign = Rufzeichen->text();
    const int index = PortNumber - FirstPort;
    // PortNumber 102 gives index 2 and the name COM3. A number outside 100 to 103 leaves PortName
    // unchanged.
    if (index >= 0 && index < 4)
        PortName = QStringLiteral("COM%1").arg(index + 1);
    // On failure the dialog stays open and nothing is saved, though CallSign and PortName already
    // hold the new values.
    if (!OpenConverterLink())
        return false;
    SaveSettings();
    return true;
}

void TSetup1::BitBtn1Click()
{
    if (FormCloseQuery())
        accept();
}

// done() is called directly because reject() is overridden to come here; calling it would recurse
// without end.
void TSetup1::BitBtn2Click() { done(QDialog::Rejected); }

void TSetup1::reject() { BitBtn2Click(); }

void TSetup1::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The focus is set at each showing, so Enter or Space confirms the stored values straight
    // away.
    BitBtn1->setFocus();
}

// It can be left only by its two buttons.
void TSetup1::closeEvent(QCloseEvent* event) { event->ignore(); }
