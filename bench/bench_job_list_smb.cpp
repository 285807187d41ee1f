// Listing task folders of 1,000 and 10,000 job folders over SMB, from a Samba server
// of the benchmark's own on the loopback interface (needs root, as ./qv bench runs),
// beside the floor of opening, reading and closing the same Info.pmi files with
// Samba's client library directly.
//
// The listing is the job loader's own (ListJobsOfProject over the SMB share). The share
// is reached as the program reaches it: the default share access, with the server sent
// to the Samba server by its `ShareMap` value in (temporary) settings.

#include "job_info_text.h"
#include "temp_settings.h"
#include "platform/registry_settings.h"
#include "platform/share_backend.h"
#include "samba_server.h"
#include "server_link/job_list_model.h"
#include "server_link/job_loaders.h"
#include "server_link/job_monitor_view.h"

#include "brief_run.h"

#include <benchmark/benchmark.h>

#include <libsmbclient.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstring>
#include <fcntl.h>
#include <thread>

namespace {

const QString Server = QStringLiteral("BENCHSMB");

QString taskFolderName(int jobs)
{
    return QStringLiteral("Nightly %1").arg(jobs);
}

QString taskKey(int jobs)
{
    return QStringLiteral("\\\\%1\\$JQ\\CORP\\ANNA\\%2").arg(Server, taskFolderName(jobs));
}

struct Fixture
{
    qv::peer::SambaServer samba;
    QString error;

    Fixture()
    {
        if (!samba.start()) {
            error = samba.error();
            return;
        }
        for (const int jobs : {qv::bench::items(1000), qv::bench::items(10000)}) {
            const QString task = samba.shareFolder() + QStringLiteral("/Corp/Anna/") + taskFolderName(jobs);
            for (int i = 1; i <= jobs; ++i) {
                const QString id = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
                QDir().mkpath(task + u'/' + id);
                QFile f(task + u'/' + id + QStringLiteral("/Info.pmi"));
                if (f.open(QIODevice::WriteOnly))
                    f.write(qv::bench::jobInfoText(id, i));
            }
        }
        qv::RegistryStore(qv::RegistryScope::User, qv::RegistryStore::WorkstationProduct)
            .setText(QStringLiteral("ShareMap"), Server, samba.location());
        if (const int code = qv::ShareBackend::instance().connect(Server, samba.password(), samba.user()))
            error = QStringLiteral("connect failed with %1").arg(code);
    }

