// Every message box, question and standard dialog goes through this seam.
// The real service shows Qt dialogs with the program's captions; tests install
// a recorder that answers from a script and records what was shown.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

// Plain: the application title as caption and no icon (the file-drop messages).
enum class MessageKind { Information, Warning, Error, Problem, Plain };

// Caption of a message box of this kind: "Information", "Warnung", "Fehler",
// "Problem", or the application title "Pelmar16" for a plain one.
QString CaptionOf(MessageKind kind);
inline const QString QuestionCaption = QStringLiteral("Frage");

struct SaveFileRequest {
    QString title;          // "Speichern unter....."
    QString filter;         // Qt filter text, e.g. "Bitmap [*.bmp] (*.bmp)"
    QString defaultSuffix;  // "bmp"
    QString initialPath;    // name offered when the dialog opens
};

class DialogService {
public:
    virtual ~DialogService() = default;
    // Modal box with one OK button and the caption of its kind.
    virtual void ShowMessage(MessageKind kind, const QString& text) = 0;
    // Modal "Frage" box with Yes and No and the question icon; true for Yes.
    virtual bool AskYesNo(const QString& text) = 0;
    // Save dialog; the chosen whole path, or nothing when cancelled.
    virtual std::optional<QString> ChooseSaveFile(const SaveFileRequest& request) = 0;
    virtual std::optional<QColor> ChooseColor(const QColor& initial) = 0;
    // Font dialog; the chosen font and its colour.
    virtual std::optional<std::pair<QFont, QColor>> ChooseFont(const QFont& initial, const QColor& color) = 0;
    // The system's default beep.
    virtual void Beep() = 0;
};

// The service in use: the Qt one unless a test installed another.
DialogService& Dialogs();
// Installs a service (not owned); nullptr restores the Qt one.
void SetDialogService(DialogService* service);
