#pragma once

#include <QObject>
#include <QString>

namespace qv {

class JobListModel;
class JobTreeModel;

// What the job-queue loaders fill and ask of the job monitor: its tree (`TreeView1`),
// its list (`ListView2`), the first status panel, the refresh timer and the selected
// node. The main window implements it (or uses JobMonitorState) and shows the models.
class JobMonitorView
{
public:
    virtual ~JobMonitorView() = default;

    virtual JobTreeModel &jobTree() = 0;
    virtual JobListModel &jobList() = 0;
    // Key of the tree's selected node, "" when none.
    virtual QString selectedNodeKey() const = 0;
    // The first panel of the job monitor's status bar (row count & " object(s)").
    virtual void setObjectCountText(const QString &text) = 0;
    // Switches the job-list refresh timer off (the listed task folder is gone).
    virtual void stopRefreshTimer() = 0;

    // The installed job monitor, or null (start-up, shutdown, tests without one).
    static JobMonitorView *instance();
    // Installs `view` (not owned); nullptr removes it.
    static void setInstance(JobMonitorView *view);
};

// A ready-made job monitor state: owns both models and reports the status text and
// the timer request as signals.
class JobMonitorState : public QObject, public JobMonitorView
{
    Q_OBJECT

public:
    explicit JobMonitorState(QObject *parent = nullptr);
    ~JobMonitorState() override;

    JobTreeModel &jobTree() override { return *m_tree; }
    JobListModel &jobList() override { return *m_list; }
    QString selectedNodeKey() const override { return m_selectedKey; }
    void setSelectedNodeKey(const QString &key) { m_selectedKey = key; }
    void setObjectCountText(const QString &text) override;
    QString objectCountText() const { return m_objectCountText; }
    void stopRefreshTimer() override;

Q_SIGNALS:
    void objectCountTextChanged(const QString &text);
    void refreshTimerStopRequested();

private:
    JobTreeModel *m_tree;
    JobListModel *m_list;
    QString m_selectedKey;
    QString m_objectCountText;
};

} // namespace qv
