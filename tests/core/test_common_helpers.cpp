/*
 * Pins down the results of small shared helpers for paths, text, numbers, dates, files, character
 * sets and dialog settings, many of which keep Windows conventions on a system with Linux paths.
 * Tables of rows drive the pure functions, while the file tests build what they need in temporary
 * folders. Some tests touch state of the whole process: time zone, ANSI code page, environment
 * variables, dialog folder and default charset. QtTest runs the slots in the order they are
 * declared, so a test that changes such state must put it back or come after those that depend on
 * it.
 */
#include "core/common_helpers.h"
#include "platform/qv_error.h"
#include "platform/ansi_codec.h"
#include "time_zone_scope.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

class TestCommonHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void getFileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("windows path") << "C:\\a\\b.txt" << "b.txt";
        QTest::newRow("bare name") << "b.txt" << "b.txt";
        // Slash and backslash both end the folder part, and whichever comes last decides. A path
        // that ends in either has no file name, so the result is empty.
        QTest::newRow("windows folder") << "C:\\a\\" << "";
        QTest::newRow("linux path") << "/home/u/a.qvf" << "a.qvf";
        QTest::newRow("linux folder") << "/home/u/" << "";
        QTest::newRow("mixed, slash last") << "\\\\SRV\\$JQ/x.txt" << "x.txt";
        QTest::newRow("mixed, backslash last") << "/srv/q\\DOM\\t.qvf" << "t.qvf";
        QTest::newRow("empty") << "" << "";
    }
    void getFileName()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(GetFileName(path), name);
    }

    void getExtensionUpper_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("ext");
        // The extension is all that follows the last dot of the whole path, in upper case. The
        // search does not stop at a folder separator, so a dot in a folder name brings the rest of
        // the path along: "OLD\README".
        QTest::newRow("dot in folder") << "C:\\Tools.old\\readme" << "OLD\\README";
        QTest::newRow("dot in linux folder") << "/opt/tools.old/readme" << "OLD/README";
        QTest::newRow("task file") << "report.qvf" << "QVF";
        QTest::newRow("two dots") << "a.tar.gz" << "GZ";
        QTest::newRow("no dot") << "README" << "";
        QTest::newRow("trailing dot") << "name." << "";
        QTest::newRow("hidden file") << "/home/u/.profile" << "PROFILE";
    }
    void getExtensionUpper()
    {
        QFETCH(QString, path);
        QFETCH(QString, ext);
        QCOMPARE(GetExtensionUpper(path), ext);
    }

    void addBackslash_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        // Empty text stays empty; a backslash added here would turn "no folder" into a root path.
        QTest::newRow("empty") << "" << "";
        QTest::newRow("server path") << "\\\\SRV\\$JQ" << "\\\\SRV\\$JQ\\";
        QTest::newRow("already") << "C:\\Q\\" << "C:\\Q\\";
        QTest::newRow("slash is not a backslash") << "/srv/q/" << "/srv/q/\\";
    }
    void addBackslash()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(AddBackslash(text), result);
    }

    void strToLong_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("error");
        // Empty text counts as 0 without an error, but text of blanks only raises error 13, as a
        // word does. Blanks around a number are ignored.
        QTest::newRow("empty") << "" << 0 << 0;
        QTest::newRow("number") << "15" << 15 << 0;
        QTest::newRow("blanks") << " 15 " << 15 << 0;
        QTest::newRow("negative") << "-3" << -3 << 0;
        QTest::newRow("hex") << "&H10" << 16 << 0;
        // A half is not rounded up here: 4.5 gives 4.
        QTest::newRow("rounded") << "4.5" << 4 << 0;
        QTest::newRow("blanks only") << "  " << 0 << 13;
        QTest::newRow("word") << "abc" << 0 << 13;
        // The number is well formed but does not fit into 32 bits, so it raises 6 instead of the
        // 13 used for text that is no number.
        QTest::newRow("too large") << "99999999999" << 0 << 6;
    }
    void strToLong()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(int, error);
        // Rows that expect an error carry the value 0. If StrToLong returned 0 for "abc" instead
        // of throwing, the first comparison would pass, and the second would fail because 13 is
        // not 0. In the other direction, an unexpected throw is caught below and fails against the
        // expected 0.
        try {
            QCOMPARE(StrToLong(text), value);
            QCOMPARE(error, 0);
        } catch (const QvError &e) {
            QCOMPARE(e.number(), error);
        }
    }

    void trimAtNull_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("no nul") << "abc" << "abc";
        // The length is given because fromUtf16 would otherwise stop at the null itself and the
        // row would test nothing. The five units are a, b, null, c and d, of which "ab" remains.
        QTest::newRow("nul inside") << QString::fromUtf16(u"ab\0cd", 5) << "ab";
        QTest::newRow("nul first") << QString::fromUtf16(u"\0cd", 3) << "";
        QTest::newRow("empty") << "" << "";
    }
    void trimAtNull()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(TrimAtNull(text), result);
    }

    void stripQuotes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        // Text of two characters or fewer is left as it is, so "" keeps both quotes and the row
        // "short" keeps its one. From three characters on, at most one quote is taken from each
        // end, whether or not the other end has one: three quotes in a row leave one.
        QTest::newRow("two quotes") << "\"\"" << "\"\"";
        QTest::newRow("quoted path") << "\"/home/u/my task.qvf\"" << "/home/u/my task.qvf";
        QTest::newRow("three quotes") << "\"\"\"" << "\"";
        QTest::newRow("leading only") << "\"abc" << "abc";
        QTest::newRow("trailing only") << "abc\"" << "abc";
        QTest::newRow("none") << "abc" << "abc";
        QTest::newRow("short") << "\"a" << "\"a";
        QTest::newRow("one quote each side only") << "\"\"a\"\"" << "\"a\"";
    }
    void stripQuotes()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        // StripQuotes changes its argument in place. QFETCH made a local copy, so the table row is
        // not touched.
        StripQuotes(text);
        QCOMPARE(text, result);
    }

    void takeFirstToken_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("tokens");
        // Quotes only keep blanks and tabs from splitting a token; they stay part of it, so a
        // caller who wants the bare path has to strip them. They also work in the middle of a
        // token, as in x"a b"y.
        QTest::newRow("quoted path, tab, second word")
            << "  \"/home/u/my tasks/a.qvf\"\tsecond"
            << QStringList{"\"/home/u/my tasks/a.qvf\"", "second"};
        QTest::newRow("blanks between") << "a  b   c" << QStringList{"a", "b", "c"};
        QTest::newRow("quote inside token") << "x\"a b\"y z" << QStringList{"x\"a b\"y", "z"};
        // Without a closing quote the token runs to the end of the line, blanks included.
        QTest::newRow("unclosed quote") << "\"a b c" << QStringList{"\"a b c"};
        QTest::newRow("switch") << "/L file" << QStringList{"/L", "file"};
        QTest::newRow("blanks only") << " \t " << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void takeFirstToken()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, tokens);
        // Starting from a non-empty token makes the last check meaningful for rows without tokens:
        // the failing call has to clear it, not just leave it alone.
        QString token = QStringLiteral("stale");
        for (const QString &expected : tokens) {
            // Each successful call cuts its token off the front of line, so the loop walks through
            // the text until nothing but blanks is left.
            QVERIFY(TakeFirstToken(line, token));
            QCOMPARE(token, expected);
        }
        QVERIFY(!TakeFirstToken(line, token));
        QCOMPARE(token, QString());
    }

    void takeFirstTokenLeavesTheSeparator()
    {
        // The tab after "one" remains at the front of line; the next call skips it. Code that uses
        // the rest of the line directly has to expect that leading separator.
        QString line = QStringLiteral("one\ttwo three");
        QString token;
        QVERIFY(TakeFirstToken(line, token));
        QCOMPARE(line, QStringLiteral("\ttwo three"));
    }

    void formatTimestamp_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        QTest::newRow("afternoon") << QDateTime(QDate(2013, 11, 25), QTime(14, 5)) << "2013-11-25 14:05:00";
        QTest::newRow("seconds") << QDateTime(QDate(2013, 11, 25), QTime(14, 5, 9)) << "2013-11-25 14:05:09";
        QTest::newRow("midnight") << QDateTime(QDate(2001, 1, 2), QTime(0, 0)) << "2001-01-02 00:00:00";
        // An invalid date gives empty text and not a made-up timestamp.
        QTest::newRow("invalid") << QDateTime() << "";
    }
    void formatTimestamp()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        QCOMPARE(FormatTimestamp(when), text);
    }

    void timestampInADaylightSavingGapIsWritten()
    {
        // Berlin clocks jump from 02:00 to 03:00 on 28 March 2027, so 02:30:15 does not exist
        // there as local time. The text must still show the time as given, neither moved by an
        // hour nor empty. The zone has to be set before the QDateTime is built, because its local
        // time is read in the current zone.
        const test::TimeZoneScope berlin("Europe/Berlin");
        QVERIFY2(berlin.ok(), qPrintable(berlin.error()));
        QCOMPARE(FormatTimestamp(QDateTime(QDate(2027, 3, 28), QTime(2, 30, 15))), QStringLiteral("2027-03-28 02:30:15"));
    }

    void boolToButtonValue()
    {
        QCOMPARE(BoolToButtonValue(true), 1);
        QCOMPARE(BoolToButtonValue(false), 0);
    }

    void systemErrorText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // The numbers are Windows system error codes, and the texts are expected word for word in
        // English. Codes without a text, negative ones included, give an empty string.
        QTest::newRow("0") << 0 << "The operation completed successfully.";
        QTest::newRow("2") << 2 << "The system cannot find the file specified.";
        QTest::newRow("3") << 3 << "The system cannot find the path specified.";
        QTest::newRow("5") << 5 << "Access is denied.";
        QTest::newRow("53") << 53 << "The network path was not found.";
        QTest::newRow("67") << 67 << "The network name cannot be found.";
        QTest::newRow("86") << 86 << "The specified network password is not correct.";
        QTest::newRow("1216") << 1216 << "The format of the specified password is invalid.";
        QTest::newRow("1219") << 1219
                              << "Multiple connections to a server or shared resource by the same user, using more "
                                 "than one user name, are not allowed. Disconnect all previous connections to the "
                                 "server or shared resource and try again.";
        QTest::newRow("1326") << 1326 << "The user name or password is incorrect.";
        QTest::newRow("unknown") << 99999 << "";
        QTest::newRow("negative") << -1 << "";
    }
    void systemErrorText()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(GetSystemErrorText(code), text);
        // The comparison above has shown the result equal to text, so these two checks hold for
        // the result too: no line end at the end and at most 255 characters.
        QVERIFY(!text.endsWith(u'\n'));
        QVERIFY(text.size() <= 255);
    }

    void fileProbes()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("task.qvf"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub.d")));

        QVERIFY(FileExists(file));
        QCOMPARE(FindFileName(file), QStringLiteral("task.qvf"));
        QVERIFY(!FileExists(dir.filePath(QStringLiteral("sub.d"))));     // a folder is no file
        // FindFileName also reports folders, while FileExists accepts files only, so the one
        // cannot stand in for the other.
        QCOMPARE(FindFileName(dir.filePath(QStringLiteral("sub.d"))), QStringLiteral("sub.d"));
        QVERIFY(!FileExists(dir.filePath(QStringLiteral("missing"))));
        QCOMPARE(FindFileName(dir.filePath(QStringLiteral("missing"))), QString());
        // The last part of the path may hold the wildcards * and ?, and FindFileName then returns
        // the name that was found, not the pattern.
        QVERIFY(FileExists(dir.filePath(QStringLiteral("*.qvf"))));
        QCOMPARE(FindFileName(dir.filePath(QStringLiteral("t?sk.*"))), QStringLiteral("task.qvf"));
        // As in a Windows folder search, a bare * meets the entry "." first. That is a folder, so
        // FileExists answers false for the same pattern although task.qvf is there.
        QCOMPARE(FindFileName(dir.filePath(QStringLiteral("*"))), QStringLiteral("."));
        QVERIFY(!FileExists(dir.filePath(QStringLiteral("*"))));
        QVERIFY(!FileExists(dir.filePath(QStringLiteral("*.txt"))));
        // An empty path and a path that ends in a slash name no file, even when the folder exists.
        QVERIFY(!FileExists(QString()));
        QVERIFY(!FileExists(dir.path() + QStringLiteral("/")));
    }

    void readOnlyProbe()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("r.txt"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(!IsFileReadOnly(file));
        // With both write permissions gone the file counts as read-only. A missing file, checked
        // below, does not, so a false answer does not mean that the file exists.
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        QVERIFY(IsFileReadOnly(file));
        QVERIFY(!IsFileReadOnly(dir.filePath(QStringLiteral("missing"))));
    }

    void codePageToCharset_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("charset");
        // The code page is matched as text and not as a number: "932" gives 128, but "0932" gives
        // 0. The empty page gives 0 as well, the same value as 1252.
        const QList<QPair<QString, int>> table = {{"932", 128},  {"936", 134},  {"949", 129},  {"950", 136},
                                                  {"1250", 238}, {"1251", 204}, {"1252", 0},    {"1253", 161},
                                                  {"1254", 162}, {"1255", 177}, {"1256", 178}, {"1257", 186},
                                                  {"1258", 0},   {"", 0},       {"0932", 0}};
        // The row for the empty page gets a name of its own so that a failure message can point to
        // it.
        for (const auto &row : table)
            QTest::newRow(qPrintable(row.first.isEmpty() ? QStringLiteral("empty") : row.first)) << row.first << row.second;
    }
    void codePageToCharset()
    {
        QFETCH(QString, page);
        QFETCH(int, charset);
        QCOMPARE(CodePageToCharset(page), charset);
    }

    void defaultCharsetFollowsTheAnsiPage()
    {
        // The test relies on the process still using its default page, 1252, whose charset is 0.
        QCOMPARE(GetLocaleString(LocaleItem::DefaultAnsiCodePage), QStringLiteral("1252"));
        QCOMPARE(GetDefaultCharset(), 0);
        // After the switch to 1251 the next call must answer 204, the value in the table above, so
        // the charset may not be remembered from the first call.
        QVERIFY(AnsiCodec::setInstanceCodePage("windows-1251"));
        QCOMPARE(GetDefaultCharset(), 204);
        // The page belongs to the whole process; setting the default again lets the tests that
        // follow start from 1252.
        QVERIFY(AnsiCodec::setInstanceCodePage(AnsiCodec::defaultCodePage()));
        QCOMPARE(GetLocaleString(0x7FFF), QString());
    }

    void priorityList_data()
    {
        QTest::addColumn<bool>("realTime");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("lastKey");
        QTest::addColumn<QString>("lastText");
        // Each priority class has seven levels, 0 to 6: five classes make 35 entries, and RealTime
        // as the sixth makes 42. The key is P, the class number and the level, so High 6 is P46
        // and RealTime 6 is P56.
        QTest::newRow("without real time") << false << 35 << "P46" << "High 6";
        QTest::newRow("with real time") << true << 42 << "P56" << "RealTime 6";
    }
    void priorityList()
    {
        QFETCH(bool, realTime);
        QFETCH(int, count);
        QFETCH(QString, lastKey);
        QFETCH(QString, lastText);
        const QList<PriorityItem> items = PriorityList(realTime);
        QCOMPARE(items.size(), count);
        QCOMPARE(items.first().key, QStringLiteral("P00"));
        QCOMPARE(items.first().text, QStringLiteral("Low 0"));
        // With seven entries to a class, an index is class * 7 + level: 7 is BelowNormal 0, 16 is
        // 2 * 7 + 2 or Normal 2, and 27 is 3 * 7 + 6 or AboveNormal 6. These hold with and without
        // RealTime because that class is added at the end.
        QCOMPARE(items.at(7).text, QStringLiteral("BelowNormal 0"));
        QCOMPARE(items.at(16).key, DefaultPriorityKey);
        QCOMPARE(items.at(16).text, QStringLiteral("Normal 2"));
        QCOMPARE(items.at(27).text, QStringLiteral("AboveNormal 6"));
        QCOMPARE(items.last().key, lastKey);
        QCOMPARE(items.last().text, lastText);
    }

    void compareDates()
    {
        const QDateTime early(QDate(2013, 1, 1), QTime(8, 0));
        const QDateTime late(QDate(2013, 1, 1), QTime(8, 0, 1));
        // Only the sign of the result is promised, and one second is enough to decide it. An
        // invalid date sorts before a valid one and equals another invalid one, which keeps
        // sorting stable in meaning for rows without a date.
        QVERIFY(CompareDates(early, late) < 0);
        QVERIFY(CompareDates(late, early) > 0);
        QCOMPARE(CompareDates(early, early), 0);
        QVERIFY(CompareDates(QDateTime(), early) < 0);
        QCOMPARE(CompareDates(QDateTime(), QDateTime()), 0);
    }

    void specialFolders()
    {
        QVERIFY(!GetSpecialFolderPath(SpecialFolder::Desktop).isEmpty());
        QVERIFY(!GetSpecialFolderPath(SpecialFolder::Documents).isEmpty());
        // A number that stands for no known folder gives an empty path.
        QCOMPARE(GetSpecialFolderPath(9999), QString());
    }

    // The file dialogs start in the documents folder: one that does not exist (a fresh
    // home) would start them in the process's working folder.
    void documentsFolderIsTheDesktopsOneElseHome_data()
    {
        QTest::addColumn<QString>("userDirs"); // the desktop's user-dirs.dirs, "" for none
        QTest::addColumn<QString>("create");   // a folder made under home, "" for none
        QTest::addColumn<QString>("expected"); // under home
        // An empty expected value means home itself. In the second row the desktop names Papers
        // but the folder was never made, so the answer falls back to home.
        QTest::newRow("named and there") << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n" << "Papers" << "Papers";
        QTest::newRow("named but missing") << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n" << "" << "";
        QTest::newRow("not named, the usual one there") << "" << "Documents" << "Documents";
        QTest::newRow("not named, fresh home") << "" << "" << "";
    }
    void documentsFolderIsTheDesktopsOneElseHome()
    {
        QFETCH(QString, userDirs);
        QFETCH(QString, create);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString home = dir.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        // QVERIFY and QCOMPARE leave the function when they fail, so plain code at the end would
        // be skipped. The guard restores the environment on those paths too, and the old values
        // have to be read before the first change.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            // A null array means the variable was not set, so it is removed again; writing an
            // empty value would leave it set.
            if (oldConfig.isNull())
                qunsetenv("XDG_CONFIG_HOME");
            else
                qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        // Both variables have to point into the temporary folder before any folder is asked for,
        // or the test would read the real user's settings.
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        if (!userDirs.isEmpty()) {
            // With XDG_CONFIG_HOME changed above, this is the config folder inside the temporary
            // one, the place where Qt looks for user-dirs.dirs. It does not exist yet, hence the
            // mkpath.
            const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
            QVERIFY(QDir().mkpath(config));
            // The file object ends with this block, which closes it and writes out the buffered
            // text before the documents folder is looked up.
            QFile file(config + QStringLiteral("/user-dirs.dirs"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(userDirs.toUtf8());
        }
        if (!create.isEmpty())
            QVERIFY(QDir(home).mkpath(create));
        const QString want = expected.isEmpty() ? home : home + u'/' + expected;
        QCOMPARE(QDir::cleanPath(GetSpecialFolderPath(SpecialFolder::Documents)), want);
    }

    void qtFileFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("qt");
        // The Windows form is a chain of description and pattern pairs, with semicolons between
        // the patterns of one entry.
        const QString browse = QStringLiteral(
            "All Files (*.*)|*.*|Text Documents (*.txt)|*.txt|Cmd Files (*.cmd,*.bat)|*.cmd;*.bat");
        // "*.*" becomes "*", since Windows also means names without a dot by it and Qt does not.
        // The pattern list in a description is replaced by one in Qt's form, with blanks between
        // the patterns.
        QTest::newRow("browse") << browse << 1
                                << "All Files (*);;Text Documents (*.txt);;Cmd Files (*.cmd *.bat)";
        // The index counts from 1. Qt preselects the first filter, so the chosen entry moves to
        // the front and the others keep their order; an index out of range, like 9 below, moves
        // nothing.
        QTest::newRow("second first") << browse << 2
                                      << "Text Documents (*.txt);;All Files (*);;Cmd Files (*.cmd *.bat)";
        QTest::newRow("index out of range") << browse << 9
                                            << "All Files (*);;Text Documents (*.txt);;Cmd Files (*.cmd *.bat)";
        // Nulls may stand in place of the bars, as in the Windows dialog structures. The closing
        // double null must not add an empty entry.
        QTest::newRow("nul separated") << QStringLiteral("Task Files (*.qvf)") + QChar(0) + QStringLiteral("*.qvf") + QChar(0) + QChar(0)
                                       << 1 << "Task Files (*.qvf)";
        // A description without a pattern list gets one appended, because Qt takes the patterns
        // from the parentheses.
        QTest::newRow("no description list") << "Text|*.txt" << 1 << "Text (*.txt)";
        QTest::newRow("empty") << "" << 1 << "";
    }
    void qtFileFilter()
    {
        QFETCH(QString, filter);
        QFETCH(int, index);
        QFETCH(QString, qt);
        QCOMPARE(QtFileFilter(filter, index), qt);
    }

    void processWideState()
    {
        // This holds only as long as no earlier test sets the folder. The values set below stay
        // for the rest of the process, so a test added after this one would see them.
        QCOMPARE(LastDialogFolder(), QString());
        setLastDialogFolder(QStringLiteral("/tmp"));
        QCOMPARE(LastDialogFolder(), QStringLiteral("/tmp"));
        setDefaultCharset(204);
        QCOMPARE(DefaultCharset(), qint16(204));
        QVERIFY(IsCompiled());
    }
};

QTEST_GUILESS_MAIN(TestCommonHelpers)
#include "test_common_helpers.moc"