    QString url(const QString &relative) const
    {
        return QStringLiteral("smb://%1:%2/$JQ/%3").arg(samba.host()).arg(samba.port()).arg(relative);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// --- the floor: Samba's client library alone -------------------------------------

std::string g_user;
std::string g_password;

void floorAuth(SMBCCTX *, const char *, const char *, char *, int, char *user, int userLength, char *password,
               int passwordLength)
{
    std::snprintf(user, size_t(userLength), "%s", g_user.c_str());
    std::snprintf(password, size_t(passwordLength), "%s", g_password.c_str());
}

void BM_FloorReadInfoFilesWithLibsmbclient(benchmark::State &state)
{
    Fixture &fx = fixture();
    if (!fx.error.isEmpty()) {
        state.SkipWithError(fx.error.toLocal8Bit().constData());
        return;
    }
    const int jobs = int(state.range(0));
    g_user = fx.samba.user().toStdString();
    g_password = fx.samba.password().toStdString();
    SMBCCTX *c = smbc_new_context();
    smbc_setFunctionAuthDataWithContext(c, &floorAuth);
    smbc_setOptionNoAutoAnonymousLogin(c, true);
    // The backend's own connection settings, so that both pay the same per byte.
    smbc_setOptionProtocols(c, "SMB2_02", "SMB3");
    smbc_setOptionSmbEncryptionLevel(c, SMBC_ENCRYPTLEVEL_REQUEST);
    smbc_init_context(c);
    std::vector<QByteArray> urls;
    for (int i = 1; i <= jobs; ++i)
        urls.push_back(fx.url(QStringLiteral("Corp/Anna/%1/%2/Info.pmi")
                                  .arg(taskFolderName(jobs))
                                  .arg(i, 6, 10, QLatin1Char('0')))
                           .toUtf8());
    char buffer[65536];
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const QByteArray &u : urls) {
            SMBCFILE *f = smbc_getFunctionOpen(c)(c, u.constData(), O_RDONLY, 0);
            if (!f)
                continue;
            const ssize_t n = smbc_getFunctionRead(c)(c, f, buffer, sizeof buffer);
            bytes += n > 0 ? n : 0;
            smbc_getFunctionClose(c)(c, f);
        }
        if (bytes == 0)
            state.SkipWithError("nothing was read");
        benchmark::DoNotOptimize(bytes);
    }
    smbc_free_context(c, 1);
    state.SetItemsProcessed(state.iterations() * jobs);
}

// --- the listing -------------------------------------------------------------------

// The loader's listing over SMB; true when every job was listed.
bool loaderListsOverTheShare(int jobs)
{
    qv::JobMonitorState monitor;
    qv::setLastJobListFolder(QString());
    return qv::ListJobsOfProject(monitor, taskKey(jobs)) && monitor.jobList().rowCount() == jobs;
}

// The share is there and a first listing finds every job; the benchmark is skipped
// with the reason otherwise.
bool listingWorks(benchmark::State &state, int jobs)
{
    const Fixture &fx = fixture();
    if (!fx.error.isEmpty()) {
        state.SkipWithError(fx.error.toLocal8Bit().constData());
        return false;
    }
    if (!loaderListsOverTheShare(jobs)) {
        state.SkipWithError("not every job was listed");
        return false;
    }
    return true;
}

void BM_JobListingOverSmb(benchmark::State &state)
{
    const int jobs = int(state.range(0));
    if (!listingWorks(state, jobs))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(loaderListsOverTheShare(jobs));
    state.SetItemsProcessed(state.iterations() * jobs);
}

// The longest pause of a 10 ms paint timer on the application's thread while it
// lists the task folder.
void BM_PaintGapDuringListing(benchmark::State &state)
{
    const int jobs = int(state.range(0));
    if (!listingWorks(state, jobs))
        return;
    qint64 longest = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        sinceTick.start();
        qint64 gap = 0;
        QTimer paint;
        QObject::connect(&paint, &QTimer::timeout, &paint, [&] {
            gap = std::max(gap, sinceTick.restart());
        });
        paint.start(10);
        benchmark::DoNotOptimize(loaderListsOverTheShare(jobs));
        gap = std::max(gap, sinceTick.elapsed());
        longest = std::max(longest, gap);
    }
    state.counters["longest_gap_ms"] = double(longest);
}

// Forwards every call to the program's own share access, and stops the Samba server
// after a given number of file reads (a server that hangs in the middle of a listing).
class StoppingBackend final : public qv::ShareBackend
{
public:
    StoppingBackend(qv::ShareBackend &real, qv::peer::SambaServer &samba, int readsBeforeStop)
        : m_real(real), m_samba(samba), m_left(readsBeforeStop)
    {
    }
    int connect(const QString &s, const QString &p, const QString &u) override { return m_real.connect(s, p, u); }
    bool disconnect(const QString &s, bool f) override { return m_real.disconnect(s, f); }
    int connectionCount(const QString &s) const override { return m_real.connectionCount(s); }
    QList<qv::ShareConnection> connections() const override { return m_real.connections(); }
    std::optional<qv::ShareEntry> stat(const QString &p) override { return m_real.stat(p); }
    QList<qv::ShareEntry> list(const QString &f) override { return m_real.list(f); }
    QByteArray read(const QString &p, qint64 o, qint64 m) override
    {
        if (m_left >= 0 && m_left-- == 0)
            m_samba.freeze(true);
        return m_real.read(p, o, m);
    }
    void writeAtomically(const QString &p, const QByteArray &b, qv::ShareFileAccess a) override
    {
        m_real.writeAtomically(p, b, a);
    }
    qv::NoReplaceRenameResult renameNoReplace(const QString &f, const QString &t) override
    {
        return m_real.renameNoReplace(f, t);
    }
    void copyIn(const QString &l, const QString &p) override { m_real.copyIn(l, p); }
    bool remove(const QString &p) override { return m_real.remove(p); }
    void makeFolder(const QString &p) override { m_real.makeFolder(p); }
    std::optional<QString> toLocal(const QString &p) const override { return m_real.toLocal(p); }

private:
    qv::ShareBackend &m_real;
    qv::peer::SambaServer &m_samba;
    int m_left;
};

