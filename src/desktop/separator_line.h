#pragma once

#include <QLine>
#include <QWidget>

namespace qv {

// The etched horizontal separator of the program's windows: a dark line (the palette's
// 3D shadow colour) with a light line (3D highlight) one pixel below it. Its height is
// always 30 twips (2 pixels on a 96 dpi screen); only its width follows the host.
//
// The main window's splitter bar is one of these: with MouseOverPointer set it shows the
// north-south sizing pointer, and every mouse event on it is reported with the position
// in twips so that the host can drag it.
class VorLine : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool MouseOverPointer READ MouseOverPointer WRITE setMouseOverPointer)

public:
    explicit VorLine(QWidget *parent = nullptr);

    // True when the line shows a pointer of its own rather than the default one.
    bool MouseOverPointer() const;
    // True: the north-south sizing pointer; false: the default pointer.
    void setMouseOverPointer(bool vNewB);

    // The dark and the light line, in pixels of the control.
    QLine Line3() const;
    QLine Line4() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Button(s), keyboard modifiers and the position in twips, as the mouse gave them.
    void MouseDown(Qt::MouseButtons Button, Qt::KeyboardModifiers Shift, double X, double Y);
    void MouseMove(Qt::MouseButtons Button, Qt::KeyboardModifiers Shift, double X, double Y);
    void MouseUp(Qt::MouseButtons Button, Qt::KeyboardModifiers Shift, double X, double Y);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int thickness() const;
    QPointF toTwips(const QPointF &pixels) const;
};

// A separator line named `objectName`, for windows laid out by Qt layouts.
VorLine *namedLine(QWidget *parent, const QString &objectName);

} // namespace qv
