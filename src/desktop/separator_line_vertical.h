#pragma once

#include <QLine>
#include <QWidget>

namespace qv {

// The vertical etched separator: a dark line (3D shadow) with a light line (3D highlight)
// one pixel to its right. It is created 30 twips wide (2 pixels on a 96 dpi screen);
// a host may widen it afterwards and the width then stays as the host set it.
class ucLNV : public QWidget
{
    Q_OBJECT

public:
    explicit ucLNV(QWidget *parent = nullptr);

    // The dark and the light line, in pixels of the control.
    QLine Line3() const;
    QLine Line4() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int thickness() const;
};

} // namespace qv
