/*
 * Keeps the files that go with a task as rows of a tree widget and hands them out as records. The
 * rows are the only store: key, local path, name and check state all live in the item. Dropped and
 * pasted data take the same path, through filesFrom and addFiles to addEntry, which refuses a key
 * already listed. Edits by the user emit changed(), while addEntry, clear and rekey stay silent,
 * so a list can be filled without counting as an edit. The task folder function has to be set
 * before files are added, since it supplies the front part of their keys.
 */
#include "task_editor/task_files_list.h"

#include "core/common_helpers.h"
#include "core/ports/main_window_port.h"
#include "core/ports/ui_prompts.h"
#include "desktop/clipboard_files.h"
#include "task_editor/task_files_view.h"
#include "task_editor/twips_geometry.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace qv {

namespace {

// Both paths are held apart from the item's text, because the text shows just one of them at a
// time and must be able to switch back.
constexpr int KeyRole = Qt::UserRole;
constexpr int TagRole = Qt::UserRole + 1;
// The check state the entry's text last followed, to tell a check-box change from any
// other change of the item.
constexpr int ShownCheckRole = Qt::UserRole + 2;

} // namespace

TaskFilesList::TaskFilesList(QWidget *parent)
    : QFrame(parent)
{
    ListView1 = new TaskFilesView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({QStringLiteral("Job Files")});
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setAcceptDrops(true);
    // Drag and drop events of a scroll area reach its viewport, not the view itself, so the
    // viewport has to accept drops and carry the event filter.
    ListView1->viewport()->setAcceptDrops(true);
    ListView1->setDragEnabled(true);
    ListView1->setDefaultDropAction(Qt::CopyAction);
    ListView1->viewport()->installEventFilter(this);
    LVC = new QToolBar(this);
    LVC->setObjectName(QStringLiteral("LVC"));
    LVC->setOrientation(Qt::Vertical);
    // The keys double as action names and as the values LVC_ButtonClick compares with, so a
    // renamed key must change there too.
    const struct
    {
        const char *key;
        const char *tip;
    } buttons[] = {{"Copy", "Copy Files' Path"}, {"Paste", "Paste Files"}, {"Rem", "Remove Files"}};
    for (const auto &b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        QAction *action = LVC->addAction(key);
        action->setObjectName(key);
        action->setToolTip(QString::fromLatin1(b.tip));
        // The key is captured by value because the loop's string is gone by the time a button is
        // clicked.
        connect(action, &QAction::triggered, this, [this, key] { LVC_ButtonClick(key); });
    }
    // The tool bar stands 100 twips right of the list and 100 below its top.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(TwipsToPixelsX(this, 100));
    layout->addWidget(ListView1);
    auto *bar = new QVBoxLayout;
    bar->setContentsMargins(0, TwipsToPixelsY(this, 100), 0, 0);
    bar->addWidget(LVC);
    bar->addStretch();
    layout->addLayout(bar);

    connect(ListView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) {
        // The check box decides which path is shown; every change of it changes the task,
        // also when both paths read the same.
        const bool checked = item->checkState(0) == Qt::Checked;
        if (item->data(0, ShownCheckRole).toBool() == checked)
            return;
        // Without the block the two writes below would each emit itemChanged and enter this
        // handler again. Only the tree widget's signals are held back: its model still tells the
        // view to repaint, and changed() belongs to this object and gets out.
        const QSignalBlocker block(ListView1);
        item->setData(0, ShownCheckRole, checked);
        item->setText(0, checked ? item->data(0, KeyRole).toString() : item->data(0, TagRole).toString());
        Q_EMIT changed();
    });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1_DblClick(); });
}

int TaskFilesList::count() const
{
    return ListView1->topLevelItemCount();
}

QString TaskFilesList::key(int i) const
{
    // topLevelItem() returns null for an index out of range, so this and the other readers by
    // index answer with an empty string or false instead of failing.
    const QTreeWidgetItem *item = ListView1->topLevelItem(i);
    return item ? item->data(0, KeyRole).toString() : QString();
}

QString TaskFilesList::tag(int i) const
{
    const QTreeWidgetItem *item = ListView1->topLevelItem(i);
    return item ? item->data(0, TagRole).toString() : QString();
}

QString TaskFilesList::name(int i) const
{
    const QTreeWidgetItem *item = ListView1->topLevelItem(i);
    return item ? item->toolTip(0) : QString();
}

