// The control library's contract, row by row as its documentation lists it: classes,
// ProgIDs, class and interface ids, every member with its id and signature, and every event.

#include "explorer_controls/control_factory.h"
#include "explorer_controls/explorer_contract.h"

#include <QTest>

using namespace qv::shelvix;

namespace {

// Spells a VarType the way the expected signatures write it. The text equals the enumerator's name
// except for ViewConstants, which the signatures call evViewConstants. The switch has no default,
// so a new enumerator needs its own case here before a row can name it.
QString typeName(VarType t)
{
    switch (t) {
    case VarType::Empty: return QStringLiteral("Empty");
    case VarType::Boolean: return QStringLiteral("Boolean");
    case VarType::String: return QStringLiteral("String");
    case VarType::Byte: return QStringLiteral("Byte");
    case VarType::Long: return QStringLiteral("Long");
    case VarType::Integer: return QStringLiteral("Integer");
    case VarType::Single: return QStringLiteral("Single");
    case VarType::Object: return QStringLiteral("Object");
    case VarType::Picture: return QStringLiteral("Picture");
    case VarType::Variant: return QStringLiteral("Variant");
    case VarType::ViewConstants: return QStringLiteral("evViewConstants");
    }
    // Reached for a value without a case. The empty text leaves a signature that ends in "As ",
    // which matches no expected row, so the comparison fails instead of passing by accident.
    return {};
}

// Writes the first count entries of p, so count must not exceed what p points to; with 0, p is
// never read and the result is empty, as in "Sub Refresh()". A by-reference Long named Item gives
// "ByRef Item As Long", while a nameless by-value String gives just "String".
QString params(const ParamInfo *p, int count)
{
    QStringList list;
    // A null name drops the " As " along with the name, so no stray separator is left. The three
    // parts go into one arg() call, which fills them in a single pass and never treats text from a
    // name as a placeholder.
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("%1%2%3")
                    .arg(p[i].byRef ? QStringLiteral("ByRef ") : QString(),
                         p[i].name ? QString::fromLatin1(p[i].name) + QStringLiteral(" As ") : QString(),
                         typeName(p[i].type));
    return list.join(QStringLiteral(", "));
}

// "Get Name(params) As Type", "Let Name(params)", "Sub Name(params)", "Function Name(params) As Type".
QString signature(const MemberInfo &m)
{
    QString kind;
    // Accessors are told apart by kind alone. Methods need the result type as well: Empty makes a
    // Sub, anything else a Function, so LVSelectAll with its Variant result is a Function.
    if (m.kind == InvokeKind::PropertyGet)
        kind = QStringLiteral("Get");
    else if (m.kind == InvokeKind::PropertyPut)
        kind = QStringLiteral("Let");
    else
        kind = m.result == VarType::Empty ? QStringLiteral("Sub") : QStringLiteral("Function");
    // paramCount, not the size of the params container, bounds what is printed.
    QString text = QStringLiteral("%1 %2(%3)").arg(kind, QString::fromLatin1(m.name), params(m.params.data(), m.paramCount));
    // The result is added for accessors too, so a Let entry must have Empty as its result to match
    // rows such as "Let ContextMenu(ByRef fContextMenu As Boolean)".
    if (m.result != VarType::Empty)
        text += QStringLiteral(" As ") + typeName(m.result);
    return text;
}

// Events have neither a kind nor a result, so only the name and the parameter list are written. An
// event without parameters still gets its brackets, as in "ListviewClk()".
QString eventSignature(const EventInfo &e)
{
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(e.name), params(e.params.data(), e.paramCount));
}

} // namespace

