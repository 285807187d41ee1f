/*
 * Checks how an identity key is put together from a domain, a computer name and a user name, and
 * how those parts and the MAC address are read from the system. Tests of the system functions fill
 * a fake source, which init() installs as the SystemIdentitySource in use, and then call free
 * functions that ask it for their values. The fake is installed and cleared around each test and
 * data row, so values do not carry over. The last test takes the fake out and asks the real
 * system.
 */
#include "core/identity.h"
#include "platform/system_identity.h"

#include <QHash>
#include <QRegularExpression>
#include <QTest>

using namespace qv;

namespace {

// A source whose answers are plain public fields, so a test sets just what it needs. As
// constructed it reports no login, no variables, an empty host name and a list without adapters.
class FakeIdentitySource : public SystemIdentitySource
{
public:
    std::optional<QString> login;
    QHash<QByteArray, QString> env;
    QString host;
    // An empty list and nullopt are different answers: no adapters, or no list at all.
    // noAdapterGivesEmptyMac goes through both.
    std::optional<QList<NetworkAdapter>> adapterList = QList<NetworkAdapter>{};

    std::optional<QString> loginName() const override { return login; }
    // A variable that was not set comes back as an empty string, the same as one set to nothing.
    QString environment(const char *name) const override { return env.value(QByteArray(name)); }
    QString hostName() const override { return host; }
    std::optional<QList<NetworkAdapter>> adapters() const override { return adapterList; }
};

NetworkAdapter adapter(const char *name, const QByteArray &mac, bool physical, bool loopback = false)
{
    return NetworkAdapter{QString::fromLatin1(name), mac, physical, loopback};
}

const QByteArray MacA = QByteArray::fromHex("000c293a1bff");
const QByteArray MacB = QByteArray::fromHex("a0b1c2d3e4f5");

} // namespace

