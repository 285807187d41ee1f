/*
 * Turns a text of FileRC lines into commands, and runs them unless the mode only checks.
 * CheckFileRcText cuts the text into lines; ParseFileRcLine cuts a line into parameters such as
 * F=, S= or V= and hands them to parseParameter, whose helpers fill the record of fileRcCommand().
 * List values pass through TokenizeParamList, which leaves its result in the table of
 * paramTokens(). Record and table are both shared, so a line must be evaluated before the next is
 * parsed, and tokens must be read before the next list is split. Errors travel back as message
 * text; an empty string means success.
 */
#include "filerc/filerc_checker.h"

#include "platform/qv_error.h"
#include "filerc/file_search.h"
#include "filerc/filerc_evaluator.h"
#include "filerc/filerc_text.h"
#include "platform/vb_number.h"

namespace qv {

namespace {

const QString Quote = QStringLiteral("\"");

// Accepts ASCII digits only; QChar::isDigit() would also let digits of other scripts through.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Token helpers over the 1-based entries of paramTokens().
int typeOf(qint32 i)
{
    return paramTokenType(i);
}
QString textOf(qint32 i)
{
    return paramTokenText(i);
}

// Only the leading quote is tested, and the last character goes with it. Quotes doubled inside the
// text were already reduced by the tokenizer: the value ("say ""hi""") arrives here as "say "hi""
// and leaves as say "hi".
QString stripOuterQuotes(const QString &text)
{
    if (text.startsWith(u'"'))
        return text.mid(1, qMax<qsizetype>(0, text.size() - 2));
    return text;
}

// Reads the list from its end, taking off the attribute part and then the size part by lowering n,
// until only the file remains, with or without an access mode. For (app.log>100=A) the five tokens
// are app.log, >, 100, = and A: the mask A and its operator leave n = 3, the size condition >100
// leaves n = 1, and app.log is the target.
QString parseFile(const QString &v)
{
    FileRcCommand &cmd = fileRcCommand();
    qint32 n = TokenizeParamList(v);
    if (n < 0)
        return QStringLiteral(" Invalid F=") + paramTokens()[0];

    // k keeps the first operator, which belongs to the size; a second one belongs to the
    // attributes. With three or more, nothing is taken off and the form test further down rejects
    // the list.
    int operators = 0;
    qint32 k = 0;
    for (qint32 i = 1; i <= n; ++i) {
        if (typeOf(i) == TokenOperator) {
            if (operators == 0)
                k = i;
            ++operators;
        }
    }

    if (operators == 1 || operators == 2) {
        if (operators == 2 && n >= 3) {
            if (typeOf(n) != TokenOperator) {
                // The attribute mask: each letter goes to its own position.
                for (QChar c : textOf(n)) {
                    const QChar u = c.toUpper();
                    // The position in "ARSH" is also the position in the mask, the layout that
                    // FileProbe::attributeText() uses, so the order of typing does not matter:
                    // "HA" puts A at 0 and H at 3.
                    const qsizetype slot = QStringView(u"ARSH").indexOf(u);
                    // The test of the original character is needed because some non-ASCII letters
                    // have an ASCII upper case: the long s (U+017F) becomes S and would otherwise
                    // pass.
                    if (slot < 0 || c.unicode() > 0x7f)
                        return QStringLiteral(" Invalid Attribute ") + v;
                    cmd.AttrMask[slot] = u;
                }
                --n;
                if (typeOf(n) == TokenOperator) {
                    const QString op = textOf(n);
                    if (op != u"=" && op != u"<>")
                        return QStringLiteral(" Invalid Operand ") + v;
                    cmd.AttrOperator = op;
                    --n;
                }
            } else {
                // An attribute operator without a mask is dropped.
                --n;
            }
        }
        cmd.SizeOperator = textOf(k);
        // An operator that is the last remaining token has no value to compare with.
        if (k >= n)
            return QStringLiteral(" Invalid Syntax L=") + v;
        cmd.SizeValue = ParseFileRcNumber(textOf(k + 1), false);
        if (cmd.SizeValue < 0)
            return QStringLiteral(" Invalid Length ") + v;
        n -= 2;
    }

    // The access mode must be a capital R or W, and with it the file token needs at least four
    // characters, its quotes included. The form without a mode has no such minimum.
    if (n == 3 && typeOf(2) == TokenComma && typeOf(1) == TokenString
        && (textOf(1) == u"R" || textOf(1) == u"W") && typeOf(3) == TokenString && textOf(3).size() >= 4) {
        cmd.AccessMode = textOf(1);
        cmd.TargetFile = textOf(3);
    } else if (n == 1 && typeOf(1) == TokenString) {
        cmd.TargetFile = textOf(1);
    } else {
        cmd.TargetFile.clear();
    }
    if (cmd.TargetFile.isEmpty())
        return QStringLiteral(" Invalid F= Syntax");
    cmd.TargetFile = stripOuterQuotes(cmd.TargetFile);
    return {};
}

// Takes either a text alone or a column, a comma and a text. The text must be a string token, so a
// search for digits needs quotes: (123) is a number and is refused, ("123") is accepted.
QString parseSearch(const QString &v)
{
    FileRcCommand &cmd = fileRcCommand();
    const qint32 n = TokenizeParamList(v);
    if (n < 0)
        return QStringLiteral(" Invalid S=") + paramTokens()[0];
    if (n == 3 && typeOf(2) == TokenComma && typeOf(1) == TokenNumber) {
        cmd.SearchColumn = ParseFileRcNumber(textOf(1), false);
        cmd.SearchText = typeOf(3) == TokenString ? textOf(3) : QString();
    } else if (n == 1 && typeOf(1) == TokenString) {
        cmd.SearchText = textOf(1);
    } else {
        cmd.SearchText.clear();
    }
    if (cmd.SearchText.isEmpty())
        return QStringLiteral(" Invalid S= Syntax");
    cmd.SearchText = stripOuterQuotes(cmd.SearchText);
    return {};
}

// Stores one operator and its value as pair 1 or 2. In the form with an offset a number is kept as
// text too; without one the text is emptied.
void setValuePair(qint32 opIndex, qint32 valueIndex, int pair, bool withOffset)
{
    FileRcCommand &cmd = fileRcCommand();
    QString &op = pair == 1 ? cmd.CompareOp1 : cmd.CompareOp2;
    QString &text = pair == 1 ? cmd.CompareText1 : cmd.CompareText2;
    qint32 &number = pair == 1 ? cmd.CompareNumber1 : cmd.CompareNumber2;
    op = textOf(opIndex);
    switch (typeOf(valueIndex)) {
    case TokenString:
        text = textOf(valueIndex);
        number = 0;
        break;
    case TokenNumber:
        number = ParseFileRcNumber(textOf(valueIndex), false);
        text = withOffset ? textOf(valueIndex) : QString();
        break;
    default:
        // Clearing the first operator, even for pair 2, is the signal by which parseValue()
        // refuses the whole V= parameter.
        cmd.CompareOp1.clear();
        break;
    }
}

// Without an offset the list is length, operator, value; with one it is offset, comma, length,
// operator, value. Either may end in a second operator and value. (5,3>=10<=20) gives offset 5,
// length 3 and the pairs >=10 and <=20, which uses all seven token entries.
QString parseValue(const QString &v)
{
    FileRcCommand &cmd = fileRcCommand();
    const qint32 n = TokenizeParamList(v);
    // The text in entry 0 is empty when the list was split without error but is merely too short.
    if (n < 3)
        return QStringLiteral(" Invalid V=") + paramTokens()[0];

    const bool withOffset = typeOf(2) == TokenComma;
    bool hasForm = true;
    if (!withOffset) {
        cmd.ValueLength = typeOf(1) == TokenNumber ? ParseFileRcNumber(textOf(1), false) : -1;
    } else if (typeOf(1) == TokenNumber) {
        cmd.ValueOffset = ParseFileRcNumber(textOf(1), false);
        cmd.ValueLength = typeOf(3) == TokenNumber ? ParseFileRcNumber(textOf(3), false) : -1;
    } else {
        cmd.ValueOffset = 0;
        hasForm = false;
    }
    if (cmd.ValueLength == -1)
        return QStringLiteral(" Invalid V= Offset or Length");
    if (!hasForm)
        return QStringLiteral(" Invalid V= Syntax");

    const qint32 first = withOffset ? 4 : 2; // index of the first pair's operator
    if (n == first + 1) {
        if (typeOf(first) == TokenOperator)
            setValuePair(first, first + 1, 1, withOffset);
        else
            cmd.CompareOp1.clear();
    } else if (n == first + 3) {
        if (typeOf(first) == TokenOperator)
            setValuePair(first, first + 1, 1, withOffset);
        if (typeOf(first + 2) == TokenOperator)
            setValuePair(first + 2, first + 3, 2, withOffset);
    } else {
        cmd.CompareOp1.clear();
    }
    if (cmd.CompareOp1.isEmpty())
        return QStringLiteral(" Invalid V= Operand or Value");
    return {};
}

// A leading capital R in the value sets SetWhenMet: R=R5 gives code 5 with the flag, R=5 the same
// code without it. Codes run from 0 to 99; a refused one is replaced by 1, and the message shows
// the value without its R.
QString parseReturnCode(QString v)
{
    FileRcCommand &cmd = fileRcCommand();
    cmd.SetWhenMet = v.startsWith(u'R');
    if (cmd.SetWhenMet)
        v.remove(0, 1);
    cmd.ReturnCode = ParseFileRcNumber(v, false);
    if (cmd.ReturnCode < 0 || cmd.ReturnCode > 99) {
        cmd.ReturnCode = 1;
        return QStringLiteral(" Invalid R=") + v;
    }
    return {};
}

// Converts the value directly, without the tokenizer. The field is assigned before the test, so
// after an error it holds the refused result.
QString parseCount(const QString &v, qint32 &field, const QString &message)
{
    field = ParseFileRcNumber(v, false);
    if (field < 0)
        return message + v;
    return {};
}

QString parseParameter(QChar letter, const QString &parameter, const QString &value)
{
    FileRcCommand &cmd = fileRcCommand();
    switch (letter.unicode()) {
    case 'F':
    case 'f':
        return parseFile(value);
    case 'S':
    case 's':
        return parseSearch(value);
    case 'V':
    case 'v':
        return parseValue(value);
    case 'R':
    case 'r':
        return parseReturnCode(value);
    case 'N':
    case 'n':
        return parseCount(value, cmd.MatchNumber, QStringLiteral(" Invalid Number N="));
    case 'P':
    case 'p':
        return parseCount(value, cmd.StartPosition, QStringLiteral(" Invalid Position P="));
    case 'Q':
    case 'q':
        return parseCount(value, cmd.SearchQuantity, QStringLiteral(" Invalid Quantity Q="));
    case 'C':
    case 'c':
        if (value.toUpper() != u"N")
            return QStringLiteral(" Invalid Caps C=") + value;
        cmd.UseUpperCase = false;
        return {};
    case '?':
        cmd.VariableName = trimBlanks(value);
        // A blank can get this far only inside parentheses or quotes, since elsewhere it ends the
        // parameter.
        if (cmd.VariableName.contains(u' '))
            return QStringLiteral(" Invalid Parameter Name=") + cmd.VariableName;
        return {};
    default:
        return QStringLiteral(" Invalid Command ") + parameter;
    }
}

} // namespace

// An entry begins with its type, stored as a character, followed by the token's text. Index 0 is
// refused because that entry holds the tokenizer's error text; an unused entry gives 0.
int paramTokenType(qint32 index)
{
    if (index < 1 || index > 7)
        return 0;
    const QString &entry = paramTokens()[index];
    return entry.isEmpty() ? 0 : entry.at(0).unicode();
}

QString paramTokenText(qint32 index)
{
    if (index < 1 || index > 7)
        return {};
    return paramTokens()[index].mid(1);
}

// Prepares text for use between quotes, where the tokenizer reads a doubled quote as one: a"b
// becomes a""b.
QString DoubleQuotes(const QString &text)
{
    QString out = text;
    out.replace(Quote, QStringLiteral("\"\""));
    return out;
}

// Empty text counts as 0. A minus sign is accepted only in front, so "1-2" is no number, and a
// value that CLng refuses by throwing gives FileRcNoNumber as well.
qint32 ParseFileRcNumber(const QString &text, bool allowSeparators)
{
    if (text.isEmpty())
        return 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (i == 0 && c == u'-')
            continue;
        if (isDigit(c) || (allowSeparators && (c == u',' || c == u'.')))
            continue;
        return FileRcNoNumber;
    }
    try {
        return vb::CLng(text);
    } catch (const QvError &) {
        return FileRcNoNumber;
    }
}

