#pragma once

#include "core/ports/active_task_editor.h"
#include "core/ports/child_windows.h"
#include "core/ports/entry_form_source.h"
#include "core/task_records.h"
#include "platform/ole_date.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QFrame;
class QPushButton;
class QScrollBar;
class QToolBar;

namespace qv {

class EnvironmentSettingsPage;
class FieldDesigner;
class FieldListPort;
class FieldRowsModel;
class GeneralPage;
class PMDT;
class StepsPage;
class VorLine;
class VorStep;
struct TaskLayoutInput;
struct TaskLayoutResult;

// The task editor: one child window per open task, holding the task on four pages
// (general properties, steps and task files, environment-field declarations,
// environment settings) switched by the page tool bar. The window keeps the task's
// public state and the members other windows call, and forwards the work to its page
// widgets, the field model and the pure conversions of task_codec.h.
class TabStep : public QWidget, public TaskWindow, public ActiveTaskEditor, public EntryFormSource
{
    Q_OBJECT
    Q_INTERFACES(qv::TaskWindow qv::ActiveTaskEditor)
public:
    explicit TabStep(QWidget *parent = nullptr);
    ~TabStep() override;

    // ---- public state ---------------------------------------------------------------
    QString ServerRoot;
    QString UserName;
    QString Domain;
    QByteArray Password; // the logon password's scrambled form, never the plain one
    QString Server;
    QString EditPPP;     // digest of the edit password, "" for none
    bool EditPPPOK = true;
    bool OnlyEntryForm = false;
    bool JobChange = false;
    bool MyNew = true;
    QString JobKey;
    QString JobFile;

    // ---- ChildWindow / TaskWindow -----------------------------------------------------
    QWidget *widget() override { return this; }
    bool myNew() const override { return MyNew; }
    void setMyNew(bool isNew) override { MyNew = isNew; }
    QString key() const override { return JobKey; }
    void setKey(const QString &key) override { JobKey = key; }
    bool hasChanges() const override { return JobChange; }
    void setHasChanges(bool changed) override { JobChange = changed; }
    void Form_Activate() override;
    // When the window itself takes the focus: the task bar and commands, the layout and
    // File > Revert, as on activation (no change-flag reset, no list selection).
    void Form_GotFocus();
    void Form_Resize() override;
    QString jobFile() const override { return JobFile; }
    void setJobFile(const QString &path) override { JobFile = path; }
    bool editPPPOK() const override { return EditPPPOK; }
    QString server() const override { return Server; }
    QString userName() const override { return UserName; }
    QString domain() const override { return Domain; }
    bool OpenJob(const QString &FileName) override;
    bool SaveJob(const QString &FileName) override;
    void InitNewJob() override;
    bool ExSubmit() override;
    void AddLogonInf() override;
    void ChangegEditPPP(const QString &newPPP) override;
    void RefreshServRoot() override;

    // ---- ActiveTaskEditor -------------------------------------------------------------
    void AddActiveFRC(const QString &FTRC) override;
    QStringList stepTabKeys() const override;
    QString selectedStepTabKey() const override;
    QWidget *VorStep1(int index) const override;
    void setComboItemsText(const QString &items) override;

    // ---- EntryFormSource ----------------------------------------------------------------
    QList<EntryFormStep> entryFormSteps() const override;
    void setStepExecuteMode(int index, int mode) override;
    EnvironFieldList &environFields() override;
    bool scheduleOnForm() const override;
    QString taskName() const override;
    OleDate scheduledDateTime() const override;

    // ---- pages and members other parts call ---------------------------------------------
    // Shows page 1 to 4, or hides them all (99); page 4 only after the field check.
    bool ShowPage(int page);
    int shownPage() const { return m_shownPage; }
    int helpContext() const { return m_helpContext; }
    void Toolbar2_ButtonClick(int index) { ShowPage(index); }
    bool ValidateEnvironmentFields(bool checkValues);
    // Builds (NewF) or refreshes the entry form of page 4.
    void UpdateFields(bool NewF);
    bool EFChange() const;
    void setEFChange(bool changed);
    void TabClick(const QString &KeyStr);
    int CurrentStepIndex() const;
    bool TSLE(const QString &IKey) const;
    void ShowFilesOnClipboard();
    void AddFileToList(const QString &FilePath, const QString &FileName);
    bool Verify() const { return true; }
    QString TaskFolderPath() const { return m_taskFolderPath; }
    bool EntryFormUpdating() const;
    // The task report of the window as it stands ("" after its message).
    QString GetInText();
    bool isLoading() const { return m_loading; }

    // The records SaveJob would write now (the defaults of empty boxes applied first);
    // nothing after a refusal, whose message has been shown.
    struct Records
    {
        GeneralRecord general;
        StepRecords steps;
        TaskFileRecords files;
        EnvironRecords environs;
    };
    std::optional<Records> buildRecords();
    // The records as the controls hold them, without defaults or checks (the report).
    Records recordsAsShown() const;

    // The entry form's "now" button and the scheduled time it reports.
    void NowButt2_Click();
    void PMDT1_DateChanged(qv::OleDate PMNewDate);
    void PMDT2_DateChanged(qv::OleDate PMNewDate);
    PMDT *PMDT1() const;
    PMDT *PMDT2() const;
    QWidget *SchPic() const;

    // ---- controls ---------------------------------------------------------------------
    QToolBar *Toolbar2 = nullptr;
    VorLine *VorLine1 = nullptr;
    QPushButton *Command2 = nullptr; // "Submit Job", no behaviour here
    GeneralPage *Frame1 = nullptr;
    StepsPage *Frame2 = nullptr;
    FieldDesigner *Frame3 = nullptr;
    EnvironmentSettingsPage *Frame5 = nullptr;
    QPushButton *NowButt2 = nullptr;
    FieldRowsModel *EF = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool cameFromFile() const;

private:
    void Form_Load();
    void buildPageBar();
    void buildEntryPage();
    // Brings page 3 or 4 to the front without the reload or rebuild ShowPage does.
    void showPageAsItStands(int page);
    void markChanged();
    void RenumberFieldSteps(int position);
    bool checkTaskName();
    bool PromptEditPassword(bool &windowGone);
    void fillGeneral(const GeneralRecord &general); // throws QvError
    void applyLayout(const TaskLayoutResult &layout);
    TaskLayoutInput layoutInput() const;
    void fitToFont();
    void keepChildWindowMinimum();
    void setMenusEditable(bool editable);
    std::optional<QString> editComboItems(const QString &items);

    std::unique_ptr<FieldListPort> m_fieldList;
    bool m_firstActivation = true;
    QString m_taskFolderPath;
    bool m_handOverToSubmit = false;
    bool m_loading = false;
    bool m_laying = false;
    bool m_fitting = false;
    QSize m_leastClient; // twips: what the pages need at the least
    int m_shownPage = 0;
    int m_helpContext = 0;
};

// A new task window for the main window's child-window factory.
TaskWindow *createTaskEditorWindow();

} // namespace qv
