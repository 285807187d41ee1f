#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTabBar;
class QWidget;

namespace qv {

// Names of the task-editor options in the `Settings` section, stored as "1" or "0".
namespace OptionName {
inline const QString OpenMode = QStringLiteral("OpenMode");                   // default "1"
inline const QString RefreshServerPath = QStringLiteral("RefreshServerPath"); // default "0"
inline const QString Now = QStringLiteral("Now");                             // default "0"
} // namespace OptionName

// Tools > Options: how task files are opened and the job-list refresh rate. It
// reads the settings and the main window's refresh rate when built and writes them
// on Apply and OK; it keeps nothing itself.
class frmOptions : public QDialog
{
    Q_OBJECT

public:
    // The refresh-rate arrows' range and step, in seconds.
    static constexpr int MinRefresh = 0;
    static constexpr int MaxRefresh = 180;
    static constexpr int RefreshStep = 5;

    explicit frmOptions(QWidget *parent = nullptr);

    // Stores the three options and hands the refresh rate to the main window.
    void Apply();

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdApply_Click();
    // The up-down arrows of the refresh rate.
    void UpDown1_UpClick();
    void UpDown1_DownClick();
    // Shows the panel of the selected tab.
    void tbsOptions_Click();
    // Ctrl+Tab: the next tab, after the last the first.
    void nextTab();

private:
    void Form_Load();
    void stepRefresh(int delta);

    QTabBar *m_tabs = nullptr;
    QList<QWidget *> m_panels;
    QRadioButton *m_fullEditing = nullptr; // O1
    QRadioButton *m_normalUser = nullptr;  // O2
    QCheckBox *m_refreshPath = nullptr;    // Check1
    QCheckBox *m_now = nullptr;            // Check2
    QLineEdit *m_rate = nullptr;           // Text1
};

} // namespace qv
