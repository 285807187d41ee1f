#include "platform/system_identity.h"

#include <QNetworkInterface>
#include <QTest>

using namespace qv;

namespace {

QString describe(const QString &name, bool loopback, const QByteArray &hardwareAddress)
{
    return name + (loopback ? QStringLiteral(" loopback ") : QStringLiteral(" ")) + QString::fromLatin1(hardwareAddress.toHex(':'));
}

} // namespace

class TestSystemIdentity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt's own interface list (linked by the tests only) is the reference the identity
    // was first taken from: names, order, loopback and hardware addresses must agree.
    void adaptersAreTheInterfacesTheSystemLists()
    {
        const std::optional<QList<NetworkAdapter>> adapters = LinuxIdentitySource().adapters();
        QVERIFY(adapters);
        QStringList actual;
        for (const NetworkAdapter &a : *adapters)
            actual.append(describe(a.name, a.loopback, a.hardwareAddress));
        QStringList expected;
        for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
            const bool loopback = iface.flags().testFlag(QNetworkInterface::IsLoopBack)
                                  || iface.type() == QNetworkInterface::Loopback;
            const QByteArray address = QByteArray::fromHex(iface.hardwareAddress().toLatin1().replace(':', ""));
            expected.append(describe(iface.name(), loopback, address));
        }
        QCOMPARE(actual, expected);
    }

    void loopbackIsListedAsLoopback()
    {
        const std::optional<QList<NetworkAdapter>> adapters = LinuxIdentitySource().adapters();
        QVERIFY(adapters);
        const auto lo = std::find_if(adapters->begin(), adapters->end(),
                                     [](const NetworkAdapter &a) { return a.name == QLatin1String("lo"); });
        QVERIFY2(lo != adapters->end(), "this machine has no loopback interface named lo");
        QVERIFY(lo->loopback);
        QVERIFY(!lo->physical);
        // The kernel gives the loopback a hardware address of six zero bytes.
        QCOMPARE(lo->hardwareAddress, QByteArray(6, '\0'));
    }
};

QTEST_GUILESS_MAIN(TestSystemIdentity)
#include "test_system_identity.moc"
