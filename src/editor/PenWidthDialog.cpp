/*
 * Sets the width of the shared EditorPen and shows the effect at once. The row number in the list
 * carries the width, and one drawing routine serves both the dropped-down entries and the closed
 * field. A pick writes EditorPen straight away and redraws the preview, so "OK" merely closes the
 * dialog. The dialog object is kept between uses, and the preview is therefore redrawn at every
 * showing.
 */
#include "editor/PenWidthDialog.h"

#include "core/Globals.h"
#include "raster/Raster.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

QPointer<TForm5> Form5;

namespace {

constexpr int Widths = 25;
constexpr int ItemHeight = 30;

class PenWidthDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        stiftbreiteDrawItem(*painter, index.row(), option.rect, option.state & QStyle::State_Selected, option.palette);
    }
    // Leaves room for the widest line, which is 25 pixels thick.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), ItemHeight);
    }
};

}  // namespace

void stiftbreiteDrawItem(QPainter& painter, int index, const QRect& rect, bool selected, const QPalette& palette)
{
    painter.save();
    painter.fillRect(rect, selected ? palette.highlight() : palette.base());
    // The line ends 10 pixels in from both sides, 14 below the top; end point excluded.
    QPen pen(Qt::black, index + 1, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    // With the half pixel added below, the line is centred on a pixel row. At index 24 the pen is
    // 25 wide and covers 2 to 27 pixels below the top, inside the 30 of an entry.
    const int y = rect.top() + 14;
    const int length = rect.width() - 20;
    painter.drawLine(QPointF(rect.left() + 10, y + 0.5), QPointF(rect.left() + 10 + length, y + 0.5));
    painter.restore();
}

PenWidthList::PenWidthList(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new PenWidthDelegate(this));
    // A list that drops down at most 16 items: the styles that open the list
    // over the field ignore this, so the list is asked to drop below it.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    setMaxVisibleItems(16);
    for (int i = 1; i <= Widths; ++i)
        addItem(QString::number(i));
}

// The style draws the frame and arrow, then the current entry is painted over the field as in the
// list. Text and icon are emptied first, or the style could show the number as well.
void PenWidthList::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    if (currentIndex() >= 0)
        stiftbreiteDrawItem(painter, currentIndex(), field, hasFocus(), palette());
}

PenPreview::PenPreview(QWidget* parent) : QWidget(parent) {}

void PenPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, surface_);
}

TForm5::TForm5(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Stiftbreite"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(285, 151);
    setModal(true);
    QFont font = this->font();
    font.setPixelSize(13);
    setFont(font);

    stiftbreite = new PenWidthList(this);
    stiftbreite->setGeometry(6, 9, 107, 36);
    auto* bevel = new QFrame(this);
    bevel->setGeometry(120, 8, 153, 121);
    bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    preview = new PenPreview(this);
    preview->setGeometry(129, 17, 136, 104);
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setGeometry(8, 96, 105, 33);
    BitBtn1->setDefault(true);

    // Runs before the signals are connected, so setting the first entry does not change EditorPen.
    FormCreate();
    // Picking the entry already shown raises only activated, so this connection lets the first
    // entry set width 1 even though it is preselected. A pick that changes the entry runs the
    // handler twice, with the same result.
    connect(stiftbreite, &QComboBox::activated, this, &TForm5::stiftbreiteClick);
    connect(stiftbreite, &QComboBox::currentIndexChanged, this, &TForm5::stiftbreiteClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm5::BitBtn1Click);
}

void TForm5::FormCreate()
{
    stiftbreite->setCurrentIndex(0);
    FormPaint();
}

// Pen and brush may have changed since the last showing, so the preview is drawn afresh. The list
// keeps its own entry and is not set from EditorPen.
void TForm5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormPaint();
}

void TForm5::FormPaint()
{
    QImage& surface = preview->Surface();
    // Surface() returns a reference, so this replaces the preview's own image. It must come before
    // the canvas is made on it.
    surface = QImage(preview->size(), QImage::Format_RGB32);
    surface.fill(palette().color(QPalette::Window));
    raster::Canvas canvas(surface);
    canvas.pen = raster::Pen{EditorPen.color(), EditorPen.width(), raster::PenStyle::Solid, raster::PenMode::Copy};
    // Hollow under the same condition as in the editor's BrushOf, so the preview fills the way the
    // working brush does.
    canvas.brush = raster::Brush{EditorBrush.style() == Qt::NoBrush, EditorBrush.color()};
    canvas.Rectangle(10, 10, 120, 90);
    preview->update();
}

void TForm5::stiftbreiteClick()
{
    // Index 0 is width 1. The pen changes here, so closing the dialog without "OK" keeps the new
    // width.
    EditorPen.setWidth(stiftbreite->currentIndex() + 1);
    FormPaint();
}

void TForm5::BitBtn1Click() { accept(); }

void CreateForm5(QWidget* parent)
{
    if (!Form5)
        Form5 = new TForm5(parent);
}
