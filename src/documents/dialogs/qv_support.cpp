/*
 * Collects a reply address, machine counts, operating systems and a problem description in a
 * dialog and turns them into a text ticket. The constructor lays out the fields and caps the
 * length of the problem box. Both output buttons start with BuildTroubleTicket, which checks the
 * answers and returns an empty string once it has told the user what is wrong. With a ticket in
 * hand, one button puts it on the clipboard and reads it back, while the other asks for a path and
 * writes a file. The checks and the ticket fields rely on the order of m_numbers set while the
 * table is built.
 */
#include "documents/dialogs/qv_support.h"

#include "core/app_info.h"
#include "core/common_helpers.h"
#include "core/ports/ui_prompts.h"
#include "core/qv_error.h"
#include "documents/dialogs/trouble_ticket.h"
#include "desktop/file_dialogs.h"
#include "desktop/form_helpers.h"
#include "desktop/separator_line.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace qv {

namespace {

// Lengths are in UTF-16 units, as QString::size() counts them, so a character outside the basic
// plane counts as two.
constexpr int MaxReplyAddress = 500;
constexpr int MaxProblem = 65535;
constexpr int MinProblem = 20;

const QString TicketFileTitle = QStringLiteral("Please select file name for your Trouble Ticket file");

// A number box of the hardware table: digits only, the whole text selected by a
// click, "0" when left empty.
class NumberBox : public QLineEdit
{
public:
    explicit NumberBox(QWidget *parent) : QLineEdit(QStringLiteral("0"), parent)
    {
        // Four digits keep the value within 0 to 9999, so the later conversion to int cannot
        // overflow.
        setMaxLength(4);
        setAlignment(Qt::AlignCenter);
        // The pattern also accepts an empty text, so the user can clear the box before typing;
        // focusOutEvent puts the zero back. The box owns the validator as its parent.
        setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
        setMaximumWidth(60);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // The base handler places the cursor and drops the old selection, so selectAll() has to
        // come after it.
        QLineEdit::mousePressEvent(event);
        selectAll();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        // Filled in before the base handler runs, because that one can emit editingFinished, and a
        // listener should then read "0" and not an empty text.
        if (text().isEmpty())
            setText(QStringLiteral("0"));
        QLineEdit::focusOutEvent(event);
    }
};

QLabel *label(QWidget *parent, const char *name, const QString &caption)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Names a control as one element of an array: "Text2" and 1 give "Text2(1)".
QString arrayName(const char *name, int index)
{
    return QString::fromLatin1(name) + u'(' + QString::number(index) + u')';
}

// Reads a box as a number. Empty counts as 0, because a box that still has the focus has not had
// its zero restored. Text that is no int throws QvError, which BuildTroubleTicket catches and
// shows; the validator stops such typing, but not a text set from code.
int boxNumber(const QLineEdit *box)
{
    const QString text = box->text().trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok)
        throw QvError(QStringLiteral("Type mismatch"), 13);
    return n;
}

// `verb` opens a sentence, so it must be capitalised: "Paste" gives "Paste it to your e-mail
// message and send it to" followed by the support address.
QString confirmation(const QString &firstLine, const QString &verb)
{
    return firstLine + QStringLiteral("\n\nPlease do not change it and leave it as it is.\n\n") + verb
        + QStringLiteral(" it to your e-mail message and send it to ") + SupportAddress()
        + QStringLiteral(".\nThe destination e-mail address is also in the first line of Trouble Ticket.");
}

} // namespace

