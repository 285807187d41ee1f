// The member and event tables both sides of the explorer control contract compile in.

#include "explorer_controls/explorer_contract.h"

#include <QSet>
#include <QTest>

using namespace qv::shelvix;

// Checks the rules that callers of the contract tables depend on: slots and event ids follow
// position, an id together with its kind is unique within a table, names resolve without regard to
// case, and parameters keep their names. memberId goes from a name to an id, and findMember from
// an id and a kind to the entry. The tests read constant tables and share no state, so their order
// does not matter.
class TestExplorerContract : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tablesHaveTheirSizesAndSlotOrder()
    {
        QCOMPARE(ExplorerViewMembers.size(), std::size_t(36));
        QCOMPARE(VorFolderViewMembers.size(), std::size_t(11));
        QCOMPARE(ExplorerViewEvents.size(), std::size_t(6));
        QCOMPARE(VorFolderViewEvents.size(), std::size_t(1));
        for (std::size_t i = 0; i < ExplorerViewMembers.size(); ++i)
            QCOMPARE(ExplorerViewMembers[i].slot, int(i + 1));
        for (std::size_t i = 0; i < VorFolderViewMembers.size(); ++i)
            QCOMPARE(VorFolderViewMembers[i].slot, int(i + 1));
        // An event's id is its position plus one, which is what allows a table to be indexed by id
        // - 1.
        for (std::size_t i = 0; i < ExplorerViewEvents.size(); ++i)
            QCOMPARE(ExplorerViewEvents[i].id, DispId(i + 1));
    }

    void memberIdsAreUniquePerAccessor()
    {
        QSet<QPair<DispId, int>> seen;
        for (const MemberInfo &m : ExplorerViewMembers) {
            // The kind belongs in the key because both accessors of a property share an id: View
            // has 0x68030005 once as a Get and once as a Let.
            const auto key = qMakePair(m.id, int(m.kind));
            QVERIFY2(!seen.contains(key), m.name);
            seen.insert(key);
        }
        // Cleared because the two interfaces reuse ids: 0x68030006 is SplitPercent in the first
        // table and FolderPath in the second.
        seen.clear();
        for (const MemberInfo &m : VorFolderViewMembers) {
            const auto key = qMakePair(m.id, int(m.kind));
            QVERIFY2(!seen.contains(key), m.name);
            seen.insert(key);
        }
    }

    // The names are written in mixed, lower and upper case. View appears for both tables, since
    // the same name must give 0x68030005 in one and 0x68030000 in the other.
    void namesResolveToTheirIds_data()
    {
        QTest::addColumn<bool>("folderView");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        QTest::newRow("FolderTreeview") << false << "FolderTreeview" << 0x6803000C;
        QTest::newRow("any case") << false << "selectedfolder" << 0x68030008;
        QTest::newRow("View") << false << "View" << 0x68030005;
        QTest::newRow("CancelSplit") << false << "CancelSplit" << 0x60030020;
        QTest::newRow("LVGetText") << false << "LVGetText" << 0x68030000;
        QTest::newRow("ExProc") << false << "EXPROC" << 0x60030044;
        QTest::newRow("LVSelectAll") << false << "LVSelectAll" << 0x60030046;
        QTest::newRow("WebFilter") << true << "WebFilter" << 0x40030010;
        QTest::newRow("FolderPath") << true << "FolderPath" << 0x68030006;
        QTest::newRow("folder view View") << true << "view" << 0x68030000;
        QTest::newRow("HwndList") << true << "HwndList" << 0x60030019;
    }
    void namesResolveToTheirIds()
    {
        QFETCH(bool, folderView);
        QFETCH(QString, name);
        QFETCH(int, id);
        const std::string n = name.toStdString();
        const auto found = folderView ? memberId(VorFolderViewMembers, n) : memberId(ExplorerViewMembers, n);
        // Has to come before the dereference below; a miss ends the test here.
        QVERIFY(found.has_value());
        QCOMPARE(*found, DispId(id));
    }

    void unknownNamesDoNotResolve()
    {
        // "Navigate" is the start of several member names, so this shows that only a whole name
        // matches. ExProc exists in the explorer view alone, so the next line shows that a lookup
        // stays within its table.
        QVERIFY(!memberId(ExplorerViewMembers, "Navigate").has_value());
        QVERIFY(!memberId(VorFolderViewMembers, "ExProc").has_value());
    }

    void parametersCarryTheirNames()
    {
        // The kind must match the table: LVGetText takes arguments but is found as a PropertyGet.
        const MemberInfo *text = findMember(ExplorerViewMembers, ExplorerViewMember::LVGetText, InvokeKind::PropertyGet);
        QVERIFY(text);
        QCOMPARE(text->paramCount, 2);
        QCOMPARE(QLatin1String(text->params[0].name), QLatin1String("Item"));
        QCOMPARE(QLatin1String(text->params[1].name), QLatin1String("SubI"));
        const MemberInfo *menu = findMember(ExplorerViewMembers, ExplorerViewMember::GetMenuID, InvokeKind::Method);
        QVERIFY(menu);
        QCOMPARE(QLatin1String(menu->params[0].name), QLatin1String("hmenuParam"));
        QCOMPARE(QLatin1String(menu->params[1].name), QLatin1String("Res"));
        // Let accessors of the folder view carry no parameter names.
        const MemberInfo *filter = findMember(VorFolderViewMembers, VorFolderViewMember::WebFilter, InvokeKind::PropertyPut);
        QVERIFY(filter);
        QCOMPARE(filter->paramCount, 1);
        // A missing name is a null pointer, not an empty string, so code that prints parameters
        // has to test for null first.
        QVERIFY(filter->params[0].name == nullptr);
        const MemberInfo *navigate = findMember(ExplorerViewMembers, ExplorerViewMember::NavigateTo, InvokeKind::Method);
        QVERIFY(navigate);
        QCOMPARE(QLatin1String(navigate->params[0].name), QLatin1String("sURL"));
        // Event constants start at 1, hence the subtraction.
        const EventInfo &click = ExplorerViewEvents[ExplorerViewEvent::TreeviewClk - 1];
        QCOMPARE(QLatin1String(click.name), QLatin1String("TreeviewClk"));
        QCOMPARE(click.paramCount, 4);
        QCOMPARE(QLatin1String(click.params[3].name), QLatin1String("y"));
    }

    // The numeric values, in numeric order; hosts pass and store these numbers, so they must stay
    // fixed.
    void viewConstants()
    {
        QCOMPARE(int(evLargeIcons), 0);
        QCOMPARE(int(evDetails), 1);
        QCOMPARE(int(evSmallIcons), 2);
        QCOMPARE(int(evList), 3);
        QCOMPARE(int(evThumbnails), 0x8000);
        QCOMPARE(QLatin1String(ExplorerViewProgId), QLatin1String("Lumiscope.ExplorerView"));
        QCOMPARE(QLatin1String(VorFolderViewProgId), QLatin1String("Lumiscope.VorFolderView"));
    }
};

// Only constant tables are read, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestExplorerContract)
#include "test_explorer_contract.moc"
