#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class VorStatus;

// The pattern and extension of the last rename run that finished without error.
// They live for the rest of the process only; the next start has the defaults again.
QString LastRenamePattern();
void setLastRenamePattern(const QString &pattern);
QString LastRenameExtension();
void setLastRenameExtension(const QString &extension);

// The names (without folder) in `folder` that the wildcard `pattern` matches: '*'
// any run, '?' any one character, case ignored, files only (hidden ones too), in
// name order. Throws QvError with the system's text when the folder cannot be read.
QStringList MatchingFileNames(const QString &folder, const QString &pattern);

// The name `name` gets with the extension `extension`: the part before its last dot
// and the new extension; a name whose only dot is its first character, or that has
// no dot, keeps its whole name (".profile" -> ".profile.txt").
QString RenamedFileName(const QString &name, const QString &extension);

// The rounded percentage after `done` of `total` files; halves go to the even number.
int RenamePercent(int done, int total);

// Explorer > Rename Extension: gives every file of the folder `CurF` whose name
// matches a wildcard pattern a new extension, with a progress bar and a status line.
// It never replaces an existing file: a clash ends the run with a message.
class Rename : public QDialog
{
    Q_OBJECT

public:
    explicit Rename(QWidget *parent = nullptr);

    // The folder whose files are renamed; set by the caller before showing.
    QString CurF() const { return m_curF; }
    void setCurF(const QString &folder);

    // One rename run with the pattern and extension of the two boxes.
    void RenFiles();
    // Shows `TS` in the status line.
    void PicP(const QString &TS);
    // Shows the current rule in the status line and resets the progress.
    void UpPic();

    // "&Rename" and "&Close".
    void Command1_Click();
    void Command2_Click();

    QString statusText() const;
    int percent() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setProgress(int value);

    QString m_curF;
    QLineEdit *m_pattern = nullptr;   // Text1
    QLineEdit *m_extension = nullptr; // Text2
    QLabel *m_folder = nullptr;       // Label5
    QLabel *m_status = nullptr;       // Picture1
    VorStatus *m_bar = nullptr;       // VorStatus1
    QLabel *m_percent = nullptr;      // Label4
    QPushButton *m_close = nullptr;   // Command2
};

} // namespace qv
