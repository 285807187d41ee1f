#pragma once

// The two kinds of child window the main window creates and talks to. The
// document editor and the task editor implement these on their window classes
// (a QWidget that also derives from DocumentWindow or TaskWindow); the main window
// puts that widget into its MDI area, which then owns it. Nothing here needs
// widgets, so the interface lives with the other seams. Implementers list the
// interface with Q_INTERFACES so that callers can qobject_cast a window to it.

#include <QObject>
#include <QString>
#include <QtPlugin>

class QWidget;

namespace qv {

enum class ChildKind { Document, Task };

class ChildWindow
{
public:
    virtual ~ChildWindow() = default;

    virtual ChildKind kind() const = 0;
    // The window itself; its window title is the child's caption.
    virtual QWidget *widget() = 0;

    // The window has no file yet.
    virtual bool myNew() const = 0;
    virtual void setMyNew(bool isNew) = 0;

    // The key of the window's opened-files entry (DocKey or JobKey).
    virtual QString key() const = 0;
    virtual void setKey(const QString &key) = 0;

    // Unsaved changes (MyChange or JobChange).
    virtual bool hasChanges() const = 0;
    virtual void setHasChanges(bool changed) = 0;

    // Run when the window becomes the active child: makes its kind the main
    // window's active view and refreshes the bars and commands.
    virtual void Form_Activate() = 0;
    // Follows the main window's client area after a layout.
    virtual void Form_Resize() {}
};

// A document editor (form name "RTB").
class DocumentWindow : public ChildWindow
{
public:
    ChildKind kind() const final { return ChildKind::Document; }

    QString docKey() const { return key(); }
    bool myChange() const { return hasChanges(); }
    void setMyChange(bool changed) { setHasChanges(changed); }

    // Path of the document ("" for a new one).
    virtual QString strFile() const = 0;
    virtual void setStrFile(const QString &path) = 0;

    // Loads the file; reports its own failures and answers false.
    virtual bool OpenDat(const QString &path) = 0;
    // Saves to the path; reports its own failures and answers false.
    virtual bool SaveDat(const QString &path) = 0;
};

// A task editor (form name "TabStep").
class TaskWindow : public ChildWindow
{
public:
    ChildKind kind() const final { return ChildKind::Task; }

    QString jobKey() const { return key(); }
    bool jobChange() const { return hasChanges(); }
    void setJobChange(bool changed) { setHasChanges(changed); }

    // Path of the task file ("" for a new task).
    virtual QString jobFile() const = 0;
    virtual void setJobFile(const QString &path) = 0;

    // True when the task may be edited (not opened for value entry only).
    virtual bool editPPPOK() const = 0;
    // The task's server, run-as user and domain, shown on the task bar.
    virtual QString server() const = 0;
    virtual QString userName() const = 0;
    virtual QString domain() const = 0;
    // The task's name as its window shows it (the name Save Task As proposes).
    virtual QString taskName() const { return {}; }

    // Reads the task file; reports its own failures and answers false.
    virtual bool OpenJob(const QString &path) = 0;
    virtual bool SaveJob(const QString &path) = 0;
    // Puts the window into the state of a new, empty, editable task.
    virtual void InitNewJob() = 0;
    // Validates and hands the task over for submission.
    virtual bool ExSubmit() = 0;
    // Copies the process-wide logon into the window.
    virtual void AddLogonInf() = 0;
    // Sets the task's edit password from the plain new one ("" removes it); the
    // window keeps only its digest.
    virtual void ChangegEditPPP(const QString &newPPP) = 0;
    virtual void RefreshServRoot() = 0;
};

// Creates the child windows. The editors register one with the main window; until
// then no child window can be made and the commands that would make one do nothing.
class ChildWindowFactory
{
public:
    virtual ~ChildWindowFactory() = default;
    // A new, parentless window, or nullptr when it cannot be made.
    virtual DocumentWindow *createDocumentWindow() = 0;
    virtual TaskWindow *createTaskWindow() = 0;
};

} // namespace qv

Q_DECLARE_INTERFACE(qv::DocumentWindow, "com.brennix.Quorvane.DocumentWindow/1.0")
Q_DECLARE_INTERFACE(qv::TaskWindow, "com.brennix.Quorvane.TaskWindow/1.0")
