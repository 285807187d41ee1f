#pragma once

#include "core/ports/environ_field_list.h"

namespace qv {

class EnvironmentSettingsPage;
class FieldDesigner;
class FieldRowsModel;

// The task editor's field rows as the entry form and the field check reach them; what the
// entry form (once it is set) or the field editors hold but the rows do not comes from them.
class FieldListPort : public EnvironFieldList
{
public:
    FieldListPort(FieldRowsModel &model, FieldDesigner &designer)
        : m_model(model)
        , m_designer(designer)
    {
    }

    void setEntryForm(EnvironmentSettingsPage *form) { m_form = form; }

    int rowCount() const override;
    QString rowKey(int row) const override;
    EnvironRecord row(int row) const override;
    void setRowValue(const QString &key, const QString &value) override;
    void setRowMin(const QString &key, const QString &min) override;
    void selectRow(int row) override;
    QString refusedValue(int row) const override;
    void focusEntry(int row) override;

private:
    FieldRowsModel &m_model;
    FieldDesigner &m_designer;
    EnvironmentSettingsPage *m_form = nullptr;
};

} // namespace qv
