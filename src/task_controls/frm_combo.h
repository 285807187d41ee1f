#pragma once

#include "desktop/separator_line_drawn.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qv {

// "Please Enter Values For Combo Box": edits the items of a combo field, either typed
// one per line (and loaded from text files) or as a reference to an items file that
// the task reads whenever it is loaded ("ComboFromFile/:" and the path). The field
// designer loads it with setCmbText() and shows it modally; OK writes the items into
// the designer of the active task window.
class FrmCombo : public QDialog
{
    Q_OBJECT

public:
    static constexpr int PathLimit = 1024;

    explicit FrmCombo(QWidget *parent = nullptr);

    // Loads the dialog from an items value (list form, or the file form that sets the
    // file mode).
    void setCmbText(const QString &S);
    // The items box's text with CR LF line ends (what OK writes back).
    QString itemsText() const;

    // True in file mode (the check box set).
    bool isFileMode() const;

    // Handlers.
    void Check1_Click();
    void btnBrowse_Click();
    void Command3_Click(); // "Load From File"
    void Command4_Click(); // "Load From File(s) In Clipboard"
    void Command1_Click(); // "OK"
    void Command2_Click(); // "Cancel"

    // Inserts the items of one file at the caret of the items box; false (after the
    // message) when the file cannot be read.
    bool loadItemsAtCaret(const QString &path);

    QPlainTextEdit *Text1() const { return m_text1; }
    QCheckBox *Check1() const { return m_check1; }
    QLineEdit *txtComboFromFile() const { return m_path; }
    QPushButton *btnBrowse() const { return m_browse; }
    QPushButton *Command1() const { return m_ok; }
    QPushButton *Command2() const { return m_cancel; }
    QPushButton *Command3() const { return m_loadFile; }
    QPushButton *Command4() const { return m_loadClipboard; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyMode();
    void layoutControls();
    QString chooseFile();
    int px(int twips) const;
    int tw(int pixels) const;

    QPlainTextEdit *m_text1 = nullptr;
    QPushButton *m_loadFile = nullptr;
    QPushButton *m_loadClipboard = nullptr;
    QCheckBox *m_check1 = nullptr;
    QLineEdit *m_path = nullptr;
    QPushButton *m_browse = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QVLine m_lineAboveOk;
    QVLine m_lineAboveCheck;
};

} // namespace qv
