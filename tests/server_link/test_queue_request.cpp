/*
 * Pins the request files a workstation leaves in a server's $InQ folder and the checks on what
 * goes into them. The byte-exact tests compare encoded records, or files written through a
 * ServerLinkFixture, with golden files, so quoting, field order and line ends cannot drift
 * unnoticed. The refusal tests expect a QvError for fields, names or keys that would change the
 * meaning of a record or a path. At the end the parser for the first field of a text is run over
 * whole, empty and cut-off input. Tests that touch the share build their own fixture, so no queue
 * content passes from one to the next.
 */
#include "platform/qv_error.h"
#include "server_link/queue_request.h"
#include "server_link/request_files.h"
#include "server_link/server_paths.h"
#include "server_link_fixture.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace qv;

class TestQueueRequest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void credentialsRecordIsByteExact()
    {
        // The record is encoded in memory, so a mismatch here points at the format itself and not
        // at the writing of the file.
        const QByteArray bytes = encodeRequestFile({QueueRequestRecord::credentials(
            QStringLiteral("ANNA"), QStringLiteral("00FF41C3"), QStringLiteral("CORP"),
            QStringLiteral("CORP-WS1-ANNA.urr"))});
        QCOMPARE(bytes, test::readAll(test::dataPath(QStringLiteral("credentials_request.urf"))));
    }

    void directoryRequestIsByteExact()
    {
        test::ServerLinkFixture f;
        WriteDirectoryRequest(ShareRoot(QStringLiteral("SRV")), f.server->queueRoot(), QStringLiteral("Build"),
                              QStringLiteral("JOE"), QStringLiteral("ACME"));
        // The three arguments are joined with hyphens: Build, JOE and ACME give
        // Dir-Build-JOE-ACME.urf.
        const QString written = f.srvFolder() + QStringLiteral("/$InQ/Dir-Build-JOE-ACME.urf");
        QCOMPARE(test::readAll(written), test::readAll(test::dataPath(QStringLiteral("directory_request.urf"))));
        QCOMPARE(QDir(f.srvFolder() + QStringLiteral("/$InQ")).entryList(QDir::Files),
                 QStringList{QStringLiteral("Dir-Build-JOE-ACME.urf")}); // no temporary file left behind
    }

    void jobControlRequestIsByteExact_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("golden");
        QTest::newRow("hold") << "Hold" << "hold_request.urf";
        QTest::newRow("resume") << "Resume" << "resume_request.urf";
        QTest::newRow("cancel") << "Cancel" << "cancel_request.urf";
    }

    void jobControlRequestIsByteExact()
    {
        QFETCH(QString, command);
        QFETCH(QString, golden);
        test::ServerLinkFixture f;
        const QString key = QStringLiteral("000042-Nightly Backup");
        // The path is checked before anything is written: Hold with this key gives
        // \\SRV\$JQ\$InQ\Hold-000042-Nightly Backup.urf, the blank in the task name kept.
        QCOMPARE(TaskCommandFile(QStringLiteral("SRV"), command, key),
                 QStringLiteral("\\\\SRV\\$JQ\\$InQ\\") + command + QStringLiteral("-000042-Nightly Backup.urf"));
        WriteTaskCommand(QStringLiteral("SRV"), command, key);
        // The fixture keeps the content of \\SRV\$JQ in srvFolder(), so the file written through
        // the share name is read back from the local folder.
        QCOMPARE(test::readAll(f.srvFolder() + QStringLiteral("/$InQ/") + command + QStringLiteral("-") + key +
                               QStringLiteral(".urf")),
                 test::readAll(test::dataPath(golden)));
    }

    void requestReplacesAnOlderOne()
    {
        test::ServerLinkFixture f;
        const QString path = f.srvFolder() + QStringLiteral("/$InQ/Hold-000042-T.urf");
        // The old content is longer than the new request on purpose. A write that did not drop it
        // would leave a tail of stale bytes behind the new record.
        QVERIFY(test::writeAll(path, QByteArrayLiteral("a much longer stale content than the new request\r\n")));
        WriteTaskCommand(QStringLiteral("SRV"), QStringLiteral("Hold"), QStringLiteral("000042-T"));
        // A job control record always carries five fields here; the three that Hold does not use
        // are written as empty quoted strings.
        QCOMPARE(test::readAll(path), QByteArrayLiteral("\"Hold\",\"000042-T\",\"\",\"\",\"\"\r\n"));
    }

    void unwritableQueueGivesError75()
    {
        test::ServerLinkFixture f;
        QVERIFY(QDir(f.srvFolder() + QStringLiteral("/$InQ")).removeRecursively());
        // With a plain file in place of the folder, nothing can be created below it, even when the
        // tests run as root, whom missing write permission would not stop.
        QVERIFY(test::writeAll(f.srvFolder() + QStringLiteral("/$InQ"), QByteArrayLiteral("not a folder")));
        try {
            WriteTaskCommand(QStringLiteral("SRV"), QStringLiteral("Hold"), QStringLiteral("000042-T"));
            QFAIL("the request was reported as written");
        } catch (const QvError &e) {
            QCOMPARE(e.number(), 75);
        }
    }

    void fieldsMayNotHoldQuotesOrLineBreaks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("quote") << QStringLiteral("AN\"NA");
        QTest::newRow("cr") << QStringLiteral("ANNA\r");
        QTest::newRow("lf") << QStringLiteral("AN\nNA");
        // Appending the NUL as a QChar makes it count towards the length of the string, so it
        // really reaches the check.
        QTest::newRow("nul") << QString(QStringLiteral("ANNA") + QChar(0));
    }

    // The checked expression covers both building the record and toLine(), so the exception may
    // come from either step.
    void fieldsMayNotHoldQuotesOrLineBreaks()
    {
        QFETCH(QString, field);
        // A field that could close its quotes early would let a user name add fields
        // or whole records to what the server reads.
        QVERIFY_THROWS_EXCEPTION(QvError, QueueRequestRecord::credentials(field, QStringLiteral("00"), QString(),
                                                                          QStringLiteral("K.urr"))
                                              .toLine());
    }

    void namesBecomingPathsAreOneComponent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "Nightly Backup" << true;
        QTest::newRow("marker") << "$LOCALS$" << true;
        QTest::newRow("at") << "anna@corp" << true;
        // These three name no folder of their own: an empty name would collapse into the parent,
        // and ".." would climb out of it.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dotdot") << ".." << false;
        // A separator would start a second component and a colon would name a drive, so one name
        // could point somewhere else.
        QTest::newRow("backslash") << "..\\$JobQ" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("colon") << "C:" << false;
        QTest::newRow("star") << "*" << false;
        QTest::newRow("question") << "a?" << false;
        QTest::newRow("quote") << "a\"" << false;
        QTest::newRow("less") << "a<" << false;
        QTest::newRow("greater") << "a>" << false;
        QTest::newRow("bar") << "a|b" << false;
        QTest::newRow("tab") << "a\tb" << false;
        // Names Windows would change or take for a device.
        QTest::newRow("trailing dot") << "Build." << false;
        // Windows drops dots and blanks at the end, so "Build " and "Build" would meet in one
        // folder. An inner dot or a leading blank survives and stays valid.
        QTest::newRow("trailing blank") << "Build " << false;
        QTest::newRow("inner dot") << "Build.1" << true;
        QTest::newRow("leading blank") << " Build" << true;
        // Device names match in any case, and the part before the first dot decides: NUL.tar.gz
        // still means NUL.
        QTest::newRow("CON") << "CON" << false;
        QTest::newRow("con lower case") << "con" << false;
        QTest::newRow("PRN with extension") << "PRN.txt" << false;
        QTest::newRow("AUX") << "Aux" << false;
        QTest::newRow("NUL with extension") << "NUL.tar.gz" << false;
        QTest::newRow("COM1") << "COM1" << false;
        QTest::newRow("COM9 with extension") << "com9.log" << false;
        QTest::newRow("LPT1") << "LPT1" << false;
        QTest::newRow("LPT9") << "lpt9" << false;
        // Only the digits 1 to 9 make a device of COM or LPT here, and the whole base name must
        // match, so COM10, CONSOLE and MyCON are ordinary names.
        QTest::newRow("COM0") << "COM0" << true;
        QTest::newRow("COM10") << "COM10" << true;
        QTest::newRow("CONSOLE") << "CONSOLE" << true;
        QTest::newRow("device name inside") << "MyCON" << true;
    }

    void namesBecomingPathsAreOneComponent()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(isValidPathComponent(name), valid);
    }

    void directoryRequestRefusesATaskNameThatLeavesItsFolder()
    {
        test::ServerLinkFixture f;
        // Dir-..-JOE-ACME.urf would still be a single file name, so the task name itself has to be
        // checked: the server makes a folder of it.
        QVERIFY_THROWS_EXCEPTION(QvError, WriteDirectoryRequest(ShareRoot(QStringLiteral("SRV")), f.server->queueRoot(),
                                                                QStringLiteral(".."), QStringLiteral("JOE"),
                                                                QStringLiteral("ACME")));
        QVERIFY(QDir(f.srvFolder() + QStringLiteral("/$InQ")).entryList(QDir::Files).isEmpty());
    }

    void jobControlRefusesAKeyThatLeavesTheQueue()
    {
        test::ServerLinkFixture f;
        // The key becomes part of the request's file name, where "..\..\x" would lead out of $InQ.
        QVERIFY_THROWS_EXCEPTION(QvError, WriteTaskCommand(QStringLiteral("SRV"), QStringLiteral("Hold"),
                                                           QStringLiteral("1-..\\..\\x")));
        // Delete is none of the three commands in the byte-exact test, and it must throw as well.
        QVERIFY_THROWS_EXCEPTION(QvError, WriteTaskCommand(QStringLiteral("SRV"), QStringLiteral("Delete"),
                                                           QStringLiteral("1-T")));
    }

    void firstField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasField");
        QTest::addColumn<QString>("field");
        // Tells whether the end of the field was seen, so that a caller can tell a whole answer
        // from one cut short.
        QTest::addColumn<bool>("terminated");
        // A backslash is an ordinary character and does not escape the quote after it, so the
        // field ends in "Queue\".
        QTest::newRow("quoted") << "\"D:\\Queue\\\"\r\n" << true << "D:\\Queue\\" << true;
        QTest::newRow("quoted with more fields") << "\"Granted\",\"x\"\r\n" << true << "Granted" << true;
        QTest::newRow("bare") << "D:\\Queue\\\r\n" << true << "D:\\Queue\\" << true;
        QTest::newRow("bare up to comma") << "Granted,later" << true << "Granted" << true;
        QTest::newRow("leading blanks") << "   \"Denied\"" << true << "Denied" << true;
        QTest::newRow("empty quoted") << "\"\"\r\n" << true << "" << true;
        // The line break ends an empty first field; the parser does not go on to look for
        // "Granted" in the next line.
        QTest::newRow("empty line") << "\r\nGranted\r\n" << true << "" << true;
        // No field at all is different from an empty one: nothing or only blanks gives no value,
        // while "" in quotes gives an empty text.
        QTest::newRow("empty file") << "" << false << "" << false;
        QTest::newRow("blank file") << "   " << false << "" << false;
        QTest::newRow("half quoted") << "\"Gran" << true << "Gran" << false;
        // A bare field ends only at a comma or a line break, so the end of the text leaves it
        // unterminated although the word looks whole.
        QTest::newRow("bare at end") << "Granted" << true << "Granted" << false;
    }

    void firstField()
    {
        QFETCH(QString, text);
        QFETCH(bool, hasField);
        QFETCH(QString, field);
        QFETCH(bool, terminated);
        const auto f = firstDelimitedField(text);
        QCOMPARE(f.has_value(), hasField);
        if (f) {
            QCOMPARE(f->text, field);
            QCOMPARE(f->terminated, terminated);
        }
    }
};

QTEST_GUILESS_MAIN(TestQueueRequest)
#include "test_queue_request.moc"