class TestIdentity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init() before each data row too, not just before each test function.
    void init() { SystemIdentitySource::setInstance(&m_fake); }
    void cleanup()
    {
        SystemIdentitySource::setInstance(nullptr);
        // Assignment replaces the values but not the object, so the next init() registers the same
        // address again.
        m_fake = FakeIdentitySource();
    }

    void buildIdentityKey_data()
    {
        QTest::addColumn<QString>("computer");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("key");
        // The key has the order domain, computer, user, in upper case and joined by dashes,
        // although the computer comes first in the arguments.
        QTest::newRow("example") << "pc7" << "" << "corp" << "ann" << "CORP-PC7-ANN";
        // Each empty part gets its own default word, so the key keeps three parts whatever is
        // missing.
        QTest::newRow("all empty") << "" << "" << "" << "" << "WINDOMAIN-COMPUTER-WINUSER";
        QTest::newRow("mac does not enter") << "PC7" << "00-0C-29-3A-1B-FF" << "CORP" << "ANN" << "CORP-PC7-ANN";
        QTest::newRow("empty domain") << "pc7" << "" << "" << "ann" << "WINDOMAIN-PC7-ANN";
        QTest::newRow("empty computer") << "" << "" << "corp" << "ann" << "CORP-COMPUTER-ANN";
        QTest::newRow("empty user") << "pc7" << "" << "corp" << "" << "CORP-PC7-WINUSER";
        // A dash or dot inside a name is kept, so a key cannot be split back into its parts at the
        // dashes.
        QTest::newRow("mixed case") << "Build-Box" << "" << "Corp" << "Ann.Lee" << "CORP-BUILD-BOX-ANN.LEE";
    }
    void buildIdentityKey()
    {
        QFETCH(QString, computer);
        QFETCH(QString, mac);
        QFETCH(QString, domain);
        QFETCH(QString, user);
        QFETCH(QString, key);
        QCOMPARE(BuildIdentityKey(computer, mac, domain, user), key);
    }

    void formatMacBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("text");
        QTest::newRow("dash") << MacA << "-" << "00-0C-29-3A-1B-FF";
        QTest::newRow("colon") << MacB << ":" << "A0:B1:C2:D3:E4:F5";
        QTest::newRow("no separator") << MacA << "" << "000C293A1BFF";
        QTest::newRow("zeros") << QByteArray(6, '\0') << "-" << "00-00-00-00-00-00";
        // Five and eight bytes lie on both sides of the accepted length of six. The answer is then
        // an empty text, not a shortened or lengthened address.
        QTest::newRow("five bytes") << QByteArray::fromHex("0102030405") << "-" << "";
        QTest::newRow("eight bytes") << QByteArray::fromHex("0102030405060708") << "-" << "";
        QTest::newRow("empty") << QByteArray() << "-" << "";
    }
    void formatMacBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, separator);
        QFETCH(QString, text);
        QCOMPARE(FormatMacBytes(bytes, separator), text);
    }

    void computerName_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("computer");
        QTest::newRow("qualified linux host") << "build-box.example.org" << "BUILD-BOX";
        QTest::newRow("20 characters") << "abcdefghij0123456789" << "ABCDEFGHIJ01234";
        // The cut to 15 characters comes after the domain part is dropped: the first part has 21
        // characters, "workstation-" takes 12 and "num" fills it up to 15.
        QTest::newRow("long qualified") << "workstation-number-17.lab.local" << "WORKSTATION-NUM";
        QTest::newRow("exactly 15") << "abcdefghijklmno" << "ABCDEFGHIJKLMNO";
        QTest::newRow("short") << "pc7" << "PC7";
        // A leading dot does not make the name empty: the empty part is passed over and the next
        // one is used.
        QTest::newRow("leading dot") << ".hidden.example" << "HIDDEN";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("dots only") << "..." << "";
    }
    void computerName()
    {
        QFETCH(QString, host);
        QFETCH(QString, computer);
        m_fake.host = host;
        QCOMPARE(GetComputerNameText(), computer);
        // remove() changes the local host, so the fake had to get its value before. If anything
        // but dots is left, the name must not be empty.
        if (!host.remove(u'.').isEmpty())
            QVERIFY(!GetComputerNameText().isEmpty());
    }

    void userName_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("expected");
        QTest::newRow("password database") << "ann" << "bob" << "cid" << "ann";
        QTest::newRow("USER fallback") << "" << "bob" << "cid" << "bob";
        // USER is present but empty here, which counts as missing, so the search goes on to
        // USERNAME.
        QTest::newRow("USERNAME fallback") << "" << "" << "cid" << "cid";
        QTest::newRow("nothing") << "" << "" << "" << "";
    }
    void userName()
    {
        QFETCH(QString, login);
        QFETCH(QString, user);
        QFETCH(QString, username);
        QFETCH(QString, expected);
        // For an empty login the field stays nullopt, so the row covers a login name that could
        // not be found.
        if (!login.isEmpty())
            m_fake.login = login;
        m_fake.env.insert("USER", user);
        m_fake.env.insert("USERNAME", username);
        QCOMPARE(GetUserNameText(), expected);
    }

    void domainFromEnvironment()
    {
        // The missing domain stays empty here; the word WINDOMAIN is put in later, by
        // BuildIdentityKey.
        QCOMPARE(GetUserDomain(), QString());
        m_fake.env.insert("USERDOMAIN", QStringLiteral("CORP"));
        QCOMPARE(GetUserDomain(), QStringLiteral("CORP"));
    }

    void identityKeyOfTheSystem()
    {
        m_fake.login = QStringLiteral("ann");
        m_fake.env.insert("USERDOMAIN", QStringLiteral("corp"));
        m_fake.host = QStringLiteral("build-box.example.org");
        QCOMPARE(IdentityKey(), QStringLiteral("CORP-BUILD-BOX-ANN"));
    }

    void noAdapterGivesEmptyMac()
    {
        m_fake.host = QStringLiteral("pc7");
        QCOMPARE(GetMacAddress(), QString());
        // The stale entry shows that the list is emptied first and not appended to, even when
        // there is nothing to report.
        QStringList macs{QStringLiteral("stale")};
        QCOMPARE(EnumAdapterMacs(macs, QStringLiteral("-")), 0);
        QVERIFY(macs.isEmpty());
        m_fake.adapterList = std::nullopt;
        QCOMPARE(GetMacAddress(), QString());
        // The key can still be built without an address, because the MAC address does not enter
        // it.
        QCOMPARE(BuildIdentityKey(GetComputerNameText(), GetMacAddress(), QStringLiteral("corp"), QStringLiteral("ann")),
                 QStringLiteral("CORP-PC7-ANN"));
    }

    void lastAdapterIsUsedEvenWhenUnreadable()
    {
        // Both adapters are physical, so both are listed, the second as an empty string. The last
        // entry decides, so the address is empty and does not fall back to that of eth0.
        m_fake.adapterList = QList<NetworkAdapter>{adapter("eth0", MacA, true), adapter("eth1", QByteArray(), true)};
        QStringList macs;
        QCOMPARE(EnumAdapterMacs(macs, QStringLiteral("-")), 2);
        QCOMPARE(macs, QStringList({QStringLiteral("00-0C-29-3A-1B-FF"), QString()}));
        QCOMPARE(GetMacAddress(), QString());
    }

    void lastOfTwoAdapters()
    {
        m_fake.adapterList = QList<NetworkAdapter>{adapter("eth0", MacA, true), adapter("eth1", MacB, true)};
        QCOMPARE(GetMacAddress(), QStringLiteral("A0-B1-C2-D3-E4-F5"));
    }

    void physicalAdaptersArePreferred()
    {
        // Bridges and container links come after the real card on a typical Linux box;
        // the address must still be the card's.
        m_fake.adapterList = QList<NetworkAdapter>{adapter("lo", QByteArray(6, '\0'), false, true),
                                                   adapter("enp3s0", MacA, true),
                                                   adapter("docker0", MacB, false),
                                                   adapter("tun0", QByteArray(), false)};
        QStringList macs;
        // Of the four adapters just enp3s0 is physical, so the count is 1 although docker0 comes
        // later with a complete address. The colon applies to this call; GetMacAddress uses
        // dashes.
        QCOMPARE(EnumAdapterMacs(macs, QStringLiteral(":")), 1);
        QCOMPARE(macs, QStringList{QStringLiteral("00:0C:29:3A:1B:FF")});
        QCOMPARE(GetMacAddress(), QStringLiteral("00-0C-29-3A-1B-FF"));
    }

    void virtualAdaptersWhenNoPhysicalOne()
    {
        // With no physical adapter in the list, the choice falls back to eth0, which is marked as
        // not physical.
        m_fake.adapterList = QList<NetworkAdapter>{adapter("lo", QByteArray(6, '\0'), false, true),
                                                   adapter("eth0", MacB, false)};
        QCOMPARE(GetMacAddress(), QStringLiteral("A0-B1-C2-D3-E4-F5"));
    }

    void linuxSourceAnswers()
    {
        // The real source: whatever this machine is, the answers keep their forms.
        SystemIdentitySource::setInstance(nullptr);
        const QString computer = GetComputerNameText();
        QVERIFY(computer.size() <= 15);
        QCOMPARE(computer, computer.toUpper());
        QVERIFY(!computer.contains(u'.'));
        const QString mac = GetMacAddress();
        // An empty address is accepted, since a machine may have no usable adapter.
        QVERIFY2(mac.isEmpty() || QRegularExpression(QStringLiteral("^([0-9A-F]{2}-){5}[0-9A-F]{2}$")).match(mac).hasMatch(),
                 qPrintable(mac));
        // This needs an account with a login name, or USER or USERNAME set, so it can fail in a
        // bare environment.
        QVERIFY(!GetUserNameText().isEmpty());
        QVERIFY(!IdentityKey().isEmpty());
    }

private:
    FakeIdentitySource m_fake;
};

QTEST_GUILESS_MAIN(TestIdentity)
#include "test_identity.moc"
