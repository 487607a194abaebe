#include "core/Dialogs.h"

#include "core/FontColorDialog.h"
#include "core/Globals.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QWidget* DialogParent() { return QApplication::activeWindow(); }

QMessageBox::Icon IconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
    case MessageKind::Problem:
        return QMessageBox::Critical;
    case MessageKind::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

// Qt's own dialogs, so that they look and behave alike on every desktop.
class QtDialogService : public DialogService {
public:
    void ShowMessage(MessageKind kind, const QString& text) override
    {
        QMessageBox box(IconOf(kind), CaptionOf(kind), text, QMessageBox::Ok, DialogParent());
        box.exec();
    }

    bool AskYesNo(const QString& text) override
    {
        QMessageBox box(
            QMessageBox::Question, QuestionCaption, text, QMessageBox::Yes | QMessageBox::No, DialogParent());
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes;
    }

    std::optional<QString> ChooseSaveFile(const SaveFileRequest& request) override
    {
        QFileDialog dialog(DialogParent(), request.title);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(request.filter);
        dialog.setDefaultSuffix(request.defaultSuffix);
        if (!request.initialPath.isEmpty())
            dialog.selectFile(request.initialPath);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }

    std::optional<QColor> ChooseColor(const QColor& initial) override
    {
        const QColor color =
            QColorDialog::getColor(initial, DialogParent(), QStringLiteral("Farbe"), QColorDialog::DontUseNativeDialog);
        if (!color.isValid())
            return std::nullopt;
        return color;
    }

    std::optional<std::pair<QFont, QColor>> ChooseFont(const QFont& initial, const QColor& color) override
    {
        FontColorDialog dialog(initial, color, DialogParent());
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return std::make_pair(dialog.selectedFont(), dialog.selectedColor());
    }

    void Beep() override { QApplication::beep(); }
};

QtDialogService& QtService()
{
    static QtDialogService service;
    return service;
}

DialogService* Installed = nullptr;

}  // namespace

QString CaptionOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information:
        return QStringLiteral("Information");
    case MessageKind::Warning:
        return QStringLiteral("Warnung");
    case MessageKind::Error:
        return QStringLiteral("Fehler");
    case MessageKind::Problem:
        return QStringLiteral("Problem");
    case MessageKind::Plain:
        return QString::fromLatin1(ApplicationTitle);
    }
    return {};
}

DialogService& Dialogs() { return Installed ? *Installed : QtService(); }

void SetDialogService(DialogService* service) { Installed = service; }