// Creates the widgets, connects them, and applies fonts and final texts last. No tab order is set
// explicitly, so the order in which the widgets are created decides how Tab moves through the
// form.
QVSupport::QVSupport(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("QVSupport"));
    setWindowTitle(QStringLiteral("Quorvane Support"));

    auto *welcomeTitle = label(this, "Label1", QStringLiteral("Welcome to Quorvane Support page!"));
    m_welcome = new QPlainTextEdit(this);
    m_welcome->setObjectName(QStringLiteral("Text4"));
    m_welcome->setReadOnly(true);
    m_welcome->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_welcome->setMaximumHeight(130);

    auto *replyLabel = label(this, "Label3", QStringLiteral("Please enter your e-mail:"));
    m_reply = new QLineEdit(this);
    m_reply->setObjectName(QStringLiteral("Text1"));
    m_reply->setMaxLength(MaxReplyAddress);
    replyLabel->setBuddy(m_reply);

    // This short caption stands only until the end of the constructor, where the full prompt
    // replaces it.
    auto *hardware = label(this, "Label5", QStringLiteral("Hardware"));
    hardware->setWordWrap(true);
    auto *table = new QGridLayout;
    table->addWidget(label(this, "Label11", QStringLiteral("Computer Type")), 0, 0);
    table->addWidget(label(this, "Label8", QStringLiteral("Number of existing")), 0, 1);
    table->addWidget(label(this, "Label9", QStringLiteral("Number of planned")), 0, 2);
    table->addWidget(label(this, "Label10", QStringLiteral("Windows Operating Systems")), 0, 3);
    table->addWidget(label(this, "Label6", QStringLiteral("Servers:")), 1, 0);
    table->addWidget(label(this, "Label7", QStringLiteral("Workstations:")), 2, 0);
    // Row is 1 + i / 2 and column 1 + i % 2, so indexes 0 and 1 are servers existing and planned,
    // and 2 and 3 are workstations existing and planned. For i = 2 that is row 2, column 1.
    // BuildTroubleTicket uses these indexes directly, so the order must not change alone.
    for (int i = 0; i < 4; ++i) {
        auto *box = new NumberBox(this);
        box->setObjectName(arrayName("Text2", i));
        m_numbers << box;
        table->addWidget(box, 1 + i / 2, 1 + i % 2);
    }
    // A caption is data as well: GetCheckedOsList passes the texts of the checked boxes on to the
    // ticket, so rewording one changes what the ticket says.
    const QStringList serverCaptions = {QStringLiteral("2000"), QStringLiteral("XP"), QStringLiteral("NT 4.0"),
                                        QStringLiteral("2003"), QStringLiteral("Other")};
    const QStringList workstationCaptions = {QStringLiteral("2000"), QStringLiteral("XP"), QStringLiteral("NT 4.0"),
                                             QStringLiteral("Me"),   QStringLiteral("98"), QStringLiteral("Other")};
    // Appends the new boxes to `boxes` in caption order, which is also the order GetCheckedOsList
    // reads them in. The row has no owner until addLayout() takes it.
    auto checkRow = [this](const char *name, const QStringList &captions, QList<QCheckBox *> &boxes) {
        auto *row = new QHBoxLayout;
        for (int i = 0; i < captions.size(); ++i) {
            auto *box = new QCheckBox(captions.at(i), this);
            box->setObjectName(arrayName(name, i));
            boxes << box;
            row->addWidget(box);
        }
        row->addStretch(1);
        return row;
    };
    table->addLayout(checkRow("Check1", serverCaptions, m_serverSystems), 1, 3);
    table->addLayout(checkRow("Check2", workstationCaptions, m_workstationSystems), 2, 3);
    table->setColumnStretch(3, 1);

    auto *problemLabel = label(this, "Label12", QStringLiteral("Please describe your problem or question:"));
    m_problem = new QPlainTextEdit(this);
    m_problem->setObjectName(QStringLiteral("Text3"));
    m_problem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The box holds at most MaxProblem characters, as a text box would: what does
    // not fit is cut from the text just typed or pasted, never from what the box
    // already held.
    connect(m_problem->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { m_problemInsertEnd = position + added; });
    // The document emits contentsChange before the box emits textChanged, so m_problemInsertEnd
    // already describes the edit being trimmed here. Example: with 65530 characters held, pasting
    // 10 at position 100 sets the end to 110 and the excess to 5, so positions 105 to 110 go and
    // the first five pasted characters stay.
    connect(m_problem, &QPlainTextEdit::textChanged, this, [this] {
        QTextDocument *document = m_problem->document();
        // characterCount() includes the closing paragraph mark that a document has even when
        // empty, hence the - 1.
        const int excess = document->characterCount() - 1 - MaxProblem;
        if (excess <= 0)
            return;
        // The reported end can lie past the last character, and setPosition() needs a position
        // inside the document.
        const int end = qBound(0, m_problemInsertEnd, document->characterCount() - 1);
        const int start = qMax(0, end - excess);
        // Removing text would emit textChanged again and re-enter this lambda. Only the box is
        // silenced: the document still reports the cut, so the view and m_problemInsertEnd keep
        // up.
        QSignalBlocker block(m_problem);
        QTextCursor cut(document);
        cut.setPosition(start);
        cut.setPosition(end, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
        if (document->characterCount() - 1 > MaxProblem) {
            // More than the last change brought: the end goes.
            cut.setPosition(MaxProblem);
            cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cut.removeSelectedText();
        }
    });
    problemLabel->setBuddy(m_problem);

    auto *toClipboard = new QPushButton(QStringLiteral("Send Trouble Ticket To Clipboard"), this);
    toClipboard->setObjectName(QStringLiteral("Command1"));
    auto *toFile = new QPushButton(QStringLiteral("Copy Trouble Ticket To File"), this);
    toFile->setObjectName(QStringLiteral("Command3"));
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setObjectName(QStringLiteral("Command2"));
    // Push buttons in a dialog are auto-default, so without this Enter in the reply field would
    // press one of them.
    for (QPushButton *b : {toClipboard, toFile, m_close})
        b->setAutoDefault(false);
    connect(toClipboard, &QPushButton::clicked, this, &QVSupport::Command1_Click);
    connect(toFile, &QPushButton::clicked, this, &QVSupport::Command3_Click);
    connect(m_close, &QPushButton::clicked, this, &QVSupport::Command2_Click);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(toClipboard);
    buttons->addWidget(toFile);
    buttons->addStretch(1);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(welcomeTitle);
    layout->addWidget(m_welcome);
    layout->addWidget(namedLine(this, QStringLiteral("QVLine1")));
    layout->addWidget(replyLabel);
    layout->addWidget(m_reply);
    layout->addWidget(namedLine(this, QStringLiteral("QVLine2")));
    layout->addWidget(hardware);
    layout->addWidget(namedLine(this, QStringLiteral("QVLine3")));
    layout->addLayout(table);
    layout->addWidget(namedLine(this, QStringLiteral("QVLine4")));
    layout->addWidget(problemLabel);
    layout->addWidget(m_problem, 1);
    layout->addWidget(namedLine(this, QStringLiteral("QVLine5")));
    layout->addLayout(buttons);
    resize(620, 600);

    // Loading.
    ApplyFormFont(this);
    // Copies the font after ApplyFormFont has run, so that the title differs from the form's font
    // only in weight.
    QFont bold = welcomeTitle->font();
    bold.setBold(true);
    welcomeTitle->setFont(bold);
    ShowWelcomeText();
    hardware->setText(QStringLiteral(
        "Please fill out our hardware questionary about your network or standalone computer:"));
}

