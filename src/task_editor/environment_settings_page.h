#pragma once

#include "platform/ole_date.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace qv {

class EntryFormSource;
struct EntryFormStep;
class PMDT;
class VorField;
class VorFieldSplitter;

// The fourth page of the task editor, "Environment Settings": an entry form built at run
// time from the window's steps and environment fields. From top to bottom: the scheduled
// time (when "Scheduled Time" is ticked on the field page), then for every step that has
// something to show a header with its "Execute" box and one field control per
// environment field of that step.
//
// What it takes: an EntryFormSource (the window), read on every build and refresh. The
// field rows are the single store of the values: every keystroke is written back into
// the row at once (password fields scrambled), so saving needs no collecting step. A
// password the scrambler cannot keep is not written (it would become ""): the form
// remembers it for the row until the field is corrected or the form is rebuilt, and the
// field check refuses saving and submitting while it is there (refusedValue()).
//
// What it emits: changed() for every edit by the user (the window sets JobChange),
// entryFormBuilt() at the end of every UpdateFields (the window sets EFChange False),
// ScheduledDateChanged / ScheduledTimeChanged when the user steps the scheduled time
// (the window copies them to its general page); showRequested() when focusField() is
// about to put the caret into one of its fields (the window brings the page to the front).
//
// Geometry follows the window's twips: headers at left 100, fields at left 250, 100
// above and 200 below a header, 150 below a field, 100 below the last control. The panel
// is moved within the page by the scroll bar of a scroll area that does not manage it:
// the bar counts in twips (in steps of more than one twip when the form is taller than
// its 16-bit range) and scrolls 100 twips past the panel's end.
class EnvironmentSettingsPage : public QWidget
{
    Q_OBJECT

public:
    explicit EnvironmentSettingsPage(EntryFormSource *source, QWidget *parent = nullptr);
    ~EnvironmentSettingsPage() override;

    // Whether the step at tab position StepN (from 1), edited by step control StepK, has
    // a place on the form.
    bool NeedsHead(int StepN, int StepK) const;

    // NewF true: build the form anew from the source; false: keep the controls (and what
    // the user typed) and only refresh the header boxes, the scheduled time, which fields
    // are shown, and the layout. A refresh after the steps or fields changed reaches
    // only the controls that still match; the window offers "Update Fields" instead.
    void UpdateFields(bool NewF);
    // Removes every header and field control.
    void ClearCon();
    // Fits the widths of headers and fields to the panel, then CalcEFScr.
    void ResizeFields();
    // Shows the scroll bar when the panel is not shorter than the page, sets its range
    // and places the panel at the bar's value.
    void CalcEFScr();

    // True while UpdateFields runs: the controls' change signals are the form filling
    // itself, not the user.
    bool BuildingEntryForm() const { return m_building; }

    // The controls in the order they were placed (`TFS1`, `TF1`), the scheduled-time row
    // (`SchPic`) with its time and date controls (`PMDT1`, `PMDT2`) and the panel (`P1`).
    const QList<VorFieldSplitter *> &headers() const { return m_headers; }
    const QList<VorField *> &fields() const { return m_fields; }
    QWidget *scheduleRow() const { return m_schPic; }
    PMDT *scheduleTime() const { return m_pmdt1; }
    PMDT *scheduleDate() const { return m_pmdt2; }
    QWidget *panel() const { return m_panel; }
    QScrollArea *scrollArea() const { return m_scroll; }

    // The least width of the page (twips): the scheduled-time row with its margins and
    // the scroll bar; the fields and headers fit themselves to the width they get.
    int leastWidthTwips() const;
    // The text typed into the field of the row `key` that the row could not take; "" when
    // the field holds none.
    QString refusedValue(const QString &key) const { return m_refused.value(key); }
    // Puts the caret into the field of the row `key`, scrolled into view.
    void focusField(const QString &key);

    // Panel positions in twips of a placed control (for the window's tests and layout).
    int topTwips(const QWidget *control) const;
    int leftTwips(const QWidget *control) const;

Q_SIGNALS:
    void changed();
    void entryFormBuilt();
    void ScheduledDateChanged(qv::OleDate date);
    void ScheduledTimeChanged(qv::OleDate time);
    void showRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static bool needsHead(int StepN, int StepK, const QList<EntryFormStep> &steps, const QList<int> &rowSteps);
    // The step number of every field row, 0 where it cannot be read.
    QList<int> rowSteps() const;
    VorFieldSplitter *headerAt(int h, bool create);
    VorField *fieldAt(int f, bool create);
    void place(QWidget *control, int leftTwips, int topTwips);
    int heightTwips(const QWidget *control) const;
    void fieldChanged(VorField *field, const QString &NewVal, const QString &PKey, const QString &Min);
    void headerChecked(qint32 NewCheck, qint16 PStep);
    void fieldValidate(VorField *field, bool *Cancel);
    void scrollIntoView(const QWidget *control);

    EntryFormSource *m_source;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_panel = nullptr;
    QWidget *m_schPic = nullptr;
    PMDT *m_pmdt1 = nullptr;
    PMDT *m_pmdt2 = nullptr;
    QList<VorFieldSplitter *> m_headers;
    QList<VorField *> m_fields;
    QHash<QString, QString> m_refused; // row key -> the text its field holds, not the row
    bool m_building = false;
    int m_scrollUnit = 1; // twips per step of the scroll bar
    double m_tx = 15.0;
    double m_ty = 15.0;
};

} // namespace qv
