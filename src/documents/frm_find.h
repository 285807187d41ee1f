#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTextEdit;

namespace qv {

// The modeless find and replace dialog. Every command acts on the rich-text box
// `RichTXT` of whichever child window of the main window is active at that moment;
// the match list holds the positions of all matches of the last search.
class frmFind : public QDialog
{
    Q_OBJECT

public:
    explicit frmFind(QWidget *parent = nullptr);

    // Lays the dialog out (true: find, false: replace), reads the active box's
    // selection and shows the dialog without waiting.
    void FindShow(bool FindForm);
    // Lists every match of `FindString` with the current options.
    void FindRTF(const QString &FindString);
    // The text proposed for a search; also puts the last replacement text into Text2.
    QString GetSelText();

    void cmdFind_Click();
    void Command1_Click(); // "Replace..." or "Replace"
    void Command2_Click(); // "Replace All"
    void cmdCancel_Click();
    void List1_Click();

    int FoundPos = 0;

    // The box the commands act on now, or null.
    static QTextEdit *activeBox();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Text1_Change();
    int findInBox(QTextEdit *box, const QString &text, int from, int to) const;
    void place(QWidget *w, int left, int top, int width, int height);

    QLabel *m_label1 = nullptr;
    QLineEdit *m_text1 = nullptr;
    QLabel *m_label2 = nullptr;
    QLineEdit *m_text2 = nullptr;
    QPushButton *m_cmdFind = nullptr;
    QPushButton *m_command1 = nullptr;
    QPushButton *m_command2 = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    QCheckBox *m_check1 = nullptr;
    QCheckBox *m_check2 = nullptr;
    QGroupBox *m_frame2 = nullptr;
    QRadioButton *m_option1 = nullptr;
    QRadioButton *m_option2 = nullptr;
    QGroupBox *m_frame1 = nullptr;
    QListWidget *m_list1 = nullptr;

    int m_searchFrom = 0;
    int m_searchTo = 0;
    int m_findLen = 0;
    int m_savedSelStart = 0;
    int m_savedSelLength = 0;
    int m_rowAtPress = -1; // the entry picked when the list was last pressed
};

} // namespace qv
