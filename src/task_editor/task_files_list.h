#pragma once

#include "core/task_records.h"

#include <QFrame>
#include <QStringList>

#include <functional>

class QAction;
class QMimeData;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

// The task's files on page 2 (`ListView1` with its tool bar `LVC`): files that travel
// with the task into its folder on the server. An entry's key is the file's path in
// that folder (the task folder path and the file name), its Tag the local path, its
// tool tip the file name; checked means "copy to the server", and the text shows the
// server path of a checked entry and the local path otherwise.
class TaskFilesList : public QFrame
{
    Q_OBJECT
public:
    explicit TaskFilesList(QWidget *parent = nullptr);

    QTreeWidget *ListView1 = nullptr;
    QToolBar *LVC = nullptr;

    // The task folder path that prefixes every key.
    void setTaskFolderPath(std::function<QString()> path) { m_taskFolder = std::move(path); }

    int count() const;
    QString key(int i) const;
    QString tag(int i) const;
    QString name(int i) const;
    bool isChecked(int i) const;
    QString text(int i) const;
    void setSelected(int i, bool selected);

    // True when an entry has the key.
    bool TSLE(const QString &IKey) const;
    // An entry as a drop adds it; nothing when the key is taken.
    bool addEntry(const QString &key, const QString &localPath, const QString &name, bool checked);
    // AddFileToList: key and text FilePath, Tag FileName, unchecked.
    void AddFileToList(const QString &FilePath, const QString &FileName);
    void clear();

    // Every key rebuilt from the task folder path and the file name; an entry whose new
    // key is taken by another keeps its old key.
    void rekey(const QString &taskFolderPath);

    // Adds the local files named by drag-and-drop or clipboard data; true when any was
    // added. Folders, missing files and names already listed are skipped silently.
    bool addFiles(const QStringList &paths);
    // The local files a drop or the clipboard carries (text/uri-list, or a file
    // manager's x-special/gnome-copied-files).
    static QStringList filesFrom(const QMimeData *data);

    // The tool bar's buttons by key: "Copy", "Paste", "Rem".
    void LVC_ButtonClick(const QString &key);
    void ShowFilesOnClipboard();
    void ListView1_DblClick();

    TaskFileRecords records() const;

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeWidgetItem *itemOfKey(const QString &key) const;

    std::function<QString()> m_taskFolder;
};

} // namespace qv
