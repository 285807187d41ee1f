/*
 * Decides whether one parsed FileRC line is met by its target file and builds the line's output.
 * EvaluateFileRcLine tests size, then attributes, then opens the file, lets findCountedMatch walk
 * to the wanted match and hands its position to CompareFileRcValue. A failed test leaves its
 * reason in a local result text, and an empty result at the end means that nothing failed.
 * SetWhenMet then settles whether success or failure yields output; the other case only leaves a
 * summary in fileRcMessage(). Positions in the file are byte positions counted from 1.
 */
#include "filerc/filerc_evaluator.h"

#include "filerc/file_probe.h"
#include "filerc/file_search.h"
#include "filerc/filerc_checker.h"
#include "filerc/filerc_text.h"

namespace qv {

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString Quote = QStringLiteral("\"");

// The value on the left, always.
template<typename T>
std::optional<bool> compareBy(const QString &op, const T &left, const T &right)
{
    if (op == u"=")
        return left == right;
    if (op == u"<>")
        return left != right;
    if (op == u">")
        return left > right;
    if (op == u"<")
        return left < right;
    if (op == u">=")
        return left >= right;
    if (op == u"<=")
        return left <= right;
    return std::nullopt;
}

bool holds(const QString &op, qint64 left, qint64 right)
{
    return compareBy(op, left, right).value_or(false);
}

// With "=" the two texts must be identical. With "<>" the mask lists required places: a blank asks
// nothing, another character must stand at the same place in the actual text, so the default of
// four blanks passes whatever the attributes are. Other operators fail.
bool attributesHold(const QString &op, const QString &actual, const QString &mask)
{
    if (op == u"=")
        return actual == mask;
    if (op == u"<>") {
        for (qsizetype i = 0; i < mask.size(); ++i) {
            if (mask.at(i) != u' ' && (i >= actual.size() || actual.at(i) != mask.at(i)))
                return false;
        }
        return true;
    }
    return false;
}

struct SearchOutcome
{
    qint64 position = 0; // of the counted match; 0 when none
    bool stopped = false;
};

// Counts matches in search direction up to the wanted one, 0 meaning the first. Each step searches
// afresh from beside the last hit, so quantity bounds one step and not the whole walk: forward
// from 1 with quantity 80 the limit is 81, and after a hit at 50 it is 131.
SearchOutcome findCountedMatch(qint32 file, const FileRcCommand &cmd, qint64 quantity)
{
    const qint32 wanted = cmd.MatchNumber == 0 ? 1 : cmd.MatchNumber;
    const qint32 lookBack = fileRcTuning().ColumnLookBack;
    qint32 counted = 0;
    qint64 start = cmd.ReadForward ? (cmd.StartPosition == 0 ? 1 : cmd.StartPosition)
                                   : (cmd.StartPosition == 0 ? -1 : cmd.StartPosition);
    for (;;) {
        qint64 position;
        if (cmd.ReadForward) {
            const qint64 limit = quantity > 0 ? start + quantity : 0;
            position = SearchFileForward(file, cmd.SearchText, cmd.UseUpperCase, start, limit);
        } else {
            // Taken from the start as it stands before the call: from the end of the file
            // (start -1) the first step reaches down to the first byte whatever the quantity,
            // and only the following steps are bounded. Lines already in task files rely on
            // finding the last match of a long log this way.
            const qint64 limit = quantity > 0 ? start - quantity - 1 : 0;
            position = SearchFileBackward(file, cmd.SearchText, cmd.UseUpperCase, start, limit);
        }
        if (position == SearchStopped)
            return {0, true};
        if (position <= 0)
            return {};
        if (cmd.SearchColumn <= 0 || MatchColumn(file, position, lookBack) == cmd.SearchColumn)
            ++counted;
        if (counted >= wanted)
            return {position, false};
        // One byte on, not one match length, so overlapping matches count: "aa" in "aaaa" is found
        // at 1, 2 and 3.
        start = cmd.ReadForward ? position + 1 : position - 1;
    }
}

} // namespace

