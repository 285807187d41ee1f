#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace qv {

// "FileRC Editor": builds one FileRC line from its controls, shows the line as it
// grows, checks it on every change, test-runs it against its file on request and hands
// the finished line to the active task editor. It works on the engine's process-wide
// record of the line parsed last (fileRcCommand()) and its message (fileRcMessage()).
//
// A test run lets the window repaint and stays responsive: Cancel (or closing the
// window) during a run asks the engine to stop and closes the window once it has.
class FindText : public QDialog
{
    Q_OBJECT

public:
    // The designer texts and limits of the boxes.
    static constexpr int FileNameLimit = 256;
    static constexpr int SearchTextLimit = 256;
    static constexpr int ValueLimit = 256;

    explicit FindText(QWidget *parent = nullptr);
    ~FindText() override;

    // The five parts of the line last built.
    QString FF_C1() const { return m_ff[0]; }
    QString FF_C2() const { return m_ff[1]; }
    QString FF_C3() const { return m_ff[2]; }
    QString FF_C4() const { return m_ff[3]; }
    QString FF_C5() const { return m_ff[4]; }
    void setFF(int part, const QString &text); // part 1 to 5

    // 0 normally, 99 while BeriCMD fills the controls (changes then rebuild nothing).
    quint8 I_Nacin() const { return m_nacin; }
    void setI_Nacin(quint8 value) { m_nacin = value; }

    // Builds the line from the controls and shows its preview and result. Kako 0
    // checks it, 1 test-runs it, 2 and 3 test-run it only when it is meant for before
    // or after the step, 99 does nothing.
    void NarediCMD(quint8 Kako);
    // Sets every control from the line parsed last.
    void BeriCMD();
    // Resets the drop-down lists and the parsed-line record to a new line's defaults.
    void CMDInit();

    // The line as NarediCMD last built it (what the check and the run were given).
    QString builtLine() const { return m_line; }
    // The line as OK hands it over (the same composition; see okLine()).
    QString okLine() const;
    // The preview text (the label `CMD`), lines joined by CR LF.
    QString previewText() const;
    // The result text (the label `Napaka`).
    QString resultText() const;
    void setResultText(const QString &text);

    // Button handlers.
    void ComFind_Click();   // "&Find Text": test run
    void Command1_Click();  // "&OK"
    void Command2_Click();  // "&Cancel"
    void Command3_Click();  // "O&pen File"
    void Command4_Click();  // "&Browse"

    // Escape, Cancel and the close box. During a test run: asks the run to stop and
    // closes the window when it has.
    void reject() override;

    // True while a test run is in progress.
    bool isRunning() const { return m_running; }

    // Constituent controls (object names as the window's design names them).
    QComboBox *Izvedi() const { return m_izvedi; }
    QLineEdit *FileName() const { return m_fileName; }
    QComboBox *CitPis() const { return m_citPis; }
    QComboBox *Smer() const { return m_smer; }
    QComboBox *FilOper1() const { return m_filOper1; }
    QLineEdit *FilSize() const { return m_filSize; }
    QComboBox *FilOper2() const { return m_filOper2; }
    QLineEdit *FilAttr() const { return m_filAttr; }
    QLineEdit *FInd() const { return m_find; }
    QCheckBox *Check1() const { return m_check1; }
    QLineEdit *Kolona() const { return m_kolona; }
    QLineEdit *Pozicija() const { return m_pozicija; }
    QLineEdit *Stevilo() const { return m_stevilo; }
    QLineEdit *Quantity() const { return m_quantity; }
    QLineEdit *Offset() const { return m_offset; }
    QLineEdit *Length() const { return m_length; }
    QComboBox *Operand1() const { return m_operand1; }
    QLineEdit *Value1() const { return m_value1; }
    QComboBox *Operand2() const { return m_operand2; }
    QLineEdit *Value2() const { return m_value2; }
    QComboBox *Combo1() const { return m_combo1; }
    QLineEdit *RC() const { return m_rc; }
    QLineEdit *txtVarableName() const { return m_varName; }
    QLabel *CMD() const { return m_cmd; }
    QLabel *Napaka() const { return m_napaka; }
    QPushButton *ComFind() const { return m_comFind; }
    QPushButton *Command1() const { return m_command1; }
    QPushButton *Command2() const { return m_command2; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void connectHandlers();
    void FitValueLength();
    void BrowseSearchFile();
    void rebuild();
    void unload();
    QString valuePart(const QString &text) const;
    // Everything the line is built from, as the controls show it now.
    QStringList lineSources() const;

    QComboBox *m_izvedi = nullptr;
    QLineEdit *m_fileName = nullptr;
    QPushButton *m_command4 = nullptr;
    QComboBox *m_citPis = nullptr;
    QComboBox *m_smer = nullptr;
    QPushButton *m_command3 = nullptr;
    QComboBox *m_filOper1 = nullptr;
    QLineEdit *m_filSize = nullptr;
    QComboBox *m_filOper2 = nullptr;
    QLineEdit *m_filAttr = nullptr;
    QLineEdit *m_find = nullptr;
    QCheckBox *m_check1 = nullptr;
    QLineEdit *m_kolona = nullptr;
    QLineEdit *m_pozicija = nullptr;
    QLineEdit *m_stevilo = nullptr;
    QLineEdit *m_quantity = nullptr;
    QLineEdit *m_offset = nullptr;
    QLineEdit *m_length = nullptr;
    QComboBox *m_operand1 = nullptr;
    QLineEdit *m_value1 = nullptr;
    QComboBox *m_operand2 = nullptr;
    QLineEdit *m_value2 = nullptr;
    QComboBox *m_combo1 = nullptr;
    QLineEdit *m_rc = nullptr;
    QLineEdit *m_varName = nullptr;
    QLabel *m_cmd = nullptr;
    QLabel *m_napaka = nullptr;
    QPushButton *m_comFind = nullptr;
    QPushButton *m_command1 = nullptr;
    QPushButton *m_command2 = nullptr;

    QString m_ff[5];
    QString m_line;
    QString m_preview; // CR LF line ends, as built
    QString m_result;
    quint8 m_nacin = 0;
    bool m_windowActivated = false;
    bool m_running = false;
    bool m_closeAfterRun = false;
    // lineSources() when the window was first shown: what Open File would throw away.
    QStringList m_openedSources;
};

} // namespace qv