// The empty entries become the blank lines between the paragraphs once the list is joined.
void QVSupport::ShowWelcomeText()
{
    const QStringList lines = {
        QStringLiteral("Dear Quorvane customer,"),
        QString(),
        QStringLiteral("We want Quorvane to serve your needs well. Building a system that runs your business "
                       "functions automatically is a joint effort of your team and ours, and this trouble-ticket "
                       "form was made to help us work on it together."),
        QString(),
        QStringLiteral("Please tell us in the short form below about your hardware platform and environment, and "
                       "about your business goals or the technical problem you met. Then send the ticket to the "
                       "clipboard or save it to a file, and mail it to us. We will answer you as soon as possible."),
        QString(),
        QStringLiteral("Your Quorvane Development Team"),
    };
    m_welcome->setPlainText(lines.join(QStringLiteral("\r\n")));
}

// Collects captions in the order the boxes were created, not in the order they were clicked. With
// nothing checked, an empty list goes to JoinCheckedSystems, which happens for a row whose counts
// are both zero.
QString QVSupport::GetCheckedOsList(int group) const
{
    const QList<QCheckBox *> &boxes = group == Servers ? m_serverSystems : m_workstationSystems;
    QStringList checked;
    for (const QCheckBox *box : boxes)
        if (box->isChecked())
            checked << box->text();
    return JoinCheckedSystems(checked);
}

