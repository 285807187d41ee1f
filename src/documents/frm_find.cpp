/*
 * Runs a find and replace dialog on the text box of whichever window is active when a command
 * runs. FindShow sets the mode and saves the selection; FindRTF fills the list with match
 * positions as decimal text, and List1_Click turns the picked entry back into a selection in the
 * box. Both replace commands work from that list, so it must stay in step with the document:
 * Command1_Click shifts the entries itself, Command2_Click searches again, and editing the search
 * text empties it. The last search and replacement texts are kept in DocumentHost.
 */
#include "documents/frm_find.h"

#include "core/ports/document_host.h"
#include "core/ports/main_window_port.h"
#include "documents/display_line.h"
#include "desktop/form_helpers.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace qv {

namespace {

// Stands in the list as its only entry after a search without matches. The click and replace
// handlers compare the first entry with it, since toInt() would turn it into position 0.
const QString NoMatches = QStringLiteral("No Matches Found");

// The dialog's design is in twips; 15 to the pixel.
int px(int twips)
{
    // Integer division drops the rest: 1335 gives 89, 2000 gives 133.
    return twips / 15;
}

} // namespace

// Builds and wires the controls, but leaves the check boxes, both frames and the height to
// FindShow, which must run before the dialog is first seen.
frmFind::frmFind(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmFind"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QStringLiteral("Find"));

    auto make = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    m_label1 = make(new QLabel(QStringLiteral("Find What:"), this), "Label1");
    m_text1 = make(new QLineEdit(this), "Text1");
    m_label2 = make(new QLabel(QStringLiteral("Replace With:"), this), "Label2");
    m_text2 = make(new QLineEdit(this), "Text2");
    m_cmdFind = make(new QPushButton(QStringLiteral("Find"), this), "cmdFind");
    m_cmdFind->setToolTip(QStringLiteral("Start Search"));
    m_cmdFind->setDefault(true);
    m_command1 = make(new QPushButton(QStringLiteral("Replace..."), this), "Command1");
    m_command2 = make(new QPushButton(QStringLiteral("Replace All"), this), "Command2");
    m_cmdCancel = make(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    m_cmdCancel->setToolTip(QStringLiteral("Cancel"));
    m_check1 = make(new QCheckBox(QStringLiteral("Match Case"), this), "Check1");
    m_check2 = make(new QCheckBox(QStringLiteral("WholeWord"), this), "Check2");
    m_frame2 = make(new QGroupBox(QStringLiteral("Search:"), this), "Frame2");
    m_option1 = make(new QRadioButton(QStringLiteral("Entire Document"), m_frame2), "Option1");
    m_option2 = make(new QRadioButton(QStringLiteral("Selected Text Only"), m_frame2), "Option2");
    m_option1->setChecked(true);
    m_frame1 = make(new QGroupBox(QStringLiteral("Search Results:"), this), "Frame1");
    m_list1 = make(new QListWidget(m_frame1), "List1");
    m_label1->setBuddy(m_text1);
    m_label2->setBuddy(m_text2);

    place(m_label1, 120, 150, 1300, 255);
    place(m_text1, 1440, 105, 2760, 315);
    place(m_label2, 120, 570, 1300, 255);
    place(m_text2, 1440, 525, 2760, 315);
    place(m_cmdFind, 4320, 105, 1335, 375);
    place(m_command1, 4320, 525, 1335, 375);
    place(m_command2, 4320, 945, 1335, 375);
    place(m_cmdCancel, 4320, 1365, 1335, 375);
    m_option1->setGeometry(px(120), px(270), px(2000), px(255));
    m_option2->setGeometry(px(120), px(570), px(2000), px(255));
    m_list1->setGeometry(px(120), px(270), px(1620), px(1020));
    setFixedWidth(px(5800));

    connect(m_text1, &QLineEdit::textChanged, this, &frmFind::Text1_Change);
    connect(m_cmdFind, &QPushButton::clicked, this, &frmFind::cmdFind_Click);
    connect(m_command1, &QPushButton::clicked, this, &frmFind::Command1_Click);
    connect(m_command2, &QPushButton::clicked, this, &frmFind::Command2_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmFind::cmdCancel_Click);
    // Picking another entry, by key or by the press of a click, runs the click
    // handler once; a click on the entry already picked runs it too.
    connect(m_list1, &QListWidget::currentRowChanged, this, [this](int) { List1_Click(); });
    connect(m_list1, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (m_list1->row(item) == m_rowAtPress)
            List1_Click();
    });
    m_list1->viewport()->installEventFilter(this);

    // Form_Load
    ApplyFormFont(this);
    m_cmdFind->setEnabled(false);
}

bool frmFind::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the press before the list acts on it, so currentRow() is still the old
    // entry. With row 2 picked, a press on row 4 stores 2 and currentRowChanged runs the handler;
    // itemClicked then finds 4 != 2 and does not run it again.
    if (watched == m_list1->viewport() && event->type() == QEvent::MouseButtonPress)
        m_rowAtPress = m_list1->currentRow();
    return QDialog::eventFilter(watched, event);
}

