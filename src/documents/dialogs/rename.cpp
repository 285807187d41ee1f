/*
 * Changes the extension of the files in one folder whose names match a wildcard pattern. The
 * dialog takes pattern and extension, and RenFiles collects the matching names up front, computes
 * each new name and renames without replacing existing files, updating status and percentage after
 * each step. The first failure ends the run, and files renamed before it keep their new names.
 * After a complete run, pattern and extension are remembered in process-wide variables that fill
 * the next dialog. The folder has to be set through setCurF before renaming starts.
 */
#include "documents/dialogs/rename.h"

#include "core/ports/ui_prompts.h"
#include "core/qv_error.h"
#include "platform/no_replace_rename.h"
#include "desktop/form_helpers.h"
#include "desktop/vor_status.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cerrno>
#include <cmath>
#include <dirent.h>

namespace qv {

namespace {

// Held in a function-local static, so the value is created on first use and lasts until the
// program ends, across dialogs. The returned reference is used for both reading and assigning.
QString &lastPattern()
{
    static QString pattern;
    return pattern;
}

QString &lastExtension()
{
    static QString extension;
    return extension;
}

// Translates the wildcards into a regular expression and escapes everything else: "a*.d?t" becomes
// "a.*\.d.t", where the escaped dot matches only a dot.
QRegularExpression wildcardExpression(const QString &pattern)
{
    // The Windows reading of "*.*" is "every name", also names without a dot.
    const QString effective = pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
    QString expression;
    for (const QChar c : effective) {
        if (c == u'*')
            expression += QStringLiteral(".*");
        else if (c == u'?')
            expression += u'.';
        else
            expression += QRegularExpression::escape(QString(c));
    }
    // Anchoring makes the pattern cover the whole name, so "*.dat" does not match "x.dat.bak".
    // Case is ignored, so "*.DAT" finds "x.dat". The dot option lets the wildcards match a line
    // break, which a POSIX file name may contain.
    return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                              QRegularExpression::CaseInsensitiveOption
                                  | QRegularExpression::DotMatchesEverythingOption);
}

// A new name must stay a name inside the folder.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(0)) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

// "" when `from` got the name `to`; else the system's text for why not. A plain POSIX
// rename would silently replace a file that has the new name already.
QString renameError(const QString &from, const QString &to)
{
    const NoReplaceRenameResult result = renameNoReplace(from, to);
    switch (result.status) {
    case NoReplaceRenameResult::Status::Renamed:
        return QString();
    case NoReplaceRenameResult::Status::NameTaken:
        // Uses the system's own wording for an existing file, so this case reads like the other
        // system errors.
        return qt_error_string(EEXIST);
    case NoReplaceRenameResult::Status::Failed:
    case NoReplaceRenameResult::Status::OutcomeUnknown: // never for a local file
        break;
    }
    return result.description;
}

} // namespace

QString LastRenamePattern()
{
    return lastPattern();
}

// Sets what the next dialog starts with; an empty pattern makes the constructor fall back to
// "*.dat".
void setLastRenamePattern(const QString &pattern)
{
    lastPattern() = pattern;
}

QString LastRenameExtension()
{
    return lastExtension();
}

void setLastRenameExtension(const QString &extension)
{
    lastExtension() = extension;
}

// Returns the matching names without their folder, hidden files included and folders left out. A
// folder that cannot be opened throws QvError, which keeps that case apart from an empty result.
QStringList MatchingFileNames(const QString &folder, const QString &pattern)
{
    // opendir tells why a folder cannot be searched, which QDir keeps to itself.
    const QByteArray local = QFile::encodeName(folder);
    DIR *probe = ::opendir(local.constData());
    // errno is read directly after the failed call, before another library call can overwrite it.
    if (!probe)
        throw QvError(qt_error_string(errno));
    ::closedir(probe);

    const QRegularExpression match = wildcardExpression(pattern);
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    QStringList found;
    for (const QString &name : names)
        if (match.match(name).hasMatch())
            found << name;
    return found;
}

// Replaces only the part after the last dot: "a.tar.gz" with "txt" gives "a.tar.txt". A dot at
// position 0 marks a hidden file and no extension, so ".profile" becomes ".profile.txt", and
// "readme" becomes "readme.txt".
QString RenamedFileName(const QString &name, const QString &extension)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0)
        return name.left(dot) + u'.' + extension;
    return name + u'.' + extension;
}

