#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include <array>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QToolButton;

namespace qv {

class VorLine;

// Edits one step of a task: name, command, working directory, screen buffer size,
// return codes, execute mode and the step's FileRC lines. The task editor holds one
// per step, reads and writes the step through the properties and learns of every
// edit through Change(), which is raised also when a property is set from code (the
// host guards itself while it fills the control). Multi-line texts cross the
// boundary with CR LF line ends, as the task file keeps them.
//
// The control reports no errors to its host: a number box that does not hold a
// number reads as 0, an execute mode outside 1 to 7 is ignored.
class VorStep : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString PMCommand READ PMCommand WRITE setPMCommand NOTIFY Change)
    Q_PROPERTY(QString PMWorkDir READ PMWorkDir WRITE setPMWorkDir NOTIFY Change)
    Q_PROPERTY(QString PMFileRC READ PMFileRC WRITE setPMFileRC NOTIFY Change)
    Q_PROPERTY(qint32 MinRC READ MinRC WRITE setMinRC NOTIFY Change)
    Q_PROPERTY(qint32 MaxRC READ MaxRC WRITE setMaxRC NOTIFY Change)
    Q_PROPERTY(qint32 BuffHeight READ BuffHeight WRITE setBuffHeight NOTIFY Change)
    Q_PROPERTY(qint32 BuffWidth READ BuffWidth WRITE setBuffWidth NOTIFY Change)
    Q_PROPERTY(QString PMStep READ PMStep WRITE setPMStep NOTIFY PMStepChanged)
    Q_PROPERTY(QString StepName READ StepName WRITE setStepName NOTIFY Change)
    Q_PROPERTY(qint16 PMExecute READ PMExecute WRITE setPMExecute NOTIFY Change)
    Q_PROPERTY(QFont Font READ Font)
    Q_PROPERTY(bool ADDDDD READ ADDDDD WRITE setADDDDD)
    Q_PROPERTY(bool PMChange READ PMChange WRITE setPMChange)

public:
    // Text limits of the boxes, in characters (line ends counted as CR LF).
    static constexpr int StepNameLimit = 50;
    static constexpr int CommandLimit = 8192;
    static constexpr int WorkDirLimit = 256;
    static constexpr int BufferDigits = 4;
    static constexpr int ReturnCodeDigits = 2;

    explicit VorStep(QWidget *parent = nullptr);
    ~VorStep() override;

    // Places the content panel below the header strip and shows the scroll bar when
    // the control is shorter than the panel.
    void CalcPos();

    QString PMCommand() const;
    void setPMCommand(const QString &value);
    QString PMWorkDir() const;
    void setPMWorkDir(const QString &value);

    // The FileRC lines joined by CR LF (no line end after the last; empty lines at the
    // start vanish). Setting replaces the list: CR LF, lone CR and lone LF all end a
    // line; an empty text empties the list without raising Change().
    QString PMFileRC() const;
    void setPMFileRC(const QString &value);

    qint32 MinRC() const;
    void setMinRC(qint32 value);
    qint32 MaxRC() const;
    void setMaxRC(qint32 value);
    qint32 BuffHeight() const;
    void setBuffHeight(qint32 value);
    qint32 BuffWidth() const;
    void setBuffWidth(qint32 value);

    // The title in the header strip ("Step 1"); does not raise Change().
    QString PMStep() const;
    void setPMStep(const QString &value);

    // Inserts the text at the caret of the command box or the working-directory box,
    // whichever holds the focus (or held it last without another box taking it);
    // nothing otherwise.
    void AddActive(const QString &AddString);

    // Opens the FileRC editor on the selected line (nothing when none is selected).
    void FileRCE();

    // Adds a FileRC line after the selected one (adding mode, or while a line is copied
    // to other steps) or replaces the selected line; raises Change().
    void AddRC(const QString &FRC);

    QString StepName() const;
    // Sets the name, then gives the shared font the program's family.
    void setStepName(const QString &value);

    // 1 to 7 (`StepExecuteMode`), 0 when nothing is selected.
    qint16 PMExecute() const;
    // A value outside 1 to 7 changes nothing.
    void setPMExecute(qint16 value);

    // The font every constituent control shares from now on.
    QFont Font() const;
    // Gives every constituent control this font (a new step sets the program font).
    void setStepFont(const QFont &font);

    // Adding mode: set by the Add button until the next button click.
    bool ADDDDD() const { return m_adding; }
    void setADDDDD(bool value) { m_adding = value; }
    // Kept for the host; nothing reads it.
    bool PMChange() const { return m_pmChange; }
    void setPMChange(bool value) { m_pmChange = value; }

    // The FileRC list buttons, in index order.
    enum FileRcButton { AddButton = 0, RemoveButton, EditButton, MoveUpButton, MoveDownButton, CopyToButton };
    // Runs the click of button `C1(index)`.
    void C1_Click(int index);

    // Expanded: only the name and command rows show, the command box fills the panel.
    bool isExpanded() const { return m_expanded; }
    // The click of the expand/collapse button.
    void btnExpandCmd_Click();

    // The caption of the command label ("Command (Ln 1 of 1, Col 0 of 0):").
    QString commandCaption() const;

    // Constituent controls, for the host's focus handling and for tests.
    QComboBox *executeList() const { return m_combo1; }
    QLineEdit *stepNameBox() const { return m_text1; }
    QPlainTextEdit *commandBox() const { return m_command; }
    QLineEdit *workDirBox() const { return m_workDir; }
    QLineEdit *numberBox(int which) const; // 10 buffer height, 11 width, 12 min RC, 13 max RC
    QListWidget *fileRcList() const { return m_list; }
    QPushButton *fileRcButton(int index) const;
    QScrollBar *scrollBar() const { return m_vs1; }
    QWidget *contentPanel() const { return m_p1; }
    QWidget *headerStrip() const { return m_p2; }
    QToolButton *expandButton() const { return m_expand; }