void frmFind::place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(px(left), px(top), px(width), px(height));
}

// Looked up anew on each call, as the active window may change while the modeless dialog is open;
// callers must expect null. The active form may be the box itself or hold it at some depth.
QTextEdit *frmFind::activeBox()
{
    MainWindowPort *port = MainWindowPort::instance();
    QWidget *form = port ? port->ActiveForm() : nullptr;
    if (!form)
        return nullptr;
    if (form->objectName() == QLatin1String("RichTXT"))
        return qobject_cast<QTextEdit *>(form);
    return qobject_cast<QTextEdit *>(form->findChild<QWidget *>(QStringLiteral("RichTXT")));
}

void frmFind::FindShow(bool FindForm)
{
    // Emptied here as well, because setText below fires no textChanged when the proposed text
    // equals the one already there.
    m_list1->clear();
    if (FindForm) {
        m_text2->hide();
        m_label2->hide();
        setWindowTitle(QStringLiteral("Find"));
        // This caption is also the mode: Command1_Click compares it to tell the button's two uses
        // apart.
        m_command1->setText(QStringLiteral("Replace..."));
        m_command2->hide();
        place(m_check1, 120, 720, 1900, 255);
        place(m_check2, 120, 1080, 1900, 255);
        place(m_frame1, 2340, 600, 1860, 1335);
        place(m_frame2, 120, 1560, 2160, 900);
        setFixedHeight(px(3000) - 30);
    } else {
        m_text2->show();
        m_label2->show();
        setWindowTitle(QStringLiteral("Replace"));
        m_command1->setText(QStringLiteral("Replace"));
        m_command2->show();
        m_command1->setEnabled(true);
        m_command2->setEnabled(true);
        place(m_check1, 120, 1200, 1900, 255);
        place(m_check2, 120, 1560, 1900, 255);
        place(m_frame1, 2340, 1080, 1860, 1335);
        place(m_frame2, 120, 2040, 2160, 900);
        setFixedHeight(px(3465) - 30);
    }
    m_savedSelStart = 0;
    m_savedSelLength = 0;
    if (QTextEdit *box = activeBox()) {
        const QTextCursor cursor = box->textCursor();
        // Saved now because List1_Click moves the box's selection to each match it shows, while a
        // search in the selected text and cmdCancel_Click both need the user's own one.
        m_savedSelStart = cursor.selectionStart();
        m_savedSelLength = cursor.selectionEnd() - cursor.selectionStart();
    }
    m_option2->setEnabled(m_savedSelLength != 0);
    m_text1->setText(GetSelText());
    show();
    activateWindow();
}

// Prefers the box's selection when it starts and ends on one display line; a longer one, an empty
// one or no box leaves the last search text, or an empty string without a host.
QString frmFind::GetSelText()
{
    DocumentHost *host = DocumentHost::instance();
    QString result = host ? host->LastFind() : QString();
    if (QTextEdit *box = activeBox()) {
        const QTextCursor cursor = box->textCursor();
        const int start = cursor.selectionStart();
        const int end = cursor.selectionEnd();
        const QTextDocument *document = box->document();
        if (end > start && displayLineAt(document, start).number == displayLineAt(document, end).number)
            result = cursor.selectedText();
    }
    m_text2->setText(host ? host->LastRep() : QString());
    return result;
}

void frmFind::Text1_Change()
{
    m_cmdFind->setEnabled(!m_text1->text().isEmpty());
    m_list1->clear();
}

// Returns the start of the first match at or after `from`, or -1. A `to` of -1 means no upper end;
// otherwise the match must end by `to`: with `to` 15, a match from 12 to 16 is refused.
int frmFind::findInBox(QTextEdit *box, const QString &text, int from, int to) const
{
    if (text.isEmpty())
        return -1;
    QTextDocument::FindFlags flags;
    if (m_check1->isChecked())
        flags |= QTextDocument::FindCaseSensitively;
    if (m_check2->isChecked())
        flags |= QTextDocument::FindWholeWords;
    const QTextCursor found = box->document()->find(text, from, flags);
    if (found.isNull())
        return -1;
    if (to >= 0 && found.selectionEnd() > to)
        return -1;
    return found.selectionStart();
}

