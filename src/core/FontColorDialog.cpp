#include "core/FontColorDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFormLayout>
#include <QPixmap>
#include <QVBoxLayout>

#include <cmath>

namespace {

struct NamedColor {
    const char* name;
    QRgb rgb;
};

// The sixteen colours of the standard palette.
constexpr NamedColor NamedColors[] = {
    {"Schwarz", 0x000000},
    {"Kastanienbraun", 0x800000},
    {"Grün", 0x008000},
    {"Oliv", 0x808000},
    {"Marineblau", 0x000080},
    {"Violett", 0x800080},
    {"Blaugrün", 0x008080},
    {"Grau", 0x808080},
    {"Silber", 0xC0C0C0},
    {"Rot", 0xFF0000},
    {"Hellgrün", 0x00FF00},
    {"Gelb", 0xFFFF00},
    {"Blau", 0x0000FF},
    {"Fuchsie", 0xFF00FF},
    {"Aquamarin", 0x00FFFF},
    {"Weiß", 0xFFFFFF},
};

// The font's style under its name in the font database. The dialog matches
// styles by name, and a translated program names "Bold" otherwise ("Fett").
// An oblique style counts as slanted; of the styles of the same weight and
// slant the plain one has the shortest name ("Bold", not "Condensed Bold").
QString DatabaseStyle(const QFont& font)
{
    const QString family = QFontInfo(font).family();
    QString best;
    for (const QString& style : QFontDatabase::styles(family)) {
        const QFont candidate = QFontDatabase::font(family, style, 12);
        const bool slanted = candidate.style() != QFont::StyleNormal;
        if (candidate.weight() == font.weight() && slanted == font.italic() &&
            (best.isEmpty() || style.size() < best.size()))
            best = style;
    }
    return best;
}

// Texts on pictures are sized in pixels; the dialog speaks points (at 96 dpi).
QFont InPoints(QFont font)
{
    if (font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize() * 72.0 / 96.0);
    font.setStyleName(DatabaseStyle(font));
    return font;
}

QFont InPixels(QFont font)
{
    if (font.pointSizeF() > 0)
        font.setPixelSize(qMax(1, int(std::lround(font.pointSizeF() * 96.0 / 72.0))));
    // Weight and slant carry the style from here on.
    font.setStyleName(QString());
    return font;
}

QIcon Swatch(const QColor& color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(color);
    return QIcon(pixmap);
}

}  // namespace

FontColorDialog::FontColorDialog(const QFont& font, const QColor& color, QWidget* parent)
    : QDialog(parent), initialFont_(font), fonts_(new QFontDialog(InPoints(font), this)), colors_(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Schriftart"));
    fonts_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts_->setWindowFlags(Qt::Widget);
    for (const NamedColor& named : NamedColors)
        colors_->addItem(Swatch(QColor(named.rgb)), QString::fromUtf8(named.name), QColor(named.rgb));
    setColor(color);
    shownFont_ = fonts_->currentFont();

    auto* colorRow = new QFormLayout;
    colorRow->addRow(QStringLiteral("&Farbe:"), colors_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fonts_);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);
}

QFont FontColorDialog::selectedFont() const
{
    // Unchanged: the font as it came, not as the dialog's points round it.
    if (fonts_->currentFont() == shownFont_)
        return initialFont_;
    return InPixels(fonts_->currentFont());
}

QColor FontColorDialog::selectedColor() const { return colors_->currentData().value<QColor>(); }

void FontColorDialog::setColor(const QColor& color)
{
    int index = colors_->findData(color);
    if (index < 0) {
        colors_->addItem(Swatch(color), color.name(), color);
        index = colors_->count() - 1;
    }
    colors_->setCurrentIndex(index);
}
