#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

// Geometry of one environment field, in twips, computed from the control's width, the
// caption's split percent and the field type. Kept apart from the widget so that the
// rules can be checked without a screen.
struct VorFieldLayout
{
    int captionWidth = 0;
    int inputWidth = 0;
    int textLeft = 0;   // T1
    int textWidth = 0;
    int buttonLeft = 0; // B1 (file and folder fields)
    int controlHeight = 0;

    static VorFieldLayout compute(int widthTwips, int percent, int fieldType, int buttonWidthTwips,
                                  int textHeightTwips);
};

// One environment field on the task editor's entry form: a caption on the left and the
// input that suits the field type on the right (text box, text box with Browse, check
// box or combo box). Everything it shows comes from LItem; the host sets LItem, calls
// Update() and listens to FieldChange to store the value.
//
// FieldChange is raised for every change of the input, also when the host sets the value
// from code (Update, setResults, Browse): a host that fills many fields ignores the signal
// while it does so.
class VorField : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qint32 FieldType READ FieldType NOTIFY FieldTypeChanged)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption NOTIFY CaptionChanged)
    Q_PROPERTY(QString Results READ Results WRITE setResults NOTIFY ResultsChanged)
    Q_PROPERTY(QStringList LItem READ LItem WRITE setLItem NOTIFY LItemChanged)
    Q_PROPERTY(qint16 PaStep READ PaStep WRITE setPaStep NOTIFY PaStepChanged)

public:
    // The elements of LItem.
    enum Item : int {
        ItemKey = 0,      // key of the field's row in the host's list (PKey)
        ItemStep = 1,     // two-digit step number
        ItemCaption = 2,
        ItemVariable = 3,
        ItemType = 4,     // type text, its first character is the type digit
        ItemValue = 5,
        ItemHelp = 6,
        ItemMin = 7,      // combo: index of the chosen item; check box: unchecked value
        ItemMax = 8,      // combo: the items or a file reference; check box: checked value
        ItemPercent = 9,  // split percent of the caption
        ItemFormat = 10,  // text: password character; combo: delimiter of the value part
        ItemCount = 11
    };

    // Field type digits.
    enum Type : qint32 { vText = 0, vNumber, vFile, vDate, vTime, vCheck, vCombo, vFolder };

    explicit VorField(QWidget *parent = nullptr);

    // The type digit read by the last Update().
    qint32 FieldType() const;

    // The caption label's text (empty for a check-box field, whose caption is on the box).
    QString Caption() const;
    void setCaption(const QString &caption);

    // The field's value as text (see the field types); reading a combo field also stores
    // the chosen item's index into LItem's ItemMin.
    QString Results();
    void setResults(const QString &value);

    // The definition: always 11 texts (missing ones are empty, extra ones dropped).
    QStringList LItem() const;
    void setLItem(const QStringList &items);

    // Not used by the control; the host may keep the step's number here.
    qint16 PaStep() const;
    void setPaStep(qint16 step);

    // Lays the control out and returns its height in twips.
    qint32 Resize();
    // Raises FieldChange with the current value.
    void REvent();
    // Checks the definition (not the range of the value) through CheckFieldDefinition;
    // always true for check-box and combo fields. A failure has shown its message.
    bool FChk();
    // Loads LItem into the controls.
    void Update();
    // Puts the focus into the visible input, when that is enabled.
    void FSetFocus();
    // Enables or disables all constituent controls.
    void FEnabled(bool FE);
    // The font every constituent control shares.
    QFont Font();

    // The constituent controls (`L1`, `T1`, `B1`, `Ch1`, `C1`).
    QLabel *captionLabel() const { return m_L1; }
    QLineEdit *textBox() const { return m_T1; }
    QPushButton *browseButton() const { return m_B1; }
    QCheckBox *checkBox() const { return m_Ch1; }
    QComboBox *comboBox() const { return m_C1; }

    // The split percent in use (33 unless LItem names one).
    int splitPercent() const { return m_percent; }

Q_SIGNALS:
    // NewVal: the value; PKey: LItem's key; Min and Max: LItem's ItemMin and ItemMax (a
    // combo field reports the chosen index in Min).
    void FieldChange(const QString &NewVal, const QString &PKey, const QString &Min, const QString &Max);
    // Raised when the focus is about to leave the field for another control; a handler
    // that sets *Cancel keeps the focus in the field.
    void Validate(bool *Cancel);

    void FieldTypeChanged(qint32 type);
    void CaptionChanged(const QString &caption);
    void ResultsChanged(const QString &value);
    void LItemChanged();
    void PaStepChanged(qint16 step);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutControls();
    void browse();
    void showHelp();
    QString item(int index) const;
    void focusLeaving(QWidget *now);

    QLabel *m_L1 = nullptr;
    QLineEdit *m_T1 = nullptr;
    QPushButton *m_B1 = nullptr;
    QCheckBox *m_Ch1 = nullptr;
    QComboBox *m_C1 = nullptr;

    QStringList m_item;
    qint32 m_type = vText;
    int m_percent = 33;
    int m_heightTwips = 0; // as the last layout computed it
    qint16 m_paStep = 0;
    bool m_validating = false;
};

} // namespace qv
