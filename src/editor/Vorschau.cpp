/*
 * Runs a modal dialog that picks a bitmap from drive, folder and file lists and shows the picked
 * one as a stretched preview. SetDirectory is the hub: it stores the folder in directory_, then
 * refills drives, folders and files in that order. A selection made in the file list loads the
 * preview through a signal, while the code's own refills block signals so that they read no
 * picture. OK puts the selected path into the global PictureFileName and Cancel leaves that alone.
 * Both blank the preview, because the dialog object lives on between uses.
 */
#include "editor/Vorschau.h"

#include "core/Dialogs.h"
#include "core/Globals.h"
#include "editor/PictureRead.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

QPointer<TVorschau2> Vorschau2;

namespace {

// Row height in pixels for the folder and the file list; their icons are 2 smaller, 14 by 14, so
// that they fit inside a row.
constexpr int PreviewItemHeight = 16;

QFrame* Bevel(QWidget* parent, QRect geometry)
{
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setGeometry(geometry);
    return frame;
}

// Gives an empty string when cdUp fails, as it does at the root; FillFolders relies on that to end
// its climb.
QString ParentOf(const QString& path)
{
    QDir dir(path);
    return dir.cdUp() ? dir.absolutePath() : QString();
}

}  // namespace

VorschauImage::VorschauImage(QWidget* parent) : QWidget(parent) {}

void VorschauImage::SetPicture(const QImage& picture)
{
    picture_ = picture;
    update();
}

void VorschauImage::paintEvent(QPaintEvent*)
{
    // Before the first SetPicture there is nothing to draw, and the background shows.
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(rect(), picture_);
}

void VorschauImage::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit DoubleClicked();
}

TVorschau2::TVorschau2(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Bild laden ..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(472, 242);
    setModal(true);

    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setGeometry(8, 216, 121, 19);
    DirectoryListBox1 = new QTreeWidget(this);
    DirectoryListBox1->setGeometry(8, 8, 121, 194);
    DirectoryListBox1->setHeaderHidden(true);
    DirectoryListBox1->setIndentation(8);
    DirectoryListBox1->setRootIsDecorated(false);
    DirectoryListBox1->setUniformRowHeights(true);
    DirectoryListBox1->setIconSize(QSize(PreviewItemHeight - 2, PreviewItemHeight - 2));
    DirectoryListBox1->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(PreviewItemHeight));
    FileListBox1 = new QListWidget(this);
    FileListBox1->setGeometry(136, 8, 113, 225);
    FileListBox1->setUniformItemSizes(true);
    FileListBox1->setIconSize(QSize(PreviewItemHeight - 2, PreviewItemHeight - 2));
    FileListBox1->setStyleSheet(QStringLiteral("QListView::item { height: %1px; }").arg(PreviewItemHeight));
    Bevel1 = Bevel(this, QRect(256, 8, 209, 161));
    Image1 = new VorschauImage(this);
    Image1->setGeometry(264, 16, 193, 144);
    Bevel2 = Bevel(this, QRect(256, 184, 209, 49));
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setGeometry(264, 192, 89, 33);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Abbrechen"), this);
    BitBtn2->setGeometry(368, 192, 89, 33);

    // activated comes only from the operator's choice, not from setCurrentIndex, so FillDrives
    // cannot set off a change of folder by itself.
    connect(DriveComboBox1, &QComboBox::activated, this, &TVorschau2::DriveChosen);
    connect(DirectoryListBox1, &QTreeWidget::itemActivated, this, &TVorschau2::FolderActivated);
    connect(FileListBox1, &QListWidget::itemSelectionChanged, this, &TVorschau2::FileListBox1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TVorschau2::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TVorschau2::BitBtn2Click);
    connect(Image1, &VorschauImage::DoubleClicked, this, &TVorschau2::Image1DblClick);

    // Must come last: it fills the lists created above. Signals are blocked while it does so, so
    // the remembered file is selected but not read until the dialog is shown.
    FormCreate();
}

