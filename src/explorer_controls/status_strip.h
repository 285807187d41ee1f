#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QSizeGrip;

namespace qv::shelvix {

// The controls' status bar: two parts (the right one 200 pixels wide, holding the
// progress bar while a document loads) and a simple mode with one pane across the
// whole bar, used while a menu is open.
class StatusStrip final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RightPartWidth = 200;
    static constexpr int SimplePart = 255;

    StatusStrip(bool withProgress, QWidget *parent);

    // Part 0, 1 or SimplePart.
    void setPartText(int part, const QString &text);
    QString partText(int part) const;
    void setSimple(bool on);
    bool isSimple() const { return m_simple; }

    QProgressBar *progressBar() const { return m_progress; }
    void setProgress(int progress, int maximum);

private:
    void resizeEvent(QResizeEvent *event) override;
    void place();

    QLabel *m_parts[2] = {};
    QLabel *m_simplePane = nullptr;
    QProgressBar *m_progress = nullptr;
    bool m_simple = false;
};

} // namespace qv::shelvix
