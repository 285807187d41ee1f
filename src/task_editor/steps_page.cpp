/*
 * Keeps the tab strip, the map of step controls and the current key in agreement while steps are
 * added, removed and selected. The link between a tab and its control is the key stored as tab
 * data; captions are rewritten from the tab positions after each insertion or removal. Changes the
 * code itself makes to the strip run under m_switching, so that only a change made by the user
 * comes back as a tab click. Listeners learn of shifted step numbers through stepsRenumbered.
 * Sizes are exchanged with the layout in twips, and the last step rectangle is remembered for
 * controls created between two layouts.
 */
#include "task_editor/steps_page.h"

#include "core/common_helpers.h"
#include "core/ports/ui_prompts.h"
#include "desktop/form_helpers.h"
#include "desktop/separator_line.h"
#include "task_controls/vor_step.h"
#include "task_editor/task_files_list.h"
#include "task_editor/task_layout.h"
#include "task_editor/twips_geometry.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>

#include <limits>

namespace qv {

StepsPage::StepsPage(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("Frame2"));
    const char *captions[3] = {"Add After Step", "Remove Step", "Add Before Step"};
    for (int i = 0; i < 3; ++i) {
        Command1[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        // The index is captured by value and is the button's meaning, not its place on the page: 0
        // inserts after, 1 removes, 2 inserts before.
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->setExpanding(false);
    TabStrip1->setUsesScrollButtons(true);
    // The strip can emit this signal while tabs are inserted or removed, when a new tab may not
    // have its key yet; m_switching drops such signals. An index of -1 means that no tab is
    // current.
    connect(TabStrip1, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_switching && index >= 0)
            TabClick(tabKey(index));
    });
    ucLNH1 = new VorLine(this);
    ucLNH1->setObjectName(QStringLiteral("ucLNH1"));

    Frame12 = new QGroupBox(this);
    Frame12->setObjectName(QStringLiteral("Frame12"));
    Label5 = new QLabel(QStringLiteral("Server Path:"), Frame12);
    Label5->setObjectName(QStringLiteral("Label5"));
    Text2 = new QComboBox(Frame12);
    Text2->setObjectName(QStringLiteral("Text2"));
    // The first text is a placeholder that setTaskFolderPath() overwrites, so the task folder has
    // to stay at index 0.
    Text2->addItems({QStringLiteral("ServerPath"), QStringLiteral("%QVT%"), QStringLiteral("%QVS%")});
    Text2->setCurrentIndex(2);
    Text2->view()->setMinimumWidth(300);
    // The first entry is the task folder, as long as the path is: the combo's least
    // width must not follow it, or a long task folder would widen the window.
    Text2->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Text2->setMinimumContentsLength(8);
    Toolbar1 = new QToolBar(Frame12);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    QAction *insert = Toolbar1->addAction(QStringLiteral("Insert In Text"));
    insert->setToolTip(QStringLiteral("Insert In Text"));
    connect(insert, &QAction::triggered, this, &StepsPage::Toolbar1_ButtonClick);

    files = new TaskFilesList(this);
    connect(files, &TaskFilesList::changed, this, &StepsPage::changed);

    // Comes last because it fills TabStrip1 and creates the first step control, which needs the
    // strip to exist.
    resetSteps();
}

void StepsPage::resetSteps()
{
    // The map holds QPointers, so a control that is already destroyed reads as null here, and
    // deleting null does nothing.
    for (const QPointer<VorStep> &step : std::as_const(m_steps))
        delete step.data();
    m_steps.clear();
    m_switching = true;
    while (TabStrip1->count() > 0)
        TabStrip1->removeTab(0);
    const QString key = QStringLiteral("Step 1");
    const int tab = TabStrip1->addTab(key);
    TabStrip1->setTabData(tab, key);
    m_switching = false;
    m_currentStepKey = key;
    // The numbering may start again here because no tab or control with an older number is left.
    m_stepCounter = 1;
    VorStep *first = createStep(0);
    {
        // The first step's boxes hold what every added step starts with; a design value,
        // so it marks nothing changed.
        const QSignalBlocker designValues(first);
        setNewStepNumbers(first);
    }
    first->setVisible(true);
    first->raise();
}

void StepsPage::setNewStepNumbers(VorStep *step)
{
    step->setBuffHeight(100);
    step->setBuffWidth(80);
    step->setMinRC(1);
    step->setMaxRC(8);
}

// The page owns the control as its parent; the map only watches it. Change is connected before the
// caller fills in any values, which is why resetSteps() blocks the control's signals while it sets
// the starting numbers. The control starts hidden, and TabClick() or resetSteps() shows it.
VorStep *StepsPage::createStep(int element)
{
    auto *step = new VorStep(this);
    step->setObjectName(QStringLiteral("VorStep1_%1").arg(element));
    step->setVisible(false);
    connect(step, &VorStep::Change, this, &StepsPage::changed);
    m_steps.insert(element, step);
    return step;
}

int StepsPage::stepCount() const
{
    return TabStrip1->count();
}

