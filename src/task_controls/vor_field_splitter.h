#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;

namespace qv {

// The header band the entry form puts above each group of fields: an icon, a bold
// caption and an "Execute" check box that mirrors whether the step runs. A user's click
// on the box is reported by Checked; setting Check from code is not.
class VorFieldSplitter : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption NOTIFY CaptionChanged)
    Q_PROPERTY(qint32 Check READ Check WRITE setCheck NOTIFY CheckChanged)
    Q_PROPERTY(qint16 ParentStep READ ParentStep WRITE setParentStep NOTIFY ParentStepChanged)

public:
    // Check values.
    enum : qint32 {
        CheckedEnabled = 0,   // the step runs, the user may switch it off
        UncheckedEnabled = 1, // the step does not run, the user may switch it on
        CheckedDisabled = 2   // the step always runs
    };

    // The band's height in twips; the header is always this high.
    static constexpr int BandHeightTwips = 480;

    explicit VorFieldSplitter(QWidget *parent = nullptr);

    QString Caption() const;
    void setCaption(const QString &caption);

    // 2 when the box is disabled, else 0 when ticked and 1 when not.
    qint32 Check() const;
    // 2: ticked and disabled; 0: ticked and enabled; anything else: unticked and enabled.
    void setCheck(qint32 vNewC);

    // The number of the step the header belongs to, passed back in Checked.
    qint16 ParentStep() const;
    void setParentStep(qint16 step);

    // The step's execute mode (1-7) as a Check value, and a Check value back to a mode
    // that keeps the hidden bit of the old one.
    static qint32 checkFromExecuteMode(qint32 mode);
    static qint32 executeModeFromCheck(qint32 oldMode, qint32 newCheck);

    // The constituent band, label and check box (`Picture1`, `Label1`, `Check1`).
    QWidget *band() const { return m_band; }
    QLabel *captionLabel() const { return m_label; }
    QCheckBox *checkBox() const { return m_check; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // The user ticked (0) or unticked (1) the box of the step PStep.
    void Checked(qint32 NewCheck, qint16 PStep);

    // Property notifications; CheckChanged also follows changes made from code.
    void CaptionChanged(const QString &caption);
    void CheckChanged(qint32 check);
    void ParentStepChanged(qint16 step);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutControls();
    void boxClicked();
    int bandHeightPixels() const;

    QWidget *m_band = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_label = nullptr;
    QCheckBox *m_check = nullptr;
    qint16 m_parentStep = 0;
    bool m_settingFromCode = false;
};

} // namespace qv
