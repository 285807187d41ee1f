#pragma once

#include <QImage>
#include <QWidget>

namespace qv {

// A small percentage bar: fills a share of its surface with a bar image, from the left
// (horizontal style) or from the bottom (vertical style). Setting Percent repaints at
// once; a resize alone does not repaint the filled share.
class VorStatus : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(quint8 Percent READ Percent WRITE setPercent NOTIFY PercentChanged)
    Q_PROPERTY(bool Style READ Style WRITE setStyle NOTIFY StyleChanged)

public:
    explicit VorStatus(QWidget *parent = nullptr);

    // 0-100; a value above 100 is stored as 100.
    quint8 Percent() const { return m_percent; }
    void setPercent(quint8 value);

    // False: horizontal, filled from the left; true: vertical, filled from the bottom.
    // Takes effect at the next setPercent.
    bool Style() const { return m_vertical; }
    void setStyle(bool vertical);

    // Shows the drawing surface on the screen again.
    void Refresh();

    // The drawing surface (`Picture1`) as last painted.
    QImage surface() const { return m_surface; }

    // Kept for the host; the control does not use them.
    quint8 MR = 0;
    bool Done = false;
    bool OpInc = false;

    QSize sizeHint() const override;

Q_SIGNALS:
    void MouseDown();
    void PercentChanged(quint8 percent);
    void StyleChanged(bool vertical);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void paintBar();
    static QImage barImage(bool vertical);

    quint8 m_percent = 0;
    bool m_vertical = false;
    QImage m_surface;
};

} // namespace qv
