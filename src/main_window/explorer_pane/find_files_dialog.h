#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace qv {

// The program's own Find Files or Folders window: looks for names matching one or
// more wildcard patterns ("*.txt;*.qvf") in a folder and, optionally, its
// sub-folders. A double click asks to open the found entry. Modeless; it searches
// only when asked and stops after `MaxResults` entries so that a search of a large
// tree cannot run away.
class FindFilesDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int MaxResults = 5000;

    explicit FindFilesDialog(QWidget *parent = nullptr);

    void setFolder(const QString &folder);
    QString folder() const;
    void setPattern(const QString &pattern);

    // Runs the search with the window's fields; returns the number of entries found.
    int search();
    // The full paths found by the last search, in the order listed.
    QStringList results() const;

    // Pure search, for the window and tests: full paths of the matching entries below
    // `folder` (names compared without regard to case), at most `limit`.
    static QStringList findEntries(const QString &folder, const QString &patterns, bool subFolders, int limit);

Q_SIGNALS:
    void openRequested(const QString &path);

private:
    QLineEdit *m_pattern;
    QLineEdit *m_folder;
    QCheckBox *m_subFolders;
    QPushButton *m_find;
    QTreeWidget *m_results;
    QLabel *m_status;
};

} // namespace qv
