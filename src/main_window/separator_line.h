#pragma once

#include <QWidget>

namespace qv {

// An etched separator line of the main window (horizontal or vertical). The job
// monitor's splitter is one of them: with MouseOverPointer set it shows the
// sizing pointer and reports the mouse, positions inside the line in twips.
class SeparatorLine : public QWidget
{
    Q_OBJECT
public:
    explicit SeparatorLine(Qt::Orientation orientation, QWidget *parent = nullptr);

    bool MouseOverPointer() const { return m_mouseOverPointer; }
    void setMouseOverPointer(bool on);

    QSize sizeHint() const override;

Q_SIGNALS:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPoint toTwips(const QPointF &pos) const;

    Qt::Orientation m_orientation;
    bool m_mouseOverPointer = false;
};

} // namespace qv
