/*
 * Checks the settings store through its free functions and through RegistryStore, using ini files
 * in temporary folders. Most values go in with SaveRegSetting and are compared with what
 * GetRegSetting and GetAllRegSettings give back; where a test needs many entries, or kinds of
 * value that saving does not produce, it writes the ini file directly with QSettings. A slot whose
 * name ends in _data supplies rows to the slot of the same name without the ending. The
 * TempSettings object in m_settings must exist before a test asks for a store, because it decides
 * which folders the store's file names point into.
 */
#include "core/settings_store.h"
#include "permissions_bind_scope.h"
#include "temp_settings.h"

#include <QFile>
#include <QSettings>
#include <QTest>

#include <sys/stat.h>

using namespace qv;

namespace {

// Fills a section in one go (saving value by value would rewrite the file each time).
void fillSection(const QString &section, int count)
{
    // The name is written in its stored form, with "%2F" for each slash, since QSettings would
    // read a plain slash as a group separator. Padding to four digits makes the order by name
    // equal to the order by number, which countLimit() relies on for its first and last rows. The
    // local QSettings writes the file when it is destroyed, so the entries are on disk once this
    // function returns.
    QSettings s(workstationSettings().fileName(), QSettings::IniFormat);
    s.beginGroup(section);
    for (int i = 0; i < count; ++i)
        s.setValue(QStringLiteral("/home/u/file%1.qvf").arg(i, 4, 10, QLatin1Char('0')).replace(u'/', QLatin1String("%2F")),
                   QStringLiteral("2013-11-25 14:05:09"));
}

} // namespace

