/*
 * Turns constant tables into the main window's tool bars. buildBar looks up the table by bar name,
 * makes one action per entry, picks its picture through imageIcon and registers it in the
 * CommandSet as bar name, colon, key. That registered name is how other code, such as
 * FileCommands::connectTo, finds the button, while barButton finds it in a built bar by the
 * action's object name. Since both use the key, keys must be unique within a bar, and changing one
 * means changing its users.
 */
#include "main_window/frame/main_bars.h"

#include "desktop/deferred_icon.h"
#include "desktop/theme_icons.h"
#include "desktop/tool_images.h"
#include "main_window/frame/command_state.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace qv {

namespace {

using S = ButtonStyle;
// One entry shared by the tables; buildBar reads only its style and moves on, so its empty key is
// never registered.
constexpr BarButtonSpec Sep{"", "", "", "", S::Separator};

constexpr BarButtonSpec ExplorerButtons[] = {
    {"Back", "", "Back", "back"},
    {"Forward", "", "Forward", "forward"},
    {"Up", "", "Up", "up"},
    Sep,
    {"Stop", "", "Stop", "stop"},
    {"Refresh", "", "Refresh", "refresh"},
    Sep,
    {"New", "", "New Folder", "new"},
    {"Cut", "", "Cut", "cut"},
    {"Copy", "", "Copy", "copy"},
    {"Paste", "", "Paste", "paste"},
    Sep,
    {"Delete", "", "Delete", "delete"},
    Sep,
    {"Properties", "", "Properties", "prop"},
    Sep,
    {"OpenTXT", "", "Open Selected Files In Editor", "open"},
    Sep,
    {"Views", "", "Change View", "view", S::DropDown},
};

// Only caption and key are used for these: buildBar makes plain menu items of them, without
// picture or tool tip.
constexpr BarButtonSpec ViewsItems[] = {
    {"Icons", "Large Icons", "", ""},
    {"SmallIcons", "Small Icons", "", ""},
    {"List", "List", "", ""},
    {"Details", "Details", "", ""},
};

// The image key "Wrap" has no picture in imageIcon, so that button shows the words "Word Wrap".
constexpr BarButtonSpec EditButtons[] = {
    {"New", "", "New Document", "new"},
    {"Open", "", "Open Document", "open"},
    {"Save", "", "Save Document", "save"},
    {"Print", "", "Print", "print"},
    Sep,
    {"Cut", "", "Cut", "cut"},
    {"Copy", "", "Copy", "copy"},
    {"Paste", "", "Paste", "paste"},
    Sep,
    {"Find", "", "Find", "find"},
    {"Wrap", "", "Word Wrap", "Wrap", S::Check},
};

// None of these image keys is in imageIcon's table, so the buttons show their tool tip texts, such
// as "Align Left". The three alignment buttons are checkable but in no action group, so checking
// one does not uncheck the others by itself.
constexpr BarButtonSpec FormatButtons[] = {
    {"Bold", "", "Bold", "Bold", S::Check},
    {"Italic", "", "Italic", "Italic", S::Check},
    {"Underline", "", "Underline", "Underline", S::Check},
    Sep,
    {"Uppercase", "", "Uppercase", "Uppercase"},
    {"Lowercase", "", "Lowercase", "Lowercase"},
    Sep,
    {"Outdent", "", "Outdent", "IndMinus"},
    {"Indent", "", "Indent", "IndPlus"},
    Sep,
    {"Left", "", "Align Left", "Left", S::Check},
    {"Center", "", "Center", "Center", S::Check},
    {"Right", "", "Align Right", "Right", S::Check},
};

// Print and Find name no image and have no caption, so they show "Print Task" and "Find" as text;
// the captioned ones show their text beside the picture.
constexpr BarButtonSpec TaskButtons[] = {
    {"Submit", "Submit", "Submit Task", "submit"},
    Sep,
    {"New", "New", "New Task", "task"},
    {"Open", "Open", "Open Task", "open"},
    {"Save", "Save", "Save Task", "save"},
    Sep,
    {"logon", "Ch Logon", "Change Logon Information", "logon"},
    {"Print", "", "Print Task", ""},
    {"Find", "", "Find", ""},
    Sep,
    {"JobView", "Reports", "Go To Reports", "report"},
};

// Keys such as "New" and "Open" recur in other bars; the bar name in front keeps them apart, as in
// "Toolbar4:New".
constexpr BarButtonSpec JobButtons[] = {
    {"New", "", "New Task", "task"},
    {"Open", "", "Open Task", "open"},
    {"Save", "", "Save Task Reports", "save"},
    {"Print", "", "Print Task Reports", "print"},
    Sep,
    {"Resume", "", "Resume Task", "run"},
    {"Hold", "", "Hold Task", "pause"},
    {"Cancel", "", "Cancel Task", "stop"},
    Sep,
    {"ViewTasks", "", "View Tasks", "task"},
    {"ViewFolders", "", "View Task Folder On Server", "gotoreports"},
    {"GoUp", "", "Go One Level Up", "lup"},
    {"GoBack", "", "Go Back", "lback"},
    {"GoForward", "", "Go Forward", "lforward"},
};

constexpr BarButtonSpec SideButtons[] = {
    {"Folders", "Folders", "", "folders"},
    {"Reports", "Task Reports", "", "reports"},
    {"Tasks", "New Task", "", "task"},
    {"Docs", " New Document", "", "new"},
    {"Open", "Open Recent", "", "recent"},
};

// The names are matched exactly by specOf, and "Toolbar5" is also tested by name in buildBar to
// get the side bar's look.
constexpr BarSpec Bars[] = {
    {"tbToolBar", ExplorerButtons}, {"Toolbar1", EditButtons}, {"Toolbar2", FormatButtons},
    {"Toolbar3", TaskButtons},      {"Toolbar4", JobButtons},  {"Toolbar5", SideButtons},
};

// The pictures of the bars: a theme icon where the desktop has one, else one of the
// style's own, else one drawn here (the style has no cut, copy, paste or print). An
// image of no picture gives none: the button then shows its tool tip text.
QIcon imageIcon(const QString &image)
{
    struct Pic
    {
        const char *image;
        const char *theme;
        QStyle::StandardPixmap fallback; // SP_CustomBase: drawn here
    };
    // Searched from the top with exact case, so "new" finds a picture and "New" would not.
    static const Pic pics[] = {
        {"back", "go-previous", QStyle::SP_ArrowBack},
        {"forward", "go-next", QStyle::SP_ArrowForward},
        {"up", "go-up", QStyle::SP_FileDialogToParent},
        {"stop", "process-stop", QStyle::SP_BrowserStop},
        {"refresh", "view-refresh", QStyle::SP_BrowserReload},
        {"new", "document-new", QStyle::SP_FileIcon},
        {"cut", "edit-cut", QStyle::SP_CustomBase},
        {"copy", "edit-copy", QStyle::SP_CustomBase},
        {"paste", "edit-paste", QStyle::SP_CustomBase},
        {"delete", "edit-delete", QStyle::SP_TrashIcon},
        {"prop", "document-properties", QStyle::SP_FileDialogInfoView},
        {"open", "document-open", QStyle::SP_DialogOpenButton},
        {"view", "view-list-details", QStyle::SP_FileDialogDetailedView},
        {"save", "document-save", QStyle::SP_DialogSaveButton},
        {"print", "document-print", QStyle::SP_CustomBase},
        {"find", "edit-find", QStyle::SP_FileDialogContentsView},
        {"task", "x-office-document", QStyle::SP_FileDialogDetailedView},
        {"submit", "mail-send", QStyle::SP_ArrowRight},
        {"logon", "system-users", QStyle::SP_DialogApplyButton},
        {"report", "x-office-spreadsheet", QStyle::SP_FileDialogListView},
        {"run", "media-playback-start", QStyle::SP_MediaPlay},
        {"pause", "media-playback-pause", QStyle::SP_MediaPause},
        {"gotoreports", "folder-remote", QStyle::SP_DriveNetIcon},
        {"lup", "go-up", QStyle::SP_FileDialogToParent},
        {"lback", "go-previous", QStyle::SP_ArrowBack},
        {"lforward", "go-next", QStyle::SP_ArrowForward},
        {"folders", "folder", QStyle::SP_DirIcon},
        {"reports", "x-office-spreadsheet", QStyle::SP_FileDialogListView},
        {"recent", "document-open-recent", QStyle::SP_DirOpenIcon},
    };
    for (const Pic &pic : pics) {
        if (image != QLatin1String(pic.image))
            continue;
        const QString theme = QLatin1String(pic.theme);
        // SP_CustomBase is only a marker here and no picture of the style, so this case must
        // branch off before standardIcon could be asked for it.
        if (pic.fallback == QStyle::SP_CustomBase)
            return ToolImages::themed(theme);
        // Copied for the lambda, which runs after this call has returned.
        const QStyle::StandardPixmap fallback = pic.fallback;
        // Made when first drawn: the style's own pictures are decoded from files, and
        // most bars are hidden when the window first shows. Made again when the desktop's
        // icon theme changes, so that a button never keeps the old theme's picture. Never
        // null: the theme has the picture, or the style has one.
        return DeferredIcon(
            [theme, fallback] { return ThemeIcons::icon(theme, QApplication::style()->standardIcon(fallback)); }, 0,
            DeferredIconEngine::Keep::WhileThemeSame);
    }
    return {};
}

std::span<const BarButtonSpec> specOf(const QString &name)
{
    for (const BarSpec &bar : Bars)
        if (name == QLatin1String(bar.name))
            return bar.buttons;
    // An unknown name gives an empty span, so buildBar returns a bar without buttons instead of
    // failing.
    return {};
}

} // namespace

