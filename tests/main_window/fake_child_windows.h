#pragma once

#include "core/ports/child_windows.h"
#include "core/ports/main_window_port.h"

#include <QCloseEvent>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

#include <functional>

namespace qv::test {

// Child windows that only remember what the main window did to them. An activated
// window tells the installed main window its kind, as the real editors do.
template<typename Interface>
class FakeChildBase : public QWidget, public Interface
{
public:
    QWidget *widget() override { return this; }
    bool myNew() const override { return m_new; }
    void setMyNew(bool isNew) override { m_new = isNew; }
    QString key() const override { return m_key; }
    void setKey(const QString &key) override { m_key = key; }
    bool hasChanges() const override { return m_changed; }
    void setHasChanges(bool changed) override { m_changed = changed; }
    void Form_Resize() override { ++resizes; }

    int resizes = 0;
    int activations = 0;
    // Closing notes the window's key in `closeLog` and counts the request; with
    // `keepOpen` the window stays, as one whose user keeps unsaved changes does.
    QStringList *closeLog = nullptr;
    bool keepOpen = false;
    int closeRequests = 0;
    // Runs inside OpenDat or OpenJob, where the real editors let events through (a
    // prompt, a wait); the window may be gone when it returns.
    std::function<void(QWidget *window)> duringOpen;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closeRequests;
        if (closeLog)
            closeLog->append(m_key);
        if (keepOpen)
            event->ignore();
        else
            event->accept();
    }

    bool m_new = false;
    bool m_changed = false;
    QString m_key;
};

class FakeDocumentWindow final : public FakeChildBase<DocumentWindow>
{
public:
    FakeDocumentWindow()
        : box(new QTextEdit(this))
    {
        box->setObjectName(QStringLiteral("RichTXT"));
    }

    bool openResult = true;
    bool saveResult = true;
    QStringList opened;
    QStringList saved;
    QTextEdit *box;

    QTextEdit *RichTXT() const override { return box; }

    QString strFile() const override { return m_file; }
    void setStrFile(const QString &path) override { m_file = path; }
    bool OpenDat(const QString &path) override
    {
        opened << path;
        if (openResult)
            m_file = path;
        const bool result = openResult;
        if (duringOpen)
            duringOpen(this); // nothing of the window is touched after this
        return result;
    }
    bool SaveDat(const QString &path) override
    {
        saved << path;
        if (saveResult) {
            m_file = path;
            m_changed = false;
        }
        return saveResult;
    }
    void Form_Activate() override
    {
        ++activations;
        if (MainWindowPort *w = MainWindowPort::instance()) {
            w->SETTOOL(false);
            w->UpdateMainCommands();
        }
    }

private:
    QString m_file;
};

class FakeTaskWindow final : public FakeChildBase<TaskWindow>
{
public:
    bool openResult = true;
    bool editable = true;
    QString serverName = QStringLiteral("SRV1");
    QString user = QStringLiteral("anna");
    QString domainName = QStringLiteral("DOM");
    QStringList opened;
    QStringList saved;
    QString reportText; // what GetInText answers
    QString name;       // what taskName answers
    int newJobs = 0;
    int logons = 0;

    QString jobFile() const override { return m_file; }
    void setJobFile(const QString &path) override { m_file = path; }
    bool editPPPOK() const override { return editable; }
    QString server() const override { return serverName; }
    QString userName() const override { return user; }
    QString domain() const override { return domainName; }
    bool OpenJob(const QString &path) override
    {
        opened << path;
        const bool result = openResult;
        if (duringOpen)
            duringOpen(this); // nothing of the window is touched after this
        return result;
    }
    bool SaveJob(const QString &path) override
    {
        saved << path;
        return true;
    }
    QString GetInText() override { return reportText; }
    QString taskName() const override { return name; }
    void InitNewJob() override { ++newJobs; }
    void Form_Activate() override
    {
        ++activations;
        if (MainWindowPort *w = MainWindowPort::instance()) {
            w->SETTOOL(true);
            w->UpdateMainCommands();
        }
    }
    bool ExSubmit() override { return false; }
    void AddLogonInf() override { ++logons; }
    void ChangegEditPPP(const QString &) override {}
    void RefreshServRoot() override {}

private:
    QString m_file;
};

// Makes fake windows and keeps them for the test to look at; `configure` may set a
// window up (a failing open, say) before the main window uses it.
class FakeChildFactory final : public ChildWindowFactory
{
public:
    std::function<void(FakeDocumentWindow *)> configureDocument;
    std::function<void(FakeTaskWindow *)> configureTask;
    QList<QPointer<FakeDocumentWindow>> documents;
    QList<QPointer<FakeTaskWindow>> tasks;

    DocumentWindow *createDocumentWindow() override
    {
        auto *w = new FakeDocumentWindow;
        if (configureDocument)
            configureDocument(w);
        documents << w;
        return w;
    }
    TaskWindow *createTaskWindow() override
    {
        auto *w = new FakeTaskWindow;
        if (configureTask)
            configureTask(w);
        tasks << w;
        return w;
    }
};

} // namespace qv::test