// Steps from match to match until findInBox returns -1, each time starting behind the last one, so
// matches never overlap: "aa" in "aaaa" is listed at 0 and 2. An empty text ends at once with no
// match, so the loop cannot stand still.
void frmFind::FindRTF(const QString &FindString)
{
    QTextEdit *box = activeBox();
    if (!box)
        return;
    m_findLen = int(FindString.size());
    m_frame1->setTitle(QStringLiteral("Searching..."));
    // Keeps the refill from running List1_Click on a half-built list; the call at the end shows
    // the first match once.
    const QSignalBlocker quiet(m_list1);
    m_list1->clear();
    m_searchFrom = 0;
    FoundPos = 0;
    // Option2 may still be checked from an earlier showing although nothing is selected now; while
    // disabled it does not count.
    const bool entireDocument = !m_option2->isEnabled() || m_option1->isChecked();
    bool first = true;
    while (FoundPos != -1) {
        if (entireDocument) {
            m_searchFrom = first ? FoundPos : FoundPos + m_findLen;
            FoundPos = findInBox(box, FindString, m_searchFrom, -1);
        } else {
            if (first) {
                m_searchFrom = m_savedSelStart;
                m_searchTo = m_savedSelStart + m_savedSelLength;
            } else {
                m_searchFrom = FoundPos + m_findLen;
            }
            FoundPos = findInBox(box, FindString, m_searchFrom, m_searchTo);
        }
        first = false;
        if (FoundPos != -1)
            m_list1->addItem(QString::number(FoundPos));
        else
            m_frame1->setTitle(QStringLiteral("Search report:"));
    }
    FoundPos = 0;
    m_searchFrom = 0;
    m_searchTo = 0;
    if (m_list1->count() == 0) {
        m_list1->addItem(NoMatches);
        m_list1->setEnabled(false);
    } else {
        m_list1->setEnabled(true);
    }
    m_list1->setCurrentRow(0);
    List1_Click();
}

void frmFind::cmdFind_Click()
{
    FindRTF(m_text1->text());
    if (DocumentHost *host = DocumentHost::instance())
        host->setLastFind(m_text1->text());
}

void frmFind::List1_Click()
{
    if (m_list1->count() == 0 || m_list1->item(0)->text() == NoMatches)
        return;
    QListWidgetItem *item = m_list1->currentItem();
    QTextEdit *box = activeBox();
    if (!item || !box)
        return;
    const int start = item->text().toInt();
    QTextCursor cursor = box->textCursor();
    // characterCount() includes the closing paragraph mark, so the last cursor position is one
    // less: 3 for "abc". Bounding keeps an entry made stale by an edit in the box inside the
    // document.
    const int last = box->document()->characterCount() - 1;
    cursor.setPosition(qBound(0, start, last));
    cursor.setPosition(qBound(0, start + m_findLen, last), QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
}

void frmFind::Command1_Click()
{
    if (m_command1->text() == QLatin1String("Replace...")) {
        if (DocumentHost *host = DocumentHost::instance())
            host->FindToReplace();
        return;
    }
    QTextEdit *box = activeBox();
    if (!box || m_list1->count() == 0 || m_list1->item(0)->text() == NoMatches)
        return;
    QTextCursor cursor = box->textCursor();
    if (!cursor.hasSelection())
        return;
    // -1 when no entry is picked (the last one was replaced): the selection is still
    // replaced, every entry is shifted and the first one is picked next.
    const int picked = m_list1->currentRow();
    if (DocumentHost *host = DocumentHost::instance())
        host->setLastRep(m_text2->text());
    cursor.insertText(m_text2->text());
    box->setTextCursor(cursor);
    // With "cat" replaced by "horse", delta is 2: entries 0, 10 and 20 become 2, 12 and 22, the
    // replaced one is removed and 12 is picked next.
    const int delta = int(m_text2->text().size() - m_text1->text().size());
    {
        const QSignalBlocker quiet(m_list1);
        if (delta != 0)
            for (int i = qMax(picked, 0); i < m_list1->count(); ++i)
                m_list1->item(i)->setText(QString::number(m_list1->item(i)->text().toInt() + delta));
        const bool hasNext = m_list1->count() >= 2 && picked < m_list1->count() - 1;
        // Taking the picked entry out moves its successor into the same row, hence the step back
        // below; -1 leaves nothing picked after the last entry.
        int next = hasNext ? picked + 1 : -1;
        if (picked >= 0) {
            delete m_list1->takeItem(picked);
            if (hasNext)
                --next;
        }
        m_list1->setCurrentRow(next);
    }
    List1_Click();
}

void frmFind::Command2_Click()
{
    const QString rep = m_text2->text();
    const QString find = m_text1->text();
    if (DocumentHost *host = DocumentHost::instance())
        host->setLastRep(rep);
    FindRTF(find);
    QTextEdit *box = activeBox();
    if (!box || m_list1->count() == 0 || m_list1->item(0)->text() == NoMatches)
        return;
    // Last match first, so that the positions of the earlier ones stay valid; one
    // undo step takes them all back.
    QTextCursor cursor(box->document());
    cursor.beginEditBlock();
    for (int i = m_list1->count() - 1; i >= 0; --i) {
        const int start = m_list1->item(i)->text().toInt();
        cursor.setPosition(start);
        cursor.setPosition(start + m_findLen, QTextCursor::KeepAnchor);
        cursor.insertText(rep);
    }
    cursor.endEditBlock();
    box->setTextCursor(cursor);
    // The listed positions are out of date after the edits; searching again also lists matches
    // that the new text itself contains.
    FindRTF(find);
}

// Puts the caret where the selection began when FindShow ran, without restoring the selection; the
// position is bounded because replacements may have shortened the document.
void frmFind::cmdCancel_Click()
{
    if (QTextEdit *box = activeBox()) {
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(qBound(0, m_savedSelStart, box->document()->characterCount() - 1));
        box->setTextCursor(cursor);
    }
    close();
}

} // namespace qv