void TVorschau2::FormCreate()
{
    const QFileInfo remembered(PictureFileName);
    // The empty name is tested separately because an empty path would resolve to the current
    // folder and pass as existing. If only the file is gone, its folder is still opened and
    // nothing is selected.
    const bool folderThere = !PictureFileName.isEmpty() && remembered.absoluteDir().exists();
    SetDirectory(folderThere ? remembered.absolutePath() : QDir::currentPath());
    if (folderThere)
        SelectListedFile(remembered.fileName());
}

void TVorschau2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; those do not read the picture again.
    if (!event->spontaneous())
        FormActivate();
}

void TVorschau2::FormActivate()
{
    const QListWidgetItem* selected = SelectedItem();
    // The name is copied because FillFiles deletes the list items, which leaves the pointer
    // invalid.
    const QString name = selected ? selected->text() : QString();
    if (selected)
        LoadPreview();
    // Selects the name again with signals blocked, so the preview read just above is not read a
    // second time. A file that has vanished since the last use drops out of the list here.
    FillFiles(name);
}

void TVorschau2::FileListBox1Click()
{
    if (SelectedItem())
        LoadPreview();
}

// With nothing selected this still ends as accepted and PictureFileName becomes empty, so a caller
// has to test the name as well as the result.
void TVorschau2::BitBtn1Click()
{
    PictureFileName = FileName();
    EmptyPreview();
    done(QDialog::Accepted);
}

void TVorschau2::BitBtn2Click()
{
    EmptyPreview();
    done(QDialog::Rejected);
}

void TVorschau2::Image1DblClick() { BitBtn1Click(); }

// QDialog calls this for Esc and for the window's close button. BitBtn2Click ends through done,
// not reject, so the two do not call each other in a circle.
void TVorschau2::reject() { BitBtn2Click(); }

void TVorschau2::SetDirectory(const QString& path)
{
    directory_ = QDir(path).absolutePath();
    // The order matters: FillFolders reads the drive that FillDrives has just made current.
    FillDrives();
    FillFolders();
    FillFiles(QString());
}

bool TVorschau2::ClickFile(const QString& name)
{
    const auto found = FileListBox1->findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    // Changing the selection emits itemSelectionChanged, which loads the preview through
    // FileListBox1Click, unless the caller has blocked the list's signals as SelectListedFile
    // does.
    FileListBox1->setCurrentItem(found.front());
    return true;
}

QListWidgetItem* TVorschau2::SelectedItem() const
{
    QListWidgetItem* item = FileListBox1->currentItem();
    // A list can have a current item that is not selected, so being current alone does not count
    // as a choice.
    return item && item->isSelected() ? item : nullptr;
}

QString TVorschau2::FileName() const
{
    const QListWidgetItem* item = SelectedItem();
    return item ? QDir(directory_).filePath(item->text()) : QString();
}

void TVorschau2::FillDrives()
{
    // The root path is put in first, so the list is never empty and current is always found in it
    // below. A mounted volume may name it again, hence removeDuplicates.
    QStringList roots{QDir::rootPath()};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady())
            roots << volume.rootPath();
    }
    roots.removeDuplicates();
    std::sort(roots.begin(), roots.end());
    // The drive of the folder is the volume that holds it: the longest root above it.
    QString current = QDir::rootPath();
    for (const QString& root : roots) {
        // The closing slash keeps similar names apart: /media/usb must not claim /media/usb2/pics.
        // For /media/usb/pics both / and /media/usb match, and the longer one wins.
        const QString prefix = root.endsWith('/') ? root : root + '/';
        if ((directory_ == root || directory_.startsWith(prefix)) && root.size() > current.size())
            current = root;
    }
    const QSignalBlocker blocker(DriveComboBox1);
    DriveComboBox1->clear();
    DriveComboBox1->addItems(roots);
    DriveComboBox1->setCurrentIndex(static_cast<int>(roots.indexOf(current)));
}

