/*
 * Shows a report as unwrapped text and lets the user move a caret through it, select and copy.
 * showSource either reads a short report in one go or shows its tail and starts a timer, whose
 * loadNextSlice calls fill m_full until finishLoading swaps it into m_text. Reads go through
 * readSource, which compares m_loadGeneration before and after, because other events may replace
 * or delete the view meanwhile. Painting, mouse and keys share one geometry: lines of equal
 * height, with xOf and columnAt converting between columns and pixels. After m_text changes,
 * updateScrollBars must run before a scroll position is set.
 */
#include "main_window/job_monitor/report_view.h"

#include "platform/ansi_codec.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

namespace qv {

namespace {

// Tab stops in space widths; xOf, columnAt and paintEvent must agree on it, or caret and selection
// drift away from the drawn text.
constexpr int TabColumns = 8;
constexpr int Margin = 4; // pixels left of the text

// Lets an open QFile serve as a report source; it owns the file, which closes when the source is
// destroyed.
class LocalReportFile final : public ReportSource
{
public:
    explicit LocalReportFile(std::unique_ptr<QFile> file)
        : m_file(std::move(file))
    {
    }
    qint64 size() override { return m_file->size(); }
    bool readAt(qint64 offset, qint64 count, QByteArray &out) override
    {
        if (!m_file->seek(offset))
            return false;
        out.resize(count);
        // A read near the end may return fewer bytes than asked, so the buffer is cut to what
        // came; otherwise the rest would show as text.
        const qint64 got = m_file->read(out.data(), count);
        if (got < 0)
            return false;
        out.resize(got);
        return true;
    }

private:
    std::unique_ptr<QFile> m_file;
};

} // namespace

ReportView::ReportView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    // The view must be able to take the focus by click or Tab, since the caret is drawn and keys
    // arrive only with it.
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    m_loadTimer = new QTimer(this);
    // With interval 0 the timer fires once per turn of the event loop, so input and painting get
    // their turn between slices.
    m_loadTimer->setInterval(0);
    connect(m_loadTimer, &QTimer::timeout, this, &ReportView::loadNextSlice);
}

ReportView::~ReportView() = default;

ReportView::ReadOutcome ReportView::readSource(const std::shared_ptr<ReportSource> &source, qint64 offset,
                                               qint64 count, QByteArray &out)
{
    // The read may run timers (the job monitor's refresh clears the view when the job's
    // row goes) and deferred deletes; the copy keeps the source alive until it returns.
    const std::shared_ptr<ReportSource> keep = source;
    // Taken before the read: afterwards this may be gone, and self is the one thing that can still
    // be asked. The generation is a local copy for the same reason, and is compared only once self
    // is known to live.
    const QPointer<ReportView> self(this);
    const quint64 generation = m_loadGeneration;
    const bool ok = keep->readAt(offset, count, out);
    if (!self)
        return ReadOutcome::Abandoned;
    if (generation != m_loadGeneration)
        return ReadOutcome::Abandoned;
    return ok ? ReadOutcome::Read : ReadOutcome::Failed;
}

// Counts up even when no load runs, because showSource may be inside a read before m_source is
// set; that read then comes back as Abandoned. The shown text stays as it is.
void ReportView::stopLoading()
{
    ++m_loadGeneration;
    m_loadTimer->stop();
    m_source.reset();
    m_full.reset();
}