std::span<const BarSpec> mainBarSpecs()
{
    return Bars;
}

std::span<const BarButtonSpec> viewsDropDownSpecs()
{
    return ViewsItems;
}

QToolBar *buildBar(const QString &name, QWidget *parent, CommandSet &commands)
{
    auto *bar = new QToolBar(parent);
    bar->setObjectName(name);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 16));
    const bool sideBar = name == QLatin1String("Toolbar5");
    bar->setToolButtonStyle(sideBar ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    if (sideBar) {
        bar->setOrientation(Qt::Vertical);
        bar->setIconSize(QSize(24, 24));
    }
    for (const BarButtonSpec &entry : specOf(name)) {
        if (entry.style == ButtonStyle::Separator) {
            bar->addSeparator();
            continue;
        }
        const QString key = QLatin1String(entry.key);
        const QString caption = QString::fromLatin1(entry.caption);
        const QIcon icon = imageIcon(QLatin1String(entry.image));
        // A button without caption and without picture would be invisible; it shows
        // its tool tip text instead.
        const QString text = !caption.isEmpty() ? caption
                             : icon.isNull()    ? QString::fromLatin1(entry.toolTip)
                                                : QString();
        // The bar owns its actions, so the pointers handed to the command set below hold only
        // while the bar lives.
        auto *action = new QAction(icon, text, bar);
        action->setObjectName(key);
        if (*entry.toolTip)
            action->setToolTip(QString::fromLatin1(entry.toolTip));
        if (entry.style == ButtonStyle::Check)
            action->setCheckable(true);
        // The action has to be in the bar before widgetForAction is asked below, since the bar
        // makes the button at this point.
        bar->addAction(action);
        if (entry.style == ButtonStyle::DropDown) {
            auto *menu = new QMenu(bar);
            menu->setObjectName(key + QStringLiteral("Menu"));
            // Any drop-down entry gets the Views items. They are not registered in the command
            // set; they are reached through the menu and their object names.
            for (const BarButtonSpec &item : ViewsItems) {
                QAction *sub = menu->addAction(QString::fromLatin1(item.caption));
                sub->setObjectName(QLatin1String(item.key));
            }
            action->setMenu(menu);
            // The arrow opens the menu, while a click on the button itself still triggers its own
            // action.
            if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action)))
                button->setPopupMode(QToolButton::MenuButtonPopup);
        }
        // Save in Toolbar1 thus shows just its picture, while Print in Toolbar3, which has none,
        // keeps its text.
        if (!sideBar && caption.isEmpty() && !icon.isNull())
            if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action)))
                button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        commands.add(name + QLatin1Char(':') + key, action);
    }
    return bar;
}

// Looks through the bar's own actions only, so drop-down items are not found. Separators are
// actions with an empty object name, so an empty key would return the first of them.
QAction *barButton(const QToolBar *bar, const QString &key)
{
    if (!bar)
        return nullptr;
    for (QAction *action : bar->actions())
        if (action->objectName() == key)
            return action;
    return nullptr;
}

} // namespace qv
