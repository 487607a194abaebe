/*
 * Builds a fixed-size modal box from absolutely placed labels: a raised frame with a picture on
 * the left and text lines on the right, and an OK button below. The picture is not loaded but
 * painted by AboutPicture each time a box is constructed. Every widget has a parent, so the
 * dialog's destruction frees them all.
 */
#include "mainwin/AboutBox.h"

#include "raster/Raster.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

namespace {

// The column starts at x 112, clear of the picture frame, which ends at 12 + 85 = 97.
QLabel* TextLine(QWidget* parent, const QString& text, int y, int height = 15)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(112, y, 186, height);
    return label;
}

}  // namespace

QImage AboutPicture()
{
    QImage picture(81, 65, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient sky(0, 0, 0, 65);
    sky.setColorAt(0, QColor(20, 40, 140));
    sky.setColorAt(1, QColor(150, 200, 255));
    p.fillRect(picture.rect(), sky);
    p.fillRect(QRect(0, 52, 81, 13), QColor(40, 120, 40));
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(20, 52, 20, 14);
    p.drawLine(12, 18, 28, 18);
    p.drawLine(14, 24, 26, 24);
    p.setPen(QPen(Qt::yellow, 1));
    p.setBrush(Qt::NoBrush);
    for (int r = 8; r <= 24; r += 8)
        p.drawArc(QRect(20 - r, 14 - r, 2 * r, 2 * r), -40 * 16, 80 * 16);
    // The picture on its way: a few coloured bars.
    const QColor bars[] = {Qt::red, Qt::green, Qt::blue, Qt::white};
    for (int i = 0; i < 4; ++i)
        p.fillRect(QRect(50 + 6 * i, 20, 6, 24), bars[i]);
    p.setPen(Qt::black);
    // Drawn after the bars, which fill x 50 to 73; the outline runs from 49 to 73, so its right
    // edge covers the last column of the white bar.
    p.drawRect(49, 19, 24, 25);
    return picture;
}

TBtnBottomDlg1::TBtnBottomDlg1(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QString::fromUtf8("Über Pelmar"));
    setFixedSize(312, 202);
    setModal(true);

    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setGeometry(8, 8, 296, 149);

    auto* pictureFrame = new QFrame(frame);
    pictureFrame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pictureFrame->setGeometry(12, 12, 85, 69);
    auto* picture = new QLabel(pictureFrame);
    // The offset of 2 leaves an even rim: 81 + 2 * 2 = 85 and 65 + 2 * 2 = 69, the frame's size.
    picture->setGeometry(2, 2, 81, 65);
    picture->setPixmap(QPixmap::fromImage(AboutPicture()));

    QLabel* name = TextLine(frame, QStringLiteral("Pelmar"), 6, 30);
    name->setFont(raster::PixelFont(QStringLiteral("DejaVu Sans"), 26, true));
    QPalette blue = name->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    name->setPalette(blue);

    const QFont small = raster::PixelFont(QStringLiteral("DejaVu Sans"), 11, false);
    const char* lines[] = {
        "Version 3.0 für KT9",
        "Tolvek electronic",
        "Funkweg 3",
        "D-00000 Sendeort",
        "Tel. 0000 / 00 00 00",
        "Freie Software für Funkamateure,",
        "ohne jede Gewährleistung;",
        "Weitergabe erwünscht.",
    };
    // Eight lines at a step of 13 start at 38 and put the last at 129; with its height of 15 it
    // ends at 144, inside the frame's 149. Another line would not fit.
    int y = 38;
    for (const char* line : lines) {
        QLabel* label = TextLine(frame, QString::fromUtf8(line), y);
        label->setFont(small);
        y += 13;
    }

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setGeometry(116, 164, 80, 30);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}