void ReportView::setPlainText(const QString &text)
{
    stopLoading();
    m_text.clear();
    // The view holds text as a report file does; what the code page lacks shows as "?".
    const AnsiCodec &codec = AnsiCodec::instance();
    QByteArray bytes;
    bytes.reserve(text.size());
    // Encoded one character at a time, so a character the code page lacks costs one "?" and not
    // the whole message.
    for (const QChar c : text)
        bytes += codec.tryEncode(QStringView(&c, 1)).value_or(QByteArrayLiteral("?"));
    m_text.append(bytes);
    // The old caret may lie beyond the new text, so it goes back to the start before anything is
    // measured or painted.
    m_caret = m_anchor = {};
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void ReportView::clear()
{
    setPlainText(QString());
}

void ReportView::showFile(std::unique_ptr<QFile> file, qint64 maxBytes, const QString &failureText)
{
    showSource(file ? std::make_unique<LocalReportFile>(std::move(file)) : nullptr, maxBytes, failureText);
}

// Reads the report at once or in slices, by the size of the part to show. After each readSource an
// Abandoned result must return without touching a member, since another report may already be on
// show.
void ReportView::showSource(std::unique_ptr<ReportSource> owned, qint64 maxBytes, const QString &failureText)
{
    stopLoading();
    const std::shared_ptr<ReportSource> source = std::move(owned);
    m_failureText = failureText;
    m_text.clear();
    // A missing source counts as size -1 and so takes the same path as one whose size cannot be
    // told.
    const qint64 size = source ? source->size() : -1;
    if (size < 0) {
        failLoading();
        return;
    }
    // First byte that may be shown: with 600 MiB and a limit of 512 MiB it is 88 MiB; a report
    // within the limit starts at 0. A negative limit counts as 0.
    const qint64 start = std::max<qint64>(0, size - std::max<qint64>(maxBytes, 0));
    QByteArray bytes;
    if (size - start <= AtOnceBytes) {
        switch (readSource(source, start, size - start, bytes)) {
        case ReadOutcome::Abandoned:
            return;
        case ReadOutcome::Failed:
            failLoading();
            return;
        case ReadOutcome::Read:
            break;
        }
        if (start > 0) {
            // Only the end fits: start at a whole line and say what is missing.
            const qsizetype firstLine = bytes.indexOf('\n') + 1;
            // With start 1000 and the first "\n" at index 19, firstLine is 20 and the notice says
            // 1020 bytes. Without a "\n" firstLine is 0 and nothing more is cut.
            m_text.append(QStringLiteral("[The first %1 bytes of this report are not shown.]\n")
                              .arg(start + firstLine)
                              .toLatin1());
            bytes.remove(0, firstLine);
        }
        // Without a notice the buffer is taken over as it is; after a notice the bytes have to be
        // copied behind it.
        if (m_text.size() == 0)
            m_text.assign(std::move(bytes));
        else
            m_text.append(bytes);
        moveToEnd();
        return;
    }

    // The end first, from the start of a line: the screen the user sees at once.
    switch (readSource(source, size - TailBytes, TailBytes, bytes)) {
    case ReadOutcome::Abandoned:
        return;
    case ReadOutcome::Failed:
        failLoading();
        return;
    case ReadOutcome::Read:
        break;
    }
    // The cut first line is dropped, so that the tail's lines match the last lines of the whole
    // report, which finishLoading relies on. Without a "\n" the index is -1 + 1 = 0 and the tail
    // stays whole.
    m_text.append(QByteArrayView(bytes).sliced(bytes.indexOf('\n') + 1));

    // Kept in a local until the last read below is done: if one is abandoned, m_full may already
    // belong to another load. The extra bytes leave room for the notice line.
    auto full = std::make_unique<ReportText>();
    full->reserve(size - start + 64);
    qint64 loadPos = 0;
    if (start > 0) {
        // The first line read may be cut; it goes with the skipped part.
        QByteArray head;
        qint64 skip = start;
        // Looks for the end of the cut line in blocks of 4096 bytes. With start 1000 and the first
        // "\n" at index 10 of the second block, skip ends at 1000 + 4096 + 11 = 5107. A failed or
        // empty read ends the search, and loading goes on from where it got to.
        for (;;) {
            const ReadOutcome got = readSource(source, skip, 4096, head);
            if (got == ReadOutcome::Abandoned)
                return;
            if (got == ReadOutcome::Failed || head.isEmpty())
                break;
            const qsizetype newline = head.indexOf('\n');
            if (newline >= 0) {
                skip += newline + 1;
                break;
            }
            skip += head.size();
        }
        full->append(QStringLiteral("[The first %1 bytes of this report are not shown.]\n").arg(skip).toLatin1());
        loadPos = skip;
    }
    // No read follows in this method, so the load can now be made the current one; from here
    // isLoading() is true.
    m_full = std::move(full);
    m_source = source;
    // The end is fixed at the size found at the start, so what is written to the report during the
    // load is not read.
    m_loadEnd = size;
    m_loadPos = loadPos;
    moveToEnd();
    m_loadTimer->start();
}

// Reads one slice into m_full and leaves the timer running until the end is reached. A 10 MiB
// report read from 0 takes slices of 4, 4 and 2 MiB, and the third call finishes it.
void ReportView::loadNextSlice()
{
    // A call while this load's slice is being read (from an event the read let run)
    // waits for the next turn: the slice in flight is not read twice.
    if (!m_source || m_sliceInFlight == m_loadGeneration)
        return;
    const qint64 left = m_loadEnd - m_loadPos;
    if (left > 0) {
        QByteArray piece;
        const qint64 want = std::min(left, SliceBytes);
        const QPointer<ReportView> self(this);
        // Marks the slice by its load's number, so a mark left by an earlier load does not hold up
        // a new one.
        m_sliceInFlight = m_loadGeneration;
        const ReadOutcome got = readSource(m_source, m_loadPos, want, piece);
        // The view may have been deleted during the read; writing the member then would touch
        // freed memory.
        if (self)
            m_sliceInFlight.reset();
        switch (got) {
        case ReadOutcome::Abandoned:
            return;
        case ReadOutcome::Failed:
            failLoading();
            return;
        case ReadOutcome::Read:
            break;
        }
        m_full->append(piece);
        m_loadPos += piece.size();
        // A short or empty slice means the source ended before m_loadEnd; the load then finishes
        // with what it has instead of asking again without end.
        if (!piece.isEmpty() && piece.size() == want && m_loadPos < m_loadEnd)
            return;
    }
    finishLoading();
}

void ReportView::finishLoading()
{
    // The shown end is the last lines of the whole report: keep the caret, the
    // selection and the scroll position on the same lines.
    const qsizetype shift = m_full->lineCount() - m_text.lineCount();
    // Position and range are read while the scroll bar still describes the tail; after the swap
    // they would no longer tell whether the user was at the end.
    const int top = verticalScrollBar()->value();
    const bool atEnd = top >= verticalScrollBar()->maximum();
    m_text = std::move(*m_full);
    m_loadTimer->stop();
    m_source.reset();
    m_full.reset();
    if (shift > 0) {
        m_caret.line += shift;
        m_anchor.line += shift;
    }
    // The range has to grow first, because a scroll bar cuts a value to its current range.
    updateScrollBars();
    verticalScrollBar()->setValue(atEnd ? verticalScrollBar()->maximum() : int(top + std::max<qsizetype>(shift, 0)));
    viewport()->update();
    // Emitted last, when the load's state is cleared and the view is consistent, so a slot may
    // start another report.
    Q_EMIT loadFinished();
}

// Ends the load through setPlainText, so a tail already on show gives way to the failure text.
void ReportView::failLoading()
{
    const QString text = m_failureText;
    setPlainText(text);
}

// ---- caret and selection -------------------------------------------------------------------

ReportView::Position ReportView::clamp(Position p) const
{
    // The line goes first, since the column's limit depends on it. There is at least one line, so
    // the upper bound is not below 0.
    p.line = std::clamp<qsizetype>(p.line, 0, m_text.lineCount() - 1);
    p.column = std::clamp<qsizetype>(p.column, 0, m_text.lineBytes(p.line).size());
    return p;
}

qsizetype ReportView::caretPosition() const
{
    qsizetype chars = 0;
    for (qsizetype l = 0; l < m_caret.line; ++l)
        chars += m_text.lineBytes(l).size() + 1;
    return chars + m_caret.column;
}

// Callers may pass a position outside the text; it is clamped here. With extend the anchor stays
// and the selection runs from it to the caret; without it both meet and the selection is empty.
void ReportView::moveCaret(Position to, bool extend)
{
    m_caret = clamp(to);
    if (!extend)
        m_anchor = m_caret;
    ensureCaretVisible();
    viewport()->update();
}

void ReportView::moveToStart()
{
    moveCaret({0, 0}, false);
}

void ReportView::moveToEnd()
{
    const qsizetype last = m_text.lineCount() - 1;
    // Comes before moveCaret, whose scrolling would otherwise be held within the range of the
    // previous text.
    updateScrollBars();
    moveCaret({last, m_text.lineBytes(last).size()}, false);
}

QString ReportView::selectedText() const
{
    // The caret may stand before the anchor after a selection made backwards, so the two are put
    // in order by line, then column.
    const Position from = std::min(m_caret, m_anchor);
    const Position to = std::max(m_caret, m_anchor);
    if (from == to)
        return {};
    return m_text.text(from.line, from.column, to.line, to.column);
}

void ReportView::selectAll()
{
    // Sets both ends directly, since moveCaret would scroll to the end of the text.
    m_anchor = {0, 0};
    const qsizetype last = m_text.lineCount() - 1;
    m_caret = {last, m_text.lineBytes(last).size()};
    viewport()->update();
}

void ReportView::copy() const
{
    const QString text = selectedText();
    // An empty selection leaves the clipboard as it was.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

// ---- geometry -----------------------------------------------------------------------------------

int ReportView::lineHeight() const
{
    return std::max(1, fontMetrics().lineSpacing());
}

int ReportView::visibleLineCount() const
{
    // Counts whole lines: 205 pixels at 20 per line give 10. It is at least 1, so paging moves
    // even in a tiny view.
    return std::max(1, viewport()->height() / lineHeight());
}

int ReportView::firstVisibleLine() const
{
    return verticalScrollBar()->value();
}

int ReportView::xOf(const QString &line, qsizetype column) const
{
    const QFontMetrics fm = fontMetrics();
    const int tab = TabColumns * fm.horizontalAdvance(u' ');
    int x = 0;
    for (qsizetype i = 0; i < column && i < line.size(); ++i) {
        if (line.at(i) == u'\t')
            x = (x / tab + 1) * tab;
        else
            x += fm.horizontalAdvance(line.at(i));
    }
    return x;
}

qsizetype ReportView::columnAt(const QString &line, int x) const
{
    const QFontMetrics fm = fontMetrics();
    const int tab = TabColumns * fm.horizontalAdvance(u' ');
    int at = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const int next = line.at(i) == u'\t' ? (at / tab + 1) * tab : at + fm.horizontalAdvance(line.at(i));
        // The middle of a character decides: for one from 10 to 20, x = 14 gives the column before
        // it and x = 15 the one after.
        if (x < (at + next) / 2)
            return i;
        at = next;
    }
    return line.size();
}

ReportView::Position ReportView::positionAt(const QPoint &p) const
{
    const qsizetype line =
        std::clamp<qsizetype>(firstVisibleLine() + p.y() / lineHeight(), 0, m_text.lineCount() - 1);
    const QString text = m_text.line(line);
    return {line, columnAt(text, p.x() - Margin + horizontalScrollBar()->value())};
}

void ReportView::updateScrollBars()
{
    m_scrollBarsStale = false;
    const int page = visibleLineCount();
    const qsizetype lines = m_text.lineCount();
    // The largest value puts the last line at the bottom: 100 lines with 30 visible give 0 to 70.
    // A text that fits gives 0.
    verticalScrollBar()->setRange(0, int(std::clamp<qsizetype>(lines - page, 0, INT_MAX)));
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(1);
    // Wide enough for the longest line in the widest of the usual characters.
    const qint64 width = qint64(m_text.longestLine()) * fontMetrics().horizontalAdvance(u'W') + 2 * Margin;
    horizontalScrollBar()->setRange(0, int(std::clamp<qint64>(width - viewport()->width(), 0, INT_MAX)));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(fontMetrics().horizontalAdvance(u'x'));
}

void ReportView::ensureCaretVisible()
{
    const int page = visibleLineCount();
    QScrollBar *v = verticalScrollBar();
    if (m_caret.line < v->value())
        v->setValue(int(m_caret.line));
    else if (m_caret.line >= v->value() + page)
        v->setValue(int(m_caret.line - page + 1));
    QScrollBar *h = horizontalScrollBar();
    // This x is measured from the start of the text, so the margin on both sides is taken off the
    // viewport's width below.
    const int x = xOf(m_text.line(m_caret.line), m_caret.column);
    if (x < h->value())
        h->setValue(x);
    else if (x > h->value() + viewport()->width() - 2 * Margin)
        h->setValue(x - viewport()->width() + 2 * Margin);
}

// ---- events -----------------------------------------------------------------------------------

void ReportView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const QFontMetrics fm = fontMetrics();
    const int height = lineHeight();
    const int first = firstVisibleLine();
    const int x0 = Margin - horizontalScrollBar()->value();
    const Position from = std::min(m_caret, m_anchor);
    const Position to = std::max(m_caret, m_anchor);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(TabColumns * fm.horizontalAdvance(u' '));
    const QPalette &pal = palette();
    // One row more than fits whole, so a line cut off by the lower edge is painted too.
    const int rows = viewport()->height() / height + 1;
    for (int row = 0; row < rows; ++row) {
        const qsizetype line = first + row;
        if (line >= m_text.lineCount())
            break;
        const QString text = m_text.line(line);
        const int y = row * height;
        if (from != to && line >= from.line && line <= to.line) {
            const int left = line == from.line ? xOf(text, from.column) : 0;
            // A selected line that goes on to the next gets one space width more, which marks its
            // line end and makes empty lines in the selection visible.
            const int right = line == to.line ? xOf(text, to.column) : xOf(text, text.size()) + fm.horizontalAdvance(u' ');
            painter.fillRect(QRect(x0 + left, y, right - left, height), pal.brush(QPalette::Highlight));
        }
        painter.setPen(pal.color(QPalette::Text));
        // The rectangle is wider than the measured text, since drawText lays out the line itself
        // while xOf adds up single characters.
        painter.drawText(QRectF(x0, y, std::max(1, xOf(text, text.size()) + fm.maxWidth()), height), text, option);
        if (line == m_caret.line && hasFocus()) {
            const int x = x0 + xOf(text, m_caret.column);
            painter.fillRect(QRect(x, y, 1, height), pal.color(QPalette::Text));
        }
    }
}

