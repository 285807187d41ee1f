#include "task_editor/field_list_port.h"

#include "task_editor/environment_settings_page.h"
#include "task_editor/field_designer.h"
#include "task_editor/field_rows_model.h"

namespace qv {

int FieldListPort::rowCount() const
{
    return m_model.rowCount();
}

QString FieldListPort::rowKey(int row) const
{
    return m_model.key(row);
}

EnvironRecord FieldListPort::row(int row) const
{
    return ToEnvironRecord(m_model.cells(row));
}

void FieldListPort::setRowValue(const QString &key, const QString &value)
{
    m_model.setCell(m_model.rowOfKey(key), FieldRowsModel::Value, value);
}

void FieldListPort::setRowMin(const QString &key, const QString &min)
{
    m_model.setCell(m_model.rowOfKey(key), FieldRowsModel::Min, min);
}

void FieldListPort::selectRow(int row)
{
    m_designer.selectRow(row, true);
}

QString FieldListPort::refusedValue(int row) const
{
    if (m_form) {
        const QString typed = m_form->refusedValue(m_model.key(row));
        if (!typed.isEmpty())
            return typed;
    }
    return m_designer.refusedValue(row);
}

void FieldListPort::focusEntry(int row)
{
    // Back to where the refused text stands: the entry form first, as it is checked first.
    const QString key = m_model.key(row);
    if (m_form && !m_form->refusedValue(key).isEmpty())
        m_form->focusField(key);
    else if (!m_designer.refusedValue(row).isEmpty())
        m_designer.focusValue();
    else if (m_form)
        m_form->focusField(key);
}

} // namespace qv
