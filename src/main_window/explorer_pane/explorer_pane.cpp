/*
 * Turns the address box, the tool bar, the view menu and the menu commands into late-bound calls
 * on the explorer control, or into requests to the host for work that belongs to the main window.
 * The constructor wires the widgets; after that, input arrives through the event filter and the
 * connected signals. The control is fetched from the host for each command instead of being kept.
 * Three things carry over between commands: the ticked view mode, the last path navigated to, and
 * the find dialog.
 */
#include "main_window/explorer_pane/explorer_pane.h"

#include "core/common_helpers.h"
#include "core/ports/ui_prompts.h"
#include "explorer_controls/explorer_contract.h"
#include "main_window/explorer_pane/explorer_pane_host.h"
#include "main_window/explorer_pane/find_files_dialog.h"
#include "platform/qv_error.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QToolBar>
#include <QUrl>

namespace qv {

using namespace shelvix;

namespace {

// Late-bound calls on the explorer control; a missing control answers nothing.
QVariant exGet(DispatchControl *control, DispId member, DispResult *status = nullptr)
{
    QVariant result;
    // A null control is reported as Failed, so a caller that passes a status can tell a failed
    // read from an empty value. Callers that pass none just get an invalid QVariant, which
    // converts to false, 0 or an empty string.
    const DispResult r = control ? control->invoke(member, InvokeKind::PropertyGet, {}, &result) : DispResult::Failed;
    if (status)
        *status = r;
    return r == DispResult::Ok ? result : QVariant();
}

QVariant exCall(DispatchControl *control, DispId member, const QVariantList &args = {},
                DispResult *status = nullptr)
{
    QVariant result;
    const DispResult r = control ? control->invoke(member, InvokeKind::Method, args, &result) : DispResult::Failed;
    if (status)
        *status = r;
    return r == DispResult::Ok ? result : QVariant();
}

// The outcome is not reported: a control that refuses the value leaves the caller unaware.
void exPut(DispatchControl *control, DispId member, const QVariant &value)
{
    if (control)
        control->invoke(member, InvokeKind::PropertyPut, {value}, nullptr);
}

// The View values of the View menu's four modes, by index.
constexpr int ViewValues[] = {evLargeIcons, evSmallIcons, evList, evDetails};

// The path of the first local file of a dropped file list.
std::optional<QString> firstDroppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    // Web addresses in the list are passed over, and files after the first local one are ignored.
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            return QDir::toNativeSeparators(url.toLocalFile());
    return std::nullopt;
}

} // namespace

