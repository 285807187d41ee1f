#pragma once

#include <QWidget>

#include <optional>

class QScrollBar;

namespace qv {

// Frames an area with a vertical scroll bar at its right edge and a horizontal one at
// its bottom edge (each 0 to 100) and reports their positions; tWidth and tHeight are
// the size of the area inside the bars, in twips. The corner between the bars stays
// empty.
class VorScroll : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(float tWidth READ tWidth WRITE settWidth NOTIFY areaResized)
    Q_PROPERTY(float tHeight READ tHeight WRITE settHeight NOTIFY areaResized)

public:
    static constexpr int BarThickness = 280; // twips

    explicit VorScroll(QWidget *parent = nullptr);

    float tWidth() const;
    void settWidth(float value);
    float tHeight() const;
    void settHeight(float value);

    QScrollBar *VScroll1() const { return m_vscroll; }
    QScrollBar *HScroll1() const { return m_hscroll; }

Q_SIGNALS:
    // Raised on every change of a bar and on every movement while its thumb is dragged,
    // and once more with the final value when the thumb is released.
    void VScroll(quint8 VVal);
    void HScroll(quint8 HVal);
    void areaResized();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutBars();
    double twipsPerPixel() const;
    int toPixels(double twips) const;

    QScrollBar *m_vscroll = nullptr;
    QScrollBar *m_hscroll = nullptr;
    std::optional<double> m_twipsWidth;  // the outer size last set in twips
    std::optional<double> m_twipsHeight;
};

} // namespace qv
