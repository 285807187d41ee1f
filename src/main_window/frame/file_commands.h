#pragma once

#include <QObject>
#include <QPrinter>

#include <functional>
#include <memory>

class QTextEdit;

namespace qv {

class ChildWindow;
class ChildWindowManager;
class CommandSet;
class DocumentWindow;
class TaskWindow;
struct MainMenus;

// The File menu of the main window and the save routines the child windows rely
// on: Save, Save As, Export As Text, Print, Revert, Open, Close and Save Changed
// Documents, for document and task windows alike.
class FileCommands : public QObject
{
    Q_OBJECT
public:
    // What the commands need of the main window.
    struct Hooks
    {
        QWidget *owner = nullptr;                   // owner of the dialogs
        ChildWindowManager *children = nullptr;     // active child, opened-files list
        QTextEdit *printBox = nullptr;              // PrintRT
        std::function<int()> activeView;            // ToolInt
        std::function<void(const QString &)> loadNewDoc;
        std::function<void(const QString &)> loadNewJob;
        std::function<void(const QStringList &keys)> saveListedDocuments;
        std::function<bool()> jobRowSelected;       // the job list has a selected row
        std::function<void(bool print)> reportSelection; // the report selection dialog
        std::function<void()> openRecent;           // the recent-files dialog
    };

    FileCommands(Hooks hooks, QObject *parent = nullptr);
    ~FileCommands() override;

    // Connects the File menu's items and the edit bar's file buttons.
    void connectTo(const CommandSet &commands, const MainMenus &menus);

    bool SaveDocFile();
    bool SaveDatAs();
    bool SaveJobFile();
    bool SaveJobAs();
    bool SaveTaskAsText(bool FTask);

    void mnuFile_Click();
    void mnuFileOpen_Click();
    void mnuFileOpenRecent_Click();
    void mnuFileReopen_Click();
    void mnuFileClose_Click();
    void mnuFileSave_Click();
    void mnuFileSaveAs_Click();
    void mnuFileSaveAsText_Click();
    void mnuFileSaveAll_Click();
    void mnuFilePrint_Click();

    // The printer File > Print prints on (PDF in tests); made on first use, since
    // making one loads the printing system, which the first window does not need.
    QPrinter &printer();

    // The path chosen in a save dialog, after asking before replacing a file; ""
    // when the user cancelled.
    static QString askSavePath(const QString &title, const QString &proposed, const QString &filter);

private:
    DocumentWindow *activeDocument() const;
    TaskWindow *activeTask() const;
    void renameAfterSave(ChildWindow *child, const QString &path);
    void noteRecent(const QString &path);
    QString proposedPath(const QString &name) const;

    Hooks m_hooks;
    const CommandSet *m_commands = nullptr;
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace qv
