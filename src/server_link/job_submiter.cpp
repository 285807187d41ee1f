/*
 * Builds the submission dialog and drives one task through four stages into a server's job queue.
 * The submit button leads to Submit(), which hands the global Submit records to a SubmitStages
 * object, runs the stages in order until one fails, and mirrors progress in the pictures and
 * labels. The stages are called directly from the click, and waits may let window events run, so
 * m_busy blocks closing and a QPointer tells whether the dialog still exists. From construction
 * until done() or the destructor, the dialog keeps the folder tree's automatic update switched
 * off.
 */
#include "server_link/job_submiter.h"

#include "core/ports/clock.h"
#include "core/ports/folder_tree_updates.h"
#include "core/ports/poll_waiter.h"
#include "core/ports/ui_prompts.h"
#include "core/qv_error.h"
#include "core/task_records.h"
#include "platform/ole_date.h"
#include "desktop/form_helpers.h"
#include "desktop/separator_line.h"
#include "platform/vb_format.h"
#include "server_link/server_paths.h"
#include "server_link/submit_stages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace qv {

namespace {

constexpr int PictureSize = 16;

// The index is the stage number that Submit() gives to runStage, so the order here must follow the
// order of the stages there.
const char *const StageCaptions[JobSubmiter::StageCount] = {
    "Creating Connection And Validating Credentials...",
    "Creating Directory Structure...",
    "File Transfer...",
    "Quorvane File Transfer...",
};

QLabel *label(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// The three status pictures: a green tick (done), a blue arrow (in progress) and a
// red cross (failed), drawn so that they need no image files.
QPixmap statusPicture(int state)
{
    QPixmap pixmap(PictureSize, PictureSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Indexed by PictureState: Done (0) is green, InProgress (1) blue, Failed (2) red. NoPicture
    // (-1) would read outside the array, so callers pass 0 to 2 only.
    const QColor colours[] = {QColor(0x2e, 0x8b, 0x3a), QColor(0x1f, 0x5f, 0xbf), QColor(0xc6, 0x28, 0x28)};
    p.setPen(Qt::NoPen);
    p.setBrush(colours[state]);
    // The circle spans 1 to 15 of the 16 pixels; the margin keeps its smoothed edge from being cut
    // off.
    p.drawEllipse(QRectF(1, 1, PictureSize - 2, PictureSize - 2));
    QPen pen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (state) {
    case JobSubmiter::Done:
        p.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(7, 11), QPointF(11.5, 5.5)}));
        break;
    case JobSubmiter::InProgress:
        p.drawLine(QPointF(4.5, 8), QPointF(11, 8));
        p.drawPolyline(QPolygonF({QPointF(8.5, 5), QPointF(11.5, 8), QPointF(8.5, 11)}));
        break;
    default:
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
        break;
    }
    return pixmap;
}

// A time of day or a duration in the user's long time format.
QString longTime(const OleDate &value)
{
    return VbFormat::formatDate(value, QStringLiteral("ttttt"));
}

} // namespace

JobSubmiter::JobSubmiter(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("JobSubmiter"));
    setWindowTitle(QStringLiteral("Quorvane Submitter"));
    for (int state = 0; state < 3; ++state)
        m_pic1[state] = statusPicture(state);
    buildControls();

    // Load.
    showTaskLines();
    ApplyFormFont(this);
    setFolderTreeAutoUpdate(false);
    // Records that this dialog still owes the switch back to automatic updates, which
    // releaseFolderTree() pays once.
    m_holdsFolderTree = true;
}

JobSubmiter::~JobSubmiter()
{
    releaseFolderTree();
}

// Called from both done() and the destructor. The flag is cleared on the first call, so the second
// does not switch updates on again while another dialog may be holding them off.
void JobSubmiter::releaseFolderTree()
{
    if (!m_holdsFolderTree)
        return;
    m_holdsFolderTree = false;
    setFolderTreeAutoUpdate(true);
}

