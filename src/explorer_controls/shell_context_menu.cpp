/*
 * Builds a menu for a fixed target on construction and ties each caption to a ShellVerbs call or
 * to a handler of the owning view. Which items are enabled is settled once, in build(), from the
 * target and the clipboard at that moment. Choosing an item in exec() and naming it in
 * runByCaption() both trigger the same action.
 */
#include "explorer_controls/shell_context_menu.h"

#include "explorer_controls/shell_verbs.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace qv::shelvix {

ShellContextMenu::ShellContextMenu(Target target, Handlers handlers, QObject *parent)
    : QObject(parent)
    , m_target(std::move(target))
    , m_handlers(std::move(handlers))
    , m_menu(new QMenu)
{
    m_menu->setObjectName(QStringLiteral("ShellContextMenu"));
    build();
}

ShellContextMenu::~ShellContextMenu()
{
    // The menu has no parent widget, so it is freed here; the QPointer is null if something else
    // deleted it first.
    delete m_menu;
}

void ShellContextMenu::addVerb(const char *caption, std::function<void()> run, bool enabled)
{
    QAction *action = m_menu->addAction(QString::fromLatin1(caption));
    // Ids count up from 1 in the order of adding, which leaves 0 free to mean "no item".
    action->setData(m_nextId++);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
}

void ShellContextMenu::build()
{
    const bool items = !m_target.items.isEmpty();
    const bool canPaste = !ShellVerbs::clipboardFiles().paths.isEmpty() && !m_target.pasteInto.isEmpty();
    auto paste = [this] {
        // An empty result means nothing was pasted, so the view is not told of a change.
        if (!ShellVerbs::paste(m_target.pasteInto).isEmpty())
            finished();
    };
    auto newFolder = [this] {
        const QString created = ShellVerbs::newFolder(m_target.folder);
        if (created.isEmpty())
            return;
        // The general change is reported first, so a view that lists its folder again on it
        // already has the new folder when folderCreated names it.
        finished();
        if (m_handlers.folderCreated)
            m_handlers.folderCreated(created);
    };
    if (items) {
        addVerb(OpenCaption, [this] { open(); });
        // Takes the action added last, so this must come before the separator is added.
        m_menu->setDefaultAction(m_menu->actions().constLast());
        m_menu->addSeparator();
        addVerb(CutCaption, [this] { ShellVerbs::copyToClipboard(m_target.items, true); });
        addVerb(CopyCaption, [this] { ShellVerbs::copyToClipboard(m_target.items, false); });
        addVerb(PasteCaption, paste, canPaste);
        m_menu->addSeparator();
        addVerb(DeleteCaption, [this] {
            ShellVerbs::moveToTrash(m_target.items);
            finished();
        });
        addVerb(RenameCaption, [this] {
            // Enabled for exactly one item, so first() is the whole selection.
            if (m_handlers.rename)
                m_handlers.rename(m_target.items.first());
        }, m_target.items.size() == 1);
        m_menu->addSeparator();
        addVerb(NewFolderCaption, newFolder, !m_target.folder.isEmpty());
    } else {
        addVerb(PasteCaption, paste, canPaste);
        addVerb(NewFolderCaption, newFolder, !m_target.folder.isEmpty());
    }
    m_menu->addSeparator();
    addVerb(PropertiesCaption, [this] {
        // On the background the properties shown are those of the folder itself.
        ShellVerbs::showProperties(m_target.items.isEmpty() ? QStringList{m_target.folder} : m_target.items);
    });
}

void ShellContextMenu::open()
{
    // The first folder found wins and nothing else opens: of a.txt, docs and b.txt, with docs a
    // folder, only docs opens. Without a folder each file is opened.
    for (const QString &path : std::as_const(m_target.items)) {
        if (QFileInfo(path).isDir()) {
            // One folder opens in the view itself.
            if (m_handlers.openFolder)
                m_handlers.openFolder(path);
            return;
        }
    }
    for (const QString &path : std::as_const(m_target.items))
        ShellVerbs::open(path);
}

void ShellContextMenu::finished()
{
    if (m_handlers.changed)
        m_handlers.changed();
}

QStringList ShellContextMenu::captions() const
{
    QStringList list;
    for (const QAction *action : m_menu->actions())
        if (!action->isSeparator())
            list << action->text();
    return list;
}

int ShellContextMenu::MenuIdByCaption(const QMenu *menu, const QString &caption)
{
    int id = 0;
    if (!menu)
        return 0;
    // The loop runs on after a match, so of two equal captions the later one's id is returned.
    for (const QAction *action : menu->actions())
        if (!action->isSeparator() && !action->text().isEmpty() && action->text() == caption)
            id = action->data().toInt();
    return id;
}

bool ShellContextMenu::runByCaption(const QString &caption)
{
    const int id = MenuIdByCaption(m_menu, caption);
    if (id == 0)
        return false;
    for (QAction *action : m_menu->actions())
        if (action->data().toInt() == id) {
            // A disabled action ignores trigger(), yet the result is still true, as it tells only
            // that the caption was found.
            action->trigger();
            break;
        }
    return true;
}

bool ShellContextMenu::exec(const QPoint &globalPos)
{
    // The verb runs while the menu's own event loop is active and may lead to this object's
    // deletion; the guard then makes the result false without touching a member.
    QPointer<ShellContextMenu> self(this);
    QAction *chosen = m_menu->exec(globalPos);
    return self && chosen;
}

} // namespace qv::shelvix
