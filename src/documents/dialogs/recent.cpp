/*
 * Shows the recorded recent files as a sortable list and opens or forgets the selected ones.
 * Form_Load turns each settings entry into a row that carries the full path and the parsed date as
 * item data; later steps work from that data and not from the column texts. Sorting goes through
 * ListView1_ColumnClick, which updates the sort state that applySort hands to the list, and
 * RecentItem does the comparing. Opening first drops rows whose files are gone, then hides the
 * dialog and passes the paths to the main window. Removing a row deletes its settings entry at
 * once.
 */
#include "documents/dialogs/recent.h"

#include "core/common_helpers.h"
#include "core/ports/main_window_port.h"
#include "core/ports/ui_prompts.h"
#include "core/settings_store.h"
#include "platform/ole_date.h"
#include "desktop/form_helpers.h"
#include "desktop/separator_line.h"
#include "desktop/list_date_sort.h"
#include "platform/vb_format.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv {

namespace {

const QString JobIcon = QStringLiteral("Job");
const QString TextIcon = QStringLiteral("Text");
// Follows PathRole (+1) and IconKeyRole (+2) of the header. All three are stored on column 0 of
// the same item, so their values must stay different.
constexpr int DateRole = Qt::UserRole + 3;

// A row that sorts its "Modified" column by date and its text columns by their text,
// ignoring case as the list control does.
class RecentItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    // The tree calls this while sorting, and the column comes from the tree itself. An item
    // outside a tree has no sort column and compares by its first one.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        // Compares the stored dates, because the shown text sorts wrongly: as text, "10/1/2003"
        // comes before "9/1/2003".
        if (column == Recent::ModifiedColumn)
            return CompareDates(data(0, DateRole).toDateTime(), other.data(0, DateRole).toDateTime()) < 0;
        return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
    }
};

// Auto-default is off for every button made here, so Enter goes to the one the constructor marks
// as default, "&Open".
QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Builds the list and buttons first and calls Form_Load last, since loading fills m_list and sorts
// through its header.
Recent::Recent(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Recent"));
    setWindowTitle(QStringLiteral("Open Recent File"));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Folder"), QStringLiteral("Type"),
                             QStringLiteral("Modified")});
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setSortIndicatorShown(true);
    m_list->setColumnWidth(FileColumn, 180);
    m_list->setColumnWidth(FolderColumn, 240);
    m_list->setColumnWidth(TypeColumn, 50);

    auto *open = button(this, "Command3", QStringLiteral("&Open"));
    open->setDefault(true);
    auto *remove = button(this, "Command2", QStringLiteral("&Remove"));
    remove->setToolTip(QStringLiteral("Removes Selected Items From Recent Files"));
    auto *selectAll = button(this, "Command4", QStringLiteral("Select &All"));
    auto *cancel = button(this, "Command1", QStringLiteral("&Cancel"));

    // Sorting is driven by this handler and not by setSortingEnabled(), so the order changes only
    // when applySort runs and rows can be added without being moved.
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &Recent::ListView1_ColumnClick);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &Recent::Command3_Click);
    connect(open, &QPushButton::clicked, this, &Recent::Command3_Click);
    connect(remove, &QPushButton::clicked, this, &Recent::Command2_Click);
    connect(selectAll, &QPushButton::clicked, this, &Recent::Command4_Click);
    connect(cancel, &QPushButton::clicked, this, &Recent::Command1_Click);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(selectAll);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(open);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(namedLine(this, QStringLiteral("VorLine1")));
    layout->addWidget(m_list, 1);
    layout->addWidget(namedLine(this, QStringLiteral("VorLine2")));
    layout->addLayout(buttons);
    resize(720, 380);

    Form_Load();
}

void Recent::Form_Load()
{
    ApplyFormFont(this);
    const QIcon jobIcon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    const QIcon textIcon = style()->standardIcon(QStyle::SP_FileIcon);

    for (const RegValue &row : GetAllRegSettings(RegSection::Recent)) {
        const QString path = row.name;
        // The entry's name is the path and so the row's key; without one there is nothing to open
        // or remove.
        if (path.isEmpty())
            continue;
        const QString name = GetFileName(path);
        // Cuts off the name and the separator before it: "/jobs/a.qvf" has 11 characters, the name
        // 5, so the left 5 remain, "/jobs". For a bare "a.qvf" the length would be -1, which qMax
        // turns into 0 and an empty folder.
        const QString folder = path.left(qMax<qsizetype>(0, path.size() - name.size() - 1));
        const QString type = GetExtensionUpper(path);
        const QString stored = row.value.toString();
        const QDateTime when = ParseListDate(stored);

        auto *item = new RecentItem(m_list);
        item->setText(FileColumn, name);
        item->setText(FolderColumn, folder);
        item->setText(TypeColumn, type);
        // A value that cannot be read as a date is shown as it was stored, so the row still
        // appears.
        item->setText(ModifiedColumn, when.isValid() ? VbFormat::formatDate(OleDate::fromDateTime(when), QStringLiteral("c"))
                                                     : stored);
        item->setToolTip(FileColumn, path);
        item->setData(0, PathRole, path);
        item->setData(0, DateRole, when);
        const bool job = type == QLatin1String("QVF");
        item->setData(0, IconKeyRole, job ? JobIcon : TextIcon);
        item->setIcon(FileColumn, job ? jobIcon : textIcon);
    }

    // Sorted by date, ascending, then clicked once more: newest first.
    m_sortColumn = ModifiedColumn;
    m_sortOrder = Qt::AscendingOrder;
    ListView1_ColumnClick(ModifiedColumn);

    // Selects the top row after sorting, so "&Open" works at once on the newest file. Both calls
    // serve Command3_Click, which wants a current item as well as a selection.
    if (m_list->topLevelItemCount() > 0) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
        m_list->topLevelItem(0)->setSelected(true);
    }
}

