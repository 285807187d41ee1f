/*
 * Answers the program's dialogs from queues that a test fills beforehand, and logs the prompts in
 * one list in the order shown. File and folder dialogs all go through nextFile() and so share one
 * answer queue, whatever their kind. A prompt is logged before its answer is looked for, so one
 * without a scripted answer still appears in the log.
 */
#include "recording_prompts.h"

namespace qv::test {

RecordingPrompts::RecordingPrompts()
{
    UiPrompts::setInstance(this);
}

RecordingPrompts::~RecordingPrompts()
{
    UiPrompts::setInstance(nullptr);
}

QList<RecordingPrompts::Prompt> RecordingPrompts::messages() const
{
    QList<Prompt> out;
    for (const Prompt &p : m_prompts)
        if (p.kind == Kind::Message)
            out.append(p);
    return out;
}

QStringList RecordingPrompts::messageTexts() const
{
    QStringList out;
    for (const Prompt &p : m_prompts)
        if (p.kind == Kind::Message)
            out.append(p.text);
    return out;
}

MsgAnswer RecordingPrompts::message(const QString &text, MsgIcon icon, MsgButtons buttons, const QString &title,
                                   int defaultButton)
{
    m_prompts.append({Kind::Message, text, icon, buttons, title, defaultButton, {}});
    // Runs before the queue is looked at, so the callback can still script the answer to this very
    // message. It gets a reference into m_prompts, which must not be kept after the call.
    if (onMessage)
        onMessage(m_prompts.constLast());
    if (!m_messageAnswers.isEmpty())
        return m_messageAnswers.dequeue();
    // Indexed by the numeric value of MsgButtons, so the order must follow that enum: value 3
    // gives Yes.
    static const MsgAnswer first[] = {MsgAnswer::Ok, MsgAnswer::Ok, MsgAnswer::Abort, MsgAnswer::Yes,
                                      MsgAnswer::Yes, MsgAnswer::Retry, MsgAnswer::Yes};
    return first[int(buttons)];
}

std::optional<QString> RecordingPrompts::inputBox(const QString &prompt, const QString &title, const QString &)
{
    m_prompts.append({Kind::InputBox, prompt, MsgIcon::None, MsgButtons::OkCancel, title, 0, {}});
    if (!m_inputAnswers.isEmpty())
        return m_inputAnswers.dequeue();
    return std::nullopt;
}

QString RecordingPrompts::nextFile(Kind kind, const QString &caption, const QString &dir)
{
    m_prompts.append({kind, caption, MsgIcon::None, MsgButtons::OkCancel, {}, 0, dir});
    if (m_fileAnswers.isEmpty())
        return QString();
    // Only real answers count. answerSaveFile() numbers its filter as taken plus queued: with 1
    // taken and 2 queued it gets number 3, which still fits when its turn comes.
    ++m_fileAnswersTaken;
    return m_fileAnswers.dequeue();
}

QString RecordingPrompts::openFileName(const QString &caption, const QString &, const QString &)
{
    return nextFile(Kind::OpenFile, caption);
}

QStringList RecordingPrompts::openFileNames(const QString &caption, const QString &, const QString &)
{
    const QString f = nextFile(Kind::OpenFiles, caption);
    // One scripted answer can hold several paths, one per line. The empty case is apart because
    // split() would give a list of one empty string.
    return f.isEmpty() ? QStringList() : f.split(QLatin1Char('\n'));
}

QString RecordingPrompts::saveFileName(const QString &caption, const QString &dir, const QString &)
{
    return nextFile(Kind::SaveFile, caption, dir);
}

UiPrompts::SaveFileAnswer RecordingPrompts::saveFileAnswer(const QString &caption, const QString &dir,
                                                           const QString &filter)
{
    // Read before nextFile() raises the count, so that it is the number of the answer about to be
    // taken.
    const qsizetype number = m_fileAnswersTaken;
    SaveFileAnswer answer;
    answer.path = nextFile(Kind::SaveFile, caption, dir);
    if (answer.path.isEmpty())
        return answer;
    // Without a scripted filter, "A (*.a);;B (*.b)" gives "A (*.a)".
    answer.filter = m_filterAnswers.contains(number) ? m_filterAnswers.take(number)
                                                     : filter.section(QStringLiteral(";;"), 0, 0);
    return answer;
}

QString RecordingPrompts::folderName(const QString &caption, const QString &)
{
    return nextFile(Kind::Folder, caption);
}

bool RecordingPrompts::printSetup(QPrinter *)
{
    m_prompts.append({Kind::PrintSetup, {}, MsgIcon::None, MsgButtons::OkCancel, {}, 0, {}});
    return m_printAnswers.isEmpty() ? false : m_printAnswers.dequeue();
}

} // namespace qv::test
