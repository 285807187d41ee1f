#pragma once

#include <QFrame>
#include <QPoint>
#include <QRect>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeView;

namespace qv {

class DigitsBox;
class FieldRowsModel;
class VorLine;

// Page 3 of the task editor (`Frame3`, "Environment Fields"): the field list `EF` over
// its model and the editors that always show the selected row. Every change in an
// editor is written straight into the selected row as the selection model has it at
// that moment, never into a row remembered from earlier, so a removed row can never
// receive anything.
class FieldDesigner : public QFrame
{
    Q_OBJECT
public:
    // Design values the window's layout keeps (twips, inside Frame4).
    static constexpr int ET1Top = 200;
    static constexpr int VorLine2Top = 60;
    static constexpr int Frame4Height = 2800;

    explicit FieldDesigner(FieldRowsModel *model, QWidget *parent = nullptr);

    // Places the editors inside Frame4 by the design, each at least as large as its font
    // needs; again after the font changed.
    void placeEditors();
    // Where the editors stand after placeEditors() (twips): the field-type combo, and
    // the extent of all of them with their margins, which is Frame4's least size.
    int combo1Left() const { return m_combo1Left; }
    int combo1Width() const { return m_combo1Width; }
    QSize editorsLeast() const { return m_editorsLeast; }

    // The list and its editors placed by the window's layout (twips).
    void applyLayout(const QRect &ef, const QRect &frame4, const QRect &vorLine2, int command4Left,
                     const QPoint &command3);

    QTreeView *EF = nullptr;
    QFrame *Frame4 = nullptr;
    VorLine *VorLine2 = nullptr;
    // Editors by index: 0 step number, 1 caption, 2 variable, 3 value, 5 min, 6 max,
    // 7 split percent; 4 (help) is the multi-line Help box.
    std::array<QLineEdit *, 8> ET1{};
    QPlainTextEdit *Help = nullptr;
    std::array<QLabel *, 10> Label7{};
    QComboBox *Combo1 = nullptr; // field type
    QComboBox *Combo2 = nullptr; // type attribute
    QPushButton *Command3 = nullptr; // Update Fields
    QPushButton *Command4 = nullptr; // New Field
    QPushButton *Command5 = nullptr; // Remove Field
    QPushButton *Command6 = nullptr; // Edit Combo
    QPushButton *Command7 = nullptr; // Check Password
    QCheckBox *PMCkSch = nullptr;

    FieldRowsModel *model() const { return m_model; }

    // The number of steps (for the step number check) and the combo-items editor.
    void setStepCount(std::function<int()> count) { m_stepCount = std::move(count); }
    void setComboEditor(std::function<std::optional<QString>(const QString &items)> editor)
    {
        m_comboEditor = std::move(editor);
    }

    // The row selected in the list, -1 for none.
    int selectedRow() const;
    // Selects a row; with `load` its contents go into the editors.
    void selectRow(int row, bool load);

    // The text of editor i (4 is the help box).
    QString editorText(int i) const;
    void setEditorText(int i, const QString &text);

    // The handlers, public for the window and the tests.
    void StoreFieldEditors();
    void SetupFieldTypeEditors(int t);
    void UpdatePasswordCheckButton();
    void EF_ItemClick(int row);
    void EF_ColumnClick(int column);
    void Combo1_Click();
    void Combo2_Change();
    // False (after its message, if any) keeps the focus in the box.
    bool Combo2_Validate();
    void ET1_Change(int i);
    bool ET1_Validate(int i);
    void Command4_Click(); // New Field
    void Command5_Click(); // Remove Field
    void Command6_Click(); // Edit Combo
    void Command7_Click(); // Check Password

    // The value editor's text when the selected row `row` could not take it (a password
    // the scrambler cannot keep: the row still holds its previous value and password
    // character); "" for any other row and when the editor holds nothing of the kind.
    QString refusedValue(int row) const;
    // Puts the caret back into the value editor after the field check refused its text;
    // the page asks to be shown first (showRequested), as it stands.
    void focusValue();

    // "Update Fields" enabled: the list changed since the entry form was built.
    bool EFChange() const;
    void setEFChange(bool changed);

protected:
    // A click anywhere else on the page while an editor holds a refused value is dropped.
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void changed();               // JobChange
    void updateFieldsRequested(); // the "Update Fields" button
    void showRequested();         // focusValue() needs the page in front

private:
    void buildControls();
    int typeDigit() const;
    void deriveComboValue();
    void deriveCheckValue();
    void markListChanged();
    void noteCheck(int editor, bool ok);
    QWidget *refusedEditor() const;

    FieldRowsModel *m_model;
    int m_combo1Left = 0;
    int m_combo1Width = 0;
    int m_commandWidth = 1425;
    QSize m_editorsLeast;
    std::function<int()> m_stepCount;
    std::function<std::optional<QString>(const QString &)> m_comboEditor;
    bool m_loading = false;
    bool m_validating = false;
    bool m_selectingQuietly = false;
    // The editor whose value its check refused last (ET1 index, or RefusedCombo2), -1
    // for none: the user stays there until the value passes.
    static constexpr int RefusedCombo2 = 8;
    int m_refused = -1;
};

} // namespace qv