// Reads the stored key, not the caption: after a removal the tab captioned "Step 2" can carry the
// key "Step 3". A position outside the strip gives an empty string.
QString StepsPage::tabKey(int position) const
{
    return TabStrip1->tabData(position).toString();
}

VorStep *StepsPage::VorStep1(int index) const
{
    return m_steps.value(index).data();
}

// Skips the five characters of "Step ": the key "Step 7" leads to element 6. An empty key gives 0
// - 1 = -1, which is not in the map, so the result is null.
VorStep *StepsPage::stepAt(int position) const
{
    return VorStep1(tabKey(position).mid(5).toInt() - 1);
}

int StepsPage::selectedPosition() const
{
    return TabStrip1->currentIndex();
}

QString StepsPage::selectedKey() const
{
    return selectedPosition() < 0 ? QString() : tabKey(selectedPosition());
}

int StepsPage::CurrentStepIndex() const
{
    bool ok = false;
    const int number = selectedKey().mid(5).toInt(&ok);
    return ok ? number - 1 : 0;
}

void StepsPage::TabClick(const QString &KeyStr)
{
    // A repeat of the current key does nothing. The removal in Command1_Click() clears the key
    // beforehand, so its switch to the first tab is not skipped.
    if (KeyStr == m_currentStepKey || TabStrip1->count() == 0)
        return;
    for (const QPointer<VorStep> &step : std::as_const(m_steps))
        if (step)
            step->setVisible(false);
    if (VorStep *shown = VorStep1(KeyStr.mid(5).toInt() - 1)) {
        shown->setVisible(true);
        shown->raise();
    }
    // Only a tab that exists becomes the current step.
    for (int i = 0; i < TabStrip1->count(); ++i) {
        if (tabKey(i) == KeyStr) {
            m_currentStepKey = KeyStr;
            // When the call came from the strip, the index is already right; when it came from
            // code, the strip has to follow, and the guard keeps that from calling TabClick()
            // again.
            m_switching = true;
            TabStrip1->setCurrentIndex(i);
            m_switching = false;
            break;
        }
    }
}

bool StepsPage::Command1_Click(int index)
{
    Q_EMIT changed();
    if (index == 0 || index == 2) {
        // Keys and control numbers are never reused, so the counter bounds the steps a
        // window can ever add as well as the steps one task holds.
        if (stepCount() >= MaxSteps) {
            showMessage(QStringLiteral("A task can have at most %1 steps.").arg(MaxSteps), MsgIcon::Exclamation);
            return false;
        }
        // The counter is a qint16, so at 32767 one more increment would no longer fit.
        if (m_stepCounter >= std::numeric_limits<qint16>::max()) {
            showMessage(QStringLiteral("No more steps can be added in this window. Save the task and open it again."),
                        MsgIcon::Exclamation);
            return false;
        }
        ++m_stepCounter;
        const int n = m_stepCounter;
        const QString key = QStringLiteral("Step %1").arg(n);
        // With position 2 selected, "after" inserts at 3 and "before" at 2, which pushes the
        // selected tab to 3. Without a selection both count from position 0.
        const int s = std::max(0, selectedPosition());
        const int at = index == 0 ? s + 1 : s;
        m_switching = true;
        const int tab = TabStrip1->insertTab(at, key);
        TabStrip1->setTabData(tab, key);
        m_switching = false;
        VorStep *step = createStep(n - 1);
        step->setPMCommand(QString());
        step->setPMWorkDir(QStringLiteral("%QVS%"));
        step->setPMFileRC(QString());
        setNewStepNumbers(step);
        step->raise();
        QFont font = step->Font();
        font.setFamily(ProgramFontFamily);
        step->setStepFont(font);
        // Adding a step runs no layout of its own, so the control takes the rectangle that
        // applyLayout() last gave the others. The rectangle is null until the first layout.
        if (!m_lastStepRect.isNull())
            step->setGeometry(m_lastStepRect);
        TabClick(key);
        RenumberStepTabs();
        // Sent when the strip and the captions already include the new step. Tab positions count
        // from 0 and step numbers from 1, so a tab inserted at position 1 is reported as 2.
        Q_EMIT stepsRenumbered(tab + 1);
        return true;
    }
    if (index == 1) {
        // A task keeps at least one step. The result is still true, because false is reserved for
        // a refused insertion.
        if (stepCount() < 2)
            return true;
        const int k = CurrentStepIndex();
        // Element 0 stays in the map even after its tab is removed, because stepControlLeast()
        // measures that control.
        if (k > 0) {
            delete m_steps.value(k).data();
            m_steps.remove(k);
        }
        const int s = selectedPosition();
        // Must go out before the tab is removed, while the numbers still describe the old order:
        // position 1 is reported as -2. The step's control may already be deleted by then, so
        // stepAt() can return null for this tab.
        Q_EMIT stepsRenumbered(-(s + 1));
        m_switching = true;
        TabStrip1->removeTab(s);
        m_switching = false;
        RenumberStepTabs();
        // After a removal the first step is shown.
        m_currentStepKey.clear();
        TabClick(tabKey(0));
    }
    return true;
}

