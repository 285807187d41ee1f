/*
 * Lists the report files of the main window's selected job with check boxes and turns the checked
 * ones into one text, for the print box or for a file. The constructor builds the widgets and
 * fills the list once through Form_Load, so the list shows the job that was selected at that
 * moment. The caller then picks the mode with setMode. On OK, Command1_Click reads the mode back
 * from the button caption, and both branches get their text from GetTexts, which asks LoadRep for
 * each checked item.
 */
#include "documents/dialogs/save_dlg.h"

#include "core/common_helpers.h"
#include "core/ports/main_window_port.h"
#include "core/ports/ui_prompts.h"
#include "core/qv_error.h"
#include "platform/ansi_codec.h"
#include "desktop/form_helpers.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv {

namespace {

// Both the caption that setMode gives the button and the value Command1_Click compares it with, so
// the two must stay the same string.
const QString SaveCaption = QStringLiteral("Save");
const QString CrLf = QStringLiteral("\r\n");
const QString Arrows = QStringLiteral(">>>>>>>>>>>>>>");

// Gives every line end the form CR LF, whatever mix comes in. CR LF pairs go first, as replacing
// single CRs before them would turn one line end into two. "a\r\nb\rc" becomes "a\nb\nc" and then
// "a\r\nb\r\nc".
QString withCrLf(QString text)
{
    text.replace(CrLf, QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), CrLf);
    return text;
}

// The bytes reach `path` only at commit(), so an open or write that fails leaves an existing file
// as it was. The conditions run in order and the first failure supplies the error text.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw QvError(file.errorString());
}

} // namespace

SaveDlg::SaveDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SaveDlg"));
    setWindowTitle(QStringLiteral("Save"));

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setIconSize(QSize(16, 16));
    QAction *all = m_toolbar->addAction(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("Select All"));
    all->setObjectName(QStringLiteral("All"));
    all->setToolTip(QStringLiteral("Select All"));
    QAction *inv = m_toolbar->addAction(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Invert Selection"));
    inv->setObjectName(QStringLiteral("Inv"));
    inv->setToolTip(QStringLiteral("Invert Selection"));
    connect(all, &QAction::triggered, this, [this] { Toolbar1_ButtonClick(QStringLiteral("All")); });
    connect(inv, &QAction::triggered, this, [this] { Toolbar1_ButtonClick(QStringLiteral("Inv")); });

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Object")});

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("Command1"));
    m_ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    // Cancel does not become the default button when it gets the focus, so Enter keeps meaning OK.
    cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &SaveDlg::Command1_Click);
    connect(cancel, &QPushButton::clicked, this, &SaveDlg::Command2_Click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(320, 340);

    // Comes last because it fills m_list, which has to exist by then.
    Form_Load();
}

void SaveDlg::Form_Load()
{
    ApplyFormFont(this);
    const MainWindowPort *main = MainWindowPort::instance();
    // Without a main window, or without a list of files from it, the dialog opens with an empty
    // list.
    const std::optional<QList<JobReportFile>> files = main ? main->SelectedJobReportFiles() : std::nullopt;
    if (files) {
        for (const JobReportFile &file : *files) {
            auto *item = new QTreeWidgetItem(m_list, {file.caption});
            // GetTexts later reads the path and the readable flag back from these roles; the
            // visible text is only the caption.
            item->setData(0, PathRole, file.path);
            item->setData(0, ReadableRole, file.readable);
            item->setToolTip(0, file.path);
            item->setCheckState(0, Qt::Checked);
        }
    }
    SetFlatColumnHeader(m_list);
}

// Until this is called the button reads "OK", which Command1_Click treats as print mode.
void SaveDlg::setMode(Mode mode)
{
    const bool save = mode == Mode::Save;
    m_ok->setText(save ? SaveCaption : QStringLiteral("Print"));
    setWindowTitle(save ? QStringLiteral("Save Reports") : QStringLiteral("Print Reports"));
}

// A file marked unreadable is not even requested from the main window. Only a missing result gives
// the "not available" line; a report that exists but is empty comes back as empty text.
QString SaveDlg::LoadRep(const QString &Sk, bool readable) const
{
    const MainWindowPort *main = MainWindowPort::instance();
    if (readable && main) {
        if (const std::optional<QString> text = main->ReadJobReport(Sk))
            return withCrLf(*text);
    }
    return QStringLiteral("File ") + Sk + QStringLiteral(" is not available!");
}

QString SaveDlg::GetTexts() const
{
    QString texts;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked)
            continue;
        // Each report is a heading line, a blank line, the text and two line ends. A caption "Log"
        // gives the heading ">>>>>>>>>>>>>> Log >>>>>>>>>>>>>>". With nothing checked the result
        // is empty.
        texts += Arrows + u' ' + item->text(0) + u' ' + Arrows + CrLf + CrLf;
        texts += LoadRep(item->data(0, PathRole).toString(), item->data(0, ReadableRole).toBool());
        texts += CrLf + CrLf;
    }
    return texts;
}

bool SaveDlg::SaveRepAs()
{
    // Proposes "Task Report" in the last used dialog folder, or in the home folder while none is
    // remembered.
    const QString start = QDir(LastDialogFolder().isEmpty() ? QDir::homePath() : LastDialogFolder())
                              .filePath(QStringLiteral("Task Report"));
    const QString path = UiPrompts::instance().saveFileName(QStringLiteral("Save Task Reports As"), start,
                                                            QtFileFilter(QStringLiteral("Text (*.txt)|*.txt")));
    if (path.isEmpty())
        return false;
    // Remembered before the write, so the next file dialog starts in this folder even if the write
    // fails.
    setLastDialogFolder(QFileInfo(path).absolutePath());
    try {
        writeFile(path, AnsiCodec::instance().encode(GetTexts() + CrLf));
    } catch (const QvError &e) {
        // Closing as if it had worked would leave the user believing the reports
        // were saved.
        UiPrompts::instance().message(QStringLiteral("Cannot save the task reports to file: ") + path
                                          + QStringLiteral("!\n\n") + e.description(),
                                      MsgIcon::Exclamation);
        return false;
    }
    return true;
}

void SaveDlg::Toolbar1_ButtonClick(const QString &key)
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        // An unknown key leaves every check as it is.
        if (key == QLatin1String("All"))
            item->setCheckState(0, Qt::Checked);
        else if (key == QLatin1String("Inv"))
            item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void SaveDlg::Command1_Click()
{
    if (m_ok->text() == SaveCaption) {
        SaveRepAs();
    } else if (MainWindowPort *main = MainWindowPort::instance()) {
        main->setPrintRTText(GetTexts());
    }
    accept();
}

void SaveDlg::Command2_Click()
{
    reject();
}

} // namespace qv