void ReportView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Asked before the range changes. When the view shrinks, the maximum may grow from 70 to 80; a
    // view that stood at 70 then follows to 80 and keeps the last line in sight.
    const bool atEnd = verticalScrollBar()->value() >= verticalScrollBar()->maximum();
    updateScrollBars();
    if (atEnd)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void ReportView::scrollContentsBy(int, int)
{
    // paintEvent takes its offsets from the scroll bars, so a scroll needs a repaint and nothing
    // else.
    viewport()->update();
}

void ReportView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The painter takes its font from the viewport, while line heights and columns are
        // measured with the view's own font; the two must be the same.
        viewport()->setFont(font());
        // Measuring a new font loads it: a hidden view waits until it is shown.
        if (!isVisible()) {
            m_scrollBarsStale = true;
            return;
        }
        updateScrollBars();
        viewport()->update();
    }
}

void ReportView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    if (m_scrollBarsStale)
        updateScrollBars();
}

void ReportView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The caret is painted only with the focus, so gaining or losing it needs a repaint.
    viewport()->update();
}

void ReportView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void ReportView::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    Position to = m_caret;
    const qsizetype length = m_text.lineBytes(m_caret.line).size();
    switch (event->key()) {
    case Qt::Key_Up:
        --to.line;
        break;
    case Qt::Key_Down:
        ++to.line;
        break;
    case Qt::Key_PageUp:
        to.line -= visibleLineCount();
        break;
    case Qt::Key_PageDown:
        to.line += visibleLineCount();
        break;
    case Qt::Key_Left:
        // At column 0 the caret goes to the end of the line before; on the first line it stays.
        // Right does the reverse at a line's end.
        if (to.column > 0)
            --to.column;
        else if (to.line > 0)
            to = {to.line - 1, m_text.lineBytes(to.line - 1).size()};
        break;
    case Qt::Key_Right:
        if (to.column < length)
            ++to.column;
        else if (to.line + 1 < m_text.lineCount())
            to = {to.line + 1, 0};
        break;
    case Qt::Key_Home:
        to = control ? Position{0, 0} : Position{to.line, 0};
        break;
    case Qt::Key_End:
        // The line is changed first, because the column is taken from the length of the line the
        // caret ends on.
        if (control)
            to.line = m_text.lineCount() - 1;
        to.column = m_text.lineBytes(to.line).size();
        break;
    default:
        // Other keys go to the base class, so that they are not swallowed here.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    moveCaret(to, extend);
}

void ReportView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // A plain click sets caret and anchor together; with Shift the anchor stays where the
    // selection began.
    moveCaret(positionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void ReportView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        moveCaret(positionAt(event->position().toPoint()), true);
}

void ReportView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click selects the line under the pointer.
    if (event->button() != Qt::LeftButton)
        return;
    const Position at = positionAt(event->position().toPoint());
    // Set without moveCaret, so that a long line does not scroll the view sideways to its end.
    m_anchor = {at.line, 0};
    m_caret = {at.line, m_text.lineBytes(at.line).size()};
    viewport()->update();
}

void ReportView::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    // popup returns at once, so the menu has to outlive this call; it deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copyAction = menu->addAction(tr("&Copy"), this, &ReportView::copy);
    copyAction->setEnabled(m_caret != m_anchor);
    menu->addAction(tr("Select &All"), this, &ReportView::selectAll);
    menu->popup(event->globalPos());
}

} // namespace qv