ExplorerPane::ExplorerPane(ExplorerPaneHost &host, const ExplorerPaneControls &controls, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_controls(controls)
    , m_startProcess([](const QString &program, const QStringList &arguments) {
        // The default starter reports whether the program started; Find_Click relies on that to
        // fall back to its own dialog.
        return QProcess::startDetached(program, arguments);
    })
{
    if (QComboBox *box = m_controls.AddCombo) {
        // Only the text is used: Enter must not add it to the list.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setAcceptDrops(true);
        // Both the box and its line edit are filtered, because the line edit is a widget of its
        // own and receives keys and drops itself.
        box->installEventFilter(this);
        if (QLineEdit *edit = box->lineEdit()) {
            edit->installEventFilter(this);
            edit->setAcceptDrops(true);
        }
    }
    if (QToolBar *bar = m_controls.tbToolBar) {
        for (QAction *action : bar->actions()) {
            const QString key = action->objectName();
            // The object name is the button's key, so a button without one has no command to run.
            if (key.isEmpty() || action->isSeparator())
                continue;
            // The key is copied into the lambda, since the loop variable is gone by the time the
            // button is pressed.
            connect(action, &QAction::triggered, this, [this, key] { tbToolBar_ButtonClick(key); });
        }
    }
    if (QMenu *menu = m_controls.viewsMenu) {
        const QList<QAction *> items = menu->actions();
        // Menu items are numbered from 1 here, and tbToolBar_ButtonMenuClick takes the 1 off
        // again. The number is the plain position in the menu, so a separator among the modes
        // would shift those after it.
        for (int i = 0; i < items.size(); ++i)
            connect(items.at(i), &QAction::triggered, this, [this, i] { tbToolBar_ButtonMenuClick(i + 1); });
    }
    for (int i = 0; i < m_controls.mnuViewL.size(); ++i)
        connect(m_controls.mnuViewL.at(i), &QAction::triggered, this, [this, i] { mnuViewL_Click(i); });
}

// The find dialog is created on the host window, not on this pane, so it would outlive the pane if
// not deleted here. The guarded pointer is null if the window has already destroyed it.
ExplorerPane::~ExplorerPane()
{
    if (m_findDialog)
        delete m_findDialog.data();
}

// Only drags and drops that carry a local file are consumed. Everything else, Enter included, goes
// on to the widget, so ordinary editing and text drops keep working.
bool ExplorerPane::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // The key reaches the box's line first and then the box itself: one of them
        // handles it.
        const auto *key = static_cast<QKeyEvent *>(event);
        // Without this test one press of Enter could navigate twice, once for the line edit and
        // once for the box.
        if (watched != m_controls.AddCombo->lineEdit())
            break;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            AddCombo_KeyPress(13);
            // The key goes on to the box, which has nothing to add to its list.
        }
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // A drag-enter event is derived from the drag-move event in Qt, so one cast serves both
        // cases.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (firstDroppedFile(drag->mimeData())) {
            drag->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (firstDroppedFile(drop->mimeData())) {
            AddCombo_OLEDragDrop(drop->mimeData());
            drop->acceptProposedAction();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// ---- address box ---------------------------------------------------------------------

void ExplorerPane::AddCombo_KeyPress(int keyAscii)
{
    // 13 is the carriage return code; the event filter sends it for the main Enter key and the
    // keypad's alike.
    if (keyAscii != 13)
        return;
    DispatchControl *ex = m_host.ExV1();
    // Stops a navigation still under way before the new one is asked for.
    exCall(ex, ExplorerViewMember::NavigateStop);
    exCall(ex, ExplorerViewMember::NavigateTo, {m_controls.AddCombo->currentText()});
}

void ExplorerPane::AddCombo_OLEDragDrop(const QMimeData *data)
{
    const std::optional<QString> path = firstDroppedFile(data);
    if (!path)
        return;
    // Nothing is navigated until Enter is pressed.
    m_controls.AddCombo->setEditText(*path);
    // Puts the focus in the box so that the Enter the user presses next is the one that navigates.
    m_controls.AddCombo->setFocus();
}

bool ExplorerPane::isAddressBoxActive() const
{
    const QWidget *focus = QApplication::focusWidget();
    QComboBox *box = m_controls.AddCombo;
    // The focus normally sits in the line edit inside the box, so testing the box alone would miss
    // it. The edit commands use this answer to choose between text and files.
    return focus && box && (focus == box || box->isAncestorOf(focus));
}

// ---- explorer events -----------------------------------------------------------------

void ExplorerPane::ExV1_NavigateComplete(const QString &DisplayName, const QString &Path)
{
    // The remembered mode applies to every new folder.
    const int mode = checkedViewMode();
    // No ticked mode gives -1, and the view is then left as it is.
    if (mode >= 0)
        mnuViewL_Click(mode);
    // A folder without a path is remembered by its display name. The last path may therefore be no
    // real path, which is why Find_Click tests it before using it.
    m_lastPath = Path.isEmpty() ? DisplayName : Path;
    m_controls.AddCombo->setEditText(m_lastPath);
}

// ---- view modes --------------------------------------------------------------------------

std::optional<int> ExplorerPane::viewValueOfMode(int index)
{
    // An index outside the table gives nullopt, which lets callers pass a computed index such as
    // -1 without a check.
    if (index < 0 || index >= int(std::size(ViewValues)))
        return std::nullopt;
    return ViewValues[index];
}

int ExplorerPane::checkedViewMode() const
{
    for (int i = 0; i < m_controls.mnuViewL.size(); ++i)
        if (m_controls.mnuViewL.at(i)->isChecked())
            return i;
    return -1;
}

// Sets the view and leaves exactly this mode ticked among the menu items. An invalid index returns
// before the ticks are touched, so the earlier mode survives. Changing a tick emits no triggered
// signal, so this does not call itself again.
void ExplorerPane::mnuViewL_Click(int index)
{
    const std::optional<int> value = viewValueOfMode(index);
    if (!value)
        return;
    for (QAction *mode : std::as_const(m_controls.mnuViewL))
        mode->setChecked(false);
    exPut(m_host.ExV1(), ExplorerViewMember::View, *value);
    // A checkable item flips its own tick when clicked, so choosing the current mode would untick
    // it; setting the tick here restores it. The bound is tested because the menu may have fewer
    // items than there are modes.
    if (index < m_controls.mnuViewL.size())
        m_controls.mnuViewL.at(index)->setChecked(true);
}

void ExplorerPane::nextViewMode()
{
    const int mode = checkedViewMode();
    // Goes round the four modes: 1 leads to 2, 3 leads back to 0, and -1 for no ticked mode leads
    // to 0.
    mnuViewL_Click(mode >= 3 ? 0 : mode + 1);
}

void ExplorerPane::tbToolBar_ButtonMenuClick(int itemIndex)
{
    mnuViewL_Click(itemIndex - 1);
}

// ---- tool bar ----------------------------------------------------------------------------

void ExplorerPane::tbToolBar_ButtonClick(const QString &key)
{
    // Buttons are told apart by their key; a key not listed here does nothing.
    DispatchControl *ex = m_host.ExV1();
    if (key == QLatin1String("Back"))
        exCall(ex, ExplorerViewMember::NavigateBack);
    else if (key == QLatin1String("Forward"))
        exCall(ex, ExplorerViewMember::NavigateForward);
    else if (key == QLatin1String("Up"))
        goUp();
    else if (key == QLatin1String("Stop"))
        exCall(ex, ExplorerViewMember::NavigateStop);
    else if (key == QLatin1String("Refresh"))
        m_host.RefreshAll();
    else if (key == QLatin1String("New"))
        NewFolder_Click();
    else if (key == QLatin1String("Cut"))
        Cut_Click();
    else if (key == QLatin1String("Copy"))
        Copy_Click();
    else if (key == QLatin1String("Paste"))
        Paste_Click();
    else if (key == QLatin1String("Delete"))
        Del_Click();
    else if (key == QLatin1String("Properties"))
        Prop_Click();
    else if (key == QLatin1String("OpenTXT"))
        OpenTXT();
    else if (key == QLatin1String("Views"))
        nextViewMode();
}

QObject *ExplorerPane::folderTree() const
{
    // Null when the control is missing, the read fails or the value is not an object, so callers
    // need just one check.
    return exGet(m_host.ExV1(), ExplorerViewMember::FolderTreeview).value<QObject *>();
}

void ExplorerPane::goUp()
{
    // The tree selects the parent of its selected folder and the explorer follows
    // the tree. The top folder has no parent: nothing happens.
    QObject *tree = folderTree();
    if (!tree)
        return;
    const QVariant selected = tree->property("SelectedFolder");
    if (auto *folder = selected.value<QObject *>()) {
        // A tree that hands out folder objects: select the parent object.
        if (auto *parent = folder->property("ParentFolder").value<QObject *>())
            parent->setProperty("Selected", true);
        // Returns even when there is no parent, so a tree with folder objects does not fall
        // through to the path handling below.
        return;
    }
    const QString path = selected.toString();
    // A display name or an empty selection is no full path and has no parent that could be worked
    // out.
    if (!QDir::isAbsolutePath(path))
        return;
    // Cleaning first drops a trailing slash, which would otherwise make the folder its own parent:
    // "/home/u/docs/" becomes "/home/u/docs", whose parent is "/home/u".
    const QString parent = QFileInfo(QDir::cleanPath(path)).path();
    // The parent of "/" is "/" again, so at the root nothing is selected.
    if (parent.isEmpty() || QDir::cleanPath(parent) == QDir::cleanPath(path))
        return;
    tree->setProperty("SelectedFolder", parent);
}

// ---- shell file commands ---------------------------------------------------------------

std::optional<QString> ExplorerPane::shellCaption(const QString &verb)
{
    // The ampersands are part of the text handed to the control. A verb that is not in the table
    // gives nullopt, and PMComm then does nothing.
    static const std::pair<const char *, const char *> captions[] = {
        {"Cut", "Cu&t"}, {"Copy", "&Copy"}, {"Paste", "&Paste"}, {"Properties", "P&roperties"}, {"Delete", "&Delete"},
    };
    for (const auto &[word, caption] : captions)
        if (verb == QLatin1String(word))
            return QString::fromLatin1(caption);
    return std::nullopt;
}

void ExplorerPane::PMComm(const QString &Folder, const QString &Verb)
{
    // The folder has no influence on the command; only the caption found for the verb is sent to
    // the control.
    Q_UNUSED(Folder)
    DispatchControl *ex = m_host.ExV1();
    // A document shown in the pane has no shell file commands.
    if (exCall(ex, ExplorerViewMember::InWebView).toBool())
        return;
    const std::optional<QString> caption = shellCaption(Verb);
    if (!caption)
        return;
    exCall(ex, ExplorerViewMember::ExProc, {*caption});
}

QString ExplorerPane::selectedFolder() const
{
    return exGet(m_host.ExV1(), ExplorerViewMember::SelectedFolder).toString();
}

void ExplorerPane::Cut_Click()
{
    if (isAddressBoxActive()) {
        if (QLineEdit *edit = m_controls.AddCombo->lineEdit())
            edit->cut();
        // Returns even if the box has no line edit, so cutting with the focus in the address box
        // cannot reach the selected files.
        return;
    }
    PMComm(selectedFolder(), QStringLiteral("Cut"));
}

void ExplorerPane::Copy_Click()
{
    if (isAddressBoxActive()) {
        if (QLineEdit *edit = m_controls.AddCombo->lineEdit())
            edit->copy();
        return;
    }
    PMComm(selectedFolder(), QStringLiteral("Copy"));
}

void ExplorerPane::Paste_Click()
{
    if (isAddressBoxActive()) {
        if (QLineEdit *edit = m_controls.AddCombo->lineEdit())
            edit->paste();
        return;
    }
    PMComm(selectedFolder(), QStringLiteral("Paste"));
}

void ExplorerPane::Del_Click()
{
    PMComm(selectedFolder(), QStringLiteral("Delete"));
}

void ExplorerPane::Prop_Click()
{
    PMComm(selectedFolder(), QStringLiteral("Properties"));
}

void ExplorerPane::SelectAll_Click()
{
    if (isAddressBoxActive()) {
        if (QLineEdit *edit = m_controls.AddCombo->lineEdit())
            edit->setSelection(0, edit->text().size());
        // As with cutting, the focus alone decides: the file list's selection stays untouched
        // while the address box is active.
        return;
    }
    exCall(m_host.ExV1(), ExplorerViewMember::LVSelectAll);
}

// ---- other commands ----------------------------------------------------------------------

std::optional<QString> ExplorerPane::folderOnDisk(const QString &folder) const
{
    // The tree names special folders by their display names; only the desktop has a
    // folder the program knows. Any other name that is no full path is a virtual
    // folder: taken as a path it would be relative to the program's working folder.
    if (folder == QLatin1String("Desktop"))
        return m_host.DesktopPath().isEmpty() ? std::nullopt : std::optional<QString>(m_host.DesktopPath());
    // The tree's own top entries stand for real folders.
    if (folder == QLatin1String(shelvix::HomeFolderEntry))
        return QDir::homePath();
    if (folder == QLatin1String(shelvix::FileSystemEntry))
        return QDir::rootPath();
    if (QDir::isAbsolutePath(folder))
        return folder;
    return std::nullopt;
}

// Asks for a name and makes one folder of that name in the shown folder. Failures are thrown as
// QvError and caught in the same method, so they share one message form, such as "Error: Path not
// found (76)" followed by the note that nothing was created.
void ExplorerPane::NewFolder_Click()
{
    const QString shown = selectedFolder();
    QString base = shown;
    // The slash is added only when it is missing, so the root stays "/" and does not become "//".
    if (!base.endsWith(u'/'))
        base += u'/';
    const std::optional<QString> name = UiPrompts::instance().inputBox(
        QStringLiteral("\nCurrent Folder:\n\n") + shown, QStringLiteral("New Folder"), QStringLiteral("New Folder"));
    // Cancelling and confirming an empty name both end the command without a message.
    if (!name || name->isEmpty())
        return;
    try {
        if (!QDir::isAbsolutePath(shown))
            throw QvError(QStringLiteral("Path not found"), 76);
        // One name, made in the shown folder and nowhere else.
        if (*name == QLatin1String(".") || *name == QLatin1String("..") || name->contains(u'/') ||
            name->contains(QChar(0)))
            throw QvError(QStringLiteral("Bad file name or number"), 52);
        const QFileInfo target(base + *name);
        // exists() follows links and is false for a link whose target is gone. The second test
        // catches such a link, which takes up the name all the same.
        if (target.exists() || target.isSymLink()) {
            showMessage(QStringLiteral("Folder \"") + *name + QStringLiteral("\" Already Exist!\n\nPlease Specify A Different Name."),
                        MsgIcon::Exclamation);
            return;
        }
        // mkdir makes the last level only and does not create missing parents, so it fails if the
        // shown folder has disappeared.
        if (!QDir().mkdir(target.filePath())) {
            // A folder removed since it was shown has no path left to make the new one in.
            if (!QFileInfo(shown).isDir())
                throw QvError(QStringLiteral("Path not found"), 76);
            throw QvError(QStringLiteral("Path/File access error"), 75);
        }
    } catch (const QvError &e) {
        showMessage(QStringLiteral("Error: ") + e.description() + QStringLiteral(" (") + QString::number(e.number()) +
                        QStringLiteral(")\n\nNew Folder Was Not Created!"),
                    MsgIcon::Critical);
        return;
    }
    // Reached only after the folder was made; the refresh lets the view pick it up.
    exCall(m_host.ExV1(), ExplorerViewMember::Refresh);
}

// Splits the argument text first and puts the folder in afterwards. With -d "%1" -r and the folder
// /home/u/my docs the result is three arguments, the second being the whole path with its space.
// Empty argument text passes the folder alone, and a blank program name means there is no tool.
std::optional<std::pair<QString, QStringList>> ExplorerPane::findToolCommand(const QString &program,
                                                                             const QString &argumentText,
                                                                             const QString &folder)
{
    if (program.trimmed().isEmpty())
        return std::nullopt;
    QStringList arguments = QProcess::splitCommand(argumentText.isEmpty() ? QStringLiteral("%1") : argumentText);
    // The folder fills an argument; it never becomes more of them.
    for (QString &argument : arguments)
        argument.replace(QLatin1String("%1"), folder);
    return std::make_pair(program.trimmed(), arguments);
}

void ExplorerPane::Find_Click()
{
    // Three choices in order: the selected folder if it is on disk, the last path if it is a full
    // path, and otherwise the home folder.
    const QString folder = folderOnDisk(selectedFolder()).value_or(
        QDir::isAbsolutePath(m_lastPath) ? m_lastPath : QDir::homePath());
    const auto tool = findToolCommand(m_host.regSetting(QStringLiteral("Settings"), QStringLiteral("FindTool"), QString()),
                                      m_host.regSetting(QStringLiteral("Settings"), QStringLiteral("FindToolArgs"), QString()),
                                      folder);
    // The command ends here only if the tool really started.
    if (tool && m_startProcess && m_startProcess(tool->first, tool->second))
        return;
    // Without a tool of the user's own (or when it would not start) the program's own
    // find dialog searches the folder.
    if (!m_findDialog) {
        // Created on first use and kept, so the signal is connected once for each dialog. If the
        // dialog has been destroyed meanwhile, the guarded pointer is null and a new one is made.
        m_findDialog = new FindFilesDialog(m_host.hostWindow());
        connect(m_findDialog, &FindFilesDialog::openRequested, this, &ExplorerPane::openFile);
    }
    m_findDialog->setFolder(folder);
    // An installed runner takes the place of showing the dialog on the screen.
    if (m_findRunner) {
        m_findRunner(*m_findDialog);
    } else {
        m_findDialog->show();
        // The kept dialog may already be open behind other windows, where show alone would not
        // bring it forward.
        m_findDialog->raise();
        m_findDialog->activateWindow();
    }
}

void ExplorerPane::openFile(const QString &path)
{
    // A folder is navigated to and a file is opened; a path that is neither, such as a file
    // deleted since the search found it, is ignored.
    const QFileInfo info(path);
    if (info.isDir()) {
        exCall(m_host.ExV1(), ExplorerViewMember::NavigateTo, {path});
        return;
    }
    if (!info.isFile())
        return;
    // The extension is compared in upper case, so "a.qvf" opens as a job just as "a.QVF" does.
    if (GetExtensionUpper(path) == QLatin1String("QVF"))
        m_host.LoadNewJob(path);
    else
        m_host.LoadNewDoc(path);
}

void ExplorerPane::refreshFolderTree()
{
    // The method is looked up by name at run time, so the tree's class need not be known here.
    if (QObject *tree = folderTree())
        QMetaObject::invokeMethod(tree, "Refresh");
}

void ExplorerPane::MapNet_Click()
{
    m_host.showMapNetworkDrive();
    // The host returns no result, so the tree is refreshed whether or not a drive was mapped.
    refreshFolderTree();
}

void ExplorerPane::DiscNet_Click()
{
    m_host.showDisconnectNetworkDrive();
    refreshFolderTree();
}

// Offers the rename tool only for a folder on disk that holds something; a virtual folder and an
// empty one get the same message.
void ExplorerPane::Rename_Click()
{
    const std::optional<QString> folder = folderOnDisk(selectedFolder());
    // The tool renames what is in the folder: it needs a real folder with an entry.
    const bool holdsEntries =
        folder && !QDir(*folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
    if (holdsEntries) {
        m_host.showRenameTool(*folder);
        return;
    }
    showMessage(QStringLiteral("Current Folder Is Empty Or Is Virtual Folder."), MsgIcon::Information);
}

// Opens each selected file in the list, jobs in the task editor and others as documents. An item
// whose state or path cannot be read is skipped, and the rest are still tried.
void ExplorerPane::OpenTXT()
{
    DispatchControl *ex = m_host.ExV1();
    // A failed read gives 0, so the loop does not run without a control. The count is taken once,
    // before any file is opened.
    const int count = exGet(ex, ExplorerViewMember::LVItemCount).toInt();
    for (int i = 0; i < count; ++i) {
        DispResult status = DispResult::Ok;
        const bool selected = exCall(ex, ExplorerViewMember::LVIfSelected, {i}, &status).toBool();
        if (status != DispResult::Ok || !selected)
            continue;
        const QString path = exCall(ex, ExplorerViewMember::LVGetPath, {i}, &status).toString();
        if (status != DispResult::Ok || path.isEmpty())
            continue;
        // Folders are skipped: only files open in an editor.
        if (!QFileInfo(path).isFile())
            continue;
        if (GetExtensionUpper(path) == QLatin1String("QVF"))
            m_host.LoadNewJob(path);
        else
            m_host.LoadNewDoc(path);
    }
}

// Null until Find_Click has first needed the dialog, and again once the dialog is destroyed.
FindFilesDialog *ExplorerPane::findDialog() const
{
    return m_findDialog.data();
}

void ExplorerPane::mnuToolsOptions_Click()
{
    m_host.showOptions();
}

} // namespace qv