bool TaskFilesList::isChecked(int i) const
{
    const QTreeWidgetItem *item = ListView1->topLevelItem(i);
    return item && item->checkState(0) == Qt::Checked;
}

QString TaskFilesList::text(int i) const
{
    const QTreeWidgetItem *item = ListView1->topLevelItem(i);
    return item ? item->text(0) : QString();
}

void TaskFilesList::setSelected(int i, bool selected)
{
    if (QTreeWidgetItem *item = ListView1->topLevelItem(i))
        item->setSelected(selected);
}

QTreeWidgetItem *TaskFilesList::itemOfKey(const QString &key) const
{
    for (int i = 0; i < count(); ++i)
        if (ListView1->topLevelItem(i)->data(0, KeyRole).toString() == key)
            return ListView1->topLevelItem(i);
    return nullptr;
}

bool TaskFilesList::TSLE(const QString &IKey) const
{
    return itemOfKey(IKey) != nullptr;
}

bool TaskFilesList::addEntry(const QString &key, const QString &localPath, const QString &name, bool checked)
{
    if (TSLE(key))
        return false;
    // Setting the check state of a new checked entry before its ShownCheckRole would look like a
    // click on the box and emit changed(). The block keeps the set-up of the row silent.
    const QSignalBlocker block(ListView1);
    // Constructing the item with the view as parent appends it as the last row and gives the view
    // ownership.
    auto *item = new QTreeWidgetItem(ListView1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setData(0, KeyRole, key);
    item->setData(0, TagRole, localPath);
    item->setToolTip(0, name);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    item->setData(0, ShownCheckRole, checked);
    item->setText(0, checked ? key : localPath);
    return true;
}

void TaskFilesList::AddFileToList(const QString &FilePath, const QString &FileName)
{
    if (addEntry(FilePath, FileName, QString(), false)) {
        // The new row is the last one, as the list is not sorted. addEntry gave the unchecked row
        // its Tag as text, so the text is replaced by FilePath here; it stays until the check box
        // is changed.
        QTreeWidgetItem *item = ListView1->topLevelItem(count() - 1);
        const QSignalBlocker block(ListView1);
        item->setText(0, FilePath);
    }
}

void TaskFilesList::clear()
{
    ListView1->clear();
}

void TaskFilesList::rekey(const QString &taskFolderPath)
{
    const QSignalBlocker block(ListView1);
    for (int i = 0; i < count(); ++i) {
        QTreeWidgetItem *item = ListView1->topLevelItem(i);
        // The two parts are joined without a separator, so the folder path must bring its own at
        // the end: "T1/" and "a.txt" give "T1/a.txt".
        const QString newKey = taskFolderPath + item->toolTip(0);
        QTreeWidgetItem *holder = itemOfKey(newKey);
        // Finding the row itself just means that its key does not change. Another holder blocks
        // the new key, which keeps keys unique; rows are handled from the top, so a key freed by
        // an earlier row can be taken by a later one.
        if (holder && holder != item)
            continue;
        item->setData(0, KeyRole, newKey);
        if (item->checkState(0) == Qt::Checked)
            item->setText(0, newKey);
    }
}

QStringList TaskFilesList::filesFrom(const QMimeData *data)
{
    if (!data)
        return {};
    const QString gnome = QStringLiteral("x-special/gnome-copied-files");
    if (data->hasFormat(gnome)) {
        // "copy" or "cut" on the first line, then one URL per line.
        QStringList paths;
        const QStringList lines = QString::fromUtf8(data->data(gnome)).split(u'\n', Qt::SkipEmptyParts);
        // Starts at 1 to pass over the verb. The verb is not looked at, so cut files are listed
        // like copied ones and their originals stay in place.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QUrl url(lines[i].trimmed());
            if (url.isLocalFile())
                paths << url.toLocalFile();
        }
        if (!paths.isEmpty())
            return paths;
    }
    const QString files = ClipboardFilesFrom(data);
    // Splitting an empty string would give a list with one empty entry, and the drag checks would
    // then take it for a file.
    return files.isEmpty() ? QStringList() : files.split(QStringLiteral("\r\n"));
}