// Checks the reply address, the counts, the systems and the problem text in that order and stops
// at the first failure, so the user sees one message at a time. Both callers take an empty result
// as "already reported" and stay silent.
QString QVSupport::BuildTroubleTicket()
{
    // Shows the message, moves the focus to the field at fault and returns the empty string, so
    // that a check can refuse with a single return statement.
    auto refuse = [](const QString &text, QWidget *focus) {
        UiPrompts::instance().message(text, MsgIcon::Exclamation);
        if (focus)
            focus->setFocus();
        return QString();
    };
    try {
        const QString reply = m_reply->text();
        // Tests only for an at sign and three characters: "a@b" is accepted, "a@" is not.
        if (!reply.contains(u'@') || reply.size() < 3)
            return refuse(QStringLiteral("Please enter your e-mail where do you want to recive our reply."), m_reply);
        // Converted once up front, since the checks below need numbers; a failed conversion leaves
        // through the catch block.
        int numbers[4];
        for (int i = 0; i < 4; ++i)
            numbers[i] = boxNumber(m_numbers.at(i));
        if (numbers[0] == 0 && numbers[1] == 0 && numbers[2] == 0 && numbers[3] == 0)
            return refuse(QStringLiteral("You have to enter at least one server or workstation."), m_numbers.at(2));
        auto anyChecked = [](const QList<QCheckBox *> &boxes) {
            return std::any_of(boxes.begin(), boxes.end(), [](const QCheckBox *b) { return b->isChecked(); });
        };
        const QString noSystem = QStringLiteral("You have to enter at least one operating system.");
        // A row needs a system only if it has machines, existing or planned. Counts 0, 2, 0, 0 ask
        // for a server system and leave the workstation row alone.
        if ((numbers[0] != 0 || numbers[1] != 0) && !anyChecked(m_serverSystems))
            return refuse(noSystem, m_serverSystems.first());
        if ((numbers[2] != 0 || numbers[3] != 0) && !anyChecked(m_workstationSystems))
            return refuse(noSystem, m_workstationSystems.first());
        // Counted as the ticket will hold the text, line ends as CR LF.
        QString problem = m_problem->toPlainText();
        // toPlainText() ends lines with a single LF, so each break adds one to the count: nine
        // letters, a break and nine letters make 19 characters here and 20 after the replacement,
        // just enough for MinProblem.
        problem.replace(u'\n', QStringLiteral("\r\n"));
        if (problem.size() < MinProblem)
            return refuse(QStringLiteral("Please describe your problem."), m_problem);

        TroubleTicketForm form;
        form.supportAddress = SupportAddress();
        form.replyAddress = reply;
        form.applicationTitle = AppInfo::title();
        // The ticket takes the text of the box and not the parsed number, so "007" stays "007".
        form.serversExisting = m_numbers.at(0)->text();
        form.serversPlanned = m_numbers.at(1)->text();
        form.serverSystems = GetCheckedOsList(Servers);
        form.workstationsExisting = m_numbers.at(2)->text();
        form.workstationsPlanned = m_numbers.at(3)->text();
        form.workstationSystems = GetCheckedOsList(Workstations);
        // Reads the box again, because `problem` was converted for counting only; TroubleTicket
        // receives the LF form.
        form.problem = m_problem->toPlainText();
        return TroubleTicket(form);
    } catch (const QvError &e) {
        UiPrompts::instance().message(QStringLiteral("There was an error creating Trouble Ticket.\n\n")
                                      + e.description());
        return QString();
    }
}

// QSaveFile writes to a temporary file and puts it in place on commit(), so an existing file keeps
// its old content if a step fails. The text is stored as UTF-8.
bool QVSupport::WriteTicketFile(const QString &path, const QString &text)
{
    QSaveFile file(path);
    const QByteArray bytes = (text + QStringLiteral("\r\n")).toUtf8();
    // The order matters: a short or failed write must stop the chain before commit(). An
    // uncommitted file is discarded when `file` goes out of scope.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    UiPrompts::instance().message(QStringLiteral("Cannot write your Trouble Ticket to file: ") + path
                                  + QStringLiteral("!\n\n") + file.errorString());
    return false;
}

void QVSupport::Command1_Click()
{
    const QString ticket = BuildTroubleTicket();
    if (ticket.isEmpty())
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(ticket);
    // Another program may hold the clipboard; then the ticket is not there and the
    // user must not be told that it is.
    if (clipboard->text() != ticket) {
        UiPrompts::instance().message(
            QStringLiteral("Your Trouble Ticket could not be put on the clipboard. Please try again."),
            MsgIcon::Exclamation);
        return;
    }
    UiPrompts::instance().message(
        confirmation(QStringLiteral("Your Trouble Ticket has been sent to clipboard."), QStringLiteral("Paste")),
        MsgIcon::Information);
    // The dialog stays open after a successful copy, so the user can also save the same ticket to
    // a file.
    m_close->setFocus();
}

void QVSupport::Command3_Click()
{
    // The ticket is built before a path is asked for, so incomplete answers are refused without
    // opening the save dialog.
    const QString ticket = BuildTroubleTicket();
    if (ticket.isEmpty())
        return;
    // A save dialog, which asks before it replaces an existing file; a name typed
    // without an extension becomes a .txt file.
    const QString start = LastDialogFolder().isEmpty() ? QDir::homePath() : LastDialogFolder();
    const QString path =
        ShowSaveDialog(TicketFileTitle, start, QtFileFilter(QStringLiteral("Trouble Ticket (*.txt)|*.txt")));
    // An empty path means that no file was chosen, and the click then ends without a message.
    if (path.isEmpty())
        return;
    // WriteTicketFile has already shown its own message, so the confirmation is just skipped.
    if (!WriteTicketFile(path, ticket))
        return;
    UiPrompts::instance().message(
        confirmation(QStringLiteral("Your Trouble Ticket has been copied to file: ") + path + u'.',
                     QStringLiteral("Attach")),
        MsgIcon::Information);
    m_close->setFocus();
}

void QVSupport::Command2_Click()
{
    reject();
}

} // namespace qv
