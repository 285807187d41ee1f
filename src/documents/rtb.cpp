#include "documents/rtb.h"

#include "core/common_helpers.h"
#include "core/ports/main_window_port.h"
#include "core/ports/ui_prompts.h"
#include "core/qv_error.h"
#include "core/recent_files.h"
#include "core/settings_store.h"
#include "documents/document_file.h"
#include "documents/rtf/rtf_reader.h"
#include "documents/rtf/rtf_writer.h"
#include "documents/selection_format.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace qv {

namespace {

// One open or save at a time in the whole program: both let pending events run,
// and a second one started from there would work on a half-loaded window.
bool s_fileOperationRunning = false;

class FileOperationGuard
{
public:
    FileOperationGuard() { s_fileOperationRunning = true; }
    ~FileOperationGuard() { s_fileOperationRunning = false; }
    FileOperationGuard(const FileOperationGuard &) = delete;
    FileOperationGuard &operator=(const FileOperationGuard &) = delete;
};

class WaitPointer
{
public:
    WaitPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitPointer() { QApplication::restoreOverrideCursor(); }
    WaitPointer(const WaitPointer &) = delete;
    WaitPointer &operator=(const WaitPointer &) = delete;
};

const QString BusyText = QStringLiteral("Another document is being opened or saved. Try again when it is done.");

// A stored editor setting, converted back from its text; `fallback` when it is
// missing, empty (a mixed selection was stored) or not of the right kind.
QString settingText(const QString &name)
{
    return GetRegSetting(QStringLiteral("EditorSet"), name, QString()).toString().trimmed();
}

bool settingFlag(const QString &name, bool fallback)
{
    const QString text = settingText(name);
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok ? number != 0 : fallback;
}

// The document's text with its own paragraph and line separators as "\n" and
// non-breaking spaces kept (QTextDocument::toPlainText would turn them into blanks).
QString rawPlainText(const QTextDocument *document)
{
    QString text = document->toRawText();
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            out.append(u'\n');
            break;
        case QChar::ObjectReplacementCharacter:
        case 0xFDD0: // table frame markers
        case 0xFDD1:
            break;
        default:
            out.append(c);
        }
    }
    return out;
}

DocumentHost *host()
{
    return DocumentHost::instance();
}

// Keys that only move the caret or the view, alone or with Shift (select) or Ctrl.
bool isNavigationKey(const QKeyEvent *key)
{
    const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods != Qt::NoModifier && mods != Qt::ControlModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Shift:
    case Qt::Key_Control:
        return true;
    default:
        return false;
    }
}

// Sees every event of the program on its way, for the window that installs it.
class InputWatcher : public QObject
{
public:
    using Check = std::function<void(QObject *, QEvent *)>;
    InputWatcher(Check check, QObject *parent)
        : QObject(parent)
        , m_check(std::move(check))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        m_check(watched, event);
        return false;
    }

private:
    Check m_check;
};

} // namespace

RTB::RTB(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("RTB"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_richTxt = new QTextEdit(this);
    m_richTxt->setObjectName(QStringLiteral("RichTXT"));
    m_richTxt->setAcceptRichText(true);
    m_richTxt->setContextMenuPolicy(Qt::NoContextMenu);
    m_richTxt->setTabChangesFocus(false);
    QFont design(QStringLiteral("Courier New"));
    design.setPointSizeF(9.6);
    m_richTxt->setFont(design);
    m_richTxt->document()->setDefaultFont(design);
    m_cmdDummy = new QPushButton(this);
    m_cmdDummy->setObjectName(QStringLiteral("cmdDummy"));
    m_cmdDummy->hide();
    setFocusProxy(m_richTxt);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_richTxt);

    m_richTxt->installEventFilter(this);
    m_richTxt->viewport()->installEventFilter(this);
    connect(m_richTxt, &QTextEdit::textChanged, this, &RTB::RichTXT_Change);
    connect(m_richTxt, &QTextEdit::cursorPositionChanged, this, &RTB::RichTXT_SelChange);
    connect(m_richTxt, &QTextEdit::selectionChanged, this, &RTB::RichTXT_SelChange);
    connect(m_richTxt, &QTextEdit::currentCharFormatChanged, this, &RTB::RichTXT_SelChange);
    watchLineCounts(m_richTxt->document());
    m_formatTimer = new QTimer(this);
    m_formatTimer->setSingleShot(true);
    m_formatTimer->setInterval(0);
    connect(m_formatTimer, &QTimer::timeout, this, &RTB::applyLaterFormats);
    m_inputWatcher = new InputWatcher(
        [this](QObject *watched, QEvent *event) {
            if (m_laterFormats && mayReachDocument(watched, event))
                finishFormats();
        },
        this);
    setDWrap(false);
}

