// The font dialog with a text colour choice beside the face, style and size,
// since the program's text colour is part of its text font.
#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>

class QComboBox;
class QFontDialog;

class FontColorDialog : public QDialog {
    Q_OBJECT
public:
    FontColorDialog(const QFont& font, const QColor& color, QWidget* parent = nullptr);

    QFont selectedFont() const;
    QColor selectedColor() const;
    // Picks the entry of this colour, adding it when it is none of the named ones.
    void setColor(const QColor& color);

    QFontDialog* fontChooser() const { return fonts_; }
    QComboBox* colorChooser() const { return colors_; }

private:
    QFont initialFont_;
    QFont shownFont_;  // the chooser's font when the dialog opened
    QFontDialog* fonts_;
    QComboBox* colors_;
};
