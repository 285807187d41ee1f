#pragma once

#include <QFrame>
#include <QMap>
#include <QPointer>
#include <QRect>
#include <QString>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabBar;
class QToolBar;

namespace qv {

class TaskFilesList;
class VorLine;
class VorStep;
struct TaskLayoutResult;

// Page 2 of the task editor (`Frame2`, "Task Steps"): the step tabs `TabStrip1` above
// one step control per step, the three step buttons, the server-path combo with its
// "Insert In Text" button, and the task files. A tab's key ("Step " and a number from
// StepCounter) never changes and is never reused; the tab's step control is the element
// of that number minus 1. Tab positions follow the visual order and are the step
// numbers the task and its fields use.
class StepsPage : public QFrame
{
    Q_OBJECT
public:
    // The most steps one task holds: adding beyond it is refused, and a task file with
    // more steps does not open.
    static constexpr int MaxSteps = 999;

    // Design values inside Frame12 that the layout keeps (twips). The label's left and
    // the margin right of the tool bar share 100: the tool bar stays inside the frame.
    static constexpr int Label5Left = 60;
    static constexpr int Label5Width = 1200;
    static constexpr int Text2Top = 60;
    static constexpr int Text2Height = 315;
    static constexpr int Toolbar1Width = 1400;
    static constexpr int Toolbar1Height = 330;

    explicit StepsPage(QWidget *parent = nullptr);

    std::array<QPushButton *, 3> Command1{}; // 0 Add After Step, 1 Remove Step, 2 Add Before Step
    QTabBar *TabStrip1 = nullptr;
    VorLine *ucLNH1 = nullptr;
    QGroupBox *Frame12 = nullptr;
    QLabel *Label5 = nullptr;
    QComboBox *Text2 = nullptr;
    QToolBar *Toolbar1 = nullptr;
    TaskFilesList *files = nullptr;

    // Steps in tab order (positions 0 to stepCount() - 1).
    int stepCount() const;
    QString tabKey(int position) const;
    VorStep *stepAt(int position) const;
    // The control of element `index` (the number in a tab key minus 1), or null.
    VorStep *VorStep1(int index) const;
    int selectedPosition() const;
    QString selectedKey() const;
    QString CurrentStepKey() const { return m_currentStepKey; }
    qint16 StepCounter() const { return m_stepCounter; }

    // The three buttons. False when an insertion was refused (after its message).
    bool Command1_Click(int index);
    void TabClick(const QString &KeyStr);
    // The number in the selected tab's key minus 1 (0 when it cannot be read).
    int CurrentStepIndex() const;
    // Insert In Text: the server-path text at the caret of the current step.
    void Toolbar1_ButtonClick();

    // The task folder path as the first entry of the server-path combo.
    void setTaskFolderPath(const QString &path);

    void applyLayout(const TaskLayoutResult &layout);

    // The sizes the layout gives the label and the tool bar of the server path: the
    // design's, or more where the font needs it (twips).
    int label5Width() const;
    int toolbar1Width() const;
    // What the page's controls need at the least with their font (twips): the widest
    // and highest step button, the row of tabs, the server-path frame's height, the
    // server-path combo's width, a step control's height and the task files' height.
    QSize stepButtonLeast() const;
    int tabRowLeast() const;
    int frame12Least() const;
    int text2Least() const;
    int stepControlLeast() const;
    int filesLeast() const;

    // Back to the state of a fresh window: one tab "Step 1" with control element 0.
    void resetSteps();

Q_SIGNALS:
    void changed();
    // A step was inserted at `position` (> 0) or the step at -`position` removed.
    void stepsRenumbered(int position);

private:
    VorStep *createStep(int element);
    static void setNewStepNumbers(VorStep *step);
    void RenumberStepTabs();

    QMap<int, QPointer<VorStep>> m_steps;
    QString m_currentStepKey;
    qint16 m_stepCounter = 1;
    QRect m_lastStepRect;
    bool m_switching = false;
};

} // namespace qv