// An empty run counts as complete, which also avoids a division by zero. Halves go to the even
// neighbour: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives 38.
int RenamePercent(int done, int total)
{
    if (total <= 0)
        return 100;
    // nearbyint rounds halves to even in the default rounding mode.
    return int(std::nearbyint(double(done) / double(total) * 100.0));
}

// Builds the three frames and the buttons, then loads the remembered values. The texts given to
// the two edit boxes at creation are replaced during loading.
Rename::Rename(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Rename"));
    setWindowTitle(QStringLiteral("Rename  Extension"));

    auto *frame1 = new QGroupBox(this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto *label1 = new QLabel(QStringLiteral("From"), frame1);
    label1->setObjectName(QStringLiteral("Label1"));
    m_pattern = new QLineEdit(QStringLiteral("*.DAT"), frame1);
    m_pattern->setObjectName(QStringLiteral("Text1"));
    m_pattern->setMaxLength(256);
    label1->setBuddy(m_pattern);
    auto *label3 = new QLabel(QStringLiteral("To: *."), frame1);
    label3->setObjectName(QStringLiteral("Label3"));
    m_extension = new QLineEdit(QStringLiteral("TXT"), frame1);
    m_extension->setObjectName(QStringLiteral("Text2"));
    m_extension->setMaxLength(10);
    label3->setBuddy(m_extension);
    auto *boxes = new QHBoxLayout(frame1);
    boxes->addWidget(label1);
    boxes->addWidget(m_pattern, 2);
    boxes->addWidget(label3);
    boxes->addWidget(m_extension, 1);

    auto *frame2 = new QGroupBox(QStringLiteral("Current Folder:"), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    m_folder = new QLabel(QStringLiteral("Desktop"), frame2);
    m_folder->setObjectName(QStringLiteral("Label5"));
    // Plain text keeps a folder name containing characters such as "<" from being read as markup.
    m_folder->setTextFormat(Qt::PlainText);
    m_folder->setWordWrap(true);
    (new QVBoxLayout(frame2))->addWidget(m_folder);

    auto *frame3 = new QGroupBox(QStringLiteral("Percent Complete:"), this);
    frame3->setObjectName(QStringLiteral("Frame3"));
    m_status = new QLabel(frame3);
    m_status->setObjectName(QStringLiteral("Picture1"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFrameShape(QFrame::StyledPanel);
    m_status->setFrameShadow(QFrame::Sunken);
    m_bar = new VorStatus(frame3);
    m_bar->setObjectName(QStringLiteral("VorStatus1"));
    m_percent = new QLabel(frame3);
    m_percent->setObjectName(QStringLiteral("Label4"));
    auto *progress = new QGridLayout(frame3);
    progress->addWidget(m_status, 0, 0, 1, 2);
    progress->addWidget(m_bar, 1, 0);
    progress->addWidget(m_percent, 1, 1);

    auto *renameButton = new QPushButton(QStringLiteral("&Rename"), this);
    renameButton->setObjectName(QStringLiteral("Command1"));
    renameButton->setDefault(true);
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("Command2"));
    m_close->setAutoDefault(false);
    connect(renameButton, &QPushButton::clicked, this, &Rename::Command1_Click);
    connect(m_close, &QPushButton::clicked, this, &Rename::Command2_Click);
    // Both boxes report to UpPic, also when loading sets their text further down.
    connect(m_pattern, &QLineEdit::textChanged, this, &Rename::UpPic);
    connect(m_extension, &QLineEdit::textChanged, this, &Rename::UpPic);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(renameButton);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame1);
    layout->addWidget(frame2);
    layout->addWidget(frame3);
    layout->addLayout(buttons);
    resize(420, 300);

    // Loading.
    ApplyFormFont(this);
    if (lastPattern().isEmpty())
        lastPattern() = QStringLiteral("*.dat");
    m_pattern->setText(lastPattern());
    if (lastExtension().isEmpty())
        lastExtension() = QStringLiteral("txt");
    m_extension->setText(lastExtension());
    m_bar->setStyle(false);
    // Progress and status are set after the edit boxes, because filling those can run UpPic, which
    // would overwrite "Ready".
    setProgress(0);
    m_folder->setText(m_curF);
    PicP(QStringLiteral("Ready"));
}

// Updates member and label together; RenFiles later may add a slash to the member only, so the
// label keeps the text given here.
void Rename::setCurF(const QString &folder)
{
    m_curF = folder;
    m_folder->setText(folder);
}

// Runs each time the dialog is shown, so the pattern is ready to be typed over.
void Rename::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_pattern->setFocus();
    m_pattern->selectAll();
}

QString Rename::statusText() const
{
    return m_status->text();
}

int Rename::percent() const
{
    return m_bar->Percent();
}

void Rename::PicP(const QString &TS)
{
    m_status->setText(TS);
}

// The bar takes a quint8, so its value is clamped to 0..100 first. The label is repainted at once
// because RenFiles does not return to the event loop between files, and a normal update would wait
// until the run is over.
void Rename::setProgress(int value)
{
    m_bar->setPercent(quint8(qBound(0, value, 100)));
    m_bar->Refresh();
    m_percent->setText(QString::number(value) + QStringLiteral(" %"));
    m_percent->repaint();
}

// An edited pattern or extension describes a new run, so the status previews it and the percentage
// of the last run is cleared.
void Rename::UpPic()
{
    PicP(QStringLiteral("Rename From ") + m_pattern->text() + QStringLiteral(" To *.") + m_extension->text());
    setProgress(0);
}

void Rename::Command1_Click()
{
    if (m_pattern->text().isEmpty() || m_extension->text().isEmpty()) {
        UiPrompts::instance().message(QStringLiteral("Please enter an extension."), MsgIcon::Exclamation);
        return;
    }
    RenFiles();
}

void Rename::Command2_Click()
{
    reject();
}

// Runs synchronously from folder scan to final status. Two files that lead to the same name stop
// it: with "*" and "txt", "a.dat" becomes "a.txt", and "a.log" then finds that name taken.
void Rename::RenFiles()
{
    const QString pattern = m_pattern->text();
    const QString extension = m_extension->text();
    const QString rule = QStringLiteral("From ") + pattern + QStringLiteral(" To *.") + extension;
    setProgress(0);
    // The paths below are made by plain concatenation, so the folder must end with a slash.
    if (!m_curF.endsWith(u'/'))
        m_curF += u'/';

    QStringList names;
    try {
        // The list is complete before the first rename, so a file that matches the pattern again
        // under its new name is not visited twice.
        names = MatchingFileNames(m_curF, pattern);
    } catch (const QvError &e) {
        UiPrompts::instance().message(QStringLiteral("Error occurred.\n\n") + e.description(), MsgIcon::Critical);
        return;
    }

    const int n = int(names.size());
    for (int i = 0; i < n; ++i) {
        // i is the number of files finished before this one, so the first file shows 0.
        PicP(QStringLiteral("Renaming ") + rule + QStringLiteral(" (") + QString::number(i)
             + QStringLiteral(" Files Renamed)"));
        const QString newName = RenamedFileName(names.at(i), extension);
        const QString from = m_curF + names.at(i);
        const QString to = m_curF + newName;
        // A file that already has its new name (pattern "*" and the same extension)
        // is done: renaming it onto itself would only report its own name as taken.
        const QString error = newName == names.at(i) ? QString()
                              : isPlainFileName(newName)
                                  ? renameError(from, to)
                                  : QStringLiteral("The new name is not a valid file name.");
        // Leaves at the first error: the percentage stays where it was, and the remembered pattern
        // and extension are not updated.
        if (!error.isEmpty()) {
            UiPrompts::instance().message(QStringLiteral("Error occurred while renaming:\n\n") + from
                                              + QStringLiteral("\n\nTo\n\n") + to + QStringLiteral("\n\n") + error,
                                          MsgIcon::Critical);
            return;
        }
        // i + 1 files are done here; three files show 33, 67 and 100.
        setProgress(RenamePercent(i + 1, n));
    }

    // n counts the matching files, including those that already had the right name.
    PicP(QStringLiteral("Done (") + QString::number(n) + QStringLiteral(" Files Renamed ") + rule + u')');
    // Needed when nothing matched, since the loop then never moved the bar from 0.
    setProgress(100);
    m_close->setFocus();
    // Reached only after a run without errors, though it may have matched no file.
    lastPattern() = pattern;
    lastExtension() = extension;
}

} // namespace qv
