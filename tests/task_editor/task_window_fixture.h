/*
 * Supplies the surroundings a task window needs in a test, without real windows or prompts.
 * TaskMainWindow and ScriptedPasswords install themselves in process-wide hooks when constructed
 * and clear them when destroyed, so each must outlive the code under test that uses it. Calls from
 * that code are written to string lists in the order they arrive, and a test compares those lists
 * afterwards. setTestLogon puts a fixed logon session in place and has to run before code that
 * reads the current one.
 */
#pragma once

// A task window in a test: a main window that records what the window asks of it,
// recording prompts, settings in a temporary folder, a fixed clock and a scripted
// edit-password prompt.

#include "core/ports/main_window_port.h"
#include "fixed_clock.h"
#include "recording_prompts.h"
#include "server_link/logon_session.h"
#include "task_editor/password_check.h"
#include "task_editor/tab_step.h"
#include "temp_settings.h"

#include <QPointer>
#include <QQueue>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace qv::test {

class TaskMainWindow final : public MainWindowPort
{
public:
    TaskMainWindow() { MainWindowPort::setInstance(this); }
    // Clears the instance instead of putting back an earlier one, so two of these should not
    // overlap.
    ~TaskMainWindow() override { MainWindowPort::setInstance(nullptr); }

    QStringList calls;
    // Saving fails by default; a test that needs a successful save replaces this function.
    std::function<bool()> saveJobFile = [] { return false; };
    QWidget *active = nullptr;

    bool ExecuteIPC(const QString &) override { return false; }
    void TOpen(const QString &FN) override { calls << QStringLiteral("TOpen:") + FN; }
    void LoadNewJob(const QString &path) override { calls << QStringLiteral("LoadNewJob:") + path; }
    void LoadNewDoc(const QString &path) override { calls << QStringLiteral("LoadNewDoc:") + path; }
    bool SaveJobFile() override
    {
        // Recorded before the callback runs, so a callback that reads calls already finds this
        // entry.
        calls << QStringLiteral("SaveJobFile");
        return saveJobFile();
    }
    bool OpenedFileItemExists(const QString &) const override { return false; }
    void selectOpenedFileItem(const QString &key) override { calls << QStringLiteral("selectOpenedFileItem:") + key; }
    QWidget *ActiveForm() const override { return active; }
    // The flag is formatted as a number, so true is recorded as "SETTOOL:1" and false as
    // "SETTOOL:0". The other entries with a flag work the same way.
    void SETTOOL(bool Task) override { calls << QStringLiteral("SETTOOL:%1").arg(Task); }
    void UpdateTaskD() override { calls << QStringLiteral("UpdateTaskD"); }
    void UpdateMainCommands() override { calls << QStringLiteral("UpdateMainCommands"); }
    void MainPicVis() override { calls << QStringLiteral("MainPicVis"); }
    void setJobChangeLogonEnabled(bool enabled) override { calls << QStringLiteral("logonEnabled:%1").arg(enabled); }
    void setJobChangeEditPasswordEnabled(bool enabled) override
    {
        calls << QStringLiteral("editPasswordEnabled:%1").arg(enabled);
    }
    void setFileReopenEnabled(bool enabled) override { calls << QStringLiteral("revertEnabled:%1").arg(enabled); }
    void SetLText(const QString &) override {}
    void LoadNoItems(const QString &, bool) override {}
    // The state setters here do nothing: LOGOK stays true and ServerShareConnected stays false,
    // whatever is set.
    bool LOGOK() const override { return true; }
    void setLOGOK(bool) override {}
    bool ServerShareConnected() const override { return false; }
    void setServerShareConnected(bool) override {}
    QWidget *dialogOwner() const override { return nullptr; }
};

// The edit-password prompt answers from a queue (nothing queued: Cancel) and counts.
class ScriptedPasswords
{
public:
    ScriptedPasswords()
    {
        // The hook captures this, which is why the destructor has to remove it.
        setPasswordPromptHook([this](const PasswordPromptSetup &setup) -> std::optional<QString> {
            asked << setup.caption;
            // Runs before the queue is looked at, so onAsk can still add the answer to this very
            // prompt.
            if (onAsk)
                onAsk();
            return answers.isEmpty() ? std::nullopt : answers.dequeue();
        });
    }
    ~ScriptedPasswords() { setPasswordPromptHook({}); }
    // Queue a std::nullopt to cancel one prompt and still answer a later one.
    QQueue<std::optional<QString>> answers;
    QStringList asked;
    std::function<void()> onAsk;
};

inline void setTestLogon()
{
    LogonSession s;
    s.LogonUser = QStringLiteral("U");
    // The length is given explicitly: 9 letters and 2 control bytes make 11, without the
    // terminating zero.
    s.LogonPassword = QByteArray("scrambled\x01\x02", 11);
    s.LogonDomain = QStringLiteral("D");
    s.LogonServer = QStringLiteral("SRV");
    s.LogonServerRoot = QStringLiteral("E:\\Q\\");
    LogonSession::setCurrent(s);
}

} // namespace qv::test