void JobSubmiter::buildControls()
{
    m_l1 = label(this, QStringLiteral("L1"), QStringLiteral("Task Name:"));
    m_l3 = label(this, QStringLiteral("L3"), QStringLiteral("User:"));
    m_l2 = label(this, QStringLiteral("L2"), QStringLiteral("Server:"));

    auto *stages = new QGridLayout;
    stages->setHorizontalSpacing(8);
    for (int k = 0; k < StageCount; ++k) {
        m_picture1[k] = label(this, QStringLiteral("Picture1_%1").arg(k), QString());
        m_picture1[k]->setFixedSize(PictureSize, PictureSize);
        m_p1[k] = label(this, QStringLiteral("P1_%1").arg(k), QLatin1String(StageCaptions[k]));
        stages->addWidget(m_picture1[k], k, 0);
        stages->addWidget(m_p1[k], k, 1);
    }
    // Spare width goes to the caption column, so the pictures stay next to their captions when the
    // dialog is widened.
    stages->setColumnStretch(1, 1);

    m_label1 = label(this, QStringLiteral("Label1"), QStringLiteral("Status: Ready"));
    m_label3 = label(this, QStringLiteral("Label3"), QStringLiteral("Submit Time: 0:00:00"));

    m_command2 = new QPushButton(QStringLiteral("Submit Task"), this);
    m_command2->setObjectName(QStringLiteral("Command2"));
    m_command2->setDefault(true);
    m_command1 = new QPushButton(QStringLiteral("Close"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    connect(m_command2, &QPushButton::clicked, this, &JobSubmiter::Command2_Click);
    connect(m_command1, &QPushButton::clicked, this, &JobSubmiter::Command1_Click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_command2);
    buttons->addWidget(m_command1);

    auto *box = new QVBoxLayout(this);
    box->addWidget(m_l1);
    box->addWidget(m_l3);
    box->addWidget(m_l2);
    auto *line1 = new VorLine(this);
    line1->setObjectName(QStringLiteral("VorLine1"));
    auto *line2 = new VorLine(this);
    line2->setObjectName(QStringLiteral("VorLine2"));
    box->addWidget(line1);
    box->addLayout(stages);
    box->addWidget(line2);
    box->addWidget(m_label1);
    box->addWidget(m_label3);
    box->addLayout(buttons);
    setMinimumWidth(380);
}

void JobSubmiter::showTaskLines()
{
    m_l1->setText(QStringLiteral("Task Name: ") + SubmitGeneral.TaskName);
    m_l3->setText(QStringLiteral("User: ") + SubmitGeneral.User);
    m_l2->setText(QStringLiteral("Server: ") + SubmitGeneral.Server);
}

// Ignores a stage or state outside its range, which includes NoPicture, so a picture cannot be
// taken back once set. The explicit repaint() calls draw at once; an ordinary update would wait
// for the event loop, which does not run while a stage is blocking.
void JobSubmiter::PicCC(int stage, int state)
{
    if (stage < 0 || stage >= StageCount || state < Done || state > Failed)
        return;
    m_pictureState[stage] = state;
    m_picture1[stage]->setPixmap(m_pic1[state]);
    Q_EMIT pictureChanged(stage, state);
    m_picture1[stage]->repaint();
    repaint();
}

int JobSubmiter::pictureState(int stage) const
{
    return stage >= 0 && stage < StageCount ? m_pictureState[stage] : NoPicture;
}

bool JobSubmiter::Submit()
{
    // Waits let window events run, so the dialog is re-checked after each stage.
    QPointer<JobSubmiter> self(this);
    m_busy = true;
    SubmitStages stages(SubmitGeneral, SubmitSteps, SubmitFiles, SubmitEnviron);
    bool result = false;
    bool finished = false;
    try {
        stages.DetectLocalServer();
        const int number = int(RandomSource::instance().bounded(SubmitNumberRange));

        // Close stays disabled until the end of the submission; reject() and closeEvent() cover
        // Escape and the close box through m_busy.
        m_command1->setEnabled(false);
        m_label1->setText(QStringLiteral("Status: Submitting Task..."));
        // Shown again after DetectLocalServer(), so that the labels match what SubmitGeneral holds
        // now rather than at construction.
        showTaskLines();
        m_submitStartTime = Clock::instance().now();
        m_label3->setText(QStringLiteral("Submit Time: ") + longTime(OleDate::fromDateTime(m_submitStartTime)));

        // A stage that ends after the dialog went (its window closed while a share call
        // waited) still tells what it did, but no further stage starts.
        auto runStage = [&](int k, const std::function<bool()> &work) {
            // With the dialog gone this returns false, which also makes the remaining `if
            // (result)` steps fall through.
            if (!self)
                return false;
            PicCC(k, InProgress);
            const bool ok = work();
            // The pause can run window events too, so the dialog may vanish between the work and
            // its result picture; hence the second test of `self`. The stage's own result is
            // returned either way.
            PollWaiter::instance().wait(StagePauseMilliseconds);
            if (self)
                PicCC(k, ok ? Done : Failed);
            return ok;
        };

        QString queueRoot;
        result = runStage(0, [&] { return stages.CheckSubmitCredentials(queueRoot); });
        if (result) {
            // Stored only after the credentials stage succeeded; a failed check leaves the
            // previous ServerPath as it was.
            SubmitGeneral.ServerPath = queueRoot;
            result = runStage(1, [&] { return stages.EnsureJobFolder(); });
        }
        if (result)
            result = runStage(2, [&] { return stages.CopyTaskFiles(); });
        if (result)
            result = runStage(3, [&] { return stages.WriteQueuedTask(number); });
        // Reached when no exception was thrown, even if a stage returned false. So a failed stage
        // still beeps, while an exception shows its message without the beep.
        finished = true;
    } catch (const std::exception &e) {
        // A QvError carries its own description; other exceptions only have what(), read as text
        // in the local 8-bit encoding.
        const auto *error = dynamic_cast<const QvError *>(&e);
        showMessage(QStringLiteral("Submit Error: ") +
                        (error ? error->description() : QString::fromLocal8Bit(e.what())),
                    MsgIcon::Critical);
        result = false;
    }
    if (finished)
        QApplication::beep();
    if (self)
        m_label1->setText(result ? QStringLiteral("Task was submitted successfully!")
                                 : QStringLiteral("Task was not submitted successfully!"));

    // The share connection this submission made is ended; one that the job monitor
    // (or anyone else) holds to the same server stays.
    try {
        // Runs after failed submissions as well. An error while disconnecting is dropped, so it
        // cannot change the result already found.
        if (!IsLocalComputer(SubmitGeneral.Server) && stages.madeConnection())
            DisconnectServerShare(SubmitGeneral.Server, false);
    } catch (const std::exception &) {
    }
    stages.releaseServerObject();

    if (self) {
        m_busy = false;
        m_command1->setEnabled(true);
        m_command1->setDefault(true);
        m_command1->setFocus();
        // The start time is still invalid if an exception came before it was set; the elapsed time
        // is then zero.
        const qint64 elapsed = m_submitStartTime.isValid() ? m_submitStartTime.msecsTo(Clock::instance().now()) : 0;
        // OLE dates count in days, so milliseconds are divided by the 86,400,000 of a day: 90,000
        // ms gives about 0.00104, shown as one minute and thirty seconds.
        m_label3->setText(QStringLiteral("Elapsed Time: ") + longTime(OleDate(double(elapsed) / 86'400'000.0)));
    }
    return result;
}

// The button is not enabled again afterwards, not even on failure, so another attempt needs a new
// dialog. The result of Submit() is not used here because the labels already show it.
void JobSubmiter::Command2_Click()
{
    // One submission per dialog.
    m_command2->setEnabled(false);
    m_command2->setDefault(false);
    Submit();
}

void JobSubmiter::Command1_Click()
{
    close();
}

// Escape arrives here without passing closeEvent(), so the busy test is needed in both places.
void JobSubmiter::reject()
{
    if (m_busy)
        return;
    QDialog::reject();
}

// The folder tree is released after the base class has hidden the dialog. The destructor calls the
// release again for a dialog that was destroyed without being closed.
void JobSubmiter::done(int result)
{
    // Closing (Close, the close box, Escape) unloads the dialog.
    QDialog::done(result);
    releaseFolderTree();
}

// Refuses the close box and close() during a submission. Otherwise the base class turns the close
// of a visible dialog into reject(), which leads to done() and the release of the folder tree.
void JobSubmiter::closeEvent(QCloseEvent *event)
{
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace qv