void TVorschau2::FillFolders()
{
    const QString drive = DriveComboBox1->currentText();
    QStringList chain;  // from the drive's root down to the folder
    // Climbs from the folder to the drive's root. With drive / and folder /home/a the chain
    // becomes /, /home, /home/a, and each entry is then hung below the one before it.
    for (QString path = directory_; !path.isEmpty(); path = ParentOf(path)) {
        chain.prepend(path);
        if (path == drive)
            break;
    }
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QSignalBlocker blocker(DirectoryListBox1);
    DirectoryListBox1->clear();
    QTreeWidgetItem* parent = nullptr;
    for (const QString& path : chain) {
        // The first entry shows its whole path, since the file name part of a root such as / is
        // empty. The full path goes into UserRole, where FolderActivated picks it up.
        const QString label = parent ? QFileInfo(path).fileName() : path;
        auto* item = parent ? new QTreeWidgetItem(parent, {label}) : new QTreeWidgetItem(DirectoryListBox1, {label});
        item->setData(0, Qt::UserRole, path);
        item->setIcon(0, openIcon);
        parent = item;
    }
    const QStringList subfolders =
        QDir(directory_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : subfolders) {
        auto* item = new QTreeWidgetItem(parent, {name});
        item->setData(0, Qt::UserRole, QDir(directory_).filePath(name));
        item->setIcon(0, closedIcon);
    }
    DirectoryListBox1->expandAll();
    // parent is now the item of directory_ itself, the last of the chain, whose subfolders were
    // added above.
    DirectoryListBox1->setCurrentItem(parent);
}

void TVorschau2::FillFiles(const QString& keepSelected)
{
    const QFileInfoList files =
        QDir(directory_)
            .entryInfoList({QStringLiteral("*.bmp")}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    {
        // Blocked so that clearing a selected entry does not call FileListBox1Click. The block
        // ends before the name is selected again; SelectListedFile sets its own.
        const QSignalBlocker blocker(FileListBox1);
        FileListBox1->clear();
        for (const QFileInfo& file : files)
            new QListWidgetItem(icon, file.fileName(), FileListBox1);
        FileListBox1->setCurrentRow(-1);
    }
    if (!keepSelected.isEmpty())
        SelectListedFile(keepSelected);
}

void TVorschau2::SelectListedFile(const QString& name)
{
    const QSignalBlocker blocker(FileListBox1);
    ClickFile(name);
}

void TVorschau2::LoadPreview()
{
    const auto picture =
        ReadPictureOrTell(FileName(), MessageKind::Error, QStringLiteral("Bild konnte nicht gelesen werden!"));
    if (picture)
        Image1->SetPicture(*picture);
}

void TVorschau2::EmptyPreview()
{
    // One white pixel is enough, as paintEvent stretches it over the whole area.
    QImage empty(1, 1, QImage::Format_RGB32);
    empty.fill(Qt::white);
    Image1->SetPicture(empty);
}

void TVorschau2::DriveChosen(int index)
{
    if (index >= 0)
        SetDirectory(DriveComboBox1->itemText(index));
}

void TVorschau2::FolderActivated(QTreeWidgetItem* item)
{
    // The path is taken out of the item before SetDirectory runs, because refilling the tree
    // deletes the item.
    if (item)
        SetDirectory(item->data(0, Qt::UserRole).toString());
}

void CreateVorschau2(QWidget* parent)
{
    // The QPointer turns null when the dialog is destroyed, for instance along with its parent,
    // and the next call then builds a new one.
    if (!Vorschau2)
        Vorschau2 = new TVorschau2(parent);
}

bool ChoosePictureFile()
{
    CreateVorschau2(nullptr);
    return Vorschau2->exec() == QDialog::Accepted;
}
