/*
 * Holds the process-wide state of a FileRC check: each accessor hands out a reference to one
 * function-local static, built on the first call, so all callers work on the same object.
 */
#include "filerc/filerc_command.h"

namespace qv {

void FileRcCommand::resetForLine(bool after, bool forward)
{
    AfterStep = after;
    ReadForward = forward;
    ReturnCode = 0;
    AccessMode = QStringLiteral("R");
    SizeOperator = QStringLiteral(">=");
    SizeValue = 0;
    AttrOperator = QStringLiteral("<>");
    AttrMask = QStringLiteral("    ");
    UseUpperCase = true;
    CompareOp1 = QStringLiteral(">=");
    // Two quote characters, not an empty text: the evaluator's value test takes exactly this text
    // as a comparison that was not given.
    CompareText1 = QStringLiteral("\"\"");
    CompareOp2 = QStringLiteral("<");
    CompareText2 = QStringLiteral("\"\"");
    VariableName.clear();
}

FileRcCommand &fileRcCommand()
{
    static FileRcCommand command;
    return command;
}

QString &fileRcMessage()
{
    static QString message;
    return message;
}

std::array<QString, 8> &paramTokens()
{
    static std::array<QString, 8> tokens;
    return tokens;
}

FileRcTuning &fileRcTuning()
{
    static FileRcTuning tuning;
    return tuning;
}

} // namespace qv
