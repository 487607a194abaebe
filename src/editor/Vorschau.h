// TVorschau2, "Bild laden ...": the program's one picture load dialog. It
// chooses a bitmap file with a live preview and writes the chosen file's
// whole path into PictureFileName; every caller reads the file itself.
// Created once and only hidden between uses, so folder and selection stay.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

class QComboBox;
class QFrame;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The preview: its picture stretched to its size, aspect not kept.
class VorschauImage : public QWidget {
    Q_OBJECT
public:
    explicit VorschauImage(QWidget* parent);
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }

signals:
    void DoubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage picture_;
};

class TVorschau2 : public QDialog {
    Q_OBJECT
public:
    explicit TVorschau2(QWidget* parent = nullptr);

    QComboBox* DriveComboBox1 = nullptr;
    QTreeWidget* DirectoryListBox1 = nullptr;
    QListWidget* FileListBox1 = nullptr;
    QFrame* Bevel1 = nullptr;
    VorschauImage* Image1 = nullptr;
    QFrame* Bevel2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // Folder and file lists follow PictureFileName (run once by the constructor).
    void FormCreate();
    // Each time the dialog is shown: the preview of the selection, then the
    // file list brought up to date.
    void FormActivate();
    void FileListBox1Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void Image1DblClick();

    // The folder whose bitmap files are listed; the drive and folder lists follow it.
    QString Directory() const { return directory_; }
    void SetDirectory(const QString& path);
    // Selects a listed file by its name without the folder, as the operator
    // would (the preview loads); false when it is not listed.
    bool ClickFile(const QString& name);
    // The whole path of the selected file, or empty.
    QString FileName() const;

protected:
    void showEvent(QShowEvent* event) override;
    // Esc and the window's close end the dialog as "Abbruch" does.
    void reject() override;

private:
    QListWidgetItem* SelectedItem() const;
    void FillDrives();
    void FillFolders();
    void FillFiles(const QString& keepSelected);
    void SelectListedFile(const QString& name);
    void LoadPreview();
    void EmptyPreview();
    void DriveChosen(int index);
    void FolderActivated(QTreeWidgetItem* item);

    QString directory_;
};

// The one instance; created in its place in the start-up order.
extern QPointer<TVorschau2> Vorschau2;
void CreateVorschau2(QWidget* parent);

// Shows the load dialog modally (creating it on first use if start-up did
// not); true when it ended with OK. PictureFileName then holds the chosen
// whole path, or is empty when no file was selected.
bool ChoosePictureFile();