// Returns the whole parameter that starts at the 1-based position, with its letter and "=".
// Failures come back as the texts "-1" to "-4"; at two characters they are shorter than any usable
// parameter, which is how ParseFileRcLine() recognizes them.
QString ExtractParamValue(qint32 position, const QString &t)
{
    const qsizetype n = t.size();
    if (position < 1 || position > n || n < 3)
        return QStringLiteral("-1");
    // When the next "=" is the last character of the line there is no value left to read; the
    // empty result makes the caller stop reading parameters without an error.
    const qsizetype equals = t.indexOf(u'=', position - 1);
    if (equals == n - 1)
        return {};
    // The letter is at index position - 1, its "=" at index position.
    if (position >= n || t.at(position) != u'=')
        return QStringLiteral("-2");

    const qsizetype valueStart = position + 1;
    qsizetype last = n - 1; // index of the parameter's last character
    bool quoted = false;
    // A parenthesis inside quotes does not end the value: S=(3,"a)b") N=2 yields S=(3,"a)b"). A
    // doubled quote flips the state twice and so leaves it unchanged.
    if (valueStart < n && t.at(valueStart) == u'(') {
        qsizetype i = valueStart;
        for (; i < n; ++i) {
            const QChar c = t.at(i);
            if (c == u'"')
                quoted = !quoted;
            else if (c == u')' && !quoted)
                break;
        }
        if (i >= n)
            return QStringLiteral("-3");
        last = i;
    } else {
        for (qsizetype i = valueStart; i < n; ++i) {
            const QChar c = t.at(i);
            if (c == u' ' && !quoted) {
                last = i - 1;
                break;
            }
            if (c == u'"') {
                if (i == n - 1)
                    return QStringLiteral("-4");
                // A doubled quote is stepped over as a pair, so it neither opens nor closes a
                // quoted stretch.
                if (t.at(i + 1) == u'"') {
                    ++i;
                    continue;
                }
                quoted = !quoted;
            }
        }
    }
    return t.mid(position - 1, last - (position - 1) + 1);
}