QString FileRcResultPrefix(qint32 lineNumber, qint32 returnCode, bool afterStep)
{
    QString prefix = (QStringLiteral(" ") + QString::number(lineNumber) + QStringLiteral(" RC=")
                      + QString::number(returnCode))
                         .leftJustified(12, u' ', true);
    prefix[0] = afterStep ? u'+' : u'-';
    return prefix;
}

// Both pairs must hold if given, so they can frame a range: with >= 5 and < 10 the value 12 passes
// the first and returns "12<10 = False" for the second. If both fail, their texts are joined by "
// + ".
QString CompareFileRcValue(qint32 fileNumber, qint64 matchPosition, bool useUpperCase, const QString &searchText,
                           qint32 offset, qint32 length, const QString &operator1, const QString &text1,
                           qint32 number1, const QString &operator2, const QString &text2, qint32 number2)
{
    if (length <= 0)
        return {};
    // The offset counts from the byte after the match: a 4-character text found at 101 with offset
    // 1 and length 3 reads bytes 106 to 108.
    const qint64 first = matchPosition + searchText.size() + qint64(offset);
    const qint64 last = first + length - 1;
    // A value before the first byte or absurdly long cannot be read; both count as absent.
    if (length > MaxValueLength || first < 1 || last > searchFileLength(fileNumber))
        return QStringLiteral("Value not found");
    const std::optional<QByteArray> bytes = readSearchFile(fileNumber, first, length);
    if (!bytes)
        return QStringLiteral("Value not found");

    QString value = fromFileBytes(*bytes);
    // Parsed without outer blanks, while the text tests below use the value with its blanks. A
    // value of blanks alone becomes an empty text, which parses as 0.
    const qint32 number = ParseFileRcNumber(trimBlanks(value), true);
    if (useUpperCase) {
        // The bytes are folded as the search folds them.
        QByteArray folded = *bytes;
        foldUpper(folded.data(), folded.size());
        value = fromFileBytes(folded);
    }

    QString result;
    bool anyHeld = false;
    auto testPair = [&](const QString &op, const QString &pairText, qint32 pairNumber) {
        if (pairText == u"\"\"")
            return; // not given
        // Quotes force a text test. Without them a number is expected, but a value that is no
        // number is compared as text with the pair as written.
        const bool asText = pairText.startsWith(u'"') || number == FileRcNoNumber;
        bool held;
        QString failure;
        if (asText) {
            const QString text = pairText.startsWith(u'"') ? pairText.mid(1, qMax<qsizetype>(0, pairText.size() - 2))
                                                           : pairText;
            if (text.isEmpty())
                return;
            held = compareBy(op, QStringView(value), QStringView(text)).value_or(false);
            failure = Quote + DoubleQuotes(value) + Quote + op + Quote + DoubleQuotes(text) + Quote;
        } else {
            held = holds(op, number, pairNumber);
            failure = QString::number(number) + op + QString::number(pairNumber);
        }
        if (held) {
            anyHeld = true;
            return;
        }
        if (!result.isEmpty())
            result += QStringLiteral(" + ");
        result += failure + QStringLiteral(" = False");
    };
    testPair(operator1, text1, number1);
    testPair(operator2, text2, number2);
    // No failure and no success means that neither pair had anything to compare with, although a
    // length asked for a value.
    if (result.isEmpty() && !anyHeld)
        result = QStringLiteral("Empty values");
    return result;
}

