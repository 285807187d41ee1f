#pragma once

#include <QWidget>

class QLabel;

namespace qv {

// The window shown while the main window loads. Only its status label `LabStat`
// changes while it is visible: the main window's load handler reports its progress
// there ("Creating Objects...", "Loading Settings...").
class frmSplash : public QWidget
{
    Q_OBJECT

public:
    explicit frmSplash(QWidget *parent = nullptr);

    // Shows the text in `LabStat` and repaints at once, since the event loop is not
    // running while the main window loads.
    void setStatus(const QString &text);
    QString status() const;
    // Whether the window has painted itself since it was made.
    bool isPainted() const { return m_painted; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_status = nullptr;
    bool m_painted = false;
};

} // namespace qv