// Qt Test calls init() and cleanup() around each test, and for tests with data around each row, so
// rows do not see one another's entries.
class TestSettingsStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The previous object is already gone here because cleanup() reset it. Without that, the
        // assignment would build the new one first and destroy the old one afterwards, and the old
        // one's restoring of the folders would come last.
        m_settings = std::make_unique<test::TempSettings>();
        QVERIFY(m_settings->isValid());
    }
    void cleanup() { m_settings.reset(); }

    void storeLivesInTheTemporaryFolder()
    {
        const QString file = workstationSettings().fileName();
        // Proves that the redirection works; if it did not, the other tests would write into the
        // settings of the user who runs them.
        QVERIFY2(file.startsWith(m_settings->userFolder()), qPrintable(file));
        QVERIFY(file.endsWith(QStringLiteral("/Brennix/Quorvane Workstation.ini")));
    }

    // The rows hold characters that mean something to QSettings or to the ini format: group
    // separators, percent escapes, comment and section marks, quotes, line breaks and blanks at
    // the ends.
    void namesWithSeparators_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("recent path") << RegSection::Recent << "/home/u/a.qvf" << "2013-11-25 14:05:09";
        QTest::newRow("profile") << RegSection::Profiles << "SRV/\\DOM/\\USR" << "";
        QTest::newRow("server path") << RegSection::Recent << "\\\\SRV\\$JQ\\DOM\\t.qvf" << "x";
        QTest::newRow("percent") << RegSection::Recent << "/tmp/100%2F done.qvf" << "y";
        QTest::newRow("leading and double slashes") << RegSection::Recent << "//a//b/" << "z";
        QTest::newRow("ini specials") << RegSection::Settings << "a=b;c #d [e]" << "\"q\", r; s";
        // In ini files QSettings marks typed values with a leading "@", so this text has to be
        // escaped on writing or it would come back as a byte array.
        QTest::newRow("at sign value") << RegSection::Settings << "SubFol" << "@ByteArray(dword:00000001)";
        QTest::newRow("non-latin") << RegSection::Recent << "/home/zoë/Überblick.qvf" << "ü";
        QTest::newRow("blanks around") << RegSection::Recent << " /home/u/a b.qvf " << "  2013-11-25 14:05:09 ";
        QTest::newRow("comment-like name") << RegSection::Profiles << ";SRV/\\#DOM/\\USR" << "";
        QTest::newRow("section-like name") << RegSection::Recent << "[General]" << "[x]";
        QTest::newRow("line breaks and tabs") << RegSection::Settings << "a\tb" << "1\r\n2\n\t3";
        QTest::newRow("blank name") << RegSection::Settings << " " << " ";
        // QSettings reads an unquoted value with commas as a string list; it must come back as the
        // one string it was.
        QTest::newRow("list-like value") << RegSection::Settings << "Font" << "a, b, c";
    }
    void namesWithSeparators()
    {
        QFETCH(QString, section);
        QFETCH(QString, name);
        QFETCH(QString, value);

        QCOMPARE(SaveRegSetting(section, name, value), RegResult::Success);
        QCOMPARE(GetRegSetting(section, name, QStringLiteral("missing")), QVariant(value));

        const RegSettingsTable rows = GetAllRegSettings(section);
        // One row also shows that a name with slashes was not split into nested groups, and the
        // next line that the listing returns the decoded name.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).name, name);
        QCOMPARE(rows.at(0).value, QVariant(value));

        QCOMPARE(DeleteRegSetting(section, name), RegResult::Success);
        // The default is a number while the saved values are text, so getting 7 back shows that
        // the entry is gone and not merely blank. Deleting once more then has to report
        // FileNotFound.
        QCOMPARE(GetRegSetting(section, name, 7), QVariant(7));
        QVERIFY(GetAllRegSettings(section).isEmpty());
        QCOMPARE(DeleteRegSetting(section, name), RegResult::FileNotFound);
    }

    void separatorsDoNotMixNames()
    {
        // Without encoding, "a/b" and "a\b" would land on the same key.
        SaveRegSetting(RegSection::Recent, QStringLiteral("a/b"), QStringLiteral("slash"));
        SaveRegSetting(RegSection::Recent, QStringLiteral("a\\b"), QStringLiteral("backslash"));
        // This name looks like the encoded form of "a/b". It stays apart only because the percent
        // sign is encoded as well: "a%2Fb" is stored as "a%252Fb", and "a/b" as "a%2Fb".
        SaveRegSetting(RegSection::Recent, QStringLiteral("a%2Fb"), QStringLiteral("percent"));
        QCOMPARE(GetRegSetting(RegSection::Recent, QStringLiteral("a/b"), {}), QVariant("slash"));
        QCOMPARE(GetRegSetting(RegSection::Recent, QStringLiteral("a\\b"), {}), QVariant("backslash"));
        QCOMPARE(GetRegSetting(RegSection::Recent, QStringLiteral("a%2Fb"), {}), QVariant("percent"));
        QCOMPARE(GetAllRegSettings(RegSection::Recent).size(), 3);
        QVERIFY(GetAllRegSettings(QStringLiteral("a")).isEmpty());
    }

    void longNamesAreListedWhole()
    {
        // Linux paths may be far longer than 255 characters; a long one must not hide
        // the entries listed after it.
        const QString longPath = QStringLiteral("/home/u/") + QString(300, u'x') + QStringLiteral(".qvf");
        // The long path has 8 + 300 + 4 = 312 characters and sorts between the two short ones, so
        // a listing that stopped at it would lose "/z.qvf".
        SaveRegSetting(RegSection::Recent, QStringLiteral("/a.qvf"), QStringLiteral("2013-11-25 14:05:09"));
        SaveRegSetting(RegSection::Recent, longPath, QStringLiteral("2013-11-25 14:05:10"));
        SaveRegSetting(RegSection::Recent, QStringLiteral("/z.qvf"), QStringLiteral("2013-11-25 14:05:11"));
        const RegSettingsTable rows = GetAllRegSettings(RegSection::Recent);
        QCOMPARE(rows.size(), 3);
        QStringList names;
        for (const RegValue &row : rows) {
            names << row.name;
            QVERIFY(row.value.toString().startsWith(QLatin1String("2013-11-25")));
        }
        QVERIFY(names.contains(longPath));
        QVERIFY(names.contains(QStringLiteral("/z.qvf")));
        QCOMPARE(GetRegSetting(RegSection::Recent, longPath, {}), QVariant("2013-11-25 14:05:10"));
    }

    void listedNamesAreCutAtNul()
    {
        // The NUL is inside the name that is saved, and the listing gives only the part before it:
        // "Font", not "Font" followed by "junk".
        SaveRegSetting(RegSection::Settings, QStringLiteral("Font") + QChar(0) + QStringLiteral("junk"), QStringLiteral("v"));
        const RegSettingsTable rows = GetAllRegSettings(RegSection::Settings);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).name, QStringLiteral("Font"));
    }

    void readDefaults_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("defaultValue");
        QTest::newRow("StartSet WinState") << RegSection::StartSet << "WinState" << QVariant(0);
        QTest::newRow("StartSet MainLeft") << RegSection::StartSet << "MainLeft" << QVariant(1000);
        QTest::newRow("StartSet MainWidth") << RegSection::StartSet << "MainWidth" << QVariant(10000);
        QTest::newRow("Settings OpenMode") << RegSection::Settings << "OpenMode" << QVariant("1");
        QTest::newRow("Settings RefTimer") << RegSection::Settings << "RefTimer" << QVariant(10);
        QTest::newRow("EditorSet Font") << RegSection::EditorSet << "Font" << QVariant("Tahoma");
        QTest::newRow("bool default") << RegSection::EditorSet << "Bold" << QVariant(false);
        // An invalid default has to come back invalid, not as an empty string or zero.
        QTest::newRow("invalid default") << RegSection::Settings << "SubFol" << QVariant();
        QTest::newRow("empty name") << RegSection::Settings << "" << QVariant(3.5);
        QTest::newRow("never written section") << "NoSuchSection" << "x" << QVariant(42);
    }
    void readDefaults()
    {
        QFETCH(QString, section);
        QFETCH(QString, name);
        QFETCH(QVariant, defaultValue);
        // Another value in the section must not change the answer for a missing one.
        SaveRegSetting(RegSection::Settings, QStringLiteral("Other"), QStringLiteral("1"));
        const QVariant got = GetRegSetting(section, name, defaultValue);
        // The type is compared separately because QVariant treats numbers of different types as
        // equal when their amounts match, so an int 0 returned for a false would pass the next
        // line.
        QCOMPARE(got.typeId(), defaultValue.typeId());
        QCOMPARE(got, defaultValue);
    }

    void emptyNameIsNeverRead()
    {
        // An empty name is refused on saving, and reading it gives the caller's default, here "d",
        // instead of an error.
        QCOMPARE(SaveRegSetting(RegSection::Settings, QString(), QStringLiteral("v")), RegResult::InvalidParameter);
        QCOMPARE(GetRegSetting(RegSection::Settings, QString(), QStringLiteral("d")), QVariant("d"));
    }

    void textForms_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("number 1000") << QVariant(1000) << "1000";
        QTest::newRow("negative") << QVariant(-5) << "-5";
        // Booleans are stored with a capital letter, unlike QVariant::toString(), which would give
        // "true".
        QTest::newRow("true") << QVariant(true) << "True";
        QTest::newRow("false") << QVariant(false) << "False";
        QTest::newRow("double") << QVariant(2.5) << "2.5";
        // An invalid value is stored as empty text. The entry does exist: reading it gives a
        // string, not the default 0 that textForms() passes.
        QTest::newRow("empty") << QVariant() << "";
        QTest::newRow("text") << QVariant("Tahoma") << "Tahoma";
    }
    void textForms()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        // Type 0 names no kind and has the same result as RegType::Text: numbers and booleans
        // become text too. The default is an int, so the check for QString cannot be met by it.
        for (int type : {0, RegType::Text}) {
            QCOMPARE(SaveRegSetting(RegSection::StartSet, QStringLiteral("MainTop"), value, type), RegResult::Success);
            const QVariant got = GetRegSetting(RegSection::StartSet, QStringLiteral("MainTop"), 0);
            QCOMPARE(got.typeId(), int(QMetaType::QString));
            QCOMPARE(got.toString(), text);
        }
    }

    void numbersReadBackAsNumbers_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("number");
        QTest::newRow("int") << QVariant(1000) << 1000;
        QTest::newRow("text") << QVariant(" 12 ") << 12;
        // A half goes to the even neighbour here: 2.5 gives 2, where qRound() would give 3.
        QTest::newRow("rounded") << QVariant(2.5) << 2;
        // The hexadecimal text fills all 32 bits and is read as a signed number, hence -1.
        QTest::newRow("hex") << QVariant("&HFFFFFFFF") << -1;
        // The smallest int is spelled as a subtraction because 2147483648 does not fit an int, and
        // the minus sign would only be applied to it afterwards.
        QTest::newRow("minimum") << QVariant(qint64(-2147483647 - 1)) << int(-2147483647 - 1);
    }
    void numbersReadBackAsNumbers()
    {
        QFETCH(QVariant, value);
        QFETCH(int, number);
        QCOMPARE(SaveRegSetting(RegSection::Settings, QStringLiteral("RefTimer"), value, RegType::Number),
                 RegResult::Success);
        // The default is text, so a result of type Int can only come from the stored entry.
        const QVariant got = GetRegSetting(RegSection::Settings, QStringLiteral("RefTimer"), QStringLiteral("d"));
        QCOMPARE(got.typeId(), int(QMetaType::Int));
        QCOMPARE(got.toInt(), number);
        const RegSettingsTable rows = GetAllRegSettings(RegSection::Settings);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).value, QVariant(qint32(number)));
    }

    void unconvertibleNumberStoresNothing()
    {
        QVERIFY(SaveRegSetting(RegSection::Settings, QStringLiteral("RefTimer"), QStringLiteral("ten"), RegType::Number)
                != RegResult::Success);
        // 3e10 is a number but lies beyond 2147483647, the largest 32-bit value. It must be
        // refused, not cut to fit, and the final read shows that neither attempt left an entry.
        QVERIFY(SaveRegSetting(RegSection::Settings, QStringLiteral("RefTimer"), 3e10, RegType::Number)
                != RegResult::Success);
        QCOMPARE(GetRegSetting(RegSection::Settings, QStringLiteral("RefTimer"), 10), QVariant(10));
    }

    void otherTypesStoreNothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("binary") << 3;
        QTest::newRow("expand string") << 2;
        QTest::newRow("negative") << -1;
    }
    // A refused type must leave no trace: the read falls back to the default "0", and the listing
    // has no row for the name.
    void otherTypesStoreNothing()
    {
        QFETCH(int, type);
        QVERIFY(SaveRegSetting(RegSection::Settings, QStringLiteral("Now"), QStringLiteral("1"), type)
                != RegResult::Success);
        QCOMPARE(GetRegSetting(RegSection::Settings, QStringLiteral("Now"), QStringLiteral("0")), QVariant("0"));
        QVERIFY(GetAllRegSettings(RegSection::Settings).isEmpty());
    }

    void valueOfAnotherKindGivesTheDefault()
    {
        {
            // The inner block ends the life of this QSettings, which writes the file, before the
            // store reads it. In these keys the slash is meant as the group separator, so the
            // entries land in the section Settings.
            QSettings s(workstationSettings().fileName(), QSettings::IniFormat);
            s.setValue(QStringLiteral("Settings/Odd"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
            s.setValue(QStringLiteral("Settings/Blob"), QByteArray("\x01\x02", 2));
            s.setValue(QStringLiteral("Settings/Text"), QStringLiteral("t"));
        }
        QCOMPARE(GetRegSetting(RegSection::Settings, QStringLiteral("Odd"), QStringLiteral("d")), QVariant("d"));
        QCOMPARE(GetRegSetting(RegSection::Settings, QStringLiteral("Blob"), 5), QVariant(5));
        const RegSettingsTable rows = GetAllRegSettings(RegSection::Settings);
        // Entries of another kind are still listed, with an invalid value: Odd (a list) and Blob
        // (bytes) keep their rows, and Text alone has a valid one. GetRegSetting gives the default
        // for them instead.
        QCOMPARE(rows.size(), 3);
        for (const RegValue &row : rows)
            QCOMPARE(row.value.isValid(), row.name == QLatin1String("Text"));
    }

    void countLimit_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("listed");
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("1000 values") << 1000 << 1000;
        // One value over the limit gives an empty listing, not the first 1000 entries.
        QTest::newRow("1001 values") << 1001 << 0;
    }
    void countLimit()
    {
        QFETCH(int, count);
        QFETCH(int, listed);
        fillSection(RegSection::Recent, count);
        const RegSettingsTable rows = GetAllRegSettings(RegSection::Recent);
        QCOMPARE(rows.size(), listed);
        // first() and last() must not be called on an empty list, which is what the row with 1001
        // values expects. With 1000 values the last name is file0999.qvf.
        if (listed > 0) {
            QCOMPARE(rows.first().name, QStringLiteral("/home/u/file0000.qvf"));
            QCOMPARE(rows.last().name, QStringLiteral("/home/u/file%1.qvf").arg(count - 1, 4, 10, QLatin1Char('0')));
            QCOMPARE(rows.last().value, QVariant("2013-11-25 14:05:09"));
        }
    }

    // A section that lost its last value and a section that was never written look the same to the
    // caller: both list as empty.
    void emptySectionListsEmpty()
    {
        SaveRegSetting(RegSection::Profiles, QStringLiteral("S/\\D/\\U"), QString());
        DeleteRegSetting(RegSection::Profiles, QStringLiteral("S/\\D/\\U"));
        QVERIFY(GetAllRegSettings(RegSection::Profiles).isEmpty());
        QVERIFY(GetAllRegSettings(QStringLiteral("NeverWritten")).isEmpty());
    }

    void deleteOfMissingSectionOrValue()
    {
        QCOMPARE(DeleteRegSetting(QStringLiteral("NeverWritten"), QStringLiteral("x")), RegResult::FileNotFound);
        SaveRegSetting(RegSection::Settings, QStringLiteral("Now"), QStringLiteral("1"));
        // Names are case-sensitive, so "now" does not find "Now".
        QCOMPARE(DeleteRegSetting(RegSection::Settings, QStringLiteral("now")), RegResult::FileNotFound);
        // An empty name counts as not found here, while saving one gives InvalidParameter.
        // QSettings::remove() with an empty key clears the whole current group, so such a name
        // must not be passed on to it; the last check shows that "Now" is still there.
        QCOMPARE(DeleteRegSetting(RegSection::Settings, QString()), RegResult::FileNotFound);
        QCOMPARE(GetRegSetting(RegSection::Settings, QStringLiteral("Now"), {}), QVariant("1"));
    }

    void saveCreatesTheSection()
    {
        // The section has to be absent first, or the later check would not prove that saving made
        // it.
        QVERIFY(!workstationSettings().sectionExists(QStringLiteral("ShareMap")));
        QCOMPARE(SaveRegSetting(QStringLiteral("ShareMap"), QStringLiteral("SRV"), QStringLiteral("/srv/q")),
                 RegResult::Success);
        QVERIFY(workstationSettings().sectionExists(QStringLiteral("ShareMap")));
        QVERIFY(QFile::exists(m_settings->userFolder() + QStringLiteral("/Brennix/Quorvane Workstation.ini")));
    }

    void savingTheStoredValueAgainLeavesTheFileAlone()
    {
        // The settings file is replaced as a whole when written; the same value saved
        // again (as the program does at every start) must not replace it.
        RegistryStore store = workstationSettings();
        const QString section = QStringLiteral("StartSet");
        const QString file = store.fileName();
        // Returns the file's inode number, or 0 if the file cannot be examined. A file that is
        // replaced by a new one gets another number, so an unchanged number means that no
        // replacement took place.
        auto identity = [&file] {
            struct stat info{};
            return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_ino : ino_t(0);
        };
        QCOMPARE(store.setText(section, QStringLiteral("Timer"), QStringLiteral("15")), RegResult::Success);
        QCOMPARE(store.setNumber(section, QStringLiteral("Count"), 15), RegResult::Success);
        const ino_t first = identity();
        // The counter is static and shared by all stores in the process, so it is compared with
        // this snapshot and not with a fixed number.
        const quint64 changes = RegistryStore::changeCount();
        QVERIFY(first != 0);
        QCOMPARE(store.setText(section, QStringLiteral("Timer"), QStringLiteral("15")), RegResult::Success);
        QCOMPARE(store.setNumber(section, QStringLiteral("Count"), 15), RegResult::Success);
        QCOMPARE(identity(), first);
        // Saving an equal value must not be counted as a change either.
        QCOMPARE(RegistryStore::changeCount(), changes);
        // A different value, or the same digits as the other kind, is written.
        QCOMPARE(store.setNumber(section, QStringLiteral("Timer"), 15), RegResult::Success);
        QVERIFY(identity() != first);
        QCOMPARE(store.value(section, QStringLiteral("Timer")), QVariant(15));
        const ino_t second = identity();
        QCOMPARE(store.setNumber(section, QStringLiteral("Count"), 16), RegResult::Success);
        // Compared with the identity taken just before and not with the first one, because a file
        // system may give a freed inode number to a new file.
        QVERIFY(identity() != second);
        QCOMPARE(store.value(section, QStringLiteral("Count")), QVariant(16));
    }

    void machineStoreIsReadOnly()
    {
        // Without an access argument a machine store opens read-only: saving and deleting both
        // give AccessDenied.
        RegistryStore machine(RegistryScope::Machine, QStringLiteral("Quorvane Server"));
        QVERIFY(!machine.isWritable());
        QCOMPARE(machine.setText(QStringLiteral("ServerSettings"), QStringLiteral("ServPath"), QStringLiteral("/q")),
                 RegResult::AccessDenied);
        QVERIFY(machine.fileName().startsWith(m_settings->machineFolder()));

        // A test (or an administrator) writes it explicitly; the default store then reads it.
        RegistryStore writer(RegistryScope::Machine, QStringLiteral("Quorvane Server"), RegistryAccess::ReadWrite);
        QCOMPARE(writer.setText(QStringLiteral("ServerSettings"), QStringLiteral("ServPath"), QStringLiteral("/q/")),
                 RegResult::Success);
        // This store was created before the writer saved the value and still returns it, so it
        // does not answer from what it knew at its creation.
        QCOMPARE(machine.value(QStringLiteral("ServerSettings"), QStringLiteral("ServPath")), QVariant("/q/"));
        QCOMPARE(machine.deleteValue(QStringLiteral("ServerSettings"), QStringLiteral("ServPath")),
                 RegResult::AccessDenied);

        // The workstation's own settings do not fall back to machine-wide ones.
        RegistryStore machineWorkstation(RegistryScope::Machine, QStringLiteral("Quorvane Workstation"),
                                         RegistryAccess::ReadWrite);
        machineWorkstation.setText(RegSection::Settings, QStringLiteral("Now"), QStringLiteral("1"));
        QCOMPARE(GetRegSetting(RegSection::Settings, QStringLiteral("Now"), QStringLiteral("0")), QVariant("0"));
    }

    void unwritableFileReportsAccessDenied()
    {
        SaveRegSetting(RegSection::Settings, QStringLiteral("Now"), QStringLiteral("1"));
        QFile file(workstationSettings().fileName());
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner));
        const test::PermissionsBindScope bind;
        QVERIFY2(bind.ok(), qPrintable(bind.error()));
        // Root may write to a file whatever its permission bits say. This check proves that they
        // hold for this process; otherwise the save below would succeed and the test would say
        // nothing.
        QVERIFY2(!file.open(QIODevice::WriteOnly), "the file's permissions do not bind this process");
        QCOMPARE(SaveRegSetting(RegSection::Settings, QStringLiteral("Now"), QStringLiteral("0")), RegResult::AccessDenied);
        // The failed save must leave the old value readable.
        QCOMPARE(GetRegSetting(RegSection::Settings, QStringLiteral("Now"), {}), QVariant("1"));
    }

    void encodingRoundTrips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("plain") << "RefTimer" << "RefTimer";
        QTest::newRow("slash") << "/a/b" << "%2Fa%2Fb";
        QTest::newRow("backslash") << "S\\D" << "S%5CD";
        QTest::newRow("percent") << "100%" << "100%25";
        QTest::newRow("encoded-looking") << "%2F" << "%252F";
    }
    // Decoding must go over the text once only: "%252F" becomes "%2F" and must not be decoded
    // again into "/".
    void encodingRoundTrips()
    {
        QFETCH(QString, name);
        QFETCH(QString, encoded);
        QCOMPARE(RegistryStore::encodeName(name), encoded);
        QCOMPARE(RegistryStore::decodeName(encoded), name);
    }

    void temporaryFolderIsRestored()
    {
        // Dropping the test's own folders first makes the path below the one in force without any
        // TempSettings. Only file names are asked for, so nothing is written there, and the reset
        // in cleanup() then finds a null pointer, which does no harm.
        m_settings.reset();
        const QString before = workstationSettings().fileName();
        {
            test::TempSettings inner;
            QVERIFY(workstationSettings().fileName().startsWith(inner.userFolder()));
            QVERIFY(RegistryStore(RegistryScope::Machine, QStringLiteral("Quorvane Server")).fileName()
                        .startsWith(inner.machineFolder()));
        }
        QCOMPARE(workstationSettings().fileName(), before);
    }

private:
    // Owns the redirection of the settings folders for the running test; null between tests.
    std::unique_ptr<test::TempSettings> m_settings;
};

// Runs the tests with a QCoreApplication, so no display is needed. The include after it brings in
// the moc output that a Q_OBJECT class defined in a .cpp file requires.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