Q_SIGNALS:
    void Change();
    void PMStepChanged(const QString &value);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class FocusBox { None, Command, WorkDir };

    void buildControls();
    void buildFileRcList();
    void layoutControls();
    void updateCommandCaption();
    void numberBoxValidate(QLineEdit *box);
    qint32 numberOf(const QLineEdit *box) const;
    void setNumber(QLineEdit *box, qint32 value);
    void commandTextChanged();
    void copyTo();
    int twips(int pixels) const;
    int pixels(int twips) const;

    QWidget *m_p2 = nullptr;       // header strip
    QLabel *m_label1 = nullptr;    // step title
    QLabel *m_label3 = nullptr;    // "Execute: "
    QComboBox *m_combo1 = nullptr; // execute mode
    std::array<VorLine *, 6> m_vorLN{};
    QWidget *m_p1 = nullptr;       // content panel
    QScrollBar *m_vs1 = nullptr;
    QLabel *m_label2 = nullptr;
    QLineEdit *m_text1 = nullptr;
    std::array<QLabel *, 3> m_l2{};
    QToolButton *m_expand = nullptr;
    QPlainTextEdit *m_command = nullptr;
    QGroupBox *m_f1 = nullptr;
    QGroupBox *m_f2 = nullptr;
    std::array<QLabel *, 2> m_buf{};
    QLabel *m_label18 = nullptr;
    QLabel *m_label19 = nullptr;
    QLineEdit *m_text10 = nullptr;
    QLineEdit *m_text11 = nullptr;
    QLineEdit *m_text12 = nullptr;
    QLineEdit *m_text13 = nullptr;
    QLineEdit *m_workDir = nullptr;
    QListWidget *m_list = nullptr;
    std::array<QPushButton *, 6> m_c1{};

    bool m_adding = false;
    bool m_pmChange = false;
    bool m_expanded = false;
    bool m_limitingCommand = false;
    // The command's stored length (CR LF line ends) after the last change: a command
    // that came in longer than the limit may stay so, but typing adds nothing to it.
    qsizetype m_commandLength = 0;
    FocusBox m_focusBox = FocusBox::None;
    int m_normalPanelHeight = 6045; // twips
    int m_panelHeight = 6045;       // twips
};

} // namespace qv
