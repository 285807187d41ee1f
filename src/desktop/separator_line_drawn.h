#pragma once

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace qv {

// A separator drawn at run time on a window or panel at a position given in twips:
// a grey line (optional) with a white line 15 twips beside it. The lines stay on the
// container, above its children, until Clear() or a new InitQVLine() erases them;
// they survive repaints and take no mouse input. They are not moved when the
// container is resized (call Refresh() or InitQVLine() again for that).
//
// The drawing belongs to the container: it stays even when this object is destroyed,
// and goes with the container.
class QVLine
{
public:
    struct Stroke
    {
        QColor color;
        QLineF twips; // end points in twips of the container
    };

    QVLine() = default;

    // Keeps `frm` as the container, erases the line at its previous settings, stores
    // the new ones and draws. `l` is the length in twips; 0 means automatic: the
    // container's height minus 2 x Y minus 350 for a vertical line, its width minus
    // 2 x X minus 100 for a horizontal one (the outer size for a window, so that the
    // margins allow for its caption and borders). A null container draws nothing.
    void InitQVLine(double X, double Y, QWidget *frm, bool LVertical, bool LDbl, double l);
    // Draws the line pair with the current settings.
    void Refresh();
    // Erases the line pair.
    void Clear();

    // The length in use (twips) and the lines Refresh() draws, for hosts and tests.
    double length() const;
    QList<Stroke> strokes() const;
    bool isShown() const;

private:
    double m_x = 0;
    double m_y = 0;
    double m_requested = 0;
    bool m_vertical = false;
    bool m_double = false;
    QPointer<QWidget> m_container;
    QPointer<QWidget> m_drawing;
};

} // namespace qv
