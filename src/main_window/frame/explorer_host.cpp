#include "main_window/frame/explorer_host.h"

#include "core/ports/ui_prompts.h"
#include "platform/install_layout.h"
#include "main_window/frame/share_folder_listing.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLayout>
#include <QLibrary>
#include <QLoggingCategory>
#include <QPluginLoader>
#include <QThread>
#include <QWidget>

namespace qv {

using namespace shelvix;

namespace {
// Which library file answered a ProgID: off unless asked for (QT_LOGGING_RULES
// "qv.controls.info=true"), for an administrator checking an installed copy.
Q_LOGGING_CATEGORY(lcControls, "qv.controls", QtWarningMsg)

// Whether a library's metadata names it a control library offering `progId`.
bool offersProgId(const QJsonObject &meta, const QString &progId)
{
    if (meta.value(QStringLiteral("IID")).toString() != QLatin1String(QvShelvixControlLibrary_iid))
        return false;
    const QJsonArray ids = meta.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("progIds")).toArray();
    for (const auto &id : ids)
        if (id.toString().compare(progId, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Goes through the libraries in `searchPaths` whose metadata offers `progId`, in order,
// until `accept` takes one (it gets the loader before any code of the library is loaded);
// returns the loader taken, nullptr when none was.
std::unique_ptr<QPluginLoader> findOffering(const QString &progId, const QStringList &searchPaths,
                                            const std::function<bool(QPluginLoader &)> &accept)
{
    for (const QString &path : searchPaths) {
        const QDir dir(path);
        if (!dir.exists())
            continue;
        for (const QString &file : dir.entryList(QDir::Files)) {
            const QString full = dir.absoluteFilePath(file);
            if (!QLibrary::isLibrary(full))
                continue;
            auto loader = std::make_unique<QPluginLoader>(full);
            if (offersProgId(loader->metaData(), progId) && accept(*loader))
                return loader;
        }
    }
    return nullptr;
}

} // namespace

ControlLibraryPreload::ControlLibraryPreload(const QString &progId, const QStringList &searchPaths)
    : m_progId(progId)
    , m_searchPaths(searchPaths)
    , m_step([this, mainThread = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr] {
        std::unique_ptr<QPluginLoader> loader = findOffering(m_progId, m_searchPaths, [](QPluginLoader &l) {
            // Every reference bound now, on this thread, rather than at its first call.
            const QLibrary::LoadHints hints = l.loadHints();
            l.setLoadHints(hints | QLibrary::ResolveAllSymbolsHint);
            if (l.load())
                return true;
            // One that loads only with its references bound as they are called is left to
            // the host, which loads it so.
            l.setLoadHints(hints);
            return false;
        });
        // The host that takes it lives on the main thread.
        if (loader && mainThread)
            loader->moveToThread(mainThread);
        m_loader = std::move(loader);
    })
{
}

ControlLibraryPreload::~ControlLibraryPreload() = default;

std::unique_ptr<QPluginLoader> ControlLibraryPreload::take(const QString &progId, const QStringList &searchPaths)
{
    wait();
    if (progId.compare(m_progId, Qt::CaseInsensitive) != 0 || searchPaths != m_searchPaths)
        return nullptr;
    return std::move(m_loader);
}

ExplorerHost::ExplorerHost(QObject *parent)
    : QObject(parent)
    , m_searchPaths(defaultSearchPaths())
{
}

ExplorerHost::~ExplorerHost()
{
    release();
}

QStringList ExplorerHost::defaultSearchPaths()
{
    const QString app = QCoreApplication::applicationDirPath();
    return {app, app + QStringLiteral("/controls"), app + QStringLiteral("/plugins"), InstalledControlsFolder(app)};
}

ControlLibrary *ExplorerHost::findLibrary(const QString &progId)
{
    if (m_provider)
        return m_provider(progId);
    // A library loaded for one control serves its other ProgIDs without another search.
    for (const auto &loader : m_loaders)
        if (offersProgId(loader->metaData(), progId))
            if (auto *library = qobject_cast<ControlLibrary *>(loader->instance()))
                return library;
    // A library loaded beside the start for this search, else the search; either picks
    // the library by its metadata before loading any code of it.
    ControlLibrary *library = nullptr;
    const auto instantiate = [&library](QPluginLoader &l) {
        library = qobject_cast<ControlLibrary *>(l.instance());
        return library != nullptr;
    };
    std::unique_ptr<QPluginLoader> loader = m_preload ? m_preload->take(progId, m_searchPaths) : nullptr;
    if (!loader || !instantiate(*loader))
        loader = findOffering(progId, m_searchPaths, instantiate);
    if (!loader)
        return nullptr;
    qCInfo(lcControls).noquote() << "control library for" << progId << "loaded from" << loader->fileName();
    m_loaders.push_back(std::move(loader));
    return library;
}

DispatchControl *ExplorerHost::create(const QString &progId, QWidget *container, EventSink *sink)
{
    ControlLibrary *library = findLibrary(progId);
    if (!library)
        return nullptr;
    // The library's questions and messages are the program's own prompts.
    HostHooks hooks;
    hooks.prompt = [](const QString &text, int style, const QString &title) {
        const MessageStyle s = MessageStyle::fromNumber(style);
        return int(UiPrompts::instance().message(text, s.icon, s.buttons, title, s.defaultButton));
    };
    hooks.openDocument = m_documentOpener;
    // Share folders are listed by the program, over its own connections.
    hooks.listing = std::make_shared<ShareFolderListing>();
    library->setHostHooks(std::move(hooks));
    std::unique_ptr<DispatchControl> control = library->createControl(progId, container);
    if (!control)
        return nullptr;
    if (QWidget *w = control->widget(); w && container && container->layout())
        container->layout()->addWidget(w);
    control->advise(sink);
    DispatchControl *raw = control.get();
    m_controls.emplace_back(progId, std::move(control));
    return raw;
}

DispatchControl *ExplorerHost::control(const QString &progId) const
{
    for (const auto &[id, control] : m_controls)
        if (id == progId)
            return control.get();
    return nullptr;
}

QVariant ExplorerHost::get(DispatchControl *control, DispId member, const QVariantList &args)
{
    QVariant result;
    if (control && control->invoke(member, InvokeKind::PropertyGet, args, &result) == DispResult::Ok)
        return result;
    return {};
}

bool ExplorerHost::put(DispatchControl *control, DispId member, const QVariant &value)
{
    return control && control->invoke(member, InvokeKind::PropertyPut, {value}, nullptr) == DispResult::Ok;
}

QVariant ExplorerHost::call(DispatchControl *control, DispId member, const QVariantList &args)
{
    QVariant result;
    if (control && control->invoke(member, InvokeKind::Method, args, &result) == DispResult::Ok)
        return result;
    return {};
}

void ExplorerHost::release()
{
    for (auto &[id, control] : m_controls)
        if (control)
            control->advise(nullptr);
    m_controls.clear();
}

} // namespace qv
