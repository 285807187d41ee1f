#pragma once

#include "explorer_controls/explorer_contract.h"
#include "platform/background_step.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QPluginLoader;
class QWidget;

namespace qv {

// Finds and loads, on a thread of its own, the library a host searching `searchPaths`
// would load for `progId`: the folder search, the reading of metadata and the loader's
// work on the library's code (mapping it, binding its references) then run beside the
// building of the main window instead of inside its load. The host that searches the
// same folders for the same ProgID takes the loaded library instead of searching; one
// that searches other folders searches as always. Picks the library by its metadata
// before loading any code of it, as the host does.
class ControlLibraryPreload
{
public:
    ControlLibraryPreload(const QString &progId, const QStringList &searchPaths);
    // Waits for the thread. A library loaded and not taken stays loaded, as any plugin.
    ~ControlLibraryPreload();

    // Waits for the thread, then hands over what it loaded if it was started for
    // `progId` and `searchPaths`; nullptr otherwise, when it found nothing, and after
    // the first hand-over.
    std::unique_ptr<QPluginLoader> take(const QString &progId, const QStringList &searchPaths);
    // Returns once the thread has finished.
    void wait() { m_step.wait(); }

private:
    const QString m_progId;
    const QStringList m_searchPaths;
    std::unique_ptr<QPluginLoader> m_loader;
    // Last: it goes first, waiting for the thread that fills the members above.
    BackgroundStep m_step;
};

// Finds the explorer control library by ProgID and hosts its two controls on the
// main window. The library is a plugin in one of the search folders; when none
// offers a ProgID the control is simply absent and its pane stays empty.
class ExplorerHost : public QObject
{
    Q_OBJECT
public:
    // Creates a library for tests or for a library linked in; nullptr when none.
    using LibraryProvider = std::function<shelvix::ControlLibrary *(const QString &progId)>;

    explicit ExplorerHost(QObject *parent = nullptr);
    ~ExplorerHost() override;

    // Folders searched for the plugin: the program's folder, its "controls" and
    // "plugins" sub-folders, and the installed copy's controls folder by default.
    static QStringList defaultSearchPaths();
    void setSearchPaths(const QStringList &paths) { m_searchPaths = paths; }
    // Replaces the plugin search (tests).
    void setLibraryProvider(LibraryProvider provider) { m_provider = std::move(provider); }
    // Where the controls' documents go when the user opens them (a double-click in the
    // list); without one, to the desktop's opener. Set before the controls are created.
    void setDocumentOpener(shelvix::OpenDocumentHandler opener) { m_documentOpener = std::move(opener); }
    // A library loaded beside the start, which the first search takes when it was
    // loaded for the same ProgID from the same folders. It must outlive the host's
    // first `create`.
    void setPreload(ControlLibraryPreload *preload) { m_preload = preload; }

    // Creates the control for `progId` inside `container` (its layout gets the
    // control's widget); nullptr when no library offers it.
    shelvix::DispatchControl *create(const QString &progId, QWidget *container, shelvix::EventSink *sink);

    shelvix::DispatchControl *control(const QString &progId) const;

    // Late-bound calls that ignore a missing control; a failing call answers the
    // default (an empty variant).
    static QVariant get(shelvix::DispatchControl *control, shelvix::DispId member, const QVariantList &args = {});
    static bool put(shelvix::DispatchControl *control, shelvix::DispId member, const QVariant &value);
    static QVariant call(shelvix::DispatchControl *control, shelvix::DispId member, const QVariantList &args = {});

    // Destroys the controls (before their containers go).
    void release();

private:
    shelvix::ControlLibrary *findLibrary(const QString &progId);

    QStringList m_searchPaths;
    LibraryProvider m_provider;
    ControlLibraryPreload *m_preload = nullptr;
    shelvix::OpenDocumentHandler m_documentOpener;
    std::vector<std::unique_ptr<QPluginLoader>> m_loaders;
    std::vector<std::pair<QString, std::unique_ptr<shelvix::DispatchControl>>> m_controls;
};

} // namespace qv
