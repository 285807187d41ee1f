#pragma once

#include "core/ports/ui_prompts.h"

#include <QHash>
#include <QList>
#include <QQueue>
#include <QVariant>

#include <functional>

namespace qv::test {

// Records every prompt and answers from a script; unscripted prompts answer the default
// button (messages) or cancel (dialogs). Installs itself for its lifetime.
class RecordingPrompts final : public UiPrompts
{
public:
    enum class Kind { Message, InputBox, OpenFile, OpenFiles, SaveFile, Folder, PrintSetup };

    struct Prompt
    {
        Kind kind = Kind::Message;
        QString text; // message or prompt text, dialog caption
        MsgIcon icon = MsgIcon::None;
        MsgButtons buttons = MsgButtons::Ok;
        QString title; // as passed; empty means the application title
        int defaultButton = 0;
        QString dir; // the folder or proposed path a file dialog was given
    };

    RecordingPrompts();
    ~RecordingPrompts() override;

    // Scripted answers, taken in order by prompts of the matching kind.
    void answerMessage(MsgAnswer answer) { m_messageAnswers.enqueue(answer); }
    void answerInput(std::optional<QString> text) { m_inputAnswers.enqueue(std::move(text)); }
    void answerFile(const QString &path) { m_fileAnswers.enqueue(path); }
    // A save dialog's answer with the filter entry chosen in it; a save dialog
    // answered by answerFile() reports its first entry, where the dialog starts.
    void answerSaveFile(const QString &path, const QString &filter)
    {
        m_filterAnswers.insert(m_fileAnswersTaken + m_fileAnswers.size(), filter);
        m_fileAnswers.enqueue(path);
    }
    void answerPrint(bool accept) { m_printAnswers.enqueue(accept); }

    const QList<Prompt> &prompts() const { return m_prompts; }
    QList<Prompt> messages() const;
    QStringList messageTexts() const;
    void clear() { m_prompts.clear(); }

    // Called with every message as it is shown, for a test that looks at the program's
    // state at that moment (the mouse pointer, say).
    std::function<void(const Prompt &)> onMessage;

    MsgAnswer message(const QString &text, MsgIcon icon, MsgButtons buttons, const QString &title,
                      int defaultButton) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText) override;
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QStringList openFileNames(const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter) override;
    SaveFileAnswer saveFileAnswer(const QString &caption, const QString &dir, const QString &filter) override;
    QString folderName(const QString &caption, const QString &dir) override;
    bool printSetup(QPrinter *printer) override;

private:
    QString nextFile(Kind kind, const QString &caption, const QString &dir = {});

    QList<Prompt> m_prompts;
    QQueue<MsgAnswer> m_messageAnswers;
    QQueue<std::optional<QString>> m_inputAnswers;
    QQueue<QString> m_fileAnswers;
    qsizetype m_fileAnswersTaken = 0;
    QHash<qsizetype, QString> m_filterAnswers; // by the answer's number
    QQueue<bool> m_printAnswers;
};

} // namespace qv::test
