#include "documents/print_rich_text.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextOption>

#include <memory>

namespace qv {

namespace {

// Pages end only where the body is full: page-break formats that a pasted
// document may carry are dropped from the printed copy.
void dropPageBreaks(QTextFrame *frame)
{
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *child = it.currentFrame()) {
            QTextFrameFormat format = child->frameFormat();
            if (format.pageBreakPolicy() != QTextFormat::PageBreak_Auto) {
                format.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
                child->setFrameFormat(format);
            }
            dropPageBreaks(child);
        } else if (const QTextBlock block = it.currentBlock();
                   block.blockFormat().pageBreakPolicy() != QTextFormat::PageBreak_Auto) {
            QTextBlockFormat format = block.blockFormat();
            format.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
            QTextCursor(block).setBlockFormat(format);
        }
    }
}

} // namespace

bool PrintRichText(const QTextDocument *document, QPrinter *printer, int leftMargin, int topMargin, int rightMargin,
                   int bottomMargin)
{
    if (!document || !printer)
        return false;
    std::unique_ptr<QTextDocument> copy(document->clone());
    // Measure and draw in the printer's own resolution, from the paper's corner.
    printer->setFullPage(true);
    const double dpiX = printer->logicalDpiX();
    const double dpiY = printer->logicalDpiY();
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    // In full-page mode the painter starts at the paper's corner, so the margins
    // are measured from the paper's edges whatever the printer cannot reach.
    const QRectF body(leftMargin * dpiX / 1440.0, topMargin * dpiY / 1440.0,
                      paper.width() - (leftMargin + rightMargin) * dpiX / 1440.0,
                      paper.height() - (topMargin + bottomMargin) * dpiY / 1440.0);
    // Margins that leave nothing to draw in: no job at all. Checked before the job
    // starts, since the PDF and CUPS printers cannot abort one that has (it would
    // still be spooled as an empty page when the painter ends).
    if (body.width() <= 0 || body.height() <= 0)
        return false;

    QPainter painter;
    if (!painter.begin(printer))
        return false;
    copy->documentLayout()->setPaintDevice(printer);
    copy->setDocumentMargin(0);
    dropPageBreaks(copy->rootFrame());
    // Wrapped anew to the paper's width, whatever the box on the screen does.
    QTextOption option = copy->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    copy->setDefaultTextOption(option);
    copy->setPageSize(body.size());

    const int pages = qMax(1, copy->pageCount());
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !printer->newPage()) {
            printer->abort();
            return false;
        }
        painter.save();
        const QRectF view(0, page * body.height(), body.width(), body.height());
        painter.translate(body.left(), body.top() - view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        // Lines never straddle a page; a line that starts or ends on the page's
        // edge belongs to the neighbouring page and is not drawn here.
        context.clip = view.adjusted(0, 0.5, 0, -0.5);
        context.palette.setColor(QPalette::Text, Qt::black);
        copy->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    return painter.end();
}

} // namespace qv
