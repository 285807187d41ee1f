/*
 * Stands in for the task window when an entry form is tested, holding plain data that a test fills
 * in and reads back. The form reaches the steps and the field list through FakeEntryFormSource,
 * and its writes land in the same public members the test looks at. Steps are handed out as a
 * copy, so they change only through setStepExecuteMode, while the field list is handed out by
 * reference.
 */
#pragma once

#include "core/ports/entry_form_source.h"

#include <QHash>
#include <QList>

namespace qv::test {

// The task window's field list as plain rows; records which row was selected.
class FakeEnvironFieldList final : public EnvironFieldList
{
public:
    struct Row
    {
        QString key;
        EnvironRecord field;
    };

    QList<Row> rows;
    QList<int> selected; // every selectRow, in order
    QHash<int, QString> refused; // refusedValue by row
    QList<int> focused;  // every focusEntry, in order

    void add(const QString &key, const EnvironRecord &field) { rows.append({key, field}); }

    int rowCount() const override { return int(rows.size()); }
    QString rowKey(int row) const override { return rows.at(row).key; }
    EnvironRecord row(int row) const override { return rows.at(row).field; }
    void setRowValue(const QString &key, const QString &value) override
    {
        // A key that matches no row is ignored, so a write to a wrong key shows up only as an
        // unchanged row.
        if (Row *r = find(key))
            r->field.Value = value;
    }
    void setRowMin(const QString &key, const QString &min) override
    {
        if (Row *r = find(key))
            r->field.Min = min;
    }
    void selectRow(int row) override { selected.append(row); }
    // A row with no entry in the hash gives a null QString, which also counts as empty.
    QString refusedValue(int row) const override { return refused.value(row); }
    void focusEntry(int row) override { focused.append(row); }

    EnvironRecords records() const
    {
        EnvironRecords out;
        for (const Row &r : rows)
            out.append(r.field);
        return out;
    }

private:
    // The first row wins when keys repeat. The pointer leads into rows, so use it before anything
    // is added or removed.
    Row *find(const QString &key)
    {
        for (Row &r : rows) {
            if (r.key == key)
                return &r;
        }
        return nullptr;
    }
};

// The task window as the entry form sees it.
class FakeEntryFormSource final : public EntryFormSource
{
public:
    QList<EntryFormStep> steps;
    FakeEnvironFieldList fields;
    bool schedule = false;
    QString name;
    OleDate when;

    QList<EntryFormStep> entryFormSteps() const override { return steps; }
    void setStepExecuteMode(int index, int mode) override
    {
        // Matches the step's own index, not its position in the list, and updates each step that
        // carries it.
        for (EntryFormStep &s : steps) {
            if (s.index == index)
                s.executeMode = mode;
        }
    }
    EnvironFieldList &environFields() override { return fields; }
    bool scheduleOnForm() const override { return schedule; }
    QString taskName() const override { return name; }
    OleDate scheduledDateTime() const override { return when; }
};

inline EnvironRecord field(const QString &step, const QString &type, const QString &variable,
                           const QString &value = {}, const QString &min = {}, const QString &max = {},
                           const QString &format = {}, const QString &percent = {})
{
    EnvironRecord r;
    r.Step = step;
    // The caption is derived from the variable: "Qty" becomes "Qty:".
    r.Caption = variable + QStringLiteral(":");
    r.Variable = variable;
    r.Type = type;
    r.Value = value;
    r.Min = min;
    r.Max = max;
    r.Format = format;
    r.Percent = percent;
    return r;
}

} // namespace qv::test