RTB::~RTB()
{
    dropLaterFormats();
}

QTextEdit *RTB::RichTXT() const
{
    // Whoever asks for the box may read or change any of the document.
    const_cast<RTB *>(this)->finishFormats();
    return m_richTxt;
}

void RTB::watchLineCounts(QTextDocument *document)
{
    m_lineCounts.forgetFrom(0);
    connect(document, &QTextDocument::contentsChange, this, [this, document](int position, int, int) {
        m_lineCounts.forgetFrom(document->findBlock(position).blockNumber());
    });
}

bool RTB::formatsPending() const
{
    return m_laterFormats != nullptr;
}

// Input that may read or change the document: every key but the moving ones,
// clicks outside the box (menus, tool bars, other windows), drops, shortcuts.
// Left clicks, wheel turns and moving keys in the box leave the formats waiting.
bool RTB::mayReachDocument(QObject *watched, QEvent *event) const
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        return !isNavigationKey(static_cast<QKeyEvent *>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // The middle button pastes the selection.
        auto *widget = qobject_cast<QWidget *>(watched);
        const bool inBox = widget && (widget == m_richTxt || m_richTxt->isAncestorOf(widget));
        return !inBox || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton;
    }
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::Drop:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return true;
    default:
        return false;
    }
}

void RTB::applyLaterFormats()
{
    // The window shows what was read before the rest of its formats go in.
    if (isVisible())
        window()->repaint();
    finishFormats();
}

void RTB::finishFormats()
{
    if (!m_laterFormats)
        return;
    WaitPointer wait;
    m_applyingFormats = true;
    m_laterFormats->apply(m_richTxt->document());
    m_applyingFormats = false;
    dropLaterFormats();
}

void RTB::dropLaterFormats()
{
    if (!m_laterFormats)
        return;
    m_laterFormats.reset();
    m_formatTimer->stop();
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(m_inputWatcher);
    disconnect(m_richTxt->document(), &QTextDocument::contentsChange, this, &RTB::laterContentsChange);
    // Editing starts from the document as read.
    m_richTxt->document()->setUndoRedoEnabled(true);
}

void RTB::laterContentsChange(int position, int removed, int added)
{
    if (m_applyingFormats || !m_laterFormats)
        return;
    // Something changed the document without going through the window or an
    // input event: the waiting formats move with the text, then go in.
    m_laterFormats->contentsChanged(m_richTxt->document(), position, removed, added);
    finishFormats();
}

bool RTB::fileOperationRunning()
{
    return s_fileOperationRunning;
}

