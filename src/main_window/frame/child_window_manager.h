#pragma once

#include "core/ports/child_windows.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QMdiArea;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

// Creates the child windows (document and task editors), keeps the opened-files
// list in step with them and finds a window by its key.
class ChildWindowManager : public QObject
{
    Q_OBJECT
public:
    // What the manager needs of its main window.
    struct Hooks
    {
        std::function<void()> hideMainPane;    // the child windows become visible
        std::function<void()> lastChildClosed; // MainPicVis
        std::function<bool()> logon;           // the logon dialog; its LOGOK
        std::function<void()> listConnections; // ExpJobs after a logon
    };

    ChildWindowManager(QMdiArea *area, QTreeWidget *openedFiles, Hooks hooks, QObject *parent = nullptr);
    ~ChildWindowManager() override;

    void setFactory(ChildWindowFactory *factory) { m_factory = factory; }
    ChildWindowFactory *factory() const { return m_factory; }

    void LoadNewDoc(const QString &strDat = QString());
    void LoadNewJob(const QString &strDat = QString());
    void TOpen(const QString &FN);

    bool OpenedFileItemExists(const QString &key) const;
    // The keys of the opened-files list, first item to last.
    QStringList keys() const;
    QTreeWidgetItem *entry(const QString &key) const;
    // A saved window's entry follows its file: new key, text and tool tip.
    void renameEntry(const QString &oldKey, const QString &newKey, const QString &text);
    // The window of the active (current) MDI child, or nullptr.
    QWidget *activeForm() const;
    ChildWindow *activeChild() const;

    QWidget *frmD() const { return m_frmD; }
    QWidget *frmJ() const { return m_frmJ; }
    qint32 DocumentCount() const { return m_documentCount; }
    qint32 TaskCount() const { return m_taskCount; }

    // Stops reacting to closing windows (the main window is going away).
    void shutdown() { m_shuttingDown = true; }

private:
    QTreeWidgetItem *addEntry(const QString &key, const QString &text, const QString &icon, QWidget *window);
    void track(QWidget *window, QTreeWidgetItem *item);
    void windowGone(QObject *window);
    void showChild(QWidget *window);
    void giveFocus(QWidget *window);
    void discard(ChildWindow *child);

    QMdiArea *m_area;
    QTreeWidget *m_list;
    Hooks m_hooks;
    ChildWindowFactory *m_factory = nullptr;
    QPointer<QWidget> m_frmD;
    QPointer<QWidget> m_frmJ;
    qint32 m_documentCount = 0;
    qint32 m_taskCount = 0;
    bool m_shuttingDown = false;
};

} // namespace qv
