#pragma once

#include "explorer_controls/explorer_contract.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QWidget;

namespace qv::test {

// The explorer view's folder tree as a host reaches it: its selected folder (a path)
// and its Refresh method, by name. Selecting a folder moves the explorer there.
class FakeFolderTree final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString SelectedFolder READ SelectedFolder WRITE setSelectedFolder)
public:
    std::function<void(const QString &)> onSelect;
    int refreshes = 0;

    QString SelectedFolder() const { return m_selected; }
    void setSelectedFolder(const QString &folder);
    // Follows the explorer without raising anything.
    void follow(const QString &folder) { m_selected = folder; }
    Q_INVOKABLE void Refresh() { ++refreshes; }

private:
    QString m_selected;
};

// An explorer view over real folders: navigation with history, a list of the folder's
// entries with a selection, the view mode and the shell's file commands by caption
// (copy, cut, paste, delete on the disk; properties only recorded). Every event is
// raised synchronously, as the real control raises them.
class FakeExplorerView final : public shelvix::DispatchControl
{
public:
    explicit FakeExplorerView(QWidget *parent);
    ~FakeExplorerView() override;

    QWidget *widget() override;
    QString progId() const override { return QLatin1String(shelvix::ExplorerViewProgId); }
    shelvix::DispResult invoke(shelvix::DispId member, shelvix::InvokeKind kind, const QVariantList &args,
                               QVariant *result) override;
    void advise(shelvix::EventSink *sink) override { m_sink = sink; }
    void initNewProperties() override {}
    void readProperties(const QVariantMap &) override {}
    QVariantMap writeProperties() const override { return {}; }

    // ---- for tests ---------------------------------------------------------------------
    void navigate(const QString &path);
    QString current() const { return m_current; }
    // The folder's entries as the list shows them: folders first, then by name.
    QStringList items() const;
    void select(const QStringList &names);
    void focusTree();
    void focusList();

    bool inWebView = false;
    // The captions of the shell's context menu (another language changes them).
    QStringList captions{QStringLiteral("Cu&t"), QStringLiteral("&Copy"), QStringLiteral("&Paste"),
                         QStringLiteral("&Delete"), QStringLiteral("P&roperties")};
    QStringList exProcCalls;  // every ExProc caption asked for
    QStringList propertiesOf; // the items "P&roperties" was run for
    QStringList calls;        // member names called
    int view = 0;
    FakeFolderTree tree;

private:
    void fireNavigateComplete();
    QStringList targets() const;
    bool runVerb(const QString &caption);

    QPointer<QWidget> m_widget;
    shelvix::EventSink *m_sink = nullptr;
    QString m_current;
    QStringList m_history;
    int m_at = -1;
    QList<int> m_selected;
    bool m_treeActive = false;
    QStringList m_clipboard;
    bool m_cut = false;
};

// The folder view: one folder in a browser, held inside its filter (a navigation whose
// address does not contain a non-empty filter is refused), with up, back and forward.
class FakeFolderView final : public shelvix::DispatchControl
{
public:
    explicit FakeFolderView(QWidget *parent);
    ~FakeFolderView() override;

    QWidget *widget() override;
    QString progId() const override { return QLatin1String(shelvix::VorFolderViewProgId); }
    shelvix::DispResult invoke(shelvix::DispId member, shelvix::InvokeKind kind, const QVariantList &args,
                               QVariant *result) override;
    void advise(shelvix::EventSink *sink) override { m_sink = sink; }
    void initNewProperties() override {}
    void readProperties(const QVariantMap &) override {}
    QVariantMap writeProperties() const override { return {}; }

    QString location() const { return m_location; }
    // Navigates as setting FolderPath does; false when the filter refused it.
    bool navigate(const QString &where, bool record = true);

    QString webFilter;
    int view = 0;
    QStringList refused;
    QStringList completed;

private:
    QPointer<QWidget> m_widget;
    shelvix::EventSink *m_sink = nullptr;
    QString m_location;
    QStringList m_history;
    int m_at = -1;
};

// Hands out the two fakes by ProgID and keeps the last of each.
class FakeShelvixLibrary final : public shelvix::ControlLibrary
{
public:
    QStringList progIds() const override;
    std::unique_ptr<shelvix::DispatchControl> createControl(const QString &progId, QWidget *parent) override;

    FakeExplorerView *explorer = nullptr;
    FakeFolderView *folderView = nullptr;
};

} // namespace qv::test