void RTB::setDWrap(bool wrap)
{
    m_dWrap = wrap;
    m_richTxt->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void RTB::Form_Load()
{
    // 1. Word wrap as the edit bar's "Wrap" button shows it.
    setDWrap(host() && host()->wrapPressed());

    // 2. The editor font from the settings; a missing value keeps the current one.
    QFont font = m_richTxt->font();
    const QString name = settingText(QStringLiteral("Font"));
    if (!name.isEmpty())
        font.setFamily(name);
    bool sizeOk = false;
    const double size = settingText(QStringLiteral("FontSize")).toDouble(&sizeOk);
    if (sizeOk && size > 0 && size <= 1638)
        font.setPointSizeF(size);
    font.setBold(settingFlag(QStringLiteral("Bold"), font.bold()));
    font.setItalic(settingFlag(QStringLiteral("Italic"), font.italic()));
    font.setUnderline(settingFlag(QStringLiteral("Underline"), font.underline()));
    m_richTxt->setFont(font);
    m_richTxt->document()->setDefaultFont(font);

    // 3. 8000 x 5000 twips.
    resize(8000 / 15, 5000 / 15);

    m_freshLoad = true;
    if (auto *port = MainWindowPort::instance())
        port->UpdateMainCommands();
    RichTXT_SelChange();
    m_selReady = true;
    RichTXT_Change();
    RichTXT_SelChange();
}

void RTB::Form_GotFocus()
{
    if (auto *port = MainWindowPort::instance()) {
        port->SETTOOL(false);
        port->UpdateMainCommands();
    }
    RichTXT_SelChange();
    RTFR();
    Form_Resize();
}

void RTB::Form_Activate()
{
    Form_GotFocus();
    if (m_freshLoad) {
        // The combos were just set from this box; applying them gives typing the
        // font they show.
        if (DocumentHost *h = host()) {
            h->ValCombo1();
            h->ValCombo2();
        }
        m_myChange = false;
        m_freshLoad = false;
    }
    if (DocumentHost *h = host()) {
        h->selectOpenedFileItem(m_docKey);
        h->setWrapPressed(m_dWrap);
    }
    // The box is the window's first control: it takes the focus, so the Edit
    // commands that act on the focused box work at once.
    if (!m_richTxt->hasFocus())
        m_richTxt->setFocus(Qt::ActiveWindowFocusReason);
}

void RTB::Form_Resize()
{
    // The box fills the window through the layout.
}

void RTB::RichTXT_Change()
{
    if (m_applyingFormats)
        return; // the document as read, not a change
    m_myChange = true;
    if (DocumentHost *h = host())
        h->setFileSaveEnabled(m_myChange);
}

DocumentCommandState RTB::commandState() const
{
    DocumentCommandState state;
    const QTextCursor cursor = m_richTxt->textCursor();
    state.hasSelection = cursor.hasSelection();
    state.myChange = m_myChange;
    // A file on a local drive; on this system an absolute path.
    state.revertable = m_docKey.startsWith(u'/') || m_docKey.mid(1, 2) == QLatin1String(":\\");
    const SelectionFormats formats = selectionFormats(cursor);
    state.bold = formats.bold;
    state.italic = formats.italic;
    state.underline = formats.underline;
    state.alignment = formats.alignment;
    state.fontName = formats.fontName;
    state.fontSize = formats.fontSize;
    state.caretText = caretText();
    return state;
}

void RTB::RichTXT_SelChange()
{
    if (!m_selReady)
        return;
    if (DocumentHost *h = host())
        h->showDocumentSelection(commandState());
}

QString RTB::caretText() const
{
    // Where the selection starts, whichever end moves.
    const int selStart = m_richTxt->textCursor().selectionStart();
    const DisplayLine line = m_dWrap ? displayLineAt(m_richTxt->document(), selStart)
                                     : displayLineAt(m_richTxt->document(), selStart, m_lineCounts);
    return QStringLiteral("Ln %1, Col %2").arg(line.number + 1).arg(selStart - line.start + 1);
}

void RTB::RTFR()
{
    if (DocumentHost *h = host())
        h->setCaretText(caretText());
}

bool RTB::forwardKey(int key)
{
    DocumentHost *h = host();
    switch (key) {
    case Qt::Key_A: h ? h->mnuEditSelAll_Click() : m_richTxt->selectAll(); return true;
    case Qt::Key_C: h ? h->mnuEditCopy_Click() : m_richTxt->copy(); return true;
    case Qt::Key_V: h ? h->mnuEditPaste_Click() : m_richTxt->paste(); return true;
    case Qt::Key_X: h ? h->mnuEditCut_Click() : m_richTxt->cut(); return true;
    case Qt::Key_Y: h ? h->mnuEditUndo_Click() : m_richTxt->undo(); return true;
    default: return false;
    }
}

bool RTB::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_richTxt) {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            auto *key = static_cast<QKeyEvent *>(event);
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            if (mods == Qt::ControlModifier) {
                const int k = key->key();
                const bool ours = k == Qt::Key_A || k == Qt::Key_C || k == Qt::Key_V || k == Qt::Key_X
                                  || k == Qt::Key_Y;
                if (ours && event->type() == QEvent::ShortcutOverride) {
                    // The key comes to the box instead of a menu shortcut; the box
                    // then hands it on below.
                    event->accept();
                    return true;
                }
                if (ours)
                    return forwardKey(k);
            }
        } else if (event->type() == QEvent::FocusIn) {
            // The focus coming back with the program's own activation is no change of
            // view: the pane the user chose over the children stays.
            if (static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason)
                Form_GotFocus();
        }
    } else if (watched == m_richTxt->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            if (DocumentHost *h = host())
                h->popupEditMenu(mouse->globalPosition().toPoint());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RTB::noteRecent(const QString &path)
{
    AddRecentFile(path);
}

bool RTB::loadFile(const QString &path)
{
    const DocumentBytes file = readDocumentBytes(path);
    if (file.status == DocumentBytes::Status::TooBig) {
        const qint64 kb = qRound64(double(file.size) / 1024.0);
        showMessage(QStringLiteral("File Is Too Big To Open!\r\nFile Size: %1 KB").arg(kb));
        return false;
    }
    if (file.status != DocumentBytes::Status::Ok)
        throw QvError(file.error);

    QCoreApplication::processEvents();
    if (isRichTextPath(path)) {
        // Built apart from the box: the box's own document would report every
        // insertion to the box's cursor and layout.
        dropLaterFormats();
        auto *document = new QTextDocument(m_richTxt);
        document->setDefaultFont(m_richTxt->font());
        document->setUndoRedoEnabled(false);
        auto later = std::make_unique<RtfLaterFormats>();
        const RtfReadResult read = readRtf(file.bytes, document, later.get());
        if (!read.ok) {
            delete document;
            throw QvError(read.error);
        }
        // The box deletes a document it created itself; one of ours goes with it.
        const QPointer<QTextDocument> old = m_richTxt->document();
        m_richTxt->setDocument(document);
        watchLineCounts(document);
        if (old && old->parent() == m_richTxt)
            delete old.data();
        if (later->isEmpty()) {
            document->setUndoRedoEnabled(true);
        } else {
            // Undo starts once every format is in (dropLaterFormats).
            m_laterFormats = std::move(later);
            connect(document, &QTextDocument::contentsChange, this, &RTB::laterContentsChange);
            qApp->installEventFilter(m_inputWatcher);
            m_formatTimer->start();
        }
        m_skippedContent = read.skippedContent;
        m_plainForm = PlainTextForm(); // saved as plain text, it takes the default form
    } else {
        dropLaterFormats();
        PlainText plain = decodePlainText(file.bytes);
        m_richTxt->setUndoRedoEnabled(false);
        m_richTxt->setPlainText(plain.text);
        m_richTxt->setUndoRedoEnabled(true);
        m_plainForm = plain.form;
        m_skippedContent = false;
    }
    m_strFile = path;
    m_myChange = false;
    return true;
}

bool RTB::OpenDat(const QString &strDat)
{
    if (s_fileOperationRunning) {
        showMessage(BusyText, MsgIcon::Exclamation);
        return false;
    }
    FileOperationGuard guard;
    m_busy = true;
    bool ok = false;
    try {
        WaitPointer wait;
        ok = loadFile(strDat);
    } catch (const QvError &e) {
        m_busy = false;
        showMessage(QStringLiteral("Error Detected While Loading Document!\n\n") + e.description(), MsgIcon::Critical);
        return false;
    }
    m_busy = false;
    if (ok)
        noteRecent(strDat);
    return ok;
}

void RTB::saveFile(const QString &path)
{
    finishFormats();
    QByteArray bytes;
    if (isRichTextPath(path))
        bytes = writeRtf(m_richTxt->document());
    else
        bytes = encodePlainText(rawPlainText(m_richTxt->document()), m_plainForm);
    writeDocumentBytes(path, bytes);
}

bool RTB::SaveDat(const QString &strDat)
{
    if (s_fileOperationRunning) {
        showMessage(BusyText, MsgIcon::Exclamation);
        return false;
    }
    if (isRichTextPath(strDat) && (m_skippedContent || rtfLeavesContentOut(m_richTxt->document()))) {
        // The file read held more than the document keeps, or the document holds
        // what our RTF cannot say (a pasted picture or table): saving loses it.
        const MsgAnswer answer = showMessage(
            QStringLiteral("This document held pictures, objects or other content that the editor cannot show. "
                           "Saving it as rich text will leave that content out.\n\nSave anyway?"),
            MsgIcon::Exclamation, MsgButtons::YesNo);
        if (answer != MsgAnswer::Yes)
            return false;
    }
    FileOperationGuard guard;
    m_busy = true;
    try {
        WaitPointer wait;
        QCoreApplication::processEvents();
        saveFile(strDat);
    } catch (const QvError &e) {
        m_busy = false;
        showMessage(QStringLiteral("Error Detected While Saving Document!\r\n") + e.description(), MsgIcon::Critical);
        return false;
    }
    m_busy = false;
    if (isRichTextPath(strDat))
        m_skippedContent = false;
    m_strFile = strDat;
    m_myChange = false;
    noteRecent(strDat);
    return true;
}

void RTB::closeEvent(QCloseEvent *event)
{
    if (m_busy) {
        event->ignore();
        return;
    }
    if (!m_myChange) {
        event->accept();
        return;
    }
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
    }
    raise();
    const MsgAnswer answer =
        showMessage(QStringLiteral("Do you want to save the changes you made to \n\n") + windowTitle() + u'?',
                    MsgIcon::Question, MsgButtons::YesNoCancel);
    if (answer == MsgAnswer::Yes) {
        bool saved = false;
        if (DocumentHost *h = host())
            saved = h->SaveDocFile();
        else if (!m_myNew)
            saved = SaveDat(m_strFile);
        if (saved)
            event->accept();
        else
            event->ignore();
        return;
    }
    if (answer == MsgAnswer::No) {
        event->accept();
        return;
    }
    event->ignore();
}

} // namespace qv