void Recent::ListView1_ColumnClick(int column)
{
    // Protects the public entry point: a column outside the enum would otherwise become the sort
    // column.
    if (column < FileColumn || column > ModifiedColumn)
        return;
    if (column == m_sortColumn) {
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        m_sortColumn = column;
        m_sortOrder = Qt::AscendingOrder;
    }
    applySort();
}

void Recent::applySort()
{
    m_list->sortItems(m_sortColumn, m_sortOrder);
    m_list->header()->setSortIndicator(m_sortColumn, m_sortOrder);
    m_list->viewport()->update();
}

// Walks the rows from top to bottom, so the result follows the displayed order and several files
// are opened in that order.
QList<QTreeWidgetItem *> Recent::selectedRows() const
{
    QList<QTreeWidgetItem *> rows;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (item->isSelected())
            rows << item;
    }
    return rows;
}

// The key is read before the item is deleted. Deleting the item also takes it out of the tree, so
// a pointer to it that a caller still holds is invalid afterwards.
void Recent::removeRow(QTreeWidgetItem *item)
{
    DeleteRegSetting(RegSection::Recent, item->data(0, PathRole).toString());
    delete item;
}

// Works in two passes: the first reports and removes missing files, the second opens the rest. The
// dialog is hidden during the second pass and comes back if nothing could be handed to the main
// window.
void Recent::Command3_Click()
{
    if (m_list->topLevelItemCount() == 0) {
        UiPrompts::instance().message(QStringLiteral("Filename required!"), MsgIcon::Exclamation);
        return;
    }
    const QTreeWidgetItem *current = m_list->currentItem();
    QList<QTreeWidgetItem *> rows = selectedRows();
    if (!current || rows.isEmpty())
        return;

    // Files that are gone first, so that the rest can still be opened. Each row is
    // named by its key, the full path, never by the texts shown in its columns.
    QPointer<Recent> self(this);
    bool currentGone = false;
    // Runs backwards, because takeAt(i) shifts only the entries behind i, which have been visited
    // already.
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        const QString path = rows.at(i)->data(0, PathRole).toString();
        if (QFileInfo::exists(path))
            continue;
        UiPrompts::instance().message(QStringLiteral("File ") + path + QStringLiteral(" does not exist!"),
                                      MsgIcon::Exclamation);
        if (!self)
            return;
        // Compared before removeRow() deletes the item; afterwards the tree may have picked
        // another current row.
        currentGone = currentGone || rows.at(i) == current;
        removeRow(rows.takeAt(i));
    }
    // Without its current row the list has no selection to open.
    if (currentGone || rows.isEmpty() || m_list->topLevelItemCount() == 0)
        return;

    // Copies the paths out as plain strings, so the loop below depends neither on the items nor on
    // the dialog staying alive.
    QStringList paths;
    for (const QTreeWidgetItem *item : std::as_const(rows))
        paths << item->data(0, PathRole).toString();
    hide();
    int opened = 0;
    for (const QString &path : std::as_const(paths)) {
        // Fetched anew for each file, since loading one may change what the port returns. Without
        // a main window the loop ends, and with nothing opened the dialog is shown again.
        MainWindowPort *main = MainWindowPort::instance();
        if (!main)
            break;
        if (GetExtensionUpper(path) == QLatin1String("QVF"))
            main->LoadNewJob(path);
        else
            main->LoadNewDoc(path);
        // Counts files handed over; whether the loading succeeded is not asked here.
        ++opened;
        if (!self)
            return;
    }
    if (opened > 0)
        accept();
    else
        show();
}

// selectedRows() returns a separate list, so deleting items does not disturb the loop, and each
// item is deleted once.
void Recent::Command2_Click()
{
    const QList<QTreeWidgetItem *> rows = selectedRows();
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        removeRow(rows.at(i));
}

void Recent::Command4_Click()
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        m_list->topLevelItem(i)->setSelected(true);
}

// Closes without opening anything. Rows removed before stay removed, because removeRow deletes
// their settings immediately.
void Recent::Command1_Click()
{
    reject();
}

} // namespace qv