// The listing of 10,000 jobs while the server stops after the first 100 reads: how
// long it takes (against the share time limit) and the longest pause of a 10 ms paint
// timer meanwhile.
void BM_ListingWhileServerStops(benchmark::State &state)
{
    const int jobs = int(state.range(0));
    if (!listingWorks(state, jobs))
        return;
    Fixture &fx = fixture();
    constexpr int TimeoutSeconds = 2;
    qv::RegistryStore settings(qv::RegistryScope::User, qv::RegistryStore::WorkstationProduct);
    settings.setText(QStringLiteral("Settings"), QStringLiteral("ShareTimeout"), QString::number(TimeoutSeconds));
    qv::ShareBackend &real = qv::ShareBackend::instance();
    qint64 longestGap = 0;
    qint64 longestListing = 0;
    for (auto _ : state) {
        StoppingBackend stopping(real, fx.samba, 100);
        qv::ShareBackend::setInstance(&stopping);
        QElapsedTimer sinceTick;
        sinceTick.start();
        qint64 gap = 0;
        QTimer paint;
        QObject::connect(&paint, &QTimer::timeout, &paint, [&] { gap = std::max(gap, sinceTick.restart()); });
        paint.start(10);
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(loaderListsOverTheShare(jobs));
        longestListing = std::max(longestListing, clock.elapsed());
        gap = std::max(gap, sinceTick.elapsed());
        longestGap = std::max(longestGap, gap);
        paint.stop();
        qv::ShareBackend::setInstance(nullptr);
        state.PauseTiming();
        fx.samba.freeze(false);
        // The server answers again once a probe finds it.
        QElapsedTimer recovery;
        recovery.start();
        while (!real.stat(taskKey(jobs)) && recovery.elapsed() < 30000)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        state.ResumeTiming();
    }
    settings.deleteValue(QStringLiteral("Settings"), QStringLiteral("ShareTimeout"));
    state.counters["listing_ms"] = double(longestListing);
    state.counters["longest_gap_ms"] = double(longestGap);
    state.counters["share_timeout_ms"] = double(TimeoutSeconds * 1000);
}

BENCHMARK(BM_FloorReadInfoFilesWithLibsmbclient)->Arg(qv::bench::items(1000))->Arg(qv::bench::items(10000))->Unit(benchmark::kMillisecond)->Iterations(qv::bench::iterations(3));
BENCHMARK(BM_JobListingOverSmb)->Arg(qv::bench::items(1000))->Arg(qv::bench::items(10000))->Unit(benchmark::kMillisecond)->Iterations(qv::bench::iterations(3));
BENCHMARK(BM_PaintGapDuringListing)->Arg(qv::bench::items(10000))->Unit(benchmark::kMillisecond)->Iterations(qv::bench::iterations(2));
BENCHMARK(BM_ListingWhileServerStops)->Arg(qv::bench::items(10000))->Unit(benchmark::kMillisecond)->Iterations(qv::bench::iterations(2));

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qv::test::TempSettings settings;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (qv::ShareBackend::instance().connectionCount(Server) > 0)
        qv::ShareBackend::instance().disconnect(Server, true);
    return 0;
}
