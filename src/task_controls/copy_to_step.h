#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QPushButton;

namespace qv {

class ActiveTaskEditor;

// "Copy FileRC": copies one FileRC line from a step to another step of the same task
// or to all other steps. The step's Copy To button fills the target list, sets PForm
// and StrCopy and shows the dialog while copy-to mode is on, so that every target step
// inserts the line after its own selected line.
class CopyToStep : public QDialog
{
    Q_OBJECT

public:
    explicit CopyToStep(QWidget *parent = nullptr);

    // The task editor window that holds the steps.
    ActiveTaskEditor *PForm = nullptr;
    void setPForm(ActiveTaskEditor *form) { PForm = form; }
    // The FileRC line to copy.
    QString StrCopy;

    // Target list: one item per other step (key "S" and the zero-based step index,
    // text the step's title), then "All Steps" (key "S"), the first item selected.
    void clearTargets();
    void addTarget(const QString &key, const QString &text);
    void addAllSteps();
    // The keys of the list's items, in order.
    QStringList targetKeys() const;

    // "Copy FileRC": copies to the chosen step or to every listed step, then closes.
    void OKButton_Click();
    // "Cancel": closes without copying.
    void CancelButton_Click();

    QComboBox *ImageCombo1() const { return m_combo; }
    QPushButton *OKButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }

private:
    void copyToIndex(int index);

    QComboBox *m_combo = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace qv
