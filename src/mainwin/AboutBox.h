// TBtnBottomDlg1, "Über Pelmar": the About box with a small picture, the
// program name, its version, the maker and an OK button.
#pragma once

#include <QDialog>

class QPushButton;

class TBtnBottomDlg1 : public QDialog {
    Q_OBJECT
public:
    explicit TBtnBottomDlg1(QWidget* parent = nullptr);

    QPushButton* OKBtn = nullptr;
};

// The 81 × 65 picture at its left: a mast sending a picture into the air.
QImage AboutPicture();