// Returns the number of tokens, or a negative value, usually with the reason in entry 0; an empty
// list gives -1 and no reason. Blanks outside quotes are dropped without ending a token, so "> ="
// reads as ">=".
qint32 TokenizeParamList(const QString &text)
{
    std::array<QString, 8> &tokens = paramTokens();
    for (QString &entry : tokens)
        entry.clear();

    QString s = text;
    if (s.startsWith(u'('))
        s = s.mid(1, qMax<qsizetype>(0, s.size() - 2));

    qint32 count = 0;
    int currentType = 0;
    // Appends one character of the given type, starting a new token when the type changes.
    auto add = [&](int type, QChar c) -> bool {
        // Digits and minus signs continue a string, but letters do not continue a number: log2024
        // is one token, while 2024.log splits into 2024 and .log unless it is quoted.
        const bool continues = count > 0
            && (type == currentType || (type == TokenNumber && currentType == TokenString));
        if (!continues) {
            if (count == 7) {
                tokens[0] = QStringLiteral("Too many parameter's");
                return false;
            }
            ++count;
            tokens[count] = QChar(type);
            currentType = type;
        }
        tokens[count].append(c);
        return true;
    };

    bool inQuote = false;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        bool ok = true;
        if (inQuote) {
            if (c == u'"') {
                if (i + 1 < n && s.at(i + 1) == u'"')
                    ++i; // a doubled quote stands for one
                else
                    inQuote = false;
            }
            ok = add(TokenString, c);
        } else if (c == u'"') {
            if (i == n - 1) {
                tokens[0] = QStringLiteral("Missing \"");
                return -2;
            }
            inQuote = true;
            ok = add(TokenString, c);
        } else if (c == u' ') {
            continue;
        } else if (isDigit(c) || c == u'-') {
            ok = add(TokenNumber, c);
        } else if (c == u'=' || c == u'<' || c == u'>') {
            ok = add(TokenOperator, c);
        } else if (c == u',') {
            ok = add(TokenComma, c);
        } else {
            ok = add(TokenString, c);
        }
        if (!ok)
            return -3;
    }

    // Numbers and operators grow one character at a time, so they can be judged only once
    // complete; this is where "1-2" and "=>" are refused.
    for (qint32 i = 1; i <= count; ++i) {
        const QString t = paramTokenText(i);
        if (paramTokenType(i) == TokenNumber && ParseFileRcNumber(t, false) == FileRcNoNumber) {
            tokens[0] = QStringLiteral("Invalid Number");
            return -1;
        }
        if (paramTokenType(i) == TokenOperator && t != u"=" && t != u"<" && t != u">" && t != u"<>"
            && t != u">=" && t != u"<=") {
            tokens[0] = QStringLiteral("Invalid Operand");
            return -1;
        }
    }
    return count == 0 ? -1 : count;
}

