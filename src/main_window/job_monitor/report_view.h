#pragma once

#include "main_window/job_monitor/report_text.h"

#include <QAbstractScrollArea>
#include <QString>

#include <memory>
#include <optional>

class QFile;
class QTimer;

namespace qv {

// Where a report's bytes come from: a share file read in ranges, or a local file. A
// read from the share lets timers and paints run while it waits, so the view may be
// cleared, given another report or deleted before readAt returns.
class ReportSource
{
public:
    virtual ~ReportSource() = default;
    // The size in bytes, or -1 when it cannot be told.
    virtual qint64 size() = 0;
    // Up to `count` bytes at `offset` into `out` (fewer at the end); false on a read error.
    virtual bool readAt(qint64 offset, qint64 count, QByteArray &out) = 0;
};

// The read-only viewer of one job report: plain text without wrapping, with a caret,
// a selection that can be copied, and the keyboard of a text box.
//
// A report can be very long (a step that logs every file it touched). The view keeps
// the file's bytes and decodes only the lines on screen. showFile() shows the end of
// the report at once, the screen the user sees first, and reads the whole file in
// slices while the event loop turns, so the window never waits for a long report;
// when the last slice is in, the view holds the whole report and keeps its place.
class ReportView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    // A file up to this size is read at once (a few milliseconds)...
    static constexpr qint64 AtOnceBytes = 4 * 1024 * 1024;
    // ... of a longer one this much of its end is read and shown first,
    static constexpr qint64 TailBytes = 256 * 1024;
    // and then the whole file, this much before the event loop runs again.
    static constexpr qint64 SliceBytes = 4 * 1024 * 1024;

    explicit ReportView(QWidget *parent = nullptr);
    ~ReportView() override;

    // Shows `text` (a message), caret at the start; a running load stops.
    void setPlainText(const QString &text);
    void clear();

    // Shows the report in `file` (open for reading, a regular file) with the caret
    // at its end. Of a file longer than `maxBytes` only the last `maxBytes` are
    // shown, after a line that says so. When reading fails, `failureText` is shown.
    void showFile(std::unique_ptr<QFile> file, qint64 maxBytes, const QString &failureText);
    // The same for a report read through `source` (null: the failure text).
    void showSource(std::unique_ptr<ReportSource> source, qint64 maxBytes, const QString &failureText);
    bool isLoading() const { return m_source != nullptr; }
    // Reads the next slice of a running load (the load's timer calls it).
    void loadNextSlice();

    QString toPlainText() const { return m_text.toPlainText(); }
    qsizetype lineCount() const { return m_text.lineCount(); }
    // The characters before the caret in toPlainText().
    qsizetype caretPosition() const;
    qsizetype caretLine() const { return m_caret.line; }
    int firstVisibleLine() const;
    int visibleLineCount() const;

    // The caret to the start or the end of the text, scrolled into view.
    void moveToStart();
    void moveToEnd();

    QString selectedText() const;
    void selectAll();
    void copy() const;

Q_SIGNALS:
    // A load that ran over several turns of the event loop is complete.
    void loadFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Position
    {
        qsizetype line = 0;
        qsizetype column = 0;
        friend bool operator==(const Position &, const Position &) = default;
        friend auto operator<=>(const Position &a, const Position &b)
        {
            return a.line != b.line ? a.line <=> b.line : a.column <=> b.column;
        }
    };

    // What became of one read of a report's source.
    enum class ReadOutcome { Read, Failed, Abandoned };
    // Reads through `source`, which is kept alive for the read. Abandoned when the view
    // was deleted, cleared or given another report meanwhile: the caller then touches
    // nothing of the view (it may be gone) and ends.
    ReadOutcome readSource(const std::shared_ptr<ReportSource> &source, qint64 offset, qint64 count,
                           QByteArray &out);

    void stopLoading();
    void finishLoading();
    void failLoading();
    void updateScrollBars();
    void ensureCaretVisible();
    void moveCaret(Position to, bool extend);
    Position clamp(Position p) const;
    Position positionAt(const QPoint &viewportPoint) const;
    int lineHeight() const;
    // Horizontal pixels of the first `column` characters of a line (tabs expanded).
    int xOf(const QString &line, qsizetype column) const;
    qsizetype columnAt(const QString &line, int x) const;

    ReportText m_text;
    // While a long report loads, m_text holds its end and m_full fills up.
    std::unique_ptr<ReportText> m_full;
    std::shared_ptr<ReportSource> m_source;
    // Counts the loads started and stopped: a read that returns to another count is stale.
    quint64 m_loadGeneration = 0;
    // The load whose next slice is being read now, if any.
    std::optional<quint64> m_sliceInFlight;
    qint64 m_loadPos = 0;
    qint64 m_loadEnd = 0;
    QString m_failureText;
    QTimer *m_loadTimer = nullptr;
    Position m_caret;
    Position m_anchor;
    // The font changed while the view was hidden; the scroll bars follow when shown.
    bool m_scrollBarsStale = false;
};

} // namespace qv
