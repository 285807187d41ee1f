#include "main_window/explorer_pane/explorer_pane.h"

#include "core/ports/ui_prompts.h"
#include "main_window/frame/command_state.h"
#include "main_window/frame/explorer_host.h"
#include "main_window/frame/main_panes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>

namespace qv {

using namespace shelvix;

namespace {

constexpr int ViewValues[] = {evLargeIcons, evSmallIcons, evList, evDetails};

QString viewItemName(int index)
{
    return QStringLiteral("mnuViewL(%1)").arg(index);
}

} // namespace

ExplorerPane::ExplorerPane(MainPanes &panes, const CommandSet &commands, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_panes(panes)
    , m_commands(commands)
    , m_hooks(std::move(hooks))
{
    connectCommands();
}

int ExplorerPane::viewValueOf(int index)
{
    return index >= 0 && index < 4 ? ViewValues[index] : -1;
}

QString ExplorerPane::shellCaption(const QString &verb)
{
    static const QHash<QString, QString> captions{{QStringLiteral("Cut"), QStringLiteral("Cu&t")},
                                                  {QStringLiteral("Copy"), QStringLiteral("&Copy")},
                                                  {QStringLiteral("Paste"), QStringLiteral("&Paste")},
                                                  {QStringLiteral("Properties"), QStringLiteral("P&roperties")},
                                                  {QStringLiteral("Delete"), QStringLiteral("&Delete")}};
    return captions.value(verb);
}

DispatchControl *ExplorerPane::exV1() const
{
    return m_hooks.exV1 ? m_hooks.exV1() : nullptr;
}

QString ExplorerPane::selectedFolder() const
{
    return ExplorerHost::get(exV1(), ExplorerViewMember::SelectedFolder).toString();
}

void ExplorerPane::connectCommands()
{
    auto on = [this](const QString &name, auto slot) {
        if (QAction *a = m_commands.action(name))
            connect(a, &QAction::triggered, this, slot);
    };
    for (const char *key : {"Back", "Forward", "Up", "Stop", "Refresh", "New", "Cut", "Copy", "Paste", "Delete",
                            "Properties", "OpenTXT", "Views"}) {
        const QString k = QLatin1String(key);
        on(QStringLiteral("tbToolBar:") + k, [this, k] { tbToolBar_ButtonClick(k); });
    }
    if (QAction *views = m_commands.action(QStringLiteral("tbToolBar:Views")); views && views->menu()) {
        const QList<QAction *> items = views->menu()->actions();
        for (int i = 0; i < items.size(); ++i)
            connect(items.at(i), &QAction::triggered, this, [this, i] { tbToolBar_ButtonMenuClick(i + 1); });
    }
    for (int i = 0; i < 4; ++i)
        on(viewItemName(i), [this, i] { mnuViewL_Click(i); });
    on(QStringLiteral("mnuFileNewFolder"), [this] { NewFolder_Click(); });
    if (QComboBox *address = m_panes.AddCombo) {
        address->installEventFilter(this);
        if (address->lineEdit())
            address->lineEdit()->installEventFilter(this);
    }
}

bool ExplorerPane::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            AddCombo_KeyPress(13);
    }
    return QObject::eventFilter(watched, event);
}

void ExplorerPane::AddCombo_KeyPress(int keyCode)
{
    if (keyCode != 13)
        return;
    DispatchControl *ex = exV1();
    ExplorerHost::call(ex, ExplorerViewMember::NavigateStop);
    ExplorerHost::call(ex, ExplorerViewMember::NavigateTo, {m_panes.AddCombo->currentText()});
}

void ExplorerPane::ExV1_NavigateComplete(const QString &DisplayName, const QString &Path)
{
    const int checked = checkedViewMode();
    if (checked >= 0)
        mnuViewL_Click(checked);
    m_panes.AddCombo->setEditText(Path.isEmpty() ? DisplayName : Path);
}

int ExplorerPane::checkedViewMode() const
{
    for (int i = 0; i < 4; ++i)
        if (QAction *a = m_commands.action(viewItemName(i)); a && a->isChecked())
            return i;
    return -1;
}

void ExplorerPane::mnuViewL_Click(int index)
{
    if (viewValueOf(index) < 0)
        return;
    for (int i = 0; i < 4; ++i)
        if (QAction *a = m_commands.action(viewItemName(i)))
            a->setChecked(false);
    ExplorerHost::put(exV1(), ExplorerViewMember::View, viewValueOf(index));
    if (QAction *a = m_commands.action(viewItemName(index)))
        a->setChecked(true);
}

void ExplorerPane::tbToolBar_ButtonMenuClick(int item)
{
    mnuViewL_Click(item - 1);
}