// Lines meant for the other phase are skipped without a message, while a check examines both
// kinds. The first error ends the line, which is then not evaluated.
QString ParseFileRcLine(FileRcMode mode, const QString &parameters, qint32 lineNumber, bool after,
                        bool forward)
{
    if ((mode == FileRcMode::FileRcRunBefore && after) || (mode == FileRcMode::FileRcRunAfter && !after))
        return {};

    FileRcCommand &cmd = fileRcCommand();
    // The record still holds the previous line's values, and parameters absent from this line
    // would otherwise inherit them.
    cmd.resetForLine(after, forward);
    auto message = [lineNumber](const QString &text) {
        return QString::number(lineNumber) + text + QStringLiteral("\r\n");
    };

    // The limit leaves room for pos to reach n + 2, its value after a parameter that ends at the
    // last character, without overflowing.
    const qint32 n = qint32(qMin<qsizetype>(parameters.size(), std::numeric_limits<qint32>::max() - 2));
    qint32 pos = 1;
    while (pos <= n) {
        while (pos <= n && parameters.at(pos - 1) == u' ')
            ++pos;
        if (pos > n)
            break;
        const QString parameter = ExtractParamValue(pos, parameters);
        if (parameter.isEmpty())
            break;
        if (parameter.size() < 3)
            return message(QStringLiteral(" Invalid Command ") + parameters.at(pos - 1));
        const QString value = parameter.mid(2);
        // The extra 1 steps over the separator: after the 11 characters of S=(3,"a)b") at position
        // 1, the next parameter starts at 13.
        pos += qint32(parameter.size()) + 1;
        const QString error = parseParameter(parameter.at(0), parameter, value);
        if (!error.isEmpty())
            return message(error);
    }

    // Done after all parameters are read, because C=N may follow S= and switch the conversion off.
    if (cmd.UseUpperCase)
        cmd.SearchText = upperSimple(cmd.SearchText);
    if (mode != FileRcMode::FileRcCheckOnly)
        return EvaluateFileRcLine(lineNumber, cmd);
    return {};
}

