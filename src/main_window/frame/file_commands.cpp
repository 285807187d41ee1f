/*
 * Carries out the File menu's commands on the active child window, choosing between a document, a
 * task and the job list by the view number from the activeView hook. connectTo ties menu items and
 * tool bar buttons to the slots, which get their target from m_hooks.children and leave the
 * loading of files to hooks. A document save has two steps: the save routine writes the file and
 * reports success, and only then does the slot retitle and rekey the window and clear its change
 * mark. Task saves go through TaskSaving.
 */
#include "main_window/frame/file_commands.h"

#include "core/common_helpers.h"
#include "core/ports/child_windows.h"
#include "core/ports/ui_prompts.h"
#include "core/qv_error.h"
#include "core/recent_files.h"
#include "core/settings_store.h"
#include "documents/document_file.h"
#include "documents/print_rich_text.h"
#include "documents/rtb.h"
#include "main_window/frame/active_view.h"
#include "main_window/frame/child_window_manager.h"
#include "main_window/frame/command_state.h"
#include "main_window/frame/main_menus.h"
#include "main_window/frame/task_saving.h"
#include "main_window/window_list/window_arrangement.h"
#include "platform/ansi_codec.h"
#include "desktop/file_dialogs.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTextEdit>
#include <QTreeWidget>