void ExplorerPane::tbToolBar_ButtonClick(const QString &key)
{
    DispatchControl *ex = exV1();
    if (key == QLatin1String("Back"))
        ExplorerHost::call(ex, ExplorerViewMember::NavigateBack);
    else if (key == QLatin1String("Forward"))
        ExplorerHost::call(ex, ExplorerViewMember::NavigateForward);
    else if (key == QLatin1String("Up"))
        goUp();
    else if (key == QLatin1String("Stop"))
        ExplorerHost::call(ex, ExplorerViewMember::NavigateStop);
    else if (key == QLatin1String("Refresh")) {
        if (m_hooks.refreshAll)
            m_hooks.refreshAll();
    } else if (key == QLatin1String("New"))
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
        mnuViewL_Click((checkedViewMode() + 1) % 4);
}

void ExplorerPane::goUp()
{
    // The tree's parent folder: the tree selects it and the list follows. A top folder
    // (named, not a path) has no parent.
    auto *tree = ExplorerHost::get(exV1(), ExplorerViewMember::FolderTreeview).value<QObject *>();
    if (!tree)
        return;
    const QString folder = tree->property("SelectedFolder").toString();
    if (!folder.startsWith(u'/') || folder == QLatin1String("/"))
        return;
    tree->setProperty("SelectedFolder", QFileInfo(folder).absolutePath());
}

void ExplorerPane::PMComm(const QString &, const QString &Verb)
{
    DispatchControl *ex = exV1();
    if (!ex || ExplorerHost::call(ex, ExplorerViewMember::InWebView).toBool())
        return;
    const QString caption = shellCaption(Verb);
    if (caption.isEmpty())
        return;
    ExplorerHost::call(ex, ExplorerViewMember::ExProc, {caption});
}

bool ExplorerPane::addressHasFocus() const
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == m_panes.AddCombo || m_panes.AddCombo->isAncestorOf(focus));
}

void ExplorerPane::Cut_Click()
{
    if (addressHasFocus()) {
        m_panes.AddCombo->lineEdit()->cut();
        return;
    }
    PMComm(selectedFolder(), QStringLiteral("Cut"));
}

void ExplorerPane::Copy_Click()
{
    if (addressHasFocus()) {
        m_panes.AddCombo->lineEdit()->copy();
        return;
    }
    PMComm(selectedFolder(), QStringLiteral("Copy"));
}

void ExplorerPane::Paste_Click()
{
    if (addressHasFocus()) {
        m_panes.AddCombo->lineEdit()->paste();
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
    if (addressHasFocus()) {
        m_panes.AddCombo->lineEdit()->selectAll();
        return;
    }
    ExplorerHost::call(exV1(), ExplorerViewMember::LVSelectAll);
}

void ExplorerPane::NewFolder_Click()
{
    const QString folder = selectedFolder();
    QString base = folder;
    if (!base.endsWith(u'/'))
        base += u'/';
    const std::optional<QString> answer = UiPrompts::instance().inputBox(
        QStringLiteral("\nCurrent Folder:\n\n") + folder, QStringLiteral("New Folder"), QStringLiteral("New Folder"));
    if (!answer || answer->isEmpty())
        return;
    const QString name = *answer;
    // The name is one folder of the shown folder, never a path elsewhere.
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(u'/') || !base.startsWith(u'/')) {
        UiPrompts::instance().message(QStringLiteral("Error: The folder name is not valid (52)\n\nNew Folder Was Not Created!"),
                                      MsgIcon::Critical);
        return;
    }
    const QString path = base + name;
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        UiPrompts::instance().message(QStringLiteral("Folder \"%1\" Already Exist!\n\nPlease Specify A Different Name.").arg(name),
                                      MsgIcon::Exclamation);
        return;
    }
    if (!QDir().mkdir(path)) {
        UiPrompts::instance().message(QStringLiteral("Error: Path/File access error (75)\n\nNew Folder Was Not Created!"),
                                      MsgIcon::Critical);
        return;
    }
    ExplorerHost::call(exV1(), ExplorerViewMember::Refresh);
}

void ExplorerPane::OpenTXT()
{
    DispatchControl *ex = exV1();
    const int count = ExplorerHost::get(ex, ExplorerViewMember::LVItemCount).toInt();
    for (int i = 0; i < count; ++i) {
        if (!ExplorerHost::call(ex, ExplorerViewMember::LVIfSelected, {i}).toBool())
            continue;
        const QString path = ExplorerHost::call(ex, ExplorerViewMember::LVGetPath, {i}).toString();
        const QFileInfo info(path);
        if (path.isEmpty() || !info.isFile())
            continue;
        if (info.suffix().toUpper() == QLatin1String("QVF")) {
            if (m_hooks.loadNewJob)
                m_hooks.loadNewJob(path);
        } else if (m_hooks.loadNewDoc) {
            m_hooks.loadNewDoc(path);
        }
    }
}

} // namespace qv
