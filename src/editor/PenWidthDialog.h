// TForm5, "Stiftbreite": chooses the width of EditorPen, 1 to 25, from a
// list whose entries show a line of each width, with a preview of the
// current pen and brush.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QWidget>

class QPainter;
class QPushButton;

// One entry of the width list (index i draws a line i + 1 wide), also used
// for the closed list.
void stiftbreiteDrawItem(QPainter& painter, int index, const QRect& rect, bool selected, const QPalette& palette);

// The owner-drawn drop-down list of widths.
class PenWidthList : public QComboBox {
    Q_OBJECT
public:
    explicit PenWidthList(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The preview surface.
class PenPreview : public QWidget {
    Q_OBJECT
public:
    explicit PenPreview(QWidget* parent);
    QImage& Surface() { return surface_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage surface_;
};

class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);

    PenWidthList* stiftbreite = nullptr;
    PenPreview* preview = nullptr;
    QPushButton* BitBtn1 = nullptr;

    void FormCreate();
    // Redraws the preview: the rectangle (10,10)–(120,90) with EditorPen and EditorBrush.
    void FormPaint();
    void stiftbreiteClick();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
};

extern QPointer<TForm5> Form5;
void CreateForm5(QWidget* parent);
