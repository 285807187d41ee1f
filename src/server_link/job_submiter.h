#pragma once

#include <QDateTime>
#include <QDialog>
#include <QPixmap>

#include <array>

class QLabel;
class QPushButton;

namespace qv {

// The submission dialog ("Quorvane Submitter"): puts the task handed over in
// SubmitGeneral, SubmitSteps, SubmitFiles and SubmitEnviron into its server's job
// queue when the user presses "Submit Task". Four stages, each with a status picture:
// credentials, task folder, file copy, queued task file. One dialog submits once;
// while it submits it cannot be closed. Messages go through UiPrompts, waits through
// PollWaiter.
class JobSubmiter : public QDialog
{
    Q_OBJECT

public:
    // The status pictures of a stage.
    enum PictureState { NoPicture = -1, Done = 0, InProgress = 1, Failed = 2 };
    static constexpr int StageCount = 4;

    explicit JobSubmiter(QWidget *parent = nullptr);
    ~JobSubmiter() override;

    // Runs the submission; true when all four stages succeeded.
    bool Submit();

    // Stage `stage` shows status picture `state` and is drawn at once.
    void PicCC(int stage, int state);
    // The picture a stage shows now (NoPicture before the stage ran).
    int pictureState(int stage) const;

    bool isBusy() const { return m_busy; }

Q_SIGNALS:
    // Every change of a stage's picture, in order.
    void pictureChanged(int stage, int state);

public Q_SLOTS:
    void reject() override;
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void showTaskLines();
    void Command2_Click();
    void Command1_Click();
    // Unload: the explorer's folder tree updates itself again (once per dialog).
    void releaseFolderTree();

    QLabel *m_l1 = nullptr;
    QLabel *m_l3 = nullptr;
    QLabel *m_l2 = nullptr;
    std::array<QLabel *, StageCount> m_p1{};
    std::array<QLabel *, StageCount> m_picture1{};
    std::array<int, StageCount> m_pictureState{NoPicture, NoPicture, NoPicture, NoPicture};
    std::array<QPixmap, 3> m_pic1;
    QLabel *m_label1 = nullptr;
    QLabel *m_label3 = nullptr;
    QPushButton *m_command2 = nullptr;
    QPushButton *m_command1 = nullptr;

    QDateTime m_submitStartTime;
    bool m_busy = false;
    bool m_holdsFolderTree = false;
};

} // namespace qv
