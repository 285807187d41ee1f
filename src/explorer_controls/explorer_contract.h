#pragma once

// The one contract between the workstation and the explorer control library
// (Shelvix). The library is a Qt plugin that the workstation finds by ProgID at
// run time; the two share nothing but this header. Calls go late-bound through
// member ids, as the controls' dispatch interfaces demand: the ids below are
// compiled into the host, so none of them may ever change.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtPlugin>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

class QUrl;
class QWidget;

namespace qv::shelvix {

// ---- Library, classes and interfaces -------------------------------------------------

inline constexpr const char LibraryName[] = "Lumiscope";
inline constexpr const char LibraryId[] = "{E0EBF214-1317-43A6-9D91-B39C3649724D}";
inline constexpr int LibraryMajorVersion = 6;
inline constexpr int LibraryMinorVersion = 0;

// The folder tree's top entries, named as the tree shows them (and as SelectedFolder
// reports them): the user's home folder in the place of the desktop, and the root.
inline constexpr const char HomeFolderEntry[] = "Home Folder";
inline constexpr const char FileSystemEntry[] = "File System";

inline constexpr const char ExplorerViewProgId[] = "Lumiscope.ExplorerView";
inline constexpr const char VorFolderViewProgId[] = "Lumiscope.VorFolderView";

inline constexpr const char ExplorerViewClassId[] = "{EBC8980A-C926-4ADD-AF1E-7F38193A052C}";
inline constexpr const char ExplorerViewInterfaceId[] = "{94A1CDDB-568D-482A-A92D-9C87E14CAA80}";
inline constexpr const char ExplorerViewEventsId[] = "{85919B0B-F034-4791-A113-769A2727ACB1}";
inline constexpr const char VorFolderViewClassId[] = "{465FBB70-A51C-426B-AFD6-320336C1BF52}";
inline constexpr const char VorFolderViewInterfaceId[] = "{C2E2C674-BE84-45C1-AF95-AD12815494A3}";
inline constexpr const char VorFolderViewEventsId[] = "{7F9ACDAC-D2C0-4FFB-AED8-CB2522F3776B}";
inline constexpr const char ViewConstantsId[] = "{76EDC9CC-0A2B-4EDC-BB61-46CEC09DBB7E}";
// The folder object that TreeviewFolderClk carries, named by id only.
inline constexpr const char FolderTreeFolderInterfaceId[] = "{7837D980-204B-4763-9361-361D77E02087}";
// The picture type of LargeIcon and SmallIcon.
inline constexpr const char PictureInterfaceId[] = "{7BF80981-BF32-101A-8BBB-00AA00300CAB}";
inline constexpr int LibraryLocale = 0x0409;

// OLE misc status of both controls: recompose on resize, cannot link inside, inside-out,
// activate when visible, set client site first.
inline constexpr quint32 ControlMiscStatus = 0x20191;

// What the library registers for each of its classes.
struct ClassInfo
{
    const char *name;
    const char *classId;
    const char *progId;
    const char *interfaceName;
    const char *interfaceId;
    const char *eventsName;
    const char *eventsId;
    int toolboxBitmap;
    quint32 miscStatus;
};

inline constexpr std::array<ClassInfo, 2> ControlClasses{{
    {"ExplorerView", ExplorerViewClassId, ExplorerViewProgId, "_ExplorerView", ExplorerViewInterfaceId,
     "__ExplorerView", ExplorerViewEventsId, 30001, ControlMiscStatus},
    {"VorFolderView", VorFolderViewClassId, VorFolderViewProgId, "_VorFolderView", VorFolderViewInterfaceId,
     "__VorFolderView", VorFolderViewEventsId, 30000, ControlMiscStatus},
}};

// List view modes of both controls. The values are those of the shell list;
// evThumbnails is only ever reported by View Get, never accepted by View Let.
enum evViewConstants : qint32 {
    evLargeIcons = 0,
    evSmallIcons = 2,
    evList = 3,
    evDetails = 1,
    evThumbnails = 0x8000,
};

// The enumeration as the type library declares it: each constant in declaration
// order, its name being its help string too.
struct ViewConstantInfo
{
    const char *name;
    evViewConstants value;
};
inline constexpr std::array<ViewConstantInfo, 5> ViewConstants{{
    {"evLargeIcons", evLargeIcons},
    {"evSmallIcons", evSmallIcons},
    {"evList", evList},
    {"evDetails", evDetails},
    {"evThumbnails", evThumbnails},
}};

// ---- Members --------------------------------------------------------------------------

using DispId = qint32;

enum class InvokeKind { Method, PropertyGet, PropertyPut };

// Automation types of parameters and results.
enum class VarType { Empty, Boolean, String, Byte, Long, Integer, Single, Object, Picture, Variant, ViewConstants };

struct ParamInfo
{
    const char *name; // nullptr: the parameter has no name
    VarType type;
    bool byRef = false; // declared in/out: an event handler may change it
};

struct MemberInfo
{
    int slot; // 1-based dispatch and vtable order
    DispId id;
    const char *name;
    InvokeKind kind;
    std::array<ParamInfo, 2> params;
    int paramCount;
    VarType result;
};

struct EventInfo
{
    DispId id;
    const char *name;
    std::array<ParamInfo, 4> params;
    int paramCount;
};

namespace ExplorerViewMember {
inline constexpr DispId FolderTreeview = 0x6803000C;
inline constexpr DispId WebBrowser = 0x6803000B;
inline constexpr DispId ContextMenu = 0x6803000A;
inline constexpr DispId Enabled = 0x68030009;
inline constexpr DispId SelectedFolder = 0x68030008;
inline constexpr DispId ShellVersion = 0x68030007;
inline constexpr DispId SplitPercent = 0x68030006;
inline constexpr DispId View = 0x68030005;
inline constexpr DispId LargeIcon = 0x68030004;
inline constexpr DispId SmallIcon = 0x68030003;
inline constexpr DispId CancelSplit = 0x60030020;
inline constexpr DispId CanNavigateBack = 0x60030021;
inline constexpr DispId CanNavigateForward = 0x60030022;
inline constexpr DispId Refresh = 0x60030023;
inline constexpr DispId NavigateTo = 0x60030024;
inline constexpr DispId NavigateBack = 0x60030025;
inline constexpr DispId NavigateForward = 0x60030026;
inline constexpr DispId NavigateStop = 0x60030027;
inline constexpr DispId InWebView = 0x60030028;
inline constexpr DispId LVItemCount = 0x68030002;
inline constexpr DispId LVSelItem = 0x68030001;
inline constexpr DispId LVIfSelected = 0x6003003E;
inline constexpr DispId LVGetText = 0x68030000;
inline constexpr DispId HwndList = 0x6003003F;
inline constexpr DispId HwndTree = 0x60030040;
inline constexpr DispId ActiveTree = 0x60030041;
inline constexpr DispId ResSS = 0x60030042;
inline constexpr DispId GetMenuID = 0x60030043;
inline constexpr DispId ExProc = 0x60030044;
inline constexpr DispId LVGetPath = 0x60030045;
inline constexpr DispId LVSelectAll = 0x60030046;
} // namespace ExplorerViewMember

namespace ExplorerViewEvent {
inline constexpr DispId NavigateComplete = 1;
inline constexpr DispId ListviewClk = 2;
inline constexpr DispId TreeviewFolderClk = 3;
inline constexpr DispId TreeviewClk = 4;
inline constexpr DispId ListGotFocus = 5;
inline constexpr DispId TreeGotFocus = 6;
} // namespace ExplorerViewEvent

namespace VorFolderViewMember {
inline constexpr DispId WebFilter = 0x40030010;
inline constexpr DispId FolderPath = 0x68030006;
inline constexpr DispId GoUp = 0x6003000F;
inline constexpr DispId GoBack = 0x60030010;
inline constexpr DispId GoForward = 0x60030011;
inline constexpr DispId InWebView = 0x60030016;
inline constexpr DispId HwndList = 0x60030019;
inline constexpr DispId View = 0x68030000;
} // namespace VorFolderViewMember

namespace VorFolderViewEvent {
inline constexpr DispId NavigateComplete = 1;
} // namespace VorFolderViewEvent

namespace detail {
using K = InvokeKind;
using T = VarType;
inline constexpr ParamInfo none{nullptr, T::Empty};
} // namespace detail

// _ExplorerView, in slot order.
inline constexpr std::array<MemberInfo, 36> ExplorerViewMembers{{
    {1, ExplorerViewMember::FolderTreeview, "FolderTreeview", detail::K::PropertyGet, {}, 0, detail::T::Object},
    {2, ExplorerViewMember::WebBrowser, "WebBrowser", detail::K::PropertyGet, {}, 0, detail::T::Object},
    {3, ExplorerViewMember::ContextMenu, "ContextMenu", detail::K::PropertyGet, {}, 0, detail::T::Boolean},
    {4, ExplorerViewMember::ContextMenu, "ContextMenu", detail::K::PropertyPut, {{{"fContextMenu", detail::T::Boolean, true}}}, 1, detail::T::Empty},
    {5, ExplorerViewMember::Enabled, "Enabled", detail::K::PropertyGet, {}, 0, detail::T::Boolean},
    {6, ExplorerViewMember::Enabled, "Enabled", detail::K::PropertyPut, {{{"fEnable", detail::T::Boolean, true}}}, 1, detail::T::Empty},
    {7, ExplorerViewMember::SelectedFolder, "SelectedFolder", detail::K::PropertyGet, {}, 0, detail::T::String},
    {8, ExplorerViewMember::SelectedFolder, "SelectedFolder", detail::K::PropertyPut, {{{"sFolder", detail::T::String, true}}}, 1, detail::T::Empty},
    {9, ExplorerViewMember::ShellVersion, "ShellVersion", detail::K::PropertyGet, {}, 0, detail::T::Single},
    {10, ExplorerViewMember::SplitPercent, "SplitPercent", detail::K::PropertyGet, {}, 0, detail::T::Byte},
    {11, ExplorerViewMember::SplitPercent, "SplitPercent", detail::K::PropertyPut, {{{"bSplitPercent", detail::T::Byte, true}}}, 1, detail::T::Empty},
    {12, ExplorerViewMember::View, "View", detail::K::PropertyGet, {}, 0, detail::T::ViewConstants},
    {13, ExplorerViewMember::View, "View", detail::K::PropertyPut, {{{"dwView", detail::T::ViewConstants, true}}}, 1, detail::T::Empty},
    {14, ExplorerViewMember::LargeIcon, "LargeIcon", detail::K::PropertyGet, {}, 0, detail::T::Picture},
    {15, ExplorerViewMember::SmallIcon, "SmallIcon", detail::K::PropertyGet, {}, 0, detail::T::Picture},
    {16, ExplorerViewMember::CancelSplit, "CancelSplit", detail::K::Method, {}, 0, detail::T::Empty},
    {17, ExplorerViewMember::CanNavigateBack, "CanNavigateBack", detail::K::Method, {}, 0, detail::T::Boolean},
    {18, ExplorerViewMember::CanNavigateForward, "CanNavigateForward", detail::K::Method, {}, 0, detail::T::Boolean},
    {19, ExplorerViewMember::Refresh, "Refresh", detail::K::Method, {}, 0, detail::T::Empty},
    {20, ExplorerViewMember::NavigateTo, "NavigateTo", detail::K::Method, {{{"sURL", detail::T::String, true}}}, 1, detail::T::Empty},
    {21, ExplorerViewMember::NavigateBack, "NavigateBack", detail::K::Method, {}, 0, detail::T::Empty},
    {22, ExplorerViewMember::NavigateForward, "NavigateForward", detail::K::Method, {}, 0, detail::T::Empty},
    {23, ExplorerViewMember::NavigateStop, "NavigateStop", detail::K::Method, {}, 0, detail::T::Empty},
    {24, ExplorerViewMember::InWebView, "InWebView", detail::K::Method, {}, 0, detail::T::Boolean},
    {25, ExplorerViewMember::LVItemCount, "LVItemCount", detail::K::PropertyGet, {}, 0, detail::T::Long},
    {26, ExplorerViewMember::LVSelItem, "LVSelItem", detail::K::PropertyGet, {}, 0, detail::T::Long},
    {27, ExplorerViewMember::LVIfSelected, "LVIfSelected", detail::K::Method, {{{"ID", detail::T::Long, true}}}, 1, detail::T::Boolean},
    {28, ExplorerViewMember::LVGetText, "LVGetText", detail::K::PropertyGet, {{{"Item", detail::T::Long, true}, {"SubI", detail::T::Long, true}}}, 2, detail::T::String},
    {29, ExplorerViewMember::HwndList, "HwndList", detail::K::Method, {}, 0, detail::T::Long},
    {30, ExplorerViewMember::HwndTree, "HwndTree", detail::K::Method, {}, 0, detail::T::Long},
    {31, ExplorerViewMember::ActiveTree, "ActiveTree", detail::K::Method, {}, 0, detail::T::Boolean},
    {32, ExplorerViewMember::ResSS, "ResSS", detail::K::Method, {{{"ID", detail::T::Long, true}}}, 1, detail::T::String},
    {33, ExplorerViewMember::GetMenuID, "GetMenuID", detail::K::Method, {{{"hmenuParam", detail::T::Long, true}, {"Res", detail::T::String, true}}}, 2, detail::T::Long},
    {34, ExplorerViewMember::ExProc, "ExProc", detail::K::Method, {{{"Comm", detail::T::String, true}}}, 1, detail::T::Boolean},
    {35, ExplorerViewMember::LVGetPath, "LVGetPath", detail::K::Method, {{{"Item", detail::T::Long, true}}}, 1, detail::T::String},
    {36, ExplorerViewMember::LVSelectAll, "LVSelectAll", detail::K::Method, {}, 0, detail::T::Variant},
}};

// __ExplorerView.
inline constexpr std::array<EventInfo, 6> ExplorerViewEvents{{
    {ExplorerViewEvent::NavigateComplete, "NavigateComplete", {{{"DisplayName", detail::T::String}, {"Path", detail::T::String}}}, 2},
    {ExplorerViewEvent::ListviewClk, "ListviewClk", {}, 0},
    {ExplorerViewEvent::TreeviewFolderClk, "TreeviewFolderClk", {{{"Folder", detail::T::Object}}}, 1},
    {ExplorerViewEvent::TreeviewClk, "TreeviewClk", {{{"Button", detail::T::Integer, true}, {"Shift", detail::T::Integer, true}, {"x", detail::T::Single, true}, {"y", detail::T::Single, true}}}, 4},
    {ExplorerViewEvent::ListGotFocus, "ListGotFocus", {}, 0},
    {ExplorerViewEvent::TreeGotFocus, "TreeGotFocus", {}, 0},
}};

// _VorFolderView, in slot order.
inline constexpr std::array<MemberInfo, 11> VorFolderViewMembers{{
    {1, VorFolderViewMember::WebFilter, "WebFilter", detail::K::PropertyGet, {}, 0, detail::T::String},
    {2, VorFolderViewMember::WebFilter, "WebFilter", detail::K::PropertyPut, {{{nullptr, detail::T::String}}}, 1, detail::T::Empty},
    {3, VorFolderViewMember::FolderPath, "FolderPath", detail::K::PropertyGet, {}, 0, detail::T::Variant},
    {4, VorFolderViewMember::FolderPath, "FolderPath", detail::K::PropertyPut, {{{"vNewValue", detail::T::Variant}}}, 1, detail::T::Empty},
    {5, VorFolderViewMember::GoUp, "GoUp", detail::K::Method, {}, 0, detail::T::Variant},
    {6, VorFolderViewMember::GoBack, "GoBack", detail::K::Method, {}, 0, detail::T::Variant},
    {7, VorFolderViewMember::GoForward, "GoForward", detail::K::Method, {}, 0, detail::T::Variant},
    {8, VorFolderViewMember::InWebView, "InWebView", detail::K::Method, {}, 0, detail::T::Boolean},
    {9, VorFolderViewMember::HwndList, "HwndList", detail::K::Method, {}, 0, detail::T::Long},
    {10, VorFolderViewMember::View, "View", detail::K::PropertyGet, {}, 0, detail::T::ViewConstants},
    {11, VorFolderViewMember::View, "View", detail::K::PropertyPut, {{{nullptr, detail::T::ViewConstants, true}}}, 1, detail::T::Empty},
}};

// __VorFolderView.
inline constexpr std::array<EventInfo, 1> VorFolderViewEvents{{
    {VorFolderViewEvent::NavigateComplete, "NavigateComplete", {{{"DisplayName", detail::T::String}, {"Path", detail::T::String}}}, 2},
}};

// Persisted properties of ExplorerView (the property bag of the host's saved form).
inline constexpr const char BagSelectedFolder[] = "SelectedFolder";
inline constexpr const char BagContextMenu[] = "ContextMenu";
inline constexpr const char BagSplitPercent[] = "SplitPercent";
inline constexpr const char BagView[] = "View";
inline constexpr bool DefaultContextMenu = true;
inline constexpr int DefaultSplitPercent = 35;
inline constexpr int DefaultView = 0;

// Late-bound name lookup, case-insensitive as automation names are.
constexpr bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = char(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

constexpr std::optional<DispId> memberId(std::span<const MemberInfo> members, std::string_view name)
{
    for (const MemberInfo &m : members)
        if (sameName(m.name, name))
            return m.id;
    return std::nullopt;
}

constexpr const MemberInfo *findMember(std::span<const MemberInfo> members, DispId id, InvokeKind kind)
{
    for (const MemberInfo &m : members)
        if (m.id == id && m.kind == kind)
            return &m;
    return nullptr;
}

// ---- Objects ----------------------------------------------------------------------------

// What a late-bound call reports; everything but Ok is a failure for the caller.
enum class DispResult { Ok, MemberNotFound, BadParamCount, TypeMismatch, Failed };

// Receives a control's events (its source interface) by dispatch id, arguments in
// declaration order. Events are raised synchronously on the host's user-interface
// thread: the control carries on only after the sink has returned.
class EventSink
{
public:
    virtual ~EventSink() = default;
    virtual void fire(DispId event, const QVariantList &args) = 0;
    // Events with by-reference arguments (TreeviewClk) come through here; a sink that
    // changes `args` changes what the control goes on with.
    virtual void fireByRef(DispId event, QVariantList &args) { fire(event, args); }
    // The container is told of every change of a persisted or bindable property.
    virtual void propertyChanged(const char *name) {}
};

// Questions and messages of the library go through the host, so that they come out
// as the host's own message boxes and tests can answer them. `style` is the classic
// message-box style word (icon + buttons, 48 = exclamation and OK); the answer is the
// number of the button pressed (1 OK, 2 Cancel, 6 Yes, 7 No).
using PromptHandler = std::function<int(const QString &text, int style, const QString &title)>;
// Hands a document to the desktop's application for it; false when that failed.
using OpenDocumentHandler = std::function<bool(const QUrl &url)>;

// One entry of a folder that the host lists.
struct ListedEntry
{
    enum class Kind { File, Folder, Other };
    QString name;
    Kind kind = Kind::Other;
    qint64 size = 0;
    QDateTime modified; // invalid when not known
};

// Folders the library cannot reach by itself: a server's share, which the host reaches
// over its own connection with credentials that stay in the host. Such locations are
// written "\\SERVER\share\folder" (a backslash form no local path takes here); the
// controls list them, and read their documents, only through this provider, and offer
// no file operations on them. Calls come on the user-interface thread; the host bounds
// how long each may take.
class FolderListingProvider
{
public:
    virtual ~FolderListingProvider() = default;
    // The entries of a folder but "." and ".."; nothing when it cannot be listed.
    virtual std::optional<QList<ListedEntry>> list(const QString &folder) = 0;
    // The entry a location names; nothing when it does not exist or cannot be reached.
    virtual std::optional<ListedEntry> stat(const QString &location) = 0;
    // At most `maxBytes` of a file from its start; nothing when it cannot be read.
    virtual std::optional<QByteArray> read(const QString &location, qint64 maxBytes) = 0;
};

struct HostHooks
{
    PromptHandler prompt; // empty: a message box of the library's own
    OpenDocumentHandler openDocument; // empty: the desktop's default application
    // Lists share locations; empty: the controls show them as unreachable.
    std::shared_ptr<FolderListingProvider> listing;
};

// One control instance placed on the host's window.
//
// Lifetime: the control owns its widget, which it parents to the widget the host
// passed at creation; the host deletes the control before that parent. Strings are
// returned by value (the caller owns its copy). Object results are QObject pointers
// owned by the control and valid while it lives; hosts keep them in a QPointer.
class DispatchControl
{
public:
    virtual ~DispatchControl() = default;

    virtual QWidget *widget() = 0;
    virtual QString progId() const = 0;

    // IDispatch::Invoke: `args` in declaration order; `result` may be null when the
    // caller does not want it. View Let with a value above 3 answers Ok and does nothing.
    virtual DispResult invoke(DispId member, InvokeKind kind, const QVariantList &args, QVariant *result) = 0;

    // Connects the event interface; nullptr disconnects. The sink is not owned.
    virtual void advise(EventSink *sink) = 0;

    // Property steps of a persisted control: defaults for a new instance, or the bag
    // of a saved one; saving leaves out every value equal to its default.
    virtual void initNewProperties() = 0;
    virtual void readProperties(const QVariantMap &bag) = 0;
    virtual QVariantMap writeProperties() const = 0;
};

// The plugin's root object: hands out controls by ProgID (the class factory).
class ControlLibrary
{
public:
    virtual ~ControlLibrary() = default;
    virtual QStringList progIds() const = 0;
    // nullptr when the ProgID is not one of this library's.
    virtual std::unique_ptr<DispatchControl> createControl(const QString &progId, QWidget *parent) = 0;
    // Routes the library's prompts and document opening through the host.
    virtual void setHostHooks(HostHooks hooks) {}
};

} // namespace qv::shelvix

// The plugin's metadata (Q_PLUGIN_METADATA FILE) lists its ProgIDs under "progIds", so
// that a host can pick the library without loading every plugin of the folder; beside
// them "libraryId", "version" and "classes" (name, classId, progId of each class).
#define QvShelvixControlLibrary_iid "com.brennix.Quorvane.Shelvix.ControlLibrary/6.0"
Q_DECLARE_INTERFACE(qv::shelvix::ControlLibrary, QvShelvixControlLibrary_iid)