namespace qv {

namespace {

const QString OpenFilter = QStringLiteral(
    "Quorvane File (*.qvf)|*.qvf|Rich Text Format (*.rtf)|*.rtf|Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
const QString DocumentFilter = QStringLiteral("Rich Text Format (*.rtf);;Text Files (*.txt);;All Files (*)");
const QString TaskFilter = QStringLiteral("Quorvane File (*.qvf)");
const QString TextFilter = QStringLiteral("Text Files (*.txt)");

QString editorSetting(const QString &name)
{
    return GetRegSetting(QStringLiteral("EditorSet"), name, QString()).toString().trimmed();
}

// The stored editor font over the box's own, value by value.
void applyEditorFont(QTextEdit *box)
{
    // Starting from the box's present font keeps each property whose setting is missing or
    // unusable.
    QFont font = box->font();
    const QString name = editorSetting(QStringLiteral("Font"));
    if (!name.isEmpty())
        font.setFamily(name);
    bool ok = false;
    const double size = editorSetting(QStringLiteral("FontSize")).toDouble(&ok);
    // QFont accepts only point sizes above zero. A stored "12.5" is taken, while "0", "abc",
    // "10,5" or "2000" leaves the size as it was.
    if (ok && size > 0 && size <= 1638)
        font.setPointSizeF(size);
    // Only the words True and False count, in either case; an empty text or "1" keeps the font's
    // present value.
    auto flag = [](const QString &text, bool fallback) {
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        return fallback;
    };
    font.setBold(flag(editorSetting(QStringLiteral("Bold")), font.bold()));
    font.setItalic(flag(editorSetting(QStringLiteral("Italic")), font.italic()));
    font.setUnderline(flag(editorSetting(QStringLiteral("Underline")), font.underline()));
    box->setFont(font);
    // The document is what gets printed, and it lays out its text by its own default font, so the
    // font is set there too.
    box->document()->setDefaultFont(font);
}

} // namespace

FileCommands::FileCommands(Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
{
}

FileCommands::~FileCommands() = default;

QPrinter &FileCommands::printer()
{
    // The one printer is kept, so choices made in one print setup are still on it at the next.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void FileCommands::connectTo(const CommandSet &commands, const MainMenus &menus)
{
    // Only the address is kept, for mnuFile_Click, so the command set must outlive its use there.
    m_commands = &commands;
    // A name the command set does not know is skipped without a message, so a misspelt one leaves
    // its command dead.
    auto on = [this, &commands](const QString &name, void (FileCommands::*slot)()) {
        if (QAction *a = commands.action(name))
            connect(a, &QAction::triggered, this, slot);
    };
    on(QStringLiteral("mnuFileOpen"), &FileCommands::mnuFileOpen_Click);
    on(QStringLiteral("mnuFileOpenRecent"), &FileCommands::mnuFileOpenRecent_Click);
    on(QStringLiteral("mnuFileReopen"), &FileCommands::mnuFileReopen_Click);
    on(QStringLiteral("mnuFileClose"), &FileCommands::mnuFileClose_Click);
    on(QStringLiteral("mnuFileSave"), &FileCommands::mnuFileSave_Click);
    on(QStringLiteral("mnuFileSaveAs"), &FileCommands::mnuFileSaveAs_Click);
    on(QStringLiteral("mnuFileSaveAsText"), &FileCommands::mnuFileSaveAsText_Click);
    on(QStringLiteral("mnuFileSaveAll"), &FileCommands::mnuFileSaveAll_Click);
    on(QStringLiteral("mnuFilePrint"), &FileCommands::mnuFilePrint_Click);
    on(QStringLiteral("Toolbar1:Open"), &FileCommands::mnuFileOpen_Click);
    on(QStringLiteral("Toolbar1:Save"), &FileCommands::mnuFileSave_Click);
    on(QStringLiteral("Toolbar1:Print"), &FileCommands::mnuFilePrint_Click);
    if (QMenu *file = menus.menus.value(QStringLiteral("mnuFile")))
        connect(file, &QMenu::aboutToShow, this, &FileCommands::mnuFile_Click);
}

DocumentWindow *FileCommands::activeDocument() const
{
    // The cast gives null when no child is active or the active one is not a document, so callers
    // need a single test.
    return m_hooks.children ? dynamic_cast<DocumentWindow *>(m_hooks.children->activeForm()) : nullptr;
}

TaskWindow *FileCommands::activeTask() const
{
    return m_hooks.children ? dynamic_cast<TaskWindow *>(m_hooks.children->activeForm()) : nullptr;
}

QString FileCommands::proposedPath(const QString &name) const
{
    const QString folder = LastDialogFolder();
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

QString FileCommands::askSavePath(const QString &title, const QString &proposed, const QString &filter)
{
    // A name typed without an extension takes the chosen filter's, so that "notes"
    // saved as rich text is written and later read as rich text.
    return ShowSaveDialog(title, proposed, filter);
}

void FileCommands::noteRecent(const QString &path)
{
    AddRecentFile(path);
}

bool FileCommands::SaveDocFile()
{
    DocumentWindow *doc = activeDocument();
    if (!doc)
        return false;
    // A new document has no file to write over, so it goes through Save As, where a cancelled
    // dialog also counts as not saved.
    if (doc->myNew())
        return SaveDatAs();
    return doc->SaveDat(doc->strFile());
}

bool FileCommands::SaveDatAs()
{
    DocumentWindow *doc = activeDocument();
    if (!doc)
        return false;
    try {
        const QString path = askSavePath(QStringLiteral("Save Document As"),
                                         proposedPath(doc->widget()->windowTitle()), DocumentFilter);
        if (path.isEmpty())
            return false;
        // A path the opened-files list already holds is refused: renameAfterSave makes the path
        // this window's key, and two windows would end up sharing one.
        if (m_hooks.children->OpenedFileItemExists(path)) {
            showMessage(QStringLiteral("File Is Open"));
            return false;
        }
        doc->setMyNew(false);
        return doc->SaveDat(path);
    } catch (const std::exception &) {
        return false;
    }
}

bool FileCommands::SaveJobFile()
{
    return m_hooks.children && TaskSaving(*m_hooks.children).SaveJobFile();
}

bool FileCommands::SaveJobAs()
{
    return m_hooks.children && TaskSaving(*m_hooks.children).SaveJobAs();
}

// Exports the active task when FTask is true, else the active document, and returns true only once
// the bytes have been handed to the writer. The window keeps its title, key and change mark, as an
// export does not count as a save.
bool FileCommands::SaveTaskAsText(bool FTask)
{
    try {
        ChildWindow *child = FTask ? static_cast<ChildWindow *>(activeTask()) : activeDocument();
        if (!child)
            return false;
        QString proposed = child->widget()->windowTitle();
        // Only the last extension goes: "plan.v2.rtf" becomes "plan.v2". A name without a dot, or
        // with its only dot in front, stays whole.
        const qsizetype dot = proposed.lastIndexOf(u'.');
        if (dot > 0)
            proposed.truncate(dot);
        const QString path =
            askSavePath(FTask ? QStringLiteral("Export Task As Text") : QStringLiteral("Export Document As Text"),
                        proposedPath(proposed), TextFilter);
        if (path.isEmpty())
            return false;
        QString text;
        if (FTask) {
            // A task without text ends the export before anything is written; an empty document
            // still gives a file holding one line end.
            text = activeTask()->GetInText();
            if (text.isEmpty())
                return false;
        } else {
            // The box's plain text, its lines ending in CR LF.
            QTextEdit *box = activeDocument()->RichTXT();
            text = box ? box->toPlainText().replace(u'\n', QStringLiteral("\r\n")) : QString();
        }
        text += QStringLiteral("\r\n");
        // Encoding comes before the file is touched, so a failure here leaves an existing file at
        // that path as it was.
        QByteArray bytes;
        try {
            bytes = AnsiCodec::instance().encode(text);
        } catch (const QvError &e) {
            // A character the page cannot hold is never replaced silently.
            showMessage(e.description(), MsgIcon::Exclamation);
            return false;
        }
        writeDocumentBytes(path, bytes);
        noteRecent(path);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Called once the file has been written. The list entry is still known by the old key, so setKey
// must come last; the other way round renameEntry would be given the new path as the old key.
void FileCommands::renameAfterSave(ChildWindow *child, const QString &path)
{
    const QString name = GetFileName(path);
    child->widget()->setWindowTitle(name);
    m_hooks.children->renameEntry(child->key(), path, name);
    child->setKey(path);
}

void FileCommands::mnuFileSave_Click()
{
    const int view = m_hooks.activeView ? m_hooks.activeView() : avExplorer;
    if (view == avDocument) {
        DocumentWindow *doc = activeDocument();
        if (!doc)
            return;
        bool saved = false;
        try {
            saved = SaveDocFile();
        } catch (const std::exception &) {
        }
        if (saved) {
            // The path is read after the save because a new document gets its path during
            // SaveDatAs. A failed or cancelled save skips this block and keeps the change mark.
            renameAfterSave(doc, doc->strFile());
            doc->setMyChange(false);
        }
        // Runs after a failed or cancelled save too. The children pointer needs no test here,
        // since activeDocument returned a window through it.
        if (auto *rtb = qobject_cast<RTB *>(m_hooks.children->activeForm()))
            rtb->RichTXT_SelChange();
    } else if (view == avTask && m_hooks.children) {
        TaskSaving(*m_hooks.children).saveCommand(false);
    }
}

void FileCommands::mnuFileSaveAs_Click()
{
    const int view = m_hooks.activeView ? m_hooks.activeView() : avExplorer;
    if (view == avDocument) {
        DocumentWindow *doc = activeDocument();
        if (doc && SaveDatAs()) {
            renameAfterSave(doc, doc->strFile());
            doc->setMyChange(false);
        }
    } else if (view == avTask && m_hooks.children) {
        TaskSaving(*m_hooks.children).saveCommand(true);
    }
}

void FileCommands::mnuFileSaveAsText_Click()
{
    const int view = m_hooks.activeView ? m_hooks.activeView() : avExplorer;
    // The job list exports through the report selection hook, with false here and true in
    // mnuFilePrint_Click; without a selected row nothing happens.
    if (view == avJobs) {
        if (m_hooks.jobRowSelected && m_hooks.jobRowSelected() && m_hooks.reportSelection)
            m_hooks.reportSelection(false);
    } else if (view == avDocument) {
        SaveTaskAsText(false);
    } else if (view == avTask) {
        SaveTaskAsText(true);
    }
}

void FileCommands::mnuFile_Click()
{
    if (m_commands && m_commands->action(QStringLiteral("mnuFileSaveAll")) && m_hooks.children)
        m_commands->setEnabled(QStringLiteral("mnuFileSaveAll"), !m_hooks.children->keys().isEmpty());
}

void FileCommands::mnuFileSaveAll_Click()
{
    if (!m_hooks.children || !m_hooks.saveListedDocuments)
        return;
    try {
        m_hooks.saveListedDocuments(m_hooks.children->keys());
    } catch (const std::exception &) {
    }
}

void FileCommands::mnuFileReopen_Click()
{
    if (!m_hooks.children)
        return;
    QWidget *form = m_hooks.children->activeForm();
    auto *child = dynamic_cast<ChildWindow *>(form);
    if (!child)
        return;
    // Key and kind are read before the window is closed, because closing may destroy the child
    // they come from.
    const QString key = child->key();
    // Checked before closing: a window whose key names no file on disk stays open, so its contents
    // are not lost.
    if (!QFileInfo(key).isFile()) {
        showMessage(QStringLiteral("File Does Not Exist!\n\n") + key, MsgIcon::Critical);
        return;
    }
    const bool task = child->kind() == ChildKind::Task;
    CloseChildWindowNow(form);
    if (task) {
        if (m_hooks.loadNewJob)
            m_hooks.loadNewJob(key);
    } else if (m_hooks.loadNewDoc) {
        m_hooks.loadNewDoc(key);
    }
}

void FileCommands::mnuFileOpen_Click()
{
    const QString path = ShowFileDialog(QStringLiteral("Open"), OpenFilter, 4, true, m_hooks.owner);
    if (path.isEmpty())
        return;
    // Only the QVF extension opens as a task; any other file goes to the document loader.
    if (GetExtensionUpper(path) == QLatin1String("QVF")) {
        if (m_hooks.loadNewJob)
            m_hooks.loadNewJob(path);
    } else if (m_hooks.loadNewDoc) {
        m_hooks.loadNewDoc(path);
    }
}

void FileCommands::mnuFileOpenRecent_Click()
{
    if (m_hooks.openRecent)
        m_hooks.openRecent();
}

void FileCommands::mnuFileClose_Click()
{
    if (QWidget *form = m_hooks.children ? m_hooks.children->activeForm() : nullptr)
        CloseChildWindowNow(form);
}

void FileCommands::mnuFilePrint_Click()
{
    QTextEdit *printBox = m_hooks.printBox;
    if (!printBox)
        return;
    printBox->clear();
    applyEditorFont(printBox);
    // The print box's document is the default source; only the document view puts another in its
    // place.
    const QTextDocument *source = printBox->document();
    const int view = m_hooks.activeView ? m_hooks.activeView() : avExplorer;
    if (view == avExplorer) {
        return;
    } else if (view == avJobs) {
        // After the hook returns, control goes on to the printing below, which has work only if
        // the print box has been filled by then.
        if (m_hooks.jobRowSelected && m_hooks.jobRowSelected() && m_hooks.reportSelection)
            m_hooks.reportSelection(true);
    } else if (view == avDocument) {
        DocumentWindow *doc = activeDocument();
        if (!doc || !doc->RichTXT())
            return;
        // The document brings its own fonts; PrintRichText works on a copy of it.
        source = doc->RichTXT()->document();
    } else if (view == avTask) {
        TaskWindow *task = activeTask();
        if (!task)
            return;
        printBox->setPlainText(task->GetInText());
    }
    if (source->isEmpty())
        return;
    if (!UiPrompts::instance().printSetup(&printer()))
        return;
    PrintRichText(source, &printer(), 1440, 1440, 1440, 1440);
}

} // namespace qv
