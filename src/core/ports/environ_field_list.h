#pragma once

#include "core/task_records.h"

#include <QString>

namespace qv {

// The task editor's list of environment fields (its `EF` list view) as the entry form and
// the field validation reach it: rows in their current list order, each with a unique
// key. A row's texts are those of an EnvironRecord (Step is the row text, the others its
// columns); the Value of a text field with a password character is its scrambled form.
class EnvironFieldList
{
public:
    virtual ~EnvironFieldList() = default;

    virtual int rowCount() const = 0;
    virtual QString rowKey(int row) const = 0;
    virtual EnvironRecord row(int row) const = 0;

    // The entry form writes what the user entered straight into the row.
    virtual void setRowValue(const QString &key, const QString &value) = 0;
    virtual void setRowMin(const QString &key, const QString &min) = 0;

    // Selects the row and loads it into the field-definition editors, exactly as a click
    // on the row does (after a failed check, so that the user can correct it there).
    virtual void selectRow(int row) = 0;

    // What the user typed into the row's control on the entry form, or into the value
    // editor of the field editors showing the row, when the row could not take it (a
    // password the scrambler cannot keep): the row still holds its previous value. "" when
    // neither holds anything of the kind.
    virtual QString refusedValue(int row) const = 0;
    // Puts the caret back into the control that holds the row's refused value (after a
    // refusal, so that the user can correct it there).
    virtual void focusEntry(int row) = 0;
};

} // namespace qv
