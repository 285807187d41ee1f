// The conversion between the task editor's controls and the task records: saving,
// opening and the hand-over for submission.

#include "task_editor/tab_step.h"

#include "core/common_helpers.h"
#include "core/identity.h"
#include "core/ports/clock.h"
#include "core/ports/main_window_port.h"
#include "core/ports/ui_prompts.h"
#include "core/qv_error.h"
#include "core/recent_files.h"
#include "core/settings_store.h"
#include "core/task_file.h"
#include "core/text_cipher.h"
#include "core/text_scramblers.h"
#include "platform/ansi_codec.h"
#include "server_link/job_loaders.h"
#include "server_link/logon_session.h"
#include "server_link/server_paths.h"
#include "server_link/wait_cursor.h"
#include "task_controls/vor_step.h"
#include "desktop/separator_line.h"
#include "task_editor/digits_box.h"
#include "task_editor/field_designer.h"
#include "task_editor/field_rows_model.h"
#include "task_editor/general_page.h"
#include "task_editor/password_check.h"
#include "task_editor/step_environment.h"
#include "task_editor/steps_page.h"
#include "task_editor/task_report.h"
#include "task_editor/task_files_list.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTimeEdit>
#include <QToolBar>

namespace qv {

namespace {

// The callers give the default as text and compare the result with "0" or "1", so an absent
// setting takes the same branch as a stored default.
QString settingText(const QString &name, const QString &defaultValue)
{
    return GetRegSetting(RegSection::Settings, name, defaultValue).toString();
}

void recordRecent(const QString &path)
{
    AddRecentFile(path);
}

// Accepts both slash styles and keeps the trailing separator, so a bare file name can be appended
// directly: "D:\jobs\a.txt" gives "D:\jobs\". A path without a separator gives an empty string,
// and the appended name then stays relative.
QString folderOf(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return cut < 0 ? QString() : path.left(cut + 1);
}

// The step control's values as the task file stores them (without the environment).
StepRecord stepRecordOf(const VorStep &step)
{
    StepRecord s;
    s.StepName = step.StepName();
    s.Command = step.PMCommand();
    s.FileRC = step.PMFileRC();
    s.WorkingDirectory = step.PMWorkDir();
    // Numbers are kept as decimal text in the record; OpenJob turns them back with StrToLong.
    s.BuffHeight = QString::number(step.BuffHeight());
    s.BuffWidth = QString::number(step.BuffWidth());
    s.MinRC = QString::number(step.MinRC());
    s.MaxRC = QString::number(step.MaxRC());
    s.Execute = QString::number(step.PMExecute());
    return s;
}

} // namespace

// ---- saving -----------------------------------------------------------------------------

std::optional<TabStep::Records> TabStep::buildRecords()
{
    // Runs before the first control is read, so the records carry the defaults. It works on the
    // controls themselves, so what it fills in stays there even when a later check refuses the
    // task.
    Frame1->applyDefaults();
    // The task name becomes a folder on the server.
    if (!checkTaskName())
        return std::nullopt;

    Records r;
    GeneralRecord &g = r.general;
    g.TaskName = Frame1->Text1->text();
    g.User = UserName;
    // Hex text of the scrambled bytes. OpenJob reverses it with HexDecode, and SaveJob does the
    // same when it hands the task over for submission.
    g.Password = HexEncode(Password);
    g.Domain = Domain;
    g.Server = Server;
    g.ServerPath = ServerRoot;
    // The combo keys carry a one-letter prefix that the file doesn't store: "P5" is written as
    // "5", and fillGeneral puts the "P" back before selecting. The queue priority works the same
    // way with "Q", while the task class key is stored whole.
    g.CpuPriority = GeneralPage::selectedKey(Frame1->ImageCombo2).mid(1);
    g.ScheduledTime = BuildScheduledTime(Frame1->DTPicker2->date(), Frame1->DTPicker1->time());
    g.Dependent = Frame1->Text9->text();
    g.QueuePriority = GeneralPage::selectedKey(Frame1->ImageCombo1).mid(1);
    g.MaxRC = Frame1->Text3->text();
    g.TaskReportFile = Frame1->Text4->text();
    g.TaskRepeat = BuildTaskRepeat(Frame1->schedule());
    // The count comes from the page, while the loop below appends one record per step or gives up
    // altogether, so a returned result has NumberSteps equal to the size of its step list.
    g.NumberSteps = Frame2->stepCount();
    g.NumberTaskFiles = Frame2->files->count();
    g.NumberEnviron = EF->rowCount();
    g.MaxTime = BuildMaxTime(Frame1->DTMax->time());
    g.TaskClass = GeneralPage::selectedKey(Frame1->ImageCombo4);
    FillClientIdentity(g);
    g.RepeatCancel = Frame1->Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    g.Reserved1 = Frame3->PMCkSch->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    g.EditPPP = EditPPP;

    // The field check can run messages during which the window may be deleted, so the pointer is
    // tested before the result and before any further use of a member.
    QPointer<TabStep> self(this);
    const bool fieldsValid = ValidateEnvironmentFields(false);
    if (!self || !fieldsValid)
        return std::nullopt;

    // Converted once, ahead of the steps, because the environment string of a step is built from
    // the whole field list together with the step's number.
    EnvironRecords fields;
    for (const FieldCells &f : EF->allCells())
        fields.append(ToEnvironRecord(f));
    bool anyRuns = false;
    // Counts from 1 because the environment string and the messages use step numbers from 1;
    // stepAt counts from 0, hence i - 1.
    for (int i = 1; i <= Frame2->stepCount(); ++i) {
        VorStep *step = Frame2->stepAt(i - 1);
        if (!step)
            throw QvError(QStringLiteral("Step %1 has no step control.").arg(i));
        StepRecord s = stepRecordOf(*step);
        // Takes the general record as well, so g has to be filled in before this loop starts.
        s.Environment = StepEnvironmentString(fields, i, g);
        // Equal limits pass: 0 to 0 is a valid range, 8 to 4 is refused. The first offending step
        // ends the build, and no records are returned.
        if (step->MinRC() > step->MaxRC()) {
            showMessage(QStringLiteral("Min RC is greater than Max RC in step ") + QString::number(i) + QStringLiteral("."),
                        MsgIcon::Exclamation);
            return std::nullopt;
        }
        // An odd execute value marks a step that runs: 1 and 3 count, 0 and 2 don't. One such step
        // is enough for the task to be accepted.
        if (step->PMExecute() % 2 == 1)
            anyRuns = true;
        r.steps.append(s);
    }
    // A task with no steps at all also ends here, since the loop never had a chance to set the
    // flag.
    if (!anyRuns) {
        showMessage(QStringLiteral("There are no steps to execute.") + QStringLiteral("\n\n") +
                        QStringLiteral("Please mark at least one step to execute."),
                    MsgIcon::Exclamation);
        return std::nullopt;
    }
    r.files = Frame2->files->records();
    r.environs = fields;
    return r;
}

// Reads the same controls as buildRecords but leaves out the logon password, the edit password
// digest, the client identity and the environment strings of the steps. It shows no message of its
// own and refuses nothing, so a half-filled task can still be reported.
TabStep::Records TabStep::recordsAsShown() const
{
    Records r;
    GeneralRecord &g = r.general;
    g.TaskName = Frame1->Text1->text();
    g.User = UserName;
    g.Domain = Domain;
    g.Server = Server;
    g.ServerPath = ServerRoot;
    g.CpuPriority = GeneralPage::selectedKey(Frame1->ImageCombo2).mid(1);
    g.ScheduledTime = BuildScheduledTime(Frame1->DTPicker2->date(), Frame1->DTPicker1->time());
    g.Dependent = Frame1->Text9->text();
    g.QueuePriority = GeneralPage::selectedKey(Frame1->ImageCombo1).mid(1);
    g.MaxRC = Frame1->Text3->text();
    g.TaskReportFile = Frame1->Text4->text();
    ScheduleValues schedule = Frame1->schedule();
    g.TaskRepeat = BuildTaskRepeat(schedule);
    g.NumberSteps = Frame2->stepCount();
    g.NumberTaskFiles = Frame2->files->count();
    g.NumberEnviron = EF->rowCount();
    g.MaxTime = BuildMaxTime(Frame1->DTMax->time());
    g.TaskClass = GeneralPage::selectedKey(Frame1->ImageCombo4);
    g.RepeatCancel = Frame1->Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    g.Reserved1 = Frame3->PMCkSch->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    for (const FieldCells &f : EF->allCells())
        r.environs.append(ToEnvironRecord(f));
    for (int i = 0; i < Frame2->stepCount(); ++i) {
        const VorStep *step = Frame2->stepAt(i);
        // A missing control is skipped here, where buildRecords throws, so the step list can be
        // shorter than NumberSteps.
        if (!step)
            continue;
        r.steps.append(stepRecordOf(*step));
    }
    r.files = Frame2->files->records();
    return r;
}

QString TabStep::GetInText()
{
    const Records r = recordsAsShown();
    TaskReportInput input;
    input.general = r.general;
    input.steps = r.steps;
    input.files = r.files;
    input.environ = r.environs;
    input.editable = EditPPPOK;
    input.schedule = Frame1->schedule();
    for (int i = 0; i < Frame1->ListView3->count(); ++i)
        input.weekDayNames << Frame1->ListView3->item(i)->text();
    // The qualification is needed: inside the class the plain name finds this member, which takes
    // no argument and hides the free function.
    return qv::GetInText(input);
}

// Serves two purposes, chosen by m_handOverToSubmit: writing the task to FileName, or copying the
// records to the shared Submit variables, in which case FileName is not used. Both go through
// buildRecords and so pass the same checks. False means a refusal, a failed write or an exception,
// the last reported here.
bool TabStep::SaveJob(const QString &FileName)
{
    WaitCursor wait;
    QPointer<TabStep> self(this);
    try {
        std::optional<Records> r = buildRecords();
        // The records are a local copy, but the members used below belong to the window, so its
        // survival is tested along with the result.
        if (!self || !r)
            return false;
        if (m_handOverToSubmit) {
            // Cleared as soon as it is seen, so the request covers a single call and the next save
            // writes a file again.
            m_handOverToSubmit = false;
            SubmitGeneral = r->general;
            SubmitSteps = r->steps;
            SubmitFiles = r->files;
            SubmitEnviron = r->environs;
            // The submission works with the scrambled password itself, not its hex form.
            SubmitGeneral.Password = AnsiCodec::instance().decode(HexDecode(SubmitGeneral.Password));
            return true;
        }
        // The writer replaces the old file only once the new one is complete, so a
        // failed write leaves it as it was. Recent notes the file either way.
        const bool saved = SaveTask(FileName, r->general, r->steps, r->files, r->environs, false);
        recordRecent(FileName);
        return saved;
    } catch (const std::exception &e) {
        // Gives the normal cursor back before the message box waits for the user.
        wait.restore();
        const QString description =
            dynamic_cast<const QvError *>(&e) ? static_cast<const QvError &>(e).description() : QString::fromLocal8Bit(e.what());
        showMessage(QStringLiteral("Error Detected While Saving Task!") + QStringLiteral("\n\n") + description,
                    MsgIcon::Critical);
        return false;
    }
}

// Checks the fields with their values, which the plain save doesn't ask for, then lets SaveJob
// build the records and hand them over. The caller finds them in the Submit variables when the
// result is true.
bool TabStep::ExSubmit()
{
    QPointer<TabStep> self(this);
    const bool valid = ValidateEnvironmentFields(true);
    if (!self || !valid)
        return false;
    m_handOverToSubmit = true;
    const bool r = SaveJob(QString());
    // SaveJob clears the flag only once the records are built. After a refusal it would still be
    // set, and the next ordinary save would hand the task over instead of writing it.
    if (self)
        m_handOverToSubmit = false;
    return r;
}

// ---- opening ----------------------------------------------------------------------------

void TabStep::fillGeneral(const GeneralRecord &g)
{
    const auto keyError = [] { return QvError(QStringLiteral("Invalid key")); };
    SetStoredText(Frame1->Text1, g.TaskName);
    SetStoredText(Frame1->Text4, g.TaskReportFile);
    SetStoredText(Frame1->Text9, g.Dependent);
    // An unreadable value throws, as do the other checks here. Controls set before that point keep
    // their new values; OpenJob catches the exception and reports it.
    const std::optional<QTime> maxTime = ParseMaxTime(g.MaxTime);
    if (!maxTime)
        throw QvError(QStringLiteral("Invalid maximum running time: ") + g.MaxTime);
    Frame1->DTMax->setTime(*maxTime);
    if (!GeneralPage::selectKey(Frame1->ImageCombo1, QStringLiteral("Q") + g.QueuePriority))
        throw keyError();
    if (!GeneralPage::selectKey(Frame1->ImageCombo2, QStringLiteral("P") + g.CpuPriority))
        throw keyError();
    SetStoredText(Frame1->Text3, g.MaxRC);
    const std::optional<ScheduledStart> when = ParseScheduledTime(g.ScheduledTime);
    if (!when)
        throw QvError(QStringLiteral("Type mismatch"));
    Frame1->setScheduled(*when);
    const ScheduleValues schedule = ParseTaskRepeat(g.TaskRepeat);
    SetStoredText(Frame1->Text12, schedule.repeatCount);
    // A stored class that isn't exactly one character long, empty included, falls back to "A"; "C"
    // is taken as it is and must exist as a key in the combo.
    const QString taskClass = g.TaskClass.size() == 1 ? g.TaskClass : QStringLiteral("A");
    if (!GeneralPage::selectKey(Frame1->ImageCombo4, taskClass))
        throw keyError();
    Frame1->setSchedule(schedule);
    Frame1->Check1->setChecked(g.RepeatCancel == QLatin1String("1"));
    Frame3->PMCkSch->setChecked(g.Reserved1.startsWith(u'1'));
    EditPPP = g.EditPPP;
}

// Asks until the digest of the typed text matches EditPPP or the user cancels. A false result
// therefore has two meanings, and windowGone separates them: after a cancel the task can still be
// shown without editing, while after the window's deletion the caller must return at once.
bool TabStep::PromptEditPassword(bool &windowGone)
{
    windowGone = false;
    // EditPPP comes from the opened file through fillGeneral, which has to run first. An empty
    // digest means no password, so nothing is asked.
    if (EditPPP.isEmpty())
        return true;
    QPointer<TabStep> self(this);
    MainWindowPort *main = MainWindowPort::instance();
    for (;;) {
        PasswordPromptSetup setup;
        setup.caption = QStringLiteral("Task Edit Password");
        setup.prompt = QStringLiteral("Please enter edit password:");
        setup.okCaption = QStringLiteral("OK");
        setup.mask = QStringLiteral("*");
        const std::optional<QString> typed = AskPassword(main ? main->dialogOwner() : window(), setup);
        if (!self) {
            windowGone = true;
            return false;
        }
        if (!typed)
            return false;
        try {
            if (EditPasswordDigest(*typed, EditPasswordSuffix()) == EditPPP)
                return true;
        } catch (const QvError &) {
            // A character the code page cannot hold is no password of this task.
        }
        showMessage(QStringLiteral("Invalid edit password. Please try again."), MsgIcon::Exclamation);
        if (!self) {
            windowGone = true;
            return false;
        }
    }
}

// Loads the records first, then fills the controls, settles the schedule, editing rights and
// server path, and finally shows a page. Paths on which the window survives leave through finish,
// which ends the loading state; the bare returns are for a deleted window, whose members can't be
// written.
bool TabStep::OpenJob(const QString &FileName)
{
    // Every message box, prompt and event pass below can let the window be closed or
    // deleted; `self` tells, and nothing of the window is touched once it is gone.
    QPointer<TabStep> self(this);
    m_loading = true;
    const auto finish = [&](bool result) {
        if (self)
            m_loading = false;
        return result;
    };
    Frame1->hide();
    Frame2->hide();
    update();
    WaitCursor wait;
    // Stays false until the password step has been passed, so a load that fails on the way leaves
    // the task not editable.
    EditPPPOK = false;
    try {
        GeneralRecord g;
        StepRecords steps;
        TaskFileRecords files;
        EnvironRecords environs;
        const bool loaded = LoadTask(FileName, g, steps, files, environs, false);
        if (!self)
            return false;
        if (!loaded)
            return finish(false);
        // Tests both the count declared in the file and the steps actually read, as the two can
        // differ, and names the larger one in the message.
        if (g.NumberSteps > StepsPage::MaxSteps || steps.size() > StepsPage::MaxSteps)
            throw QvError(QStringLiteral("The task has %1 steps; a task can have at most %2.")
                              .arg(std::max<qsizetype>(g.NumberSteps, steps.size()))
                              .arg(StepsPage::MaxSteps));

        Domain = g.Domain.toUpper();
        UserName = g.User.toUpper();
        Server = g.Server.toUpper();
        Password = HexDecode(g.Password);
        bool refreshForLocalUser = false;
        // A task of the local user belongs to the computer it is opened on. Saved on PC1 and
        // opened on PC2, Server changes from PC1 to PC2 and the flag is set, so that the stored
        // server path, which came from PC1, is looked up again below.
        if (UserName == LocalCurrentUser && Domain == LocalAccountDomain) {
            const QString here = GetComputerNameText().toUpper();
            refreshForLocalUser = here != Server;
            Server = here;
        }
        ServerRoot = g.ServerPath;

        fillGeneral(g);

        for (int s = 0; s < steps.size(); ++s) {
            VorStep *step = Frame2->stepAt(s);
            if (!step)
                throw QvError(QStringLiteral("Step %1 has no step control.").arg(s + 1));
            const StepRecord &rec = steps[s];
            step->setStepName(rec.StepName);
            step->setPMCommand(rec.Command);
            step->setPMFileRC(rec.FileRC);
            step->setPMWorkDir(rec.WorkingDirectory);
            step->setBuffHeight(StrToLong(rec.BuffHeight));
            step->setBuffWidth(StrToLong(rec.BuffWidth));
            step->setMinRC(StrToLong(rec.MinRC));
            step->setMaxRC(StrToLong(rec.MaxRC));
            step->setPMExecute(qint16(StrToLong(rec.Execute)));
            // Adds the control that the next pass fills, so the page must already hold one step at
            // the start. With three steps it is called after the first and second, not after the
            // third.
            if (s + 1 < steps.size())
                Frame2->Command1_Click(0);
            // Each new step control posts a few events; delivered now and then, the queue
            // stays short (every post and removal walks it).
            if (s % 16 == 15) {
                QCoreApplication::sendPostedEvents();
                if (!self)
                    return false;
            }
        }

        // The lone line break doubles as the mark for "nothing missing" and as the blank line
        // before the list in the message.
        QString missing = QStringLiteral("\n");
        for (TaskFileRecord rec : files) {
            QString name = FindFileName(rec.LocalPath);
            if (name.isEmpty()) {
                name = GetFileName(rec.LocalPath);
                // Second chance for a task moved together with its files: if C:\data\in.txt is
                // gone and the task lies in D:\jobs\, D:\jobs\in.txt is tried. Failing that, the
                // cleared name keeps the entry out of the list.
                rec.LocalPath = folderOf(FileName) + name;
                if (FindFileName(rec.LocalPath).isEmpty()) {
                    missing += QStringLiteral("     ") + name + u'\n';
                    name.clear();
                }
            }
            // An entry whose server path TSLE already reports is dropped without being named in
            // the message. Any copy value other than "0", even an empty one, counts as yes.
            if (!name.isEmpty() && !TSLE(rec.ServerPath))
                Frame2->files->addEntry(rec.ServerPath, rec.LocalPath, name, rec.Copy != QLatin1String("0"));
        }
        if (missing != QLatin1String("\n")) {
            wait.restore();
            showMessage(QStringLiteral("The Following Files Don't Exist And Were Removed From Task Files: ") +
                            QStringLiteral("\n") + missing,
                        MsgIcon::Exclamation);
            if (!self)
                return false;
        }

        EF->clear();
        for (const EnvironRecord &rec : environs)
            EF->addRow(FromEnvironRecord(rec));
        if (EF->rowCount() > 0)
            Frame3->selectRow(0, true);

        SaveRegSetting(RegSection::Profiles, LogonProfile(Server, Domain, UserName), QString());

        JobChange = false;
        // With this setting on, a start time in the past moves up to the present, cut to whole
        // seconds: 08:00 opened at 09:15:30.4 becomes 09:15:30. A later start is left alone.
        if (settingText(QStringLiteral("Now"), QStringLiteral("0")) == QLatin1String("1")) {
            const QDateTime now = Clock::instance().now();
            const ScheduledStart current{now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())};
            if (Frame1->scheduled() < current)
                Frame1->setScheduled(current);
        }
        letEventsRun();
        if (!self)
            return false;
        wait.restore();

        // Either condition opens the task as an entry form, and the edit password is then not
        // asked for.
        OnlyEntryForm = settingText(QStringLiteral("OpenMode"), QStringLiteral("1")) == QLatin1String("0") ||
                        IsFileReadOnly(FileName);
        bool gone = false;
        const bool editable = OnlyEntryForm ? false : PromptEditPassword(gone);
        if (gone || !self)
            return false; // nothing of the window may be touched any more
        EditPPPOK = editable;

        WaitCursor queueWait;
        if (EditPPPOK &&
            (settingText(QStringLiteral("RefreshServerPath"), QStringLiteral("0")) == QLatin1String("1") || refreshForLocalUser)) {
            const QString q = GetServerQueuePath(Server, Password, UserName);
            if (!self)
                return false;
            // An empty answer keeps the path stored in the task.
            if (!q.isEmpty())
                ServerRoot = q;
        }
        RefreshServRoot();
        queueWait.restore();
        JobChange = false;
        // The job tree learns the task's logon (a message on failure, which is no
        // reason to leave the task closed).
        ExpJobs();
        if (!self)
            return false;
        recordRecent(FileName);

        // Hides the pages while the entry form is built; the form must exist before page 4 can be
        // shown below.
        ShowPage(99);
        UpdateFields(true);
        if (EditPPPOK) {
            ShowPage(1);
        } else {
            // Page 4 depends on the field check. Without editing rights there is no other page to
            // fall back on, so a refusal makes the whole opening fail.
            const bool shown = ShowPage(4);
            if (!self)
                return false;
            if (!shown)
                return finish(false);
        }
        // Hiding the page bar keeps a task without editing rights on its entry form.
        Toolbar2->setVisible(EditPPPOK);
        VorLine1->setVisible(true);
        setMenusEditable(EditPPPOK);
        // Cleared last, because filling the controls and building the form can raise the change
        // flags although the user has edited nothing.
        JobChange = false;
        setEFChange(false);
        return finish(true);
    } catch (const std::exception &e) {
        if (!self)
            return false;
        wait.restore();
        const QString description =
            dynamic_cast<const QvError *>(&e) ? static_cast<const QvError &>(e).description() : QString::fromLocal8Bit(e.what());
        showMessage(QStringLiteral("Error Detected While Loading Task!") + QStringLiteral("\n\n") + description,
                    MsgIcon::Critical);
        return finish(false);
    }
}

} // namespace qv
