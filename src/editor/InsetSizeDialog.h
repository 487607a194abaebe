// TBildBildSize, "Größe Bild im Bild": sets the width of the editor's next
// inset (EditorInsetWidth) from a typed number. Every change that leaves
// the text invalid warns at once; "&Ok" closes only on a valid width.
#pragma once

#include <QDialog>
#include <QPointer>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class TBildBildSize : public QDialog {
    Q_OBJECT
public:
    explicit TBildBildSize(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;  // "&Ok"
    QPushButton* Button2 = nullptr;  // "&Abbruch"

    // At opening and on coming back from the warning: the width into Edit1.
    void FormActivate();
    void Edit1Change();
    void Button1Click();
    void Button2Click();

private:
    // The check with its warning; the width when it passed.
    std::optional<int> CheckWithWarning();
};

extern QPointer<TBildBildSize> BildBildSize;
void CreateBildBildSize(QWidget* parent);