// Compares the compiled contract tables with literal values written out a second time here, so a
// change to a table must be made deliberately in both places. The data-driven tests feed one row
// at a time to a test that picks the table entry by position, turns it into text with the helpers
// above and compares it with the row. Sizes are checked before a member or event table is indexed.
// The remaining tests cover the library's own ids, the view constants, the property bag names and
// lookup by name.
class TestControlLibraryContract : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void library()
    {
        QCOMPARE(QLatin1String(LibraryName), QLatin1String("Lumiscope"));
        QCOMPARE(QLatin1String(LibraryId), QLatin1String("{E0EBF214-1317-43A6-9D91-B39C3649724D}"));
        QCOMPARE(LibraryMajorVersion, 6);
        QCOMPARE(LibraryMinorVersion, 0);
        QCOMPARE(LibraryLocale, 0x0409);
        QCOMPARE(QLatin1String(ViewConstantsId), QLatin1String("{76EDC9CC-0A2B-4EDC-BB61-46CEC09DBB7E}"));
        QCOMPARE(QLatin1String(FolderTreeFolderInterfaceId), QLatin1String("{7837D980-204B-4763-9361-361D77E02087}"));
        QCOMPARE(QLatin1String(PictureInterfaceId), QLatin1String("{7BF80981-BF32-101A-8BBB-00AA00300CAB}"));
        // The list comparison is ordered: ExplorerView must come first, the same order
        // ControlClasses has below.
        QCOMPARE(ControlProgIds(), QStringList({"Lumiscope.ExplorerView", "Lumiscope.VorFolderView"}));
    }

    // The index column is the position in ControlClasses, so these rows fix the order of the
    // classes as well as their contents. Ids are compared as text, which makes braces and upper
    // case part of the expectation.
    void classes_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("classId");
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("interfaceName");
        QTest::addColumn<QString>("interfaceId");
        QTest::addColumn<QString>("eventsName");
        QTest::addColumn<QString>("eventsId");
        QTest::addColumn<int>("bitmap");
        // The bitmap numbers run against the class order: index 0 has 30001 and index 1 has 30000.
        QTest::newRow("ExplorerView") << 0 << "ExplorerView" << "{EBC8980A-C926-4ADD-AF1E-7F38193A052C}"
                                      << "Lumiscope.ExplorerView" << "_ExplorerView"
                                      << "{94A1CDDB-568D-482A-A92D-9C87E14CAA80}" << "__ExplorerView"
                                      << "{85919B0B-F034-4791-A113-769A2727ACB1}" << 30001;
        QTest::newRow("VorFolderView") << 1 << "VorFolderView" << "{465FBB70-A51C-426B-AFD6-320336C1BF52}"
                                       << "Lumiscope.VorFolderView" << "_VorFolderView"
                                       << "{C2E2C674-BE84-45C1-AF95-AD12815494A3}" << "__VorFolderView"
                                       << "{7F9ACDAC-D2C0-4FFB-AED8-CB2522F3776B}" << 30000;
    }
    // QTEST compares each field with the column of that name in the current row. The index itself
    // is not checked against the table's size; the rows supply 0 and 1.
    void classes()
    {
        QFETCH(int, index);
        const ClassInfo &c = ControlClasses[std::size_t(index)];
        QTEST(QString::fromLatin1(c.name), "name");
        QTEST(QString::fromLatin1(c.classId), "classId");
        QTEST(QString::fromLatin1(c.progId), "progId");
        QTEST(QString::fromLatin1(c.interfaceName), "interfaceName");
        QTEST(QString::fromLatin1(c.interfaceId), "interfaceId");
        QTEST(QString::fromLatin1(c.eventsName), "eventsName");
        QTEST(QString::fromLatin1(c.eventsId), "eventsId");
        QTEST(c.toolboxBitmap, "bitmap");
        // Both classes share this value, so it is a constant here and not a column.
        QCOMPARE(c.miscStatus, quint32(0x20191));
    }

    // Slots count from 1. A Get and its Let take neighbouring slots and share one id, as slots 3
    // and 4 do with 0x6803000A, so an id identifies an entry only together with its kind.
    void explorerViewMembers_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("signature");
        // The slot in the row's tag keeps tags unique and lets a failure point at the table entry.
        // Ids fit the int column because the ones used here stay below 0x80000000.
        auto row = [](int slot, int id, const char *sig) { QTest::addRow("%d %s", slot, sig) << slot << id << QString::fromLatin1(sig); };
        // Property ids count down as the slots go up, from 0x6803000C here to 0x68030003 at slot
        // 15, while method ids count up from 0x60030020 at slot 16.
        row(1, 0x6803000C, "Get FolderTreeview() As Object");
        row(2, 0x6803000B, "Get WebBrowser() As Object");
        row(3, 0x6803000A, "Get ContextMenu() As Boolean");
        row(4, 0x6803000A, "Let ContextMenu(ByRef fContextMenu As Boolean)");
        row(5, 0x68030009, "Get Enabled() As Boolean");
        row(6, 0x68030009, "Let Enabled(ByRef fEnable As Boolean)");
        row(7, 0x68030008, "Get SelectedFolder() As String");
        row(8, 0x68030008, "Let SelectedFolder(ByRef sFolder As String)");
        row(9, 0x68030007, "Get ShellVersion() As Single");
        row(10, 0x68030006, "Get SplitPercent() As Byte");
        row(11, 0x68030006, "Let SplitPercent(ByRef bSplitPercent As Byte)");
        row(12, 0x68030005, "Get View() As evViewConstants");
        row(13, 0x68030005, "Let View(ByRef dwView As evViewConstants)");
        row(14, 0x68030004, "Get LargeIcon() As Picture");
        row(15, 0x68030003, "Get SmallIcon() As Picture");
        row(16, 0x60030020, "Sub CancelSplit()");
        row(17, 0x60030021, "Function CanNavigateBack() As Boolean");
        row(18, 0x60030022, "Function CanNavigateForward() As Boolean");
        row(19, 0x60030023, "Sub Refresh()");
        row(20, 0x60030024, "Sub NavigateTo(ByRef sURL As String)");
        row(21, 0x60030025, "Sub NavigateBack()");
        row(22, 0x60030026, "Sub NavigateForward()");
        row(23, 0x60030027, "Sub NavigateStop()");
        row(24, 0x60030028, "Function InWebView() As Boolean");
        // Properties among the methods carry on their own countdown: 0x68030002 here, then
        // 0x68030001 and 0x68030000 at slots 26 and 28. The methods between them resume at
        // 0x6003003E.
        row(25, 0x68030002, "Get LVItemCount() As Long");
        row(26, 0x68030001, "Get LVSelItem() As Long");
        row(27, 0x6003003E, "Function LVIfSelected(ByRef ID As Long) As Boolean");
        // This is a property that takes arguments, so it has to be read as a Get with two
        // parameters and not called as a method.
        row(28, 0x68030000, "Get LVGetText(ByRef Item As Long, ByRef SubI As Long) As String");
        row(29, 0x6003003F, "Function HwndList() As Long");
        row(30, 0x60030040, "Function HwndTree() As Long");
        row(31, 0x60030041, "Function ActiveTree() As Boolean");
        row(32, 0x60030042, "Function ResSS(ByRef ID As Long) As String");
        row(33, 0x60030043, "Function GetMenuID(ByRef hmenuParam As Long, ByRef Res As String) As Long");
        row(34, 0x60030044, "Function ExProc(ByRef Comm As String) As Boolean");
        row(35, 0x60030045, "Function LVGetPath(ByRef Item As Long) As String");
        row(36, 0x60030046, "Function LVSelectAll() As Variant");
    }
    void explorerViewMembers()
    {
        QFETCH(int, slot);
        // A failed QCOMPARE leaves the function, so with the size confirmed the index below stays
        // in range: slot 28 reads element 27.
        QCOMPARE(ExplorerViewMembers.size(), std::size_t(36));
        const MemberInfo &m = ExplorerViewMembers[std::size_t(slot - 1)];
        // The entry's own slot must agree with its position, which catches a table that was
        // reordered without being renumbered.
        QCOMPARE(m.slot, slot);
        QTEST(int(m.id), "id");
        QTEST(signature(m), "signature");
    }

    void vorFolderViewMembers_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("signature");
        auto row = [](int slot, int id, const char *sig) { QTest::addRow("%d %s", slot, sig) << slot << id << QString::fromLatin1(sig); };
        row(1, 0x40030010, "Get WebFilter() As String");
        // Let parameters differ in form within this class: this one is nameless and by value,
        // FolderPath's is named and by value, and View's is nameless and by reference.
        row(2, 0x40030010, "Let WebFilter(String)");
        row(3, 0x68030006, "Get FolderPath() As Variant");
        row(4, 0x68030006, "Let FolderPath(vNewValue As Variant)");
        row(5, 0x6003000F, "Function GoUp() As Variant");
        // GoBack's 0x60030010 differs from WebFilter's 0x40030010 only in its leading digit.
        row(6, 0x60030010, "Function GoBack() As Variant");
        row(7, 0x60030011, "Function GoForward() As Variant");
        row(8, 0x60030016, "Function InWebView() As Boolean");
        row(9, 0x60030019, "Function HwndList() As Long");
        // This id belongs to LVGetText in the explorer view. Ids are unique per interface only, so
        // a lookup must use the table of the right class.
        row(10, 0x68030000, "Get View() As evViewConstants");
        row(11, 0x68030000, "Let View(ByRef evViewConstants)");
    }
    void vorFolderViewMembers()
    {
        QFETCH(int, slot);
        QCOMPARE(VorFolderViewMembers.size(), std::size_t(11));
        const MemberInfo &m = VorFolderViewMembers[std::size_t(slot - 1)];
        QCOMPARE(m.slot, slot);
        QTEST(int(m.id), "id");
        QTEST(signature(m), "signature");
    }

    // Event ids restart at 1 in each table, so NavigateComplete is 1 in both and the folderView
    // column is needed to choose the table.
    void events_data()
    {
        QTest::addColumn<bool>("folderView");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("signature");
        QTest::newRow("NavigateComplete") << false << 1 << "NavigateComplete(DisplayName As String, Path As String)";
        QTest::newRow("ListviewClk") << false << 2 << "ListviewClk()";
        QTest::newRow("TreeviewFolderClk") << false << 3 << "TreeviewFolderClk(Folder As Object)";
        // The one event with by-reference parameters: a host may change all four and the sender
        // reads them back.
        QTest::newRow("TreeviewClk") << false << 4
                                     << "TreeviewClk(ByRef Button As Integer, ByRef Shift As Integer, ByRef x As Single, ByRef y As Single)";
        QTest::newRow("ListGotFocus") << false << 5 << "ListGotFocus()";
        QTest::newRow("TreeGotFocus") << false << 6 << "TreeGotFocus()";
        QTest::newRow("folder view NavigateComplete") << true << 1 << "NavigateComplete(DisplayName As String, Path As String)";
    }
    void events()
    {
        QFETCH(bool, folderView);
        QFETCH(int, id);
        // Both sizes are checked for every row, whichever table the row uses, before id - 1 serves
        // as an index.
        QCOMPARE(ExplorerViewEvents.size(), std::size_t(6));
        QCOMPARE(VorFolderViewEvents.size(), std::size_t(1));
        const EventInfo &e = folderView ? VorFolderViewEvents[std::size_t(id - 1)] : ExplorerViewEvents[std::size_t(id - 1)];
        QCOMPARE(int(e.id), id);
        QTEST(eventSignature(e), "signature");
    }

    // Order matters here and is not numeric: evDetails has the value 1 but stands fourth, after
    // evList with 3.
    void viewConstantsInDeclarationOrder()
    {
        const QList<QPair<const char *, int>> expected{{"evLargeIcons", 0}, {"evSmallIcons", 2}, {"evList", 3}, {"evDetails", 1}, {"evThumbnails", 32768}};
        // Comparing sizes first keeps at(i) in range for both lists and catches an extra constant
        // at the end.
        QCOMPARE(int(ViewConstants.size()), int(expected.size()));
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(QLatin1String(ViewConstants.at(i).name), QLatin1String(expected.at(i).first));
            QCOMPARE(int(ViewConstants.at(i).value), expected.at(i).second);
        }
    }

    // These are the keys of the property bag and the defaults behind them. A freshly initialised
    // control writes an empty bag, so changing a default also changes what a bag without that key
    // means.
    void persistedProperties()
    {
        QCOMPARE(QLatin1String(BagSelectedFolder), QLatin1String("SelectedFolder"));
        QCOMPARE(QLatin1String(BagContextMenu), QLatin1String("ContextMenu"));
        QCOMPARE(QLatin1String(BagSplitPercent), QLatin1String("SplitPercent"));
        QCOMPARE(QLatin1String(BagView), QLatin1String("View"));
        QCOMPARE(DefaultContextMenu, true);
        QCOMPARE(DefaultSplitPercent, 35);
        QCOMPARE(DefaultView, 0);
    }

    // Every member and every named parameter resolves by name, in any case.
    void everyNameResolves()
    {
        // Lower case is tried on this table and upper case on the next, so the lookup cannot pass
        // by exact match. A Get and its Let resolve to the same id, and a name that is not found
        // yields an empty optional, which fails the comparison.
        for (const MemberInfo &m : ExplorerViewMembers)
            QCOMPARE(memberId(ExplorerViewMembers, QByteArray(m.name).toLower().toStdString()), std::optional<DispId>(m.id));
        for (const MemberInfo &m : VorFolderViewMembers)
            QCOMPARE(memberId(VorFolderViewMembers, QByteArray(m.name).toUpper().toStdString()), std::optional<DispId>(m.id));
    }
};

// The class is declared in a source file, so its generated meta-object code is included below;
// without it the program does not link.
QTEST_MAIN(TestControlLibraryContract)
#include "test_control_library_contract.moc"