// Makes captions follow positions while keys stay: tabs with the keys "Step 1", "Step 3", "Step 2"
// get the captions 1, 2, 3. Each control is told its caption too, and is found through the key.
void StepsPage::RenumberStepTabs()
{
    for (int i = 0; i < TabStrip1->count(); ++i) {
        // Only captions that change are written: each write lays the strip out again.
        const QString caption = QStringLiteral("Step %1").arg(i + 1);
        if (TabStrip1->tabText(i) != caption)
            TabStrip1->setTabText(i, caption);
        VorStep *step = stepAt(i);
        if (step && step->PMStep() != caption)
            step->setPMStep(caption);
    }
}

void StepsPage::Toolbar1_ButtonClick()
{
    if (VorStep *step = VorStep1(CurrentStepIndex()))
        step->AddActive(Text2->currentText());
}

void StepsPage::setTaskFolderPath(const QString &path)
{
    Text2->setItemText(0, path);
    // The combo's width does not follow its text, so the tooltip is where a long path can be read
    // in full.
    Text2->setToolTip(path);
}

int StepsPage::label5Width() const
{
    return std::max(Label5Width, PixelsToTwipsX(this, Label5->sizeHint().width()));
}

int StepsPage::toolbar1Width() const
{
    // The button's whole text, not the least the bar shrinks to behind its extension.
    return std::max(Toolbar1Width, PixelsToTwipsX(this, Toolbar1->sizeHint().width()));
}

QSize StepsPage::stepButtonLeast() const
{
    // Starts as an invalid size of -1 by -1, which the first button replaces. Width and height can
    // come from different buttons.
    QSize least;
    for (const QPushButton *button : Command1)
        least = least.expandedTo(button->minimumSizeHint());
    return QSize(PixelsToTwipsX(this, least.width()), PixelsToTwipsY(this, least.height()));
}

int StepsPage::tabRowLeast() const
{
    return PixelsToTwipsY(this, TabStrip1->sizeHint().height());
}

int StepsPage::frame12Least() const
{
    // The combo and the tool bar share their top; below them the frame's border.
    const int rowHeight = std::max({Text2Height, PixelsToTwipsY(this, Text2->minimumSizeHint().height()),
                                    Toolbar1Height, PixelsToTwipsY(this, Toolbar1->minimumSizeHint().height())});
    const int border = PixelsToTwipsY(this, Frame12->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Frame12) + 1);
    return Text2Top + rowHeight + border;
}

int StepsPage::text2Least() const
{
    return PixelsToTwipsX(this, Text2->minimumSizeHint().width());
}

int StepsPage::stepControlLeast() const
{
    // The control of element 0 stands for all step controls. Without it, or without a valid size
    // hint, the answer is 0 and asks for no height.
    const VorStep *step = VorStep1(0);
    const QSize least = step ? step->minimumSizeHint() : QSize();
    return least.isValid() ? PixelsToTwipsY(this, least.height()) : 0;
}

int StepsPage::filesLeast() const
{
    return PixelsToTwipsY(this, files->minimumSizeHint().height());
}

void StepsPage::applyLayout(const TaskLayoutResult &r)
{
    // The strip's height runs from its top down to the top of the step control, so no gap opens
    // between them: tops of 100 and 500 give 400 twips.
    PlaceTwips(TabStrip1, QRect(r.tabStrip1.left(), r.tabStrip1.top(), r.tabStrip1.width(),
                                r.stepControl.top() - r.tabStrip1.top()));
    m_lastStepRect = TwipsToPixels(this, r.stepControl);
    // Hidden steps are placed as well, so switching tabs only has to show a control.
    for (const QPointer<VorStep> &step : std::as_const(m_steps))
        if (step)
            step->setGeometry(m_lastStepRect);
    PlaceTwips(ucLNH1, r.ucLNH1);
    PlaceTwips(Command1[2], r.addBefore);
    PlaceTwips(Command1[0], r.addAfter);
    PlaceTwips(Command1[1], r.removeStep);
    PlaceTwips(Frame12, r.frame12);
    const int label5 = label5Width();
    // These positions are relative to Frame12. At the design's label width of 1200 the combo
    // starts at 60 + 1200 + 50 = 1310; a wider label pushes it to the right.
    PlaceTwips(Label5, QRect(Label5Left, Text2Top + 45, label5, 255));
    PlaceTwips(Text2, QRect(Label5Left + label5 + 50, Text2Top, r.text2Width,
                            std::max(Text2Height, PixelsToTwipsY(this, Text2->minimumSizeHint().height()))));
    PlaceTwips(Toolbar1, QRect(r.toolbar1.x(), r.toolbar1.y(), toolbar1Width(),
                               std::max(Toolbar1Height, PixelsToTwipsY(this, Toolbar1->minimumSizeHint().height()))));
    // QRect::right() is left + width - 1, so the 1 has to be added back: from left 100 to right
    // 599 the width is 500.
    PlaceTwips(files, QRect(r.listView1.left(), r.listView1.top(), r.lvc.right() - r.listView1.left() + 1,
                            r.listView1.height()));
}

} // namespace qv
