// A dialog service for tests: records every box shown and answers questions
// and file, colour and font dialogs from a script.
#pragma once

#include "core/Dialogs.h"

#include <deque>
#include <ostream>
#include <vector>

struct ShownMessage {
    QString caption;
    QString text;
    bool operator==(const ShownMessage&) const = default;
};

// Readable failure output for the recorded boxes.
inline void PrintTo(const ShownMessage& message, std::ostream* out)
{
    *out << '[' << message.caption.toStdString() << "] " << message.text.toStdString();
}

class DialogRecorder : public DialogService {
public:
    DialogRecorder() { SetDialogService(this); }
    ~DialogRecorder() override { SetDialogService(nullptr); }

    void ShowMessage(MessageKind kind, const QString& text) override { shown.push_back({CaptionOf(kind), text}); }
    bool AskYesNo(const QString& text) override
    {
        shown.push_back({QuestionCaption, text});
        if (yesNoAnswers.empty())
            return false;
        bool answer = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return answer;
    }
    std::optional<QString> ChooseSaveFile(const SaveFileRequest& request) override
    {
        saveRequests.push_back(request);
        return pop(saveAnswers);
    }
    std::optional<QColor> ChooseColor(const QColor&) override { return pop(colorAnswers); }
    std::optional<std::pair<QFont, QColor>> ChooseFont(const QFont&, const QColor&) override
    {
        return pop(fontAnswers);
    }
    void Beep() override { ++beeps; }

    std::vector<ShownMessage> shown;
    std::deque<bool> yesNoAnswers;
    std::deque<std::optional<QString>> saveAnswers;
    std::vector<SaveFileRequest> saveRequests;
    std::deque<std::optional<QColor>> colorAnswers;
    std::deque<std::optional<std::pair<QFont, QColor>>> fontAnswers;
    int beeps = 0;

private:
    template <typename T> static std::optional<T> pop(std::deque<std::optional<T>>& answers)
    {
        std::optional<T> answer;
        if (!answers.empty()) {
            answer.swap(answers.front());
            answers.pop_front();
        }
        return answer;
    }
};
