/*
 * Builds a window with a name pattern and a start folder, walks the disk for matching names and
 * lists what it finds. The button runs search(), which hands the field values to the static
 * findEntries() and rebuilds the result rows from the returned paths. Each row carries its full
 * path under Qt::UserRole in column 0, and both the double click and results() read it back from
 * there. The walk runs in the calling thread, so the window does not respond until it ends or
 * reaches the limit.
 */
#include "main_window/explorer_pane/find_files_dialog.h"

#include "server_link/wait_cursor.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv {

FindFilesDialog::FindFilesDialog(QWidget *parent)
    : QDialog(parent)
    , m_pattern(new QLineEdit(QStringLiteral("*"), this))
    , m_folder(new QLineEdit(this))
    , m_subFolders(new QCheckBox(QStringLiteral("Include &subfolders"), this))
    , m_find(new QPushButton(QStringLiteral("&Find Now"), this))
    , m_results(new QTreeWidget(this))
    , m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("FindFilesDialog"));
    setWindowTitle(QStringLiteral("Find Files or Folders"));
    setModal(false);
    m_pattern->setObjectName(QStringLiteral("NamePattern"));
    m_folder->setObjectName(QStringLiteral("LookIn"));
    m_subFolders->setObjectName(QStringLiteral("SubFolders"));
    m_subFolders->setChecked(true);
    m_find->setObjectName(QStringLiteral("FindNow"));
    // As the default button it also answers Enter pressed in either text field.
    m_find->setDefault(true);
    m_results->setObjectName(QStringLiteral("Results"));
    m_results->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("In Folder"), QStringLiteral("Size"),
                                QStringLiteral("Modified")});
    m_results->setRootIsDecorated(false);
    m_results->setSortingEnabled(true);
    m_results->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_status->setObjectName(QStringLiteral("FindStatus"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Named:"), m_pattern);
    form->addRow(QStringLiteral("&Look in:"), m_folder);
    form->addRow(QString(), m_subFolders);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(m_find, QDialogButtonBox::ActionRole);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->addWidget(m_results, 1);
    layout->addWidget(m_status);
    resize(640, 420);

    connect(m_find, &QPushButton::clicked, this, [this] { search(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    // The dialog opens nothing itself; it only emits the stored path, and the receiver decides
    // what to do with it.
    connect(m_results, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item)
            Q_EMIT openRequested(item->data(0, Qt::UserRole).toString());
    });
}

// Only the field changes; rows of an earlier search stay until search() runs again.
void FindFilesDialog::setFolder(const QString &folder)
{
    m_folder->setText(folder);
}

QString FindFilesDialog::folder() const
{
    return m_folder->text();
}

void FindFilesDialog::setPattern(const QString &pattern)
{
    m_pattern->setText(pattern);
}

QStringList FindFilesDialog::findEntries(const QString &folder, const QString &patterns, bool subFolders, int limit)
{
    QStringList found;
    const QDir root(folder);
    // The empty text needs its own test because QDir takes an empty path as the current directory,
    // which exists and would be searched.
    if (folder.isEmpty() || !root.exists() || limit <= 0)
        return found;
    QList<QRegularExpression> matchers;
    for (const QString &p : patterns.split(QRegularExpression(QStringLiteral("[;,\\s]+")), Qt::SkipEmptyParts)) {
        // "*.*" means every name, also those without a dot.
        const QString pattern = p == QLatin1String("*.*") ? QStringLiteral("*") : p;
        // The converted expression is anchored to the whole name: "a*" matches "abc" but not
        // "cab".
        matchers << QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                       QRegularExpression::CaseInsensitiveOption);
    }
    // A blank pattern field, or one holding only separators such as "; ,", finds every name.
    if (matchers.isEmpty())
        matchers << QRegularExpression(QStringLiteral(".*"));
    // Links to folders are not followed, so a loop of links cannot trap the search.
    QDirIterator it(root.absolutePath(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    subFolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    // The limit is tested before each step, so the list never grows past it.
    while (it.hasNext() && found.size() < limit) {
        const QString path = it.next();
        const QString name = it.fileName();
        for (const QRegularExpression &m : std::as_const(matchers)) {
            if (m.match(name).hasMatch()) {
                found << path;
                // One match is enough; without the break "a.txt" would be listed twice for
                // "*.txt;a*".
                break;
            }
        }
    }
    return found;
}

// Old rows are dropped even when the folder does not exist; the list is then empty and the status
// reads 0.
int FindFilesDialog::search()
{
    WaitCursor wait;
    // Sorting stays off while rows are filled, otherwise the tree would keep reordering them as
    // their texts are set.
    m_results->setSortingEnabled(false);
    m_results->clear();
    const QStringList found = findEntries(m_folder->text(), m_pattern->text(), m_subFolders->isChecked(), MaxResults);
    const QLocale locale;
    for (const QString &path : found) {
        const QFileInfo info(path);
        auto *item = new QTreeWidgetItem(m_results);
        item->setText(0, info.fileName());
        item->setText(1, QDir::toNativeSeparators(info.path()));
        item->setText(2, info.isDir() ? QString() : locale.formattedDataSize(info.size()));
        item->setText(3, locale.toString(info.lastModified(), QLocale::ShortFormat));
        // The path is kept as found, since column 1 shows a converted form with native separators.
        item->setData(0, Qt::UserRole, path);
    }
    m_results->setSortingEnabled(true);
    // Exactly MaxResults entries also get the first text, because the walk stops there and cannot
    // tell whether more would follow.
    m_status->setText(found.size() >= MaxResults
                          ? QStringLiteral("The first %1 entries found are shown.").arg(found.size())
                          : QStringLiteral("%1 object(s) found").arg(found.size()));
    return int(found.size());
}

// Reads the rows from top to bottom, so the order follows the current sort column, not the order
// of the walk.
QStringList FindFilesDialog::results() const
{
    QStringList paths;
    for (int i = 0; i < m_results->topLevelItemCount(); ++i)
        paths << m_results->topLevelItem(i)->data(0, Qt::UserRole).toString();
    return paths;
}

} // namespace qv
