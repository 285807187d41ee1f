/*
 * Shows a separator on a container by laying a child widget over it that paints just the lines.
 * InitQVLine() stores the settings and calls Refresh(), which takes the lines from strokes(),
 * turns twips into pixels and hands them to the overlay. Clear() only hides the overlay, so a
 * later Refresh() can use it again. Container and overlay are held by QPointer and read as null
 * once destroyed.
 */
#include "desktop/separator_line_drawn.h"

#include "desktop/form_helpers.h"

#include <QPainter>

namespace qv {

namespace {

const QColor Grey(0x84, 0x84, 0x84);
const QColor White(0xFF, 0xFF, 0xFF);
constexpr double LightOffset = 15.0; // twips between the grey and the white line
constexpr double VerticalAllowance = 350.0;
constexpr double HorizontalAllowance = 100.0;

// The lines painted on top of the container, in place of its persistent picture.
class DrawnLines final : public QWidget
{
public:
    explicit DrawnLines(QWidget *container)
        : QWidget(container)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The strip between the two lines belongs to this widget too; without a background the
        // container shows through it.
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    // Places the lines (in pixels of the container).
    void setLines(const QList<QPair<QColor, QLine>> &lines)
    {
        QRect bounds;
        for (const auto &line : lines)
            bounds |= QRect(line.second.p1(), line.second.p2()).normalized();
        m_lines.clear();
        // The widget will sit at the bounds' top left corner, so lines at y 10 and 11 of the
        // container become 0 and 1 here.
        for (const auto &line : lines)
            m_lines.append({line.first, line.second.translated(-bounds.topLeft())});
        setGeometry(bounds);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        for (const auto &line : m_lines) {
            p.setPen(line.first);
            p.drawLine(line.second);
        }
    }

private:
    QList<QPair<QColor, QLine>> m_lines;
};

} // namespace

void QVLine::InitQVLine(double X, double Y, QWidget *frm, bool LVertical, bool LDbl, double l)
{
    Clear();
    // Deleting also nulls m_drawing, which makes Refresh() create an overlay in the new container.
    if (m_drawing && m_drawing->parentWidget() != frm)
        delete m_drawing.data(); // hidden already; the new container gets its own
    m_container = frm;
    m_x = X;
    m_y = Y;
    m_requested = l;
    m_double = LDbl;
    m_vertical = LVertical;
    Refresh();
}

double QVLine::length() const
{
    if (m_requested != 0 || !m_container)
        return m_requested;
    const QWidget *c = m_container;
    const QSize outer = c->isWindow() ? c->frameGeometry().size() : c->size();
    // A panel 400 pixels high at 15 twips a pixel, with Y 120, gives 6000 - 240 - 350 = 5410
    // twips.
    if (m_vertical)
        return outer.height() * twipsPerPixelY(c) - 2 * m_y - VerticalAllowance;
    return outer.width() * twipsPerPixelX(c) - 2 * m_x - HorizontalAllowance;
}

QList<QVLine::Stroke> QVLine::strokes() const
{
    QList<Stroke> out;
    const double len = length();
    if (m_vertical) {
        if (m_double)
            out.append({Grey, QLineF(m_x, m_y, m_x, m_y + len)});
        // The white line keeps its offset even when the grey one is left out.
        out.append({White, QLineF(m_x + LightOffset, m_y, m_x + LightOffset, m_y + len)});
    } else {
        if (m_double)
            out.append({Grey, QLineF(m_x, m_y, m_x + len, m_y)});
        out.append({White, QLineF(m_x, m_y + LightOffset, m_x + len, m_y + LightOffset)});
    }
    return out;
}

void QVLine::Refresh()
{
    if (!m_container)
        return;
    const double tx = twipsPerPixelX(m_container);
    const double ty = twipsPerPixelY(m_container);
    QList<QPair<QColor, QLine>> lines;
    for (const Stroke &s : strokes()) {
        const QLine px(qRound(s.twips.x1() / tx), qRound(s.twips.y1() / ty), qRound(s.twips.x2() / tx),
                       qRound(s.twips.y2() / ty));
        lines.append({s.color, px});
    }
    if (!m_drawing)
        m_drawing = new DrawnLines(m_container); // owned by the container
    static_cast<DrawnLines *>(m_drawing.data())->setLines(lines);
    // Children added since the last drawing would otherwise cover the lines, and a child made
    // after its parent was shown stays hidden until show().
    m_drawing->raise();
    m_drawing->show();
}

void QVLine::Clear()
{
    if (m_drawing)
        m_drawing->hide();
}

bool QVLine::isShown() const
{
    // isHidden() rather than isVisible(): the answer stays true while the container itself is not
    // on screen.
    return m_drawing && !m_drawing->isHidden();
}

} // namespace qv
