#pragma once

#include <QMenu>

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>


namespace qv::shelvix {

// The shell's context menu of some items (or of a folder's background): its verbs under
// their usual captions, shown at the mouse or run by caption without showing it.
class ShellContextMenu final : public QObject
{
    Q_OBJECT
public:
    static constexpr const char OpenCaption[] = "&Open";
    static constexpr const char CutCaption[] = "Cu&t";
    static constexpr const char CopyCaption[] = "&Copy";
    static constexpr const char PasteCaption[] = "&Paste";
    static constexpr const char DeleteCaption[] = "&Delete";
    static constexpr const char RenameCaption[] = "Rena&me";
    static constexpr const char NewFolderCaption[] = "New &Folder";
    static constexpr const char PropertiesCaption[] = "P&roperties";

    struct Target
    {
        QStringList items; // empty: the background of `folder`
        QString folder; // the folder shown (new folders go there)
        QString pasteInto; // where Paste puts the files
    };
    // What the owning view does for the verbs that act on the view itself.
    struct Handlers
    {
        std::function<void(const QString &path)> openFolder;
        std::function<void(const QString &path)> rename;
        std::function<void(const QString &created)> folderCreated;
        std::function<void()> changed;
    };

    ShellContextMenu(Target target, Handlers handlers, QObject *parent = nullptr);
    ~ShellContextMenu() override;

    QMenu *menu() const { return m_menu; }
    QStringList captions() const;

    // The command id of the last item captioned exactly `caption` ("&" and case count);
    // 0 when there is none.
    static int MenuIdByCaption(const QMenu *menu, const QString &caption);
    // Runs the item captioned `caption`; false when no item matched.
    bool runByCaption(const QString &caption);
    // Shows the menu at `globalPos` and runs the chosen item; false when none was chosen.
    bool exec(const QPoint &globalPos);

private:
    void build();
    void addVerb(const char *caption, std::function<void()> run, bool enabled = true);
    void open();
    void finished();

    Target m_target;
    Handlers m_handlers;
    QPointer<QMenu> m_menu;
    int m_nextId = 1;
};

} // namespace qv::shelvix
