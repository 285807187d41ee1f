#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <limits>

namespace qv {

// What a check of FileRC text does besides parsing.
enum class FileRcMode : quint8 {
    FileRcCheckOnly = 0, // parse only
    FileRcRunAll = 1,    // parse and evaluate every line
    FileRcRunBefore = 2, // evaluate only the lines meant for before the step
    FileRcRunAfter = 3,  // evaluate only the lines meant for after the step
};

// Returned by ParseFileRcNumber for a text that is not a number.
inline constexpr qint32 FileRcNoNumber = std::numeric_limits<qint32>::min();

// Token types of a parenthesised parameter list; each ParamTokens entry starts with
// the character whose code is its type.
inline constexpr int TokenNumber = 1;
inline constexpr int TokenString = 2;
inline constexpr int TokenOperator = 3;
inline constexpr int TokenComma = 4;

// The condition of the FileRC line parsed last. One instance lives in the process
// (fileRcCommand()); the checker fills it, the evaluator reads it and the editor
// window shows it. The fields resetForLine() leaves alone keep the previous line's value.
struct FileRcCommand
{
    bool AfterStep = false;
    bool ReadForward = false;
    qint32 ReturnCode = 0;
    bool SetWhenMet = false;
    QString TargetFile;
    QString AccessMode = QStringLiteral("R");
    QString SizeOperator = QStringLiteral(">=");
    qint32 SizeValue = 0;
    QString AttrOperator = QStringLiteral("<>");
    QString AttrMask = QStringLiteral("    ");
    QString SearchText;
    qint32 SearchColumn = 0;
    bool UseUpperCase = true;
    qint32 MatchNumber = 0;
    qint32 StartPosition = 0;
    qint32 SearchQuantity = 0;
    qint32 ValueOffset = 0;
    qint32 ValueLength = 0;
    QString CompareOp1 = QStringLiteral(">=");
    QString CompareText1 = QStringLiteral("\"\"");
    qint32 CompareNumber1 = 0;
    QString CompareOp2 = QStringLiteral("<");
    QString CompareText2 = QStringLiteral("\"\"");
    qint32 CompareNumber2 = 0;
    QString VariableName;

    // The values every line starts from; the kept fields are left alone.
    void resetForLine(bool after, bool forward);
};

// The tuning values of the evaluator. The editor window sets them when it loads;
// they start at the same values so that an evaluation never runs with zeros.
struct FileRcTuning
{
    qint32 SearchChunkSize = 2048;  // kept for the editor; reads use setSearchBlockSize(), results depend on neither
    qint32 ColumnLookBack = 256;    // bytes examined before a match to find its line start
    qint32 DefaultQuantity = 1024000; // bytes searched per step when Q= is 0
};

// Process-wide state shared by the checker, the evaluator and the editor window.
// Everything runs on the user-interface thread, one check at a time.
FileRcCommand &fileRcCommand(); // the record `FileRcCommand` of the line parsed last
QString &fileRcMessage();       // `FileRcMessage`: summary of the last evaluation or check
// `ParamTokens`. Entry 0: the tokenizer's message; entries 1..7: type character + token text.
std::array<QString, 8> &paramTokens();
FileRcTuning &fileRcTuning(); // `SearchChunkSize`, `ColumnLookBack`, `DefaultQuantity`

} // namespace qv