// Joins the output of all lines; an error in one does not keep the next from being handled.
QString CheckFileRcText(FileRcMode mode, const QString &text)
{
    // A mere check leaves a stop request in place, so it cannot cancel one meant for a run.
    if (mode != FileRcMode::FileRcCheckOnly)
        clearFileRcStopRequest();

    QString result;
    const qsizetype n = text.size();
    qsizetype lineStart = 0; // 0-based
    qint32 lineNumber = 0;
    bool after = false;
    bool forward = false;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const QChar a = text.at(i);
        const QChar b = text.at(i + 1);
        if (a == u'\r' && b == u'\n') {
            ++lineNumber;
            // Empty lines are not parsed but still counted, so the numbers in messages match the
            // text.
            if (lineStart < i)
                result += ParseFileRcLine(mode, text.mid(lineStart, i - lineStart), lineNumber, after, forward);
            // A marker such as "->" or "+<" sets phase and direction for the rest of its line and
            // for later lines, until another marker comes. Parsing of its line resumes behind the
            // marker.
            lineStart = i + 2;
        } else if ((a == u'-' || a == u'+') && (b == u'>' || b == u'<')) {
            after = a == u'+';
            forward = b == u'>';
            lineStart = i + 2;
        }
    }
    // Handles a last line without a line break; text that ends in one leaves lineStart equal to n,
    // so no extra line is counted.
    if (lineStart < n) {
        ++lineNumber;
        result += ParseFileRcLine(mode, text.mid(lineStart), lineNumber, after, forward);
    }
    return result;
}

} // namespace qv
