/*
 * Lets the operator type the width of the next inset and stores it in EditorInsetWidth once it is
 * confirmed and valid. Typing and "&Ok" run through the same check, which shows the warning
 * itself. Activation writes the stored width back into the field, so a refused entry is replaced
 * after its warning. The single dialog object is created on first use and then reused.
 */
#include "editor/InsetSizeDialog.h"

#include "core/DialogActivation.h"
#include "core/Dialogs.h"
#include "core/Globals.h"
#include "editor/InsetWidthCheck.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// A QPointer turns null when the dialog is deleted, for instance with its parent, and
// CreateBildBildSize then builds a new one.
QPointer<TBildBildSize> BildBildSize;

namespace {
void RaisedBevel(QWidget* parent, QRect geometry)
{
    auto* bevel = new QFrame(parent);
    bevel->setGeometry(geometry);
    bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
}
}  // namespace

TBildBildSize::TBildBildSize(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Größe Bild im Bild"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(258, 119);
    setModal(true);
    QFont font = this->font();
    font.setPixelSize(13);
    setFont(font);

    RaisedBevel(this, QRect(8, 8, 241, 41));
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(32, 16, 121, 24);
    Label1 = new QLabel(QStringLiteral("Bildbreite"), this);
    Label1->setGeometry(168, 16, 63, 16);
    RaisedBevel(this, QRect(8, 56, 241, 49));
    Button1 = new QPushButton(QStringLiteral("&Ok"), this);
    Button1->setGeometry(16, 64, 89, 33);
    Button2 = new QPushButton(QStringLiteral("&Abbruch"), this);
    Button2->setGeometry(144, 64, 89, 33);

    connect(Edit1, &QLineEdit::textChanged, this, &TBildBildSize::Edit1Change);
    connect(Button1, &QPushButton::clicked, this, &TBildBildSize::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TBildBildSize::Button2Click);
    new DialogActivation(this, [this] { FormActivate(); });
}

// setText raises textChanged when the text differs, so the stored width passes through the check
// as well.
void TBildBildSize::FormActivate() { Edit1->setText(QString::number(EditorInsetWidth)); }

// Nothing comes back for an empty field either, but without a warning: clearing the field to type
// a new number stays quiet, while "&Ok" does not close.
std::optional<int> TBildBildSize::CheckWithWarning()
{
    const InsetWidthCheck check = CheckInsetWidth(Edit1->text());
    if (check.outcome == InsetWidthCheck::Outcome::Passed)
        return check.value;
    if (check.outcome == InsetWidthCheck::Outcome::Refused)
        Dialogs().ShowMessage(MessageKind::Warning, QStringLiteral("Fehler bei der Eingabe\nWert = ") + check.kept);
    return std::nullopt;
}

void TBildBildSize::Edit1Change() { CheckWithWarning(); }

void TBildBildSize::Button1Click()
{
    if (const auto width = CheckWithWarning()) {
        // The check has limited the value to 0 … PictureWidth. The height is not touched here;
        // FloatInset works it out for a landscape source.
        EditorInsetWidth = static_cast<std::int16_t>(*width);
        accept();
    }
}

void TBildBildSize::Button2Click() { reject(); }

void CreateBildBildSize(QWidget* parent)
{
    if (!BildBildSize)
        BildBildSize = new TBildBildSize(parent);
}
