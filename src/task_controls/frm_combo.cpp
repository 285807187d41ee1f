/*
 * Lets the user edit the items of a combo field, or name a file that supplies them, and hands the
 * result to the active task window's editor on OK. Typed text, loaded files and the file reference
 * all end up in the items box, so itemsText() needs no separate case for the mode. The check box
 * switches the mode; its signal and the path's textChanged signal keep the box in step. Text has
 * LF line ends inside the box and CR LF outside it. Positions are worked out in twips and turned
 * into pixels at each resize.
 */
#include "task_controls/frm_combo.h"

#include "core/combo_items.h"
#include "core/ports/active_task_editor.h"
#include "core/ports/ui_prompts.h"
#include "desktop/clipboard_files.h"
#include "desktop/file_dialogs.h"
#include "desktop/form_helpers.h"
#include "task_controls/combo_items_file.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Expects bare line feeds, as toPlainText() gives them; text that already holds CR LF would come
// out with a doubled carriage return.
QString toCrLf(QString text)
{
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

QString fromCrLf(QString text)
{
    // The pairs go first: replacing single carriage returns first would turn each CR LF into two
    // line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Label and pattern alternate, with a null character between the entries.
const QString BrowseFilter = QStringLiteral("Text Document (*.txt)") + QChar(0) + QStringLiteral("*.txt") + QChar(0)
    + QStringLiteral("All Files (*.*)") + QChar(0) + QStringLiteral("*.*");

} // namespace

FrmCombo::FrmCombo(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmCombo"));
    setWindowTitle(QStringLiteral("Please Enter Values For Combo Box"));
    setModal(true);

    m_text1 = new QPlainTextEdit(this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text1->setTabChangesFocus(true);
    m_loadFile = new QPushButton(QStringLiteral("Load From File"), this);
    m_loadFile->setObjectName(QStringLiteral("Command3"));
    m_loadClipboard = new QPushButton(QStringLiteral("Load From File(s) In Clipboard"), this);
    m_loadClipboard->setObjectName(QStringLiteral("Command4"));
    m_check1 = new QCheckBox(QStringLiteral("Load Combo Box From File When Loading Task"), this);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("txtComboFromFile"));
    m_path->setMaxLength(PathLimit);
    m_browse = new QPushButton(QStringLiteral("Browse"), this);
    m_browse->setObjectName(QStringLiteral("btnBrowse"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("Command1"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Command2"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the path box
    // would then press one of them.
    for (QPushButton *button : {m_loadFile, m_loadClipboard, m_browse, m_ok, m_cancel})
        button->setAutoDefault(false);

    // Design positions and sizes (twips).
    m_text1->setGeometry(px(90), px(90), px(6585), px(2625));
    m_loadFile->setGeometry(px(480), px(2910), px(2775), px(375));
    m_loadClipboard->setGeometry(px(3360), px(2910), px(2775), px(375));
    m_check1->setGeometry(px(60), px(3480), px(5595), px(315));
    m_path->setGeometry(px(180), px(3960), px(3435), px(315));
    m_browse->setGeometry(px(4800), px(3900), px(1755), px(375));
    m_ok->setGeometry(px(1920), px(4800), px(1395), px(375));
    m_cancel->setGeometry(px(3420), px(4800), px(1395), px(375));

    setTabOrder(m_text1, m_loadFile);
    setTabOrder(m_loadFile, m_loadClipboard);
    setTabOrder(m_loadClipboard, m_check1);
    setTabOrder(m_check1, m_path);
    setTabOrder(m_path, m_browse);
    setTabOrder(m_browse, m_ok);
    setTabOrder(m_ok, m_cancel);

    connect(m_check1, &QCheckBox::toggled, this, &FrmCombo::Check1_Click);
    // The box is rewritten at each change of the path, so OK needs no extra step to build the
    // reference.
    connect(m_path, &QLineEdit::textChanged, this, [this](const QString &path) {
        m_text1->setPlainText(fromCrLf(ComboFromFilePrefix + path));
    });
    connect(m_browse, &QPushButton::clicked, this, &FrmCombo::btnBrowse_Click);
    connect(m_loadFile, &QPushButton::clicked, this, &FrmCombo::Command3_Click);
    connect(m_loadClipboard, &QPushButton::clicked, this, &FrmCombo::Command4_Click);
    connect(m_ok, &QPushButton::clicked, this, &FrmCombo::Command1_Click);
    connect(m_cancel, &QPushButton::clicked, this, &FrmCombo::Command2_Click);

    ApplyFormFont(this);
    // The check box starts cleared and has sent no signal yet, so the enabled states are set by
    // hand.
    applyMode();
    resize(px(6765), px(5600));
}

// Rounds to the nearest pixel, so a trip through tw() can shift a value: at 15 twips per pixel,
// 100 becomes 7 pixels, and 7 pixels are 105 twips.
int FrmCombo::px(int twips) const
{
    return int(std::lround(twips / twipsPerPixelX(this)));
}

int FrmCombo::tw(int pixels) const
{
    return int(std::lround(pixels * twipsPerPixelX(this)));
}

bool FrmCombo::isFileMode() const
{
    return m_check1->isChecked();
}

QString FrmCombo::itemsText() const
{
    return toCrLf(m_text1->toPlainText());
}

// Text no longer than the prefix is taken as a list, so the bare prefix without a path does not
// switch to file mode.
void FrmCombo::setCmbText(const QString &S)
{
    if (S.size() <= ComboFromFilePrefix.size()) {
        m_text1->setPlainText(fromCrLf(S));
    } else if (S.startsWith(ComboFromFilePrefix)) {
        // Ticking the box runs Check1_Click(), which writes the prefix with the old path; setting
        // the path then overwrites that. If the path is the same as before, no second signal comes
        // and the first write already holds the right text.
        m_check1->setChecked(true);
        m_path->setText(S.mid(ComboFromFilePrefix.size()));
    } else {
        m_text1->setPlainText(fromCrLf(S));
    }
}

void FrmCombo::applyMode()
{
    const bool fileMode = m_check1->isChecked();
    m_text1->setEnabled(!fileMode);
    m_loadFile->setEnabled(!fileMode);
    m_loadClipboard->setEnabled(!fileMode);
    m_path->setEnabled(fileMode);
    m_browse->setEnabled(fileMode);
}

// Switching the mode drops what the box held: typed items give way to the reference, and clearing
// the check empties the box. The path stays in its own field, so ticking again brings the
// reference back.
void FrmCombo::Check1_Click()
{
    applyMode();
    if (m_check1->isChecked())
        m_text1->setPlainText(ComboFromFilePrefix + m_path->text());
    else
        m_text1->clear();
}

QString FrmCombo::chooseFile()
{
    return ShowFileDialog(QStringLiteral("Browse"), BrowseFilter, 1, true, this);
}

void FrmCombo::btnBrowse_Click()
{
    const QString path = chooseFile();
    if (!path.isEmpty())
        m_path->setText(path);
}

// The text replaces a selection if there is one, and the caret ends up behind it, which lets
// Command4_Click() call this repeatedly and get the files in order.
bool FrmCombo::loadItemsAtCaret(const QString &path)
{
    const ComboItemsRead read = ReadComboItemsFile(path);
    if (!read.ok) {
        showMessage(QStringLiteral("Cannot read file \"") + path + QStringLiteral("\"!\n\nError: ") + read.errorText,
                    MsgIcon::Exclamation);
        return false;
    }
    m_text1->insertPlainText(fromCrLf(read.items));
    return true;
}

void FrmCombo::Command3_Click()
{
    const QString path = chooseFile();
    if (!path.isEmpty())
        loadItemsAtCaret(path);
}

void FrmCombo::Command4_Click()
{
    const QString names = GetClipboardFiles();
    if (names.isEmpty()) {
        showMessage(QStringLiteral("There are no files in clipboard!"), MsgIcon::Exclamation);
        return;
    }
    const QStringList paths = names.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // The break keeps the last item of one file and the first item of the next on separate
        // lines.
        if (i > 0)
            m_text1->insertPlainText(QStringLiteral("\n"));
        loadItemsAtCaret(paths.at(i));
    }
}

void FrmCombo::Command1_Click()
{
    // File mode without a path keeps the dialog open; in list mode an empty box is accepted.
    if (m_check1->isChecked() && m_path->text().isEmpty()) {
        showMessage(QStringLiteral("Please enter name of file to be loaded!"), MsgIcon::Exclamation);
        return;
    }
    // The dialog is modal, so the active task window is the one whose designer opened it.
    if (ActiveTaskEditor *editor = activeTaskEditor())
        editor->setComboItemsText(itemsText());
    accept();
}

void FrmCombo::Command2_Click()
{
    reject();
}

void FrmCombo::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (!isMinimized())
        layoutControls();
}

// Stacks the rows from the top down, with the items box taking the height left over. At 15 twips
// per pixel the starting height of 5600 reads back as 5595, so the items box gets 5595 - 1000 -
// 950 - 250 = 3395, the check box lands at 4195 and the OK row at 5125.
void FrmCombo::layoutControls()
{
    const int okHeight = tw(m_ok->height());
    const int minWidth = tw(m_loadFile->width()) + tw(m_loadClipboard->width()) + 400;
    const int minHeight = 2 * (okHeight + 200) + 200;
    setMinimumSize(px(minWidth), px(minHeight));

    const int innerWidth = tw(width());
    const int innerHeight = tw(height());
    const int half = innerWidth / 2;
    const int left = tw(m_text1->x());

    const int itemsWidth = innerWidth - 2 * left;
    const int itemsHeight = innerHeight - 1000 - 2 * (okHeight + 100) - 250;
    // With 375-twip buttons the minimum height is 1350, less than the 2200 set aside for the other
    // rows, so the height can come out negative and is held at zero.
    m_text1->resize(px(std::max(0, itemsWidth)), px(std::max(0, itemsHeight)));
    const int itemsBottom = tw(m_text1->y()) + std::max(0, itemsHeight);

    const int loadTop = itemsBottom + 100;
    m_loadFile->move(px(half - tw(m_loadFile->width()) - 100), px(loadTop));
    m_loadClipboard->move(px(half + 100), px(loadTop));

    const int checkTop = loadTop + tw(m_loadFile->height()) + 235;
    m_check1->move(px(left), px(checkTop));

    const int pathLeft = left + 200;
    const int pathTop = checkTop + tw(m_check1->height()) + 100;
    const int browseWidth = tw(m_browse->width());
    // At the starting width this gives 6585 - 1755 - 290 - 100 = 4440, so Browse runs from 4830 to
    // 6585, inside the items box's right edge at 6675.
    const int pathWidth = itemsWidth - browseWidth - pathLeft - 100;
    m_path->setGeometry(px(pathLeft), px(pathTop), px(std::max(0, pathWidth)), m_path->height());
    m_browse->move(px(pathLeft + std::max(0, pathWidth) + 100), px(pathTop - 30));

    const int okTop = pathTop + tw(m_path->height()) + 200;
    m_ok->move(px(half - tw(m_ok->width()) - 100), px(okTop));
    m_cancel->move(px(half + 100), px(okTop));

    m_lineAboveOk.InitQVLine(100, okTop - 100, this, false, true, 0);
    m_lineAboveCheck.InitQVLine(100, checkTop - 100, this, false, true, 0);
}

} // namespace qv