bool TaskFilesList::addFiles(const QStringList &paths)
{
    bool added = false;
    // Calling an empty std::function throws, so without a folder function the key is the bare file
    // name.
    const QString folder = m_taskFolder ? m_taskFolder() : QString();
    for (const QString &path : paths) {
        // Only files travel with a task: folders and missing paths are skipped.
        if (!QFileInfo(path).isFile())
            continue;
        const QString name = FindFileName(path);
        if (name.isEmpty())
            continue;
        // The key holds the file name but not the source folder, so of "a/x.txt" and "b/x.txt"
        // only the first gets in. changed() follows once for the whole batch.
        if (addEntry(folder + name, path, name, true))
            added = true;
    }
    if (added)
        Q_EMIT changed();
    return added;
}

bool TaskFilesList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListView1->viewport()) {
        switch (event->type()) {
        // Only files from outside come in. The view's own drop handling never runs: it
        // would move or copy rows, adding a key twice or a hidden child row.
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Drag enter and drag move events both derive from QDropEvent, so one cast serves the
            // two cases.
            auto *drag = static_cast<QDropEvent *>(event);
            if (drag->source() == ListView1 || filesFrom(drag->mimeData()).isEmpty()) {
                // Ignoring the event refuses the drag, and returning true still keeps it from the
                // view's own handler.
                drag->ignore();
                return true;
            }
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            if (drop->source() == ListView1 || filesFrom(drop->mimeData()).isEmpty()) {
                drop->ignore();
                return true;
            }
            // Exceptions must not escape from an event handler into Qt's event loop, so they end
            // here as a message.
            try {
                addFiles(filesFrom(drop->mimeData()));
            } catch (const std::exception &e) {
                showMessage(QStringLiteral("Error occurred while draging!!!") + QStringLiteral("\n\n") +
                                QString::fromLocal8Bit(e.what()),
                            MsgIcon::Exclamation);
            }
            // The drop is reported as a copy, also after an error, so that a source offering a
            // move has no reason to delete its files.
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            return true;
        }
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TaskFilesList::ShowFilesOnClipboard()
{
    try {
        const QClipboard *clipboard = QGuiApplication::clipboard();
        addFiles(filesFrom(clipboard ? clipboard->mimeData() : nullptr));
    } catch (const std::exception &e) {
        showMessage(QStringLiteral("Error during pasting!!!") + QStringLiteral("\n\n") + QString::fromLocal8Bit(e.what()),
                    MsgIcon::Critical);
    }
}

void TaskFilesList::LVC_ButtonClick(const QString &key)
{
    if (key == QLatin1String("Copy")) {
        QString s;
        // Goes from the bottom up, so with rows 0 and 2 selected the text of row 2 comes first.
        // The text shown is what gets copied: the server path for a checked entry.
        for (int i = count() - 1; i >= 0; --i) {
            if (!ListView1->topLevelItem(i)->isSelected())
                continue;
            s = s.isEmpty() ? text(i) : s + QStringLiteral("\r\n") + text(i);
        }
        // With nothing selected the clipboard keeps what it holds.
        if (!s.isEmpty())
            QGuiApplication::clipboard()->setText(s);
    } else if (key == QLatin1String("Paste")) {
        ShowFilesOnClipboard();
        Q_EMIT changed();
    } else if (key == QLatin1String("Rem")) {
        // Going backwards keeps the indexes of the rows still to be visited unchanged by a
        // removal. takeTopLevelItem() hands over ownership, hence the delete.
        for (int i = count() - 1; i >= 0; --i)
            if (ListView1->topLevelItem(i)->isSelected())
                delete ListView1->takeTopLevelItem(i);
        Q_EMIT changed();
    }
}

void TaskFilesList::ListView1_DblClick()
{
    const QTreeWidgetItem *item = ListView1->currentItem();
    if (!item)
        return;
    // The local path is opened even when the row shows the server path.
    const QString path = item->data(0, TagRole).toString();
    MainWindowPort *main = MainWindowPort::instance();
    if (path.isEmpty() || !main)
        return;
    // Opened in the program's own editors, never run.
    if (GetExtensionUpper(path) == QLatin1String("QVF"))
        main->LoadNewJob(path);
    else
        main->LoadNewDoc(path);
}

TaskFileRecords TaskFilesList::records() const
{
    TaskFileRecords files;
    // Records follow the list's order. The fields are matched by position: local path, key, then
    // "1" for a checked entry.
    for (int i = 0; i < count(); ++i)
        files.append(TaskFileRecord{tag(i), key(i), isChecked(i) ? QStringLiteral("1") : QStringLiteral("0")});
    return files;
}

} // namespace qv
