/*
 * Checks that libsmbclient is absent from the process's memory map until SmbClientLibrary::load()
 * is called, and mapped and usable afterwards. Slot order matters: Qt Test runs slots as declared,
 * and a load before the first check would make it fail.
 */
#include "platform/smb/smb_client_library.h"

#include <QFile>
#include <QTest>

using namespace qv;

namespace {

bool smbClientMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("/proc/self/maps cannot be read");
    return maps.readAll().contains("/libsmbclient.so");
}

} // namespace

class TestSmbClientLibrary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every start used to map Samba's client library and its hundred dependencies,
    // though most sessions never open an SMB share.
    void smbClientLibraryNotLoadedAtStart() { QVERIFY(!smbClientMapped()); }

    void smbClientLibraryLoadsOnFirstUse()
    {
        const SmbClientLibrary *library = SmbClientLibrary::load();
        QVERIFY2(library, "Samba's client library (package libsmbclient) cannot be loaded");
        QVERIFY(smbClientMapped());
        QVERIFY(library->new_context && library->free_context && library->getFunctionReaddirPlus2);
        // A repeated load must hand back the same pointer.
        QCOMPARE(SmbClientLibrary::load(), library);
        SMBCCTX *context = library->new_context();
        QVERIFY(context);
        // The 1 makes libsmbclient release the context even if something on it is still busy.
        library->free_context(context, 1);
    }
};

QTEST_GUILESS_MAIN(TestSmbClientLibrary)
#include "test_smb_client_library.moc"
