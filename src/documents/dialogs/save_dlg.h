#pragma once

#include <QDialog>

class QPushButton;
class QToolBar;
class QTreeWidget;

namespace qv {

// The report selection dialog of File > Print and File > Export As Text in the job
// monitor: the report files of the selected job, each with a check box. OK joins the
// checked reports into one text and either hands it to the main window's print box
// (print mode) or writes it to a file the user chooses (save mode). The mode is the
// caption of `Command1`: exactly "Save" means save mode.
class SaveDlg : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Print, Save };
    // Item roles of `ListView1`: the file's full path (the item's key) and whether it
    // may be read at all.
    static constexpr int PathRole = Qt::UserRole + 1;
    static constexpr int ReadableRole = Qt::UserRole + 2;

    // Builds the list from the main window's selected job row.
    explicit SaveDlg(QWidget *parent = nullptr);

    // What the caller sets before showing the dialog: the captions of `Command1`
    // ("Print" or "Save") and of the window ("Print Reports" or "Save Reports").
    void setMode(Mode mode);

    QTreeWidget *list() const { return m_list; }
    QPushButton *okButton() const { return m_ok; }

    // Asks for the target file and writes GetTexts() and one CR LF into it. False
    // when the user cancelled or the file could not be written (which is reported).
    bool SaveRepAs();
    // The whole text of the report at `Sk`, or a line saying it is not available.
    QString LoadRep(const QString &Sk, bool readable = true) const;
    // The joined text of every checked report, first to last.
    QString GetTexts() const;

    // The tool bar: "All" checks every item, "Inv" inverts every check.
    void Toolbar1_ButtonClick(const QString &key);
    // OK: save or print, then the dialog closes in either case.
    void Command1_Click();
    // Cancel.
    void Command2_Click();

private:
    void Form_Load();

    QTreeWidget *m_list = nullptr;
    QToolBar *m_toolbar = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace qv
