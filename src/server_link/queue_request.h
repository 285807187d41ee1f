#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace qv {

// One line of a request file dropped into a server's `$InQ` folder: five fields, each
// in double quotes, separated by commas, ended by CR LF. Nothing inside a field is
// escaped, so a field may not hold a double quote, CR, LF or NUL.
struct QueueRequestRecord
{
    QString command;
    QString arg2;
    QString arg3;
    QString arg4;
    QString arg5;

    // The line in the request file's text; throws QvError for a field it cannot hold.
    QString toLine() const;

    static QueueRequestRecord credentials(const QString &user, const QString &hexPassword, const QString &domain,
                                          const QString &responseFileName);
    static QueueRequestRecord directory(const QString &user, const QString &domain, const QString &folder,
                                        const QString &level);
    // "Hold", "Resume" or "Cancel" for the job `jobRowKey`.
    static QueueRequestRecord jobControl(const QString &command, const QString &jobRowKey);
};

// Throws QvError when `field` holds a double quote, CR, LF or NUL.
void checkRequestField(const QString &field);

// True when `name` can stand as one component of a server path: not empty, not "."
// or "..", and none of \ / : * ? " < > | or control characters.
bool isValidPathComponent(const QString &name);
// Throws QvError naming `what` ("User", "Task name", ...) when the check above fails.
void checkPathComponent(const QString &name, const QString &what);

// The lines as the file's bytes in the ANSI code page; throws QvError.
QByteArray encodeRequestFile(const QList<QueueRequestRecord> &records);

// The first delimited field of a text, as the request and response files and `QPath`
// hold them: leading blanks skipped; a quoted field is the text up to the next quote;
// any other field runs to the first comma or the end of the line.
struct DelimitedField
{
    QString text;
    // False when the field runs into the end of the text without its closing quote,
    // a comma or a line end: a file that may still be being written.
    bool terminated = false;
};
// Nothing when the text holds no field (it is empty or blank).
std::optional<DelimitedField> firstDelimitedField(const QString &text);

} // namespace qv
