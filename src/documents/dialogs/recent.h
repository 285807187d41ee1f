#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

// File > Open Recent: the files recorded in the `Recent` settings, to open one or
// several of them in new child windows or to forget them. The list is read anew
// every time the dialog is built; the files are opened through the main window.
class Recent : public QDialog
{
    Q_OBJECT

public:
    // Columns of `ListView1`.
    enum Column { FileColumn = 0, FolderColumn = 1, TypeColumn = 2, ModifiedColumn = 3 };
    // Item roles: the row's full path (its key) and its icon key ("Job" or "Text").
    static constexpr int PathRole = Qt::UserRole + 1;
    static constexpr int IconKeyRole = Qt::UserRole + 2;

    explicit Recent(QWidget *parent = nullptr);

    QTreeWidget *list() const { return m_list; }
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // A click on a column header: the same column flips the order, another one
    // becomes the sort column, ascending.
    void ListView1_ColumnClick(int column);
    // "&Open" (and a double click on a row).
    void Command3_Click();
    // "&Remove": forgets the selected files; the files themselves stay.
    void Command2_Click();
    // "Select &All".
    void Command4_Click();
    // "&Cancel".
    void Command1_Click();

private:
    void Form_Load();
    void applySort();
    QList<QTreeWidgetItem *> selectedRows() const;
    void removeRow(QTreeWidgetItem *item);

    QTreeWidget *m_list = nullptr;
    int m_sortColumn = ModifiedColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace qv
