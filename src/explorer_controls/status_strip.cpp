/*
 * Shows status texts in two panes side by side, or in one pane over the full width while simple
 * mode is on. All panes exist from construction and keep their texts while hidden, so switching
 * modes only changes visibility. Positions are set by hand in place, which runs on each resize.
 */
#include "explorer_controls/status_strip.h"

#include <QLabel>
#include <QProgressBar>
#include <QSizeGrip>

namespace qv::shelvix {

StatusStrip::StatusStrip(bool withProgress, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("StatusBar"));
    for (int i = 0; i < 2; ++i) {
        m_parts[i] = new QLabel(this);
        m_parts[i]->setObjectName(QStringLiteral("StatusPart%1").arg(i));
        m_parts[i]->setFrameShape(QFrame::StyledPanel);
        m_parts[i]->setFrameShadow(QFrame::Sunken);
        m_parts[i]->setTextFormat(Qt::PlainText);
    }
    m_simplePane = new QLabel(this);
    m_simplePane->setObjectName(QStringLiteral("StatusSimple"));
    m_simplePane->setTextFormat(Qt::PlainText);
    m_simplePane->hide();
    if (withProgress) {
        // As a child of the right part, the bar disappears with it in simple mode and is
        // positioned in that part's coordinates.
        m_progress = new QProgressBar(m_parts[1]);
        m_progress->setObjectName(QStringLiteral("ProgressBar"));
        m_progress->setTextVisible(false);
        m_progress->hide();
    }
    setFixedHeight(fontMetrics().height() + 8);
}

// Part numbers other than 0, 1 and SimplePart are ignored here and read back as an empty text by
// partText.
void StatusStrip::setPartText(int part, const QString &text)
{
    if (part == SimplePart)
        m_simplePane->setText(text);
    else if (part == 0 || part == 1)
        m_parts[part]->setText(text);
}

QString StatusStrip::partText(int part) const
{
    if (part == SimplePart)
        return m_simplePane->text();
    return part == 0 || part == 1 ? m_parts[part]->text() : QString();
}

void StatusStrip::setSimple(bool on)
{
    m_simple = on;
    m_simplePane->setVisible(on);
    m_parts[0]->setVisible(!on);
    m_parts[1]->setVisible(!on);
}

void StatusStrip::setProgress(int progress, int maximum)
{
    // There is no bar unless the constructor was asked for one.
    if (!m_progress)
        return;
    // A negative maximum counts as 0, and Qt shows the range 0 to 0 as a busy bar.
    m_progress->setRange(0, qMax(0, maximum));
    m_progress->setValue(qBound(0, progress, qMax(0, maximum)));
}

void StatusStrip::resizeEvent(QResizeEvent *)
{
    place();
}

void StatusStrip::place()
{
    const int w = width(), h = height();
    // A width of 500 gives 300 and 200 pixels; at 150 the left part shrinks to 0 and the right one
    // takes all 150.
    const int split = qMax(0, w - RightPartWidth);
    m_parts[0]->setGeometry(0, 0, split, h);
    m_parts[1]->setGeometry(split, 0, w - split, h);
    m_simplePane->setGeometry(0, 0, w, h);
    if (m_progress)
        m_progress->setGeometry(1, 1, qMax(0, m_parts[1]->width() - 2), qMax(0, h - 2));
}

} // namespace qv::shelvix