QString EvaluateFileRcLine(qint32 lineNumber, FileRcCommand &command)
{
    // A long search lets pending events run, and one of them may parse another line into
    // the shared record; this evaluation keeps to the line it was given.
    const FileRcCommand cmd = command;

    qint64 quantity = cmd.SearchQuantity;
    // The default is put in first, so it too is raised to 80 when it lies in 1 to 79. A negative
    // quantity stays and makes findCountedMatch pass 0 as the limit.
    if (quantity == 0 && fileRcTuning().DefaultQuantity >= 1)
        quantity = fileRcTuning().DefaultQuantity;
    if (quantity >= 1 && quantity <= 79)
        quantity = 80;

    const QString prefix = FileRcResultPrefix(lineNumber, cmd.ReturnCode, cmd.AfterStep);
    QString &message = fileRcMessage();
    QString result;
    bool opened = false;
    bool openFailed = false;
    bool decided = false; // a size or attribute test failed: straight to the decision

    // Without a size both flags stay false, and the block after this one judges the line as having
    // no file.
    const std::optional<qint64> size = FileProbe::visibleFileSize(cmd.TargetFile);
    if (size) {
        const QString attributes = FileProbe::attributeText(cmd.TargetFile);
        if (!holds(cmd.SizeOperator, *size, cmd.SizeValue)) {
            result = QStringLiteral("File Size= ") + QString::number(*size) + QStringLiteral(" requested: ")
                + cmd.SizeOperator + QString::number(cmd.SizeValue);
            decided = true;
        } else if (!attributesHold(cmd.AttrOperator, attributes, cmd.AttrMask)) {
            result = QStringLiteral("File Attribute ") + attributes + QStringLiteral(" requested: ")
                + cmd.AttrOperator + cmd.AttrMask;
            decided = true;
        } else {
            const qint32 file = OpenSearchFile(cmd.AccessMode, 0, cmd.TargetFile);
            if (file <= 0) {
                openFailed = true;
            } else {
                opened = true;
                // Serves as the output of a SetWhenMet line without a search text; a found match
                // replaces it.
                message = QStringLiteral("File \"") + cmd.TargetFile + QStringLiteral("\" have requested attributes");
                if (!cmd.SearchText.isEmpty()) {
                    const SearchOutcome found = findCountedMatch(file, cmd, quantity);
                    if (found.stopped) {
                        result = QStringLiteral("***** Task FileRC KILLED on user request *****");
                        command.ReturnCode = 0;
                    } else if (found.position <= 0) {
                        result = QStringLiteral("String \"") + DoubleQuotes(cmd.SearchText)
                            + QStringLiteral("\" not found");
                    } else {
                        message = QStringLiteral("*** String Found at Position: ") + QString::number(found.position)
                            + QStringLiteral(" Max Quantity= ") + QString::number(quantity) + QStringLiteral(" *** ")
                            + CrLf;
                        result = CompareFileRcValue(file, found.position, cmd.UseUpperCase, cmd.SearchText,
                                                    cmd.ValueOffset, cmd.ValueLength, cmd.CompareOp1,
                                                    cmd.CompareText1, cmd.CompareNumber1, cmd.CompareOp2,
                                                    cmd.CompareText2, cmd.CompareNumber2);
                    }
                }
                // Every search outcome above ends here, so the file is closed also after a stop or
                // a missing match; a return inside the block would skip that.
                OpenSearchFile(QStringLiteral("C"), file, QString());
            }
        }
    }

    if (!decided && !opened) {
        if (openFailed) {
            result = QStringLiteral("Open \"") + cmd.TargetFile + QStringLiteral("\" for ") + cmd.AccessMode
                + QStringLiteral(" not succesful");
        } else if (!(cmd.SizeValue == 0 && cmd.SizeOperator != u"<>" && cmd.SizeOperator != u">")) {
            // A missing file passes a size test against 0 such as the default >= 0.
            result = QStringLiteral("Invalid file \"") + cmd.TargetFile + Quote;
        }
    }

    QString output;
    if (cmd.SetWhenMet) {
        // Needs opened as well as an empty result: a missing file that passes its size test has no
        // failure text, yet it sets no code.
        if (result.isEmpty() && opened) {
            output = prefix + message + CrLf;
            message.clear();
        } else {
            message = QStringLiteral("Conditions Aren't Met. No Return Code Set.");
        }
    } else {
        if (!result.isEmpty()) {
            output = prefix + result + CrLf;
            message.clear();
        } else {
            message = QStringLiteral("Conditions Are Met. No Return Code Set.");
        }
    }
    return output;
}

} // namespace qv
