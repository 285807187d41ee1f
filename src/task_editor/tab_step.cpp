// The task editor window: its load, activation, closing, page switching, layout and
// the small commands other windows call.

#include "task_editor/tab_step.h"

#include "core/common_helpers.h"
#include "core/ports/clock.h"
#include "core/ports/main_window_port.h"
#include "core/ports/ui_prompts.h"
#include "core/qv_error.h"
#include "core/text_cipher.h"
#include "desktop/form_helpers.h"
#include "server_link/logon_session.h"
#include "task_controls/date_time_spin.h"
#include "task_controls/frm_combo.h"
#include "task_controls/modal_dialog.h"
#include "desktop/separator_line.h"
#include "task_controls/vor_step.h"
#include "task_editor/environment_settings_page.h"
#include "task_editor/environment_validation.h"
#include "task_editor/field_designer.h"
#include "task_editor/field_list_port.h"
#include "task_editor/field_rows_model.h"
#include "task_editor/general_page.h"
#include "task_editor/steps_page.h"
#include "task_editor/task_files_list.h"
#include "task_editor/task_layout.h"
#include "task_editor/twips_geometry.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimeEdit>
#include <QToolBar>

#include <cmath>

namespace qv {

// Builds and fills the whole window before the constructor returns, so a caller can use its pages
// at once. WA_DeleteOnClose deletes the object after an accepted close, so a plain pointer to it
// must not be used past that point.
TabStep::TabStep(QWidget *parent)
    : QWidget(parent)
{
    // Form_Initialize: before the main window sets anything.
    MyNew = true;
    JobChange = false;
    JobFile.clear();
    setObjectName(QStringLiteral("TabStep"));
    setAttribute(Qt::WA_DeleteOnClose);
    Form_Load();
}

TabStep::~TabStep() = default;

// The window is created without a parent. Unless it is given one that deletes it earlier, its own
// close frees it.
TaskWindow *createTaskEditorWindow()
{
    return new TabStep;
}

void TabStep::buildPageBar()
{
    Toolbar2 = new QToolBar(this);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    Toolbar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const struct
    {
        const char *caption;
        const char *tip;
    } buttons[4] = {{"General Properties", "Show General Properties"},
                    {"Task Steps", "Show Task Steps"},
                    {"Environment Fields", "Environment Fields"},
                    {"Environment Settings", "Environment Settings"}};
    for (int i = 0; i < 4; ++i) {
        QAction *action = Toolbar2->addAction(QString::fromLatin1(buttons[i].caption));
        action->setObjectName(QStringLiteral("Toolbar2_%1").arg(i + 1));
        action->setToolTip(QString::fromLatin1(buttons[i].tip));
        // The buttons are numbered from 1 in the order of the captions, and ShowPage() uses the
        // same numbers for these pages; a reordered table would break that match.
        connect(action, &QAction::triggered, this, [this, i] { Toolbar2_ButtonClick(i + 1); });
    }
    VorLine1 = new VorLine(this);
    VorLine1->setObjectName(QStringLiteral("VorLine1"));
    Command2 = new QPushButton(QStringLiteral("Submit Job"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->hide();
}

// EF and Frame3 must exist before this runs, because the field port is built from references to
// them. The port in turn comes before Frame5, which receives this window as well: environFields()
// dereferences the port.
void TabStep::buildEntryPage()
{
    m_fieldList = std::make_unique<FieldListPort>(*EF, *Frame3);
    Frame5 = new EnvironmentSettingsPage(this, this);
    // The "now" button of the scheduled-time row sets both spin controls; they report
    // the change, which carries it over to the general page.
    QWidget *row = Frame5->scheduleRow();
    NowButt2 = new QPushButton(QStringLiteral("Now"), row);
    NowButt2->setObjectName(QStringLiteral("NowButt2"));
    connect(NowButt2, &QPushButton::clicked, this, &TabStep::NowButt2_Click);
    connect(Frame5, &EnvironmentSettingsPage::ScheduledTimeChanged, this, &TabStep::PMDT1_DateChanged);
    connect(Frame5, &EnvironmentSettingsPage::ScheduledDateChanged, this, &TabStep::PMDT2_DateChanged);
    connect(Frame5, &EnvironmentSettingsPage::changed, this, &TabStep::markChanged);
    // A freshly built form agrees with the fields, so the mark for changed fields is cleared each
    // time one has been built.
    connect(Frame5, &EnvironmentSettingsPage::entryFormBuilt, this, [this] { setEFChange(false); });
    m_fieldList->setEntryForm(Frame5);
    // The caret goes back into a field of the form, or into the value editor of the
    // field editors, after a refusal: the page comes to the front as it stands, neither
    // rebuilt nor reloaded, so that the box still shows what was typed.
    connect(Frame5, &EnvironmentSettingsPage::showRequested, this, [this] { showPageAsItStands(4); });
    connect(Frame3, &FieldDesigner::showRequested, this, [this] { showPageAsItStands(3); });
}

// Brings a page to the front without the validation, the form update and the click on the selected
// row that ShowPage() performs. If the page is already the shown one, nothing happens at all.
void TabStep::showPageAsItStands(int page)
{
    if (m_shownPage == page)
        return;
    QWidget *frames[4] = {Frame1, Frame2, Frame3, Frame5};
    for (int i = 0; i < 4; ++i)
        if (i != page - 1)
            frames[i]->hide();
    m_helpContext = 1004 + page;
    frames[page - 1]->show();
    frames[page - 1]->raise();
    // The form may have been hidden while the window was resized, so its fields are fitted to the
    // present width.
    if (page == 4)
        Frame5->ResizeFields();
    m_shownPage = page;
}

PMDT *TabStep::PMDT1() const
{
    return Frame5->scheduleTime();
}

PMDT *TabStep::PMDT2() const
{
    return Frame5->scheduleDate();
}

QWidget *TabStep::SchPic() const
{
    return Frame5->scheduleRow();
}

bool TabStep::EntryFormUpdating() const
{
    return Frame5->BuildingEntryForm();
}

// Creates the pages, connects them, and only then fills in the values, because the values travel
// through the pages' signals: the time set on Frame5 reaches Frame1 through PMDT1_DateChanged()
// and PMDT2_DateChanged(). Within the first part, buildEntryPage() has to follow the creation of
// EF and Frame3.
void TabStep::Form_Load()
{
    m_firstActivation = true;
    EditPPPOK = true;
    resize(TwipsToPixelsX(this, 8500), TwipsToPixelsY(this, 5595));

    buildPageBar();
    Frame1 = new GeneralPage(this);
    Frame2 = new StepsPage(this);
    EF = new FieldRowsModel(this);
    Frame3 = new FieldDesigner(EF, this);
    buildEntryPage();
    Frame3->setComboEditor([this](const QString &items) { return editComboItems(items); });
    // Passed as a callback, like the folder path below, so that the page reads the current value
    // at the time it needs it and not the one from loading.
    Frame3->setStepCount([this] { return Frame2->stepCount(); });
    Frame2->files->setTaskFolderPath([this] { return m_taskFolderPath; });

    connect(Frame1, &GeneralPage::changed, this, &TabStep::markChanged);
    connect(Frame1, &GeneralPage::taskNameChanged, this, &TabStep::RefreshServRoot);
    connect(Frame1, &GeneralPage::taskNameLeft, this, &TabStep::checkTaskName);
    connect(Frame2, &StepsPage::changed, this, &TabStep::markChanged);
    connect(Frame2, &StepsPage::stepsRenumbered, this, &TabStep::RenumberFieldSteps);
    connect(Frame3, &FieldDesigner::changed, this, &TabStep::markChanged);
    connect(Frame3, &FieldDesigner::updateFieldsRequested, this, [this] { UpdateFields(true); });

    ApplyFormFont(this);
    // Must precede RefreshServRoot(), which builds the task folder from the server root, domain
    // and user that are filled in here.
    AddLogonInf();
    RefreshServRoot();
    JobChange = false;

    fitToFont();
    ShowPage(1);

    NowButt2_Click();
    const QDateTime now = Clock::instance().now();
    // The time is rebuilt from hour, minute and second, which drops the milliseconds.
    Frame1->setScheduled({now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())});

    UpdateFields(true);
    RefreshServRoot();
    // Setting the time marked the task as changed through the date handlers, just as AddLogonInf()
    // did earlier. A new window has to start unchanged, or closing it at once would ask about
    // saving.
    JobChange = false;
    if (VorStep *first = Frame2->VorStep1(0)) {
        first->setVisible(true);
        first->raise();
    }
}

void TabStep::markChanged()
{
    JobChange = true;
}

// ---- activation and closing ----------------------------------------------------------

void TabStep::Form_Activate()
{
    try {
        // Filling the controls from a file marked the task changed; the first
        // activation clears that once.
        if (m_firstActivation) {
            JobChange = false;
            m_firstActivation = false;
        }
        Form_GotFocus();
        if (MainWindowPort *main = MainWindowPort::instance()) {
            main->selectOpenedFileItem(JobKey);
            main->UpdateTaskD();
        }
    } catch (const std::exception &) {
        // Activation goes on whatever fails.
    }
}

// The first test looks at the second and third characters, so "C:\jobs\a" counts as a file path
// even on a platform where QDir does not treat drive letters as absolute. The second test covers
// the platform's own absolute paths. A key that is a plain name passes neither.
bool TabStep::cameFromFile() const
{
    // Revert is for a task that came from a file.
    return JobKey.mid(1, 2) == QLatin1String(":\\") || QDir::isAbsolutePath(JobKey);
}

void TabStep::Form_GotFocus()
{
    MainWindowPort *main = MainWindowPort::instance();
    if (main) {
        main->SETTOOL(true);
        main->UpdateMainCommands();
    }
    // The layout is refreshed even when there is no main window; only the commands around it
    // depend on one.
    Form_Resize();
    if (main)
        main->setFileReopenEnabled(cameFromFile());
}

void TabStep::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The focus coming back with the program's own activation is no change of view.
    if (event->reason() != Qt::ActiveWindowFocusReason)
        Form_GotFocus();
}

void TabStep::closeEvent(QCloseEvent *event)
{
    // A window that is still reading its task cannot go away under its own feet.
    if (m_loading) {
        event->ignore();
        return;
    }
    // There is no question when nothing changed, nor when EditPPPOK is false, the state in which
    // AddLogonInf() and ChangegEditPPP() refuse to alter the task.
    if (!JobChange || !EditPPPOK) {
        event->accept();
        return;
    }
    // The message and the saving below can run an event loop in which this window is deleted. The
    // pointer then reads null, and the function returns without touching a member or the event.
    QPointer<TabStep> self(this);
    // Makes this window the active one first, so that the task the question is about is in front
    // while it is asked.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
    }
    const MsgAnswer answer = UiPrompts::instance().message(
        QStringLiteral("Do you want to save the changes you made to ") + QStringLiteral("\n\n") + windowTitle() +
            QStringLiteral("?"),
        MsgIcon::Question, MsgButtons::YesNoCancel);
    if (!self)
        return;
    if (answer == MsgAnswer::Cancel) {
        event->ignore();
        return;
    }
    if (answer == MsgAnswer::Yes) {
        MainWindowPort *main = MainWindowPort::instance();
        // A missing main window counts as not saved. In that case, as after a failed save, the
        // window stays open and keeps its changes.
        const bool saved = main && main->SaveJobFile();
        if (!self)
            return;
        if (!saved) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

// ---- pages ------------------------------------------------------------------------------

bool TabStep::ShowPage(int page)
{
    // Page n is element n - 1, so page 4 is Frame5. showPageAsItStands() has the same table, and
    // the two must stay in the same order.
    QWidget *frames[4] = {Frame1, Frame2, Frame3, Frame5};
    switch (page) {
    case 1:
    case 2:
    case 3:
        m_helpContext = 1004 + page;
        for (int i = 0; i < 4; ++i)
            if (i != page - 1)
                frames[i]->hide();
        frames[page - 1]->show();
        frames[page - 1]->raise();
        // Loads the editors again through a click on the selected row. showPageAsItStands() leaves
        // this out, because it would replace what was typed.
        if (page == 3 && Frame3->selectedRow() >= 0)
            Frame3->EF_ItemClick(Frame3->selectedRow());
        m_shownPage = page;
        return true;
    case 4: {
        QPointer<TabStep> self(this);
        // Validation runs before any frame is hidden, so after a refusal the page shown before is
        // still standing. The window may be gone when the call returns, hence the check of self
        // before members are used again.
        const bool valid = ValidateEnvironmentFields(false);
        if (!self || !valid)
            return false;
        m_helpContext = 1008;
        for (QWidget *frame : frames)
            frame->hide();
        UpdateFields(true);
        Frame5->show();
        Frame5->raise();
        // Built while hidden, the form learns its real width only now.
        Frame5->ResizeFields();
        m_shownPage = 4;
        return true;
    }
    // Hides all four pages. As 99 matches no page number, a later showPageAsItStands() for any
    // page takes effect.
    case 99:
        for (QWidget *frame : frames)
            frame->hide();
        m_shownPage = 99;
        return true;
    default:
        return false;
    }
}

// The qualifier is needed: without qv:: the name lookup would stop at this member and not find the
// free function.
bool TabStep::ValidateEnvironmentFields(bool checkValues)
{
    return qv::ValidateEnvironmentFields(*m_fieldList, checkValues);
}

void TabStep::UpdateFields(bool NewF)
{
    Frame5->UpdateFields(NewF);
}

bool TabStep::EFChange() const
{
    return Frame3->EFChange();
}

void TabStep::setEFChange(bool changed)
{
    Frame3->setEFChange(changed);
}

// Time and date come from one reading of the clock, so they cannot fall on different sides of
// midnight.
void TabStep::NowButt2_Click()
{
    const QDateTime now = Clock::instance().now();
    const OleDate value = OleDate::fromDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    PMDT1()->setValue(value);
    PMDT2()->setValue(value);
}

void TabStep::PMDT1_DateChanged(OleDate PMNewDate)
{
    // Only the time half of the value is used here; PMDT2_DateChanged() carries over the date
    // half, and scheduledDateTime() joins the two again.
    const QTime t = PMNewDate.time();
    Frame1->DTPicker1->setTime(QTime(t.hour(), t.minute(), t.second()));
    JobChange = true;
}

void TabStep::PMDT2_DateChanged(OleDate PMNewDate)
{
    Frame1->DTPicker2->setDate(PMNewDate.date());
    JobChange = true;
}

// ---- entry form source -------------------------------------------------------------

QList<EntryFormStep> TabStep::entryFormSteps() const
{
    // The index comes from the tab's key, not from its position: a first tab with the key "Step 4"
    // gets index 3. A tab without a control is still listed, with default values, so that the list
    // keeps the order and length of the strip.
    QList<EntryFormStep> list;
    for (int i = 0; i < Frame2->stepCount(); ++i) {
        EntryFormStep step;
        step.index = Frame2->tabKey(i).mid(5).toInt() - 1;
        if (const VorStep *control = Frame2->stepAt(i)) {
            step.name = control->StepName();
            step.executeMode = control->PMExecute();
        }
        list.append(step);
    }
    return list;
}

// The index is the element number that entryFormSteps() hands out, not a tab position. An index
// without a control is ignored.
void TabStep::setStepExecuteMode(int index, int mode)
{
    if (VorStep *step = Frame2->VorStep1(index))
        step->setPMExecute(qint16(mode));
}

EnvironFieldList &TabStep::environFields()
{
    return *m_fieldList;
}

bool TabStep::scheduleOnForm() const
{
    return Frame3->PMCkSch->isChecked();
}

QString TabStep::taskName() const
{
    return Frame1->Text1->text();
}

OleDate TabStep::scheduledDateTime() const
{
    return OleDate::fromDateTime(Frame1->DTPicker2->date(), Frame1->DTPicker1->time());
}

// ---- steps and fields ---------------------------------------------------------------

void TabStep::TabClick(const QString &KeyStr)
{
    Frame2->TabClick(KeyStr);
}

int TabStep::CurrentStepIndex() const
{
    return Frame2->CurrentStepIndex();
}

// Gives the fixed keys in visual order, so after steps were inserted or removed the numbers in
// them can have gaps or be out of sequence.
QStringList TabStep::stepTabKeys() const
{
    QStringList keys;
    for (int i = 0; i < Frame2->stepCount(); ++i)
        keys << Frame2->tabKey(i);
    return keys;
}

QString TabStep::selectedStepTabKey() const
{
    return Frame2->selectedKey();
}

QWidget *TabStep::VorStep1(int index) const
{
    return Frame2->VorStep1(index);
}

void TabStep::AddActiveFRC(const QString &FTRC)
{
    if (VorStep *step = Frame2->VorStep1(CurrentStepIndex()))
        step->AddRC(FTRC);
}

std::optional<QString> TabStep::editComboItems(const QString &items)
{
    // The dialog's OK writes the items back through setComboItemsText() of the active
    // task window, which is this one while its button was clicked.
    MainWindowPort *main = MainWindowPort::instance();
    // The main window's dialog owner is preferred as the parent; without one the dialog belongs to
    // the top-level window that holds this editor.
    FrmCombo dialog(main && main->dialogOwner() ? main->dialogOwner() : window());
    dialog.setCmbText(items);
    showModal(dialog);
    return std::nullopt;
}

void TabStep::setComboItemsText(const QString &items)
{
    Frame3->ET1[6]->setText(items);
}

// Keeps the fields attached to their steps when tabs shift. A position of 2 means a step was
// inserted there: fields of steps 2 and 3 move to 3 and 4, while step 1 and the task-wide 0 stay.
// A position of -2 means step 2 was removed: its fields become "00", so they belong to the whole
// task, and those of step 3 move to 2.
void TabStep::RenumberFieldSteps(int position)
{
    try {
        for (int row = 0; row < EF->rowCount(); ++row) {
            const QString text = EF->cell(row, FieldRowsModel::StepNumber);
            bool ok = false;
            const int v = text.toInt(&ok);
            // A cell that holds no number ends the loop and leads to the message below; rows
            // handled before it keep their new numbers.
            if (!ok)
                throw QvError(QStringLiteral("Type mismatch"));
            QString renumbered = text;
            if (position > 0 && v != 0 && v >= position)
                renumbered = FormatStepNumInEF(v + 1);
            else if (position < 0 && v > -position)
                renumbered = FormatStepNumInEF(v - 1);
            else if (position < 0 && v == -position)
                renumbered = QStringLiteral("00");
            // Only a number that really changed is written and marks the fields as changed, so
            // adding a step at the end leaves them alone.
            if (renumbered != text) {
                EF->setCell(row, FieldRowsModel::StepNumber, renumbered);
                setEFChange(true);
            }
        }
    } catch (const QvError &e) {
        showMessage(QStringLiteral("Error: Can not correct step numbers of environment variables.") +
                        QStringLiteral("\r\n\r\n") + e.description(),
                    MsgIcon::Exclamation);
    }
}

bool TabStep::TSLE(const QString &IKey) const
{
    return Frame2->files->TSLE(IKey);
}

void TabStep::ShowFilesOnClipboard()
{
    Frame2->files->ShowFilesOnClipboard();
}

void TabStep::AddFileToList(const QString &FilePath, const QString &FileName)
{
    Frame2->files->AddFileToList(FilePath, FileName);
}

// ---- logon, task folder, edit password -------------------------------------------------

void TabStep::AddLogonInf()
{
    // While EditPPPOK is false the task keeps the logon data it has. Otherwise the current
    // session's data replace it, and RefreshServRoot() has to run afterwards for the task folder
    // to follow.
    if (!EditPPPOK)
        return;
    const LogonSession &logon = LogonSession::current();
    Domain = logon.LogonDomain;
    UserName = logon.LogonUser;
    Password = logon.LogonPassword;
    Server = logon.LogonServer;
    ServerRoot = logon.LogonServerRoot;
    if (MainWindowPort *main = MainWindowPort::instance())
        main->UpdateTaskD();
    JobChange = true;
}

void TabStep::RefreshServRoot()
{
    // ServerRoot must end with its own separator, since none is added after it: "S:\", D, U and a
    // task T give S:\D\U\T\. The member is set before the file list is rekeyed, because the list
    // also reads it through its callback.
    m_taskFolderPath = ServerRoot + Domain + u'\\' + UserName + u'\\' + Frame1->Text1->text() + u'\\';
    Frame2->setTaskFolderPath(m_taskFolderPath);
    Frame2->files->rekey(m_taskFolderPath);
}

// True means that the name is acceptable. Otherwise the reason is shown, and the name is left as
// typed.
bool TabStep::checkTaskName()
{
    const QString problem = TaskNameProblem(Frame1->Text1->text());
    if (problem.isEmpty())
        return true;
    showMessage(problem, MsgIcon::Exclamation);
    return false;
}

void TabStep::ChangegEditPPP(const QString &newPPP)
{
    if (!EditPPPOK)
        return;
    try {
        // An empty password clears the stored value instead of storing a digest of empty text.
        // Otherwise only the digest is kept, never the password itself, and it is computed before
        // the assignment, so an exception leaves EditPPP and JobChange untouched.
        EditPPP = newPPP.isEmpty() ? QString() : EditPasswordDigest(newPPP, EditPasswordSuffix());
        JobChange = true;
    } catch (const QvError &e) {
        // A character the code page cannot hold: the password stays as it was.
        showMessage(e.description(), MsgIcon::Exclamation);
    }
}

void TabStep::setMenusEditable(bool editable)
{
    if (MainWindowPort *main = MainWindowPort::instance()) {
        main->setJobChangeEditPasswordEnabled(editable);
        main->setJobChangeLogonEnabled(editable);
    }
}

// Brings the window back to an editable state with the page bar visible. EditPPPOK has to be true
// again for AddLogonInf() and ChangegEditPPP() to have any effect.
void TabStep::InitNewJob()
{
    EditPPP.clear();
    EditPPPOK = true;
    OnlyEntryForm = false;
    Toolbar2->setVisible(true);
    VorLine1->setVisible(true);
    setMenusEditable(true);
    JobChange = false;
}

// ---- layout -------------------------------------------------------------------------

void TabStep::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

TaskLayoutInput TabStep::layoutInput() const
{
    TaskLayoutInput in;
    // The frame is measured as the difference between the parent and this widget: 820 against 800
    // pixels gives 20 pixels, converted to twips. Without a parent it is 0, and a parent smaller
    // than the widget is treated as 0 further down.
    const int frameW = parentWidget() ? PixelsToTwipsX(this, parentWidget()->width() - width()) : 0;
    const int frameH = parentWidget() ? PixelsToTwipsY(this, parentWidget()->height() - height()) : 0;
    in.scaleWidth = PixelsToTwipsX(this, width());
    in.outerWidth = in.scaleWidth + std::max(0, frameW);
    in.nonClientHeight = std::max(0, frameH);
    in.outerHeight = PixelsToTwipsY(this, height()) + in.nonClientHeight;
    in.toolbar2Height = PixelsToTwipsY(this, Toolbar2->sizeHint().height());
    in.vsc1Width = 0; // the entry form scrolls itself
    in.p1Left = 0;
    in.frame4Height = Frame3->editorsLeast().height();
    in.vorLine2Top = FieldDesigner::VorLine2Top;
    in.combo1Left = Frame3->combo1Left();
    in.combo1Width = Frame3->combo1Width();
    in.et1Top = FieldDesigner::ET1Top;
    in.label5Left = StepsPage::Label5Left;
    in.label5Width = Frame2->label5Width();
    in.toolbar1Width = Frame2->toolbar1Width();
    in.text2Top = StepsPage::Text2Top;
    in.stepButtonLeast = Frame2->stepButtonLeast();
    in.tabRowLeast = Frame2->tabRowLeast();
    in.frame12Least = Frame2->frame12Least();
    // While fitToFont() computes a new minimum, this is still the previous one, because the input
    // is gathered before the result is assigned.
    in.leastClient = m_leastClient;
    return in;
}

void TabStep::fitToFont()
{
    // The design's twips were drawn for a narrower font than this desktop's: the controls
    // placed by twips take what their font needs, and the window's minimum grows until
    // every page holds its controls at their own minimum.
    Frame3->placeEditors();
    // The button starts at 4600 twips and is at least 800 wide, which makes the row 5400; a font
    // that needs 1000 for it makes the row 5600. The row's height only grows, so its other
    // controls are not cut.
    const int nowWidth = std::max(800, PixelsToTwipsX(this, NowButt2->minimumSizeHint().width()));
    PlaceTwips(NowButt2, QRect(4600, 0, nowWidth, std::max(345, PixelsToTwipsY(this, NowButt2->minimumSizeHint().height()))));
    QWidget *row = Frame5->scheduleRow();
    row->resize(TwipsToPixelsX(row, 4600 + nowWidth), std::max(row->height(), NowButt2->height()));

    TaskControlMinimums least;
    least.toolbar2Width = PixelsToTwipsX(this, Toolbar2->sizeHint().width());
    least.generalPage = QSize(PixelsToTwipsX(this, Frame1->minimumSizeHint().width()),
                              PixelsToTwipsY(this, Frame1->minimumSizeHint().height()));
    least.text2Width = Frame2->text2Least();
    least.stepControlHeight = Frame2->stepControlLeast();
    least.filesHeight = Frame2->filesLeast();
    least.fieldEditors = Frame3->editorsLeast();
    least.fieldListHeight = PixelsToTwipsY(this, Frame3->EF->minimumSizeHint().height());
    least.entryFormWidth = Frame5->leastWidthTwips();
    m_leastClient = TaskClientMinimum(layoutInput(), least);

    // Whole pixels that hold the twips, and never below the design's minimum.
    const auto up = [](int twips, double perPixel) { return int(std::ceil(twips / perPixel)); };
    const QSize design(TwipsToPixelsX(this, TaskLayout::MinOuterWidth) - 8, TwipsToPixelsY(this, TaskLayout::MinClientHeight));
    // Takes the larger of the design's and the measured minimum for each direction. Rounding up
    // matters: 1000 twips at 15 per pixel are 66.7 pixels, and 66 would be too small for the
    // contents.
    setMinimumSize(design.expandedTo(QSize(up(m_leastClient.width(), twipsPerPixelX(this)),
                                           up(m_leastClient.height(), twipsPerPixelY(this)))));
    Form_Resize(); // a hidden window gets its resize event only when shown
}

void TabStep::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Frame5 is tested because a font change can arrive before the pages exist, and fitToFont()
    // reads them all. m_fitting keeps a font change raised during the fitting from starting it
    // again.
    if (event->type() == QEvent::FontChange && Frame5 && !m_fitting) {
        m_fitting = true;
        fitToFont();
        m_fitting = false;
    }
}

void TabStep::Form_Resize()
{
    // Placing the controls can lead back here through a resize event; the nested call returns, and
    // the layout under way finishes with its own input.
    if (m_laying)
        return;
    m_laying = true;
    const TaskLayoutResult r = LayoutTaskWindow(layoutInput());
    applyLayout(r);
    m_laying = false;
    // Runs after m_laying is cleared, because raising the minimum may enlarge the window, and the
    // resize event this causes has to get a layout of its own.
    keepChildWindowMinimum();
}

void TabStep::keepChildWindowMinimum()
{
    // The child window itself, not only this widget inside it, keeps the minimum size:
    // a small, cascaded or tiled window then makes the window area scroll instead of
    // cutting off or squeezing the pages. Its frame is the title bar and borders that
    // its contents margins hold.
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    // A minimized or shaded window is deliberately smaller than its contents, and the full minimum
    // would force it larger. The next layout in its normal state sets the minimum.
    if (!sub || sub->isMinimized() || sub->isShaded())
        return;
    const QMargins frame = sub->contentsMargins();
    // With a minimum of 600 by 400 and margins of 4 left, 4 right, 30 top and 4 bottom, the child
    // window needs 608 by 434.
    const QSize needed = minimumSize() + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    // Setting the size only when it differs also ends the recursion: the layout caused by the
    // resize finds the minimum already in place.
    if (sub->minimumSize() != needed)
        sub->setMinimumSize(needed); // may resize the window, which lays this one out again
}

void TabStep::applyLayout(const TaskLayoutResult &r)
{
    // The minimum size is the widget's own (the frame around it follows it).
    PlaceTwips(Toolbar2, QRect(r.toolbar2.left(), r.toolbar2.top(), std::min(r.toolbar2.width(), PixelsToTwipsX(this, width()) - 150),
                               r.toolbar2.height()));
    PlaceTwips(VorLine1, QRect(r.vorLine1.left(), r.vorLine1.top(), r.vorLine1.width(), 30));
    // All four pages get the same rectangle, hidden ones included, so that switching pages needs
    // no new layout.
    for (QWidget *page : {static_cast<QWidget *>(Frame2), static_cast<QWidget *>(Frame3), static_cast<QWidget *>(Frame5),
                          static_cast<QWidget *>(Frame1)})
        PlaceTwips(page, r.page);
    // Frame3 and Frame2 also take the places of their inner controls from the same result, once
    // the pages themselves have been placed.
    Frame3->applyLayout(r.ef, r.frame4, r.vorLine2, r.command4Left, r.command3);
    Frame2->applyLayout(r);
}

} // namespace qv
