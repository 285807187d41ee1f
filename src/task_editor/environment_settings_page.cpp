#include "task_editor/environment_settings_page.h"

#include "core/ports/entry_form_source.h"
#include "core/text_scramblers.h"
#include "desktop/form_helpers.h"
#include "platform/vb_number.h"
#include "server_link/wait_cursor.h"
#include "task_controls/check_field_definition.h"
#include "task_controls/date_time_spin.h"
#include "task_controls/vor_field.h"
#include "task_controls/vor_field_splitter.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <exception>

namespace qv {

namespace {

// Layout of the form, twips.
constexpr int HeaderLeft = 100;
constexpr int HeaderAbove = 100;
constexpr int HeaderBelow = 200;
constexpr int ScheduleLeft = 250;
constexpr int ScheduleAbove = 100;
constexpr int ScheduleBelow = 150;
constexpr int FieldLeft = 250;
constexpr int FieldBelow = 150;
constexpr int PanelBottom = 100;
constexpr int HeaderRightMargin = 200;
constexpr int FieldRightMargin = 400;
// The panel is narrower than the page by the scroll bar and this margin, shown or not.
constexpr int PanelRightMargin = 100;
// The scroll bar reaches this far past the panel's end.
constexpr int ScrollPastEnd = 100;
// The scroll bar's range holds 16-bit values; a taller form scrolls in coarser steps.
constexpr int ScrollRangeLimit = 32767;
constexpr int ScrollLargeChange = 5000;
constexpr int ScrollSmallChange = 1000;
// The longest value the scrambler of password fields keeps; a longer one would be
// stored as nothing.
constexpr int MaxPasswordLength = 127;

const QString TaskOptionsCaption = QStringLiteral("Task Options");

bool isPasswordField(const EnvironRecord &r)
{
    return r.Type.startsWith(QLatin1Char('0')) && !r.Format.isEmpty();
}

// The step number of a field row, 0 when it cannot be read.
int stepOfRow(const EnvironRecord &r)
{
    try {
        return vb::CLng(r.Step);
    } catch (const std::exception &) {
        return 0;
    }
}

// The definition handed to one field control.
QStringList fieldDefinition(const QString &key, const EnvironRecord &r)
{
    const QString value = isPasswordField(r) ? ScrambleValue(r.Value, u"D") : r.Value;
    return {key, r.Step, r.Caption, r.Variable, r.Type, value, r.Help, r.Min, r.Max, r.Percent, r.Format};
}

// A step whose fields are shown: not hidden (modes 5-7) and not switched off (mode 2).
bool fieldsHidden(int mode)
{
    return (mode & 4) != 0 || mode == 2;
}

} // namespace

EnvironmentSettingsPage::EnvironmentSettingsPage(EntryFormSource *source, QWidget *parent)
    : QWidget(parent)
    , m_source(source)
{
    setObjectName(QStringLiteral("Frame5"));
    m_tx = twipsPerPixelX(this);
    m_ty = twipsPerPixelY(this);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("VSC1"));
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFrameShape(QFrame::NoFrame);

    // Not the area's widget: the area would size the bar in pixels and move the panel
    // itself. CalcEFScr places it.
    m_panel = new QWidget(m_scroll->viewport());
    m_panel->setObjectName(QStringLiteral("P1"));
    m_panel->hide();
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { CalcEFScr(); });
    // The caret moving into a field off the page (Tab, focusField) brings it into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && m_panel->isAncestorOf(now))
            scrollIntoView(now);
    });

    m_schPic = new QWidget(m_panel);
    m_schPic->setObjectName(QStringLiteral("SchPic"));
    auto *label = new QLabel(QStringLiteral("Scheduled Time:"), m_schPic);
    m_pmdt2 = new PMDT(m_schPic);
    m_pmdt2->setObjectName(QStringLiteral("PMDT2"));
    m_pmdt2->setPMDate(true);
    m_pmdt1 = new PMDT(m_schPic);
    m_pmdt1->setObjectName(QStringLiteral("PMDT1"));
    m_pmdt1->setPMDate(false);
    const int rowHeight = int(std::lround(345 / m_ty));
    label->setGeometry(0, 0, int(std::lround(1500 / m_tx)), rowHeight);
    m_pmdt2->setGeometry(int(std::lround(1600 / m_tx)), 0, int(std::lround(1500 / m_tx)), rowHeight);
    m_pmdt1->setGeometry(int(std::lround(3200 / m_tx)), 0, int(std::lround(1300 / m_tx)), rowHeight);
    m_schPic->resize(int(std::lround(4600 / m_tx)), rowHeight);
    m_schPic->hide();

    connect(m_pmdt2, &PMDT::DateChanged, this, [this](OleDate d) {
        if (m_building)
            return;
        Q_EMIT ScheduledDateChanged(d);
        Q_EMIT changed();
    });
    connect(m_pmdt1, &PMDT::DateChanged, this, [this](OleDate t) {
        if (m_building)
            return;
        Q_EMIT ScheduledTimeChanged(t);
        Q_EMIT changed();
    });
}

EnvironmentSettingsPage::~EnvironmentSettingsPage() = default;

bool EnvironmentSettingsPage::NeedsHead(int StepN, int StepK) const
{
    return needsHead(StepN, StepK, m_source->entryFormSteps(), rowSteps());
}

bool EnvironmentSettingsPage::needsHead(int StepN, int StepK, const QList<EntryFormStep> &steps,
                                        const QList<int> &rowSteps)
{
    const EntryFormStep *step = nullptr;
    for (const EntryFormStep &s : steps) {
        if (s.index == StepK) {
            step = &s;
            break;
        }
    }
    if (!step)
        return false;
    const int m = step->executeMode;
    if (m == 4 || m == 7)
        return false;
    if (!step->name.isEmpty())
        return true;
    if (m != 3)
        return true;
    return rowSteps.contains(StepN);
}

QList<int> EnvironmentSettingsPage::rowSteps() const
{
    const EnvironFieldList &rows = m_source->environFields();
    QList<int> steps;
    steps.reserve(rows.rowCount());
    for (int j = 0; j < rows.rowCount(); ++j)
        steps.append(stepOfRow(rows.row(j)));
    return steps;
}

void EnvironmentSettingsPage::UpdateFields(bool NewF)
{
    WaitCursor hourglass;
    if (NewF)
        m_panel->hide();
    m_building = true;
    if (NewF)
        ClearCon();

    int y = 0;
    int headerCount = 0;
    int fieldCount = 0;
    bool nothingShown = true;

    const bool schedule = m_source->scheduleOnForm();
    if (schedule) {
        if (VorFieldSplitter *header = headerAt(++headerCount, NewF)) {
            if (NewF) {
                const QString name = m_source->taskName();
                header->setCaption(name.isEmpty() ? TaskOptionsCaption : name);
                header->setCheck(VorFieldSplitter::CheckedDisabled);
                header->show();
            }
            y += HeaderAbove;
            place(header, HeaderLeft, y);
            y += HeaderBelow + heightTwips(header);
        }
        nothingShown = false;
        const OleDate when = m_source->scheduledDateTime();
        m_pmdt1->setValue(when);
        m_pmdt2->setValue(when);
        y += ScheduleAbove;
        place(m_schPic, ScheduleLeft, y);
        m_schPic->show();
        y += ScheduleBelow + heightTwips(m_schPic);
    } else {
        m_schPic->hide();
    }

    // The steps and each row's step number are read once: reading them again for every
    // step made a large task's form cost steps times fields.
    const QList<EntryFormStep> steps = m_source->entryFormSteps();
    EnvironFieldList &rows = m_source->environFields();
    const QList<int> stepOfRows = rowSteps();
    for (int i = 1; i <= steps.size(); ++i) {
        const EntryFormStep &step = steps.at(i - 1);
        if (!needsHead(i, step.index, steps, stepOfRows))
            continue;
        nothingShown = false;
        VorFieldSplitter *header = headerAt(++headerCount, NewF);
        if (!header)
            continue; // the form no longer matches the steps: "Update Fields" rebuilds it
        if (NewF) {
            header->setCaption(step.name.isEmpty() ? QStringLiteral("Step %1").arg(i) : step.name);
            header->setParentStep(qint16(step.index));
            header->show();
        }
        header->setCheck(VorFieldSplitter::checkFromExecuteMode(step.executeMode));
        y += HeaderAbove;
        place(header, HeaderLeft, y);
        y += HeaderBelow + heightTwips(header);

        const bool hidden = fieldsHidden(step.executeMode);
        for (int j = 0; j < stepOfRows.size(); ++j) {
            if (stepOfRows.at(j) != i)
                continue;
            const EnvironRecord row = rows.row(j);
            VorField *field = fieldAt(++fieldCount, NewF);
            if (!field)
                continue;
            if (NewF) {
                field->setLItem(fieldDefinition(rows.rowKey(j), row));
                field->Update();
                if (isPasswordField(row))
                    field->textBox()->setMaxLength(MaxPasswordLength);
            }
            if (hidden) {
                field->hide();
            } else {
                place(field, FieldLeft, y);
                y += FieldBelow + heightTwips(field);
                field->show();
            }
        }
    }

    if (!schedule && nothingShown) {
        m_panel->hide();
    } else {
        m_panel->resize(m_panel->width(), int(std::lround((y + PanelBottom) / m_ty)));
        m_panel->show();
    }
    ResizeFields();
    m_building = false;
    Q_EMIT entryFormBuilt();
}

void EnvironmentSettingsPage::ClearCon()
{
    // Deleted at once: a rebuild must not meet the old controls still standing. Their
    // refused texts go with them: the new controls show what the rows hold.
    m_refused.clear();
    // A control still waiting for its polish request (a form built and rebuilt before the
    // event loop ran, as opening a task straight into its entry form does) searches the
    // whole event queue when it is deleted, once per control: the requests are delivered
    // first, all in one pass.
    if (!m_fields.isEmpty() || !m_headers.isEmpty())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
    qDeleteAll(m_fields);
    m_fields.clear();
    qDeleteAll(m_headers);
    m_headers.clear();
}

void EnvironmentSettingsPage::ResizeFields()
{
    const int scrollBar = m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    const int widthTwips = int(std::lround((m_scroll->width() - scrollBar) * m_tx)) - PanelRightMargin;
    m_panel->resize(std::max(0, int(std::lround(widthTwips / m_tx))), m_panel->height());
    const int panelWidthTwips = int(std::lround(m_panel->width() * m_tx));
    for (VorFieldSplitter *header : std::as_const(m_headers)) {
        const int w = panelWidthTwips - leftTwips(header) - HeaderRightMargin;
        header->resize(std::max(0, int(std::lround(w / m_tx))), header->height());
    }
    for (VorField *field : std::as_const(m_fields)) {
        const int w = panelWidthTwips - leftTwips(field) - FieldRightMargin;
        field->resize(std::max(0, int(std::lround(w / m_tx))), field->height());
    }
    CalcEFScr();
}

void EnvironmentSettingsPage::CalcEFScr()
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int page = int(std::lround(m_scroll->height() * m_ty));
    // A hidden panel (an empty form) needs no scroll bar, whatever height it kept.
    const int panel = m_panel->isHidden() ? 0 : heightTwips(m_panel);
    if (panel < page) {
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_panel->move(0, 0);
        return;
    }
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int d = panel - page + ScrollPastEnd;
    m_scrollUnit = d / ScrollRangeLimit + 1;
    const int maximum = int(vb::roundHalfEven(double(d) / m_scrollUnit));
    bar->setRange(0, maximum); // may move the value, which places the panel once more
    bar->setPageStep(ScrollLargeChange);
    bar->setSingleStep(ScrollSmallChange);
    const qint64 top = -qint64(bar->value()) * m_scrollUnit;
    m_panel->move(0, int(std::lround(double(top) / m_ty)));
}

void EnvironmentSettingsPage::scrollIntoView(const QWidget *control)
{
    if (m_panel->isHidden() || m_scroll->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOn)
        return;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int topPx = control->mapTo(m_panel, QPoint(0, 0)).y();
    const qint64 top = std::lround(topPx * m_ty);
    const qint64 bottom = std::lround((topPx + control->height()) * m_ty);
    const qint64 page = std::lround(m_scroll->height() * m_ty);
    qint64 value = bar->value();
    if (bottom > value * m_scrollUnit + page)
        value = (bottom - page + m_scrollUnit - 1) / m_scrollUnit;
    if (top < value * m_scrollUnit)
        value = top / m_scrollUnit; // a control taller than the page shows its top
    bar->setValue(int(std::clamp<qint64>(value, bar->minimum(), bar->maximum())));
}

int EnvironmentSettingsPage::leastWidthTwips() const
{
    const int scrollBar = m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    return ScheduleLeft + int(std::lround((m_schPic->width() + scrollBar) * m_tx)) + HeaderRightMargin;
}

int EnvironmentSettingsPage::topTwips(const QWidget *control) const
{
    return int(std::lround(control->y() * m_ty));
}

int EnvironmentSettingsPage::leftTwips(const QWidget *control) const
{
    return int(std::lround(control->x() * m_tx));
}

void EnvironmentSettingsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_scroll->setGeometry(rect());
    ResizeFields();
}

VorFieldSplitter *EnvironmentSettingsPage::headerAt(int h, bool create)
{
    if (h <= m_headers.size())
        return m_headers.at(h - 1);
    if (!create)
        return nullptr;
    auto *header = new VorFieldSplitter(m_panel);
    header->setObjectName(QStringLiteral("TFS1_%1").arg(h));
    connect(header, &VorFieldSplitter::Checked, this, &EnvironmentSettingsPage::headerChecked);
    m_headers.append(header);
    return header;
}

VorField *EnvironmentSettingsPage::fieldAt(int f, bool create)
{
    if (f <= m_fields.size())
        return m_fields.at(f - 1);
    if (!create)
        return nullptr;
    auto *field = new VorField(m_panel);
    field->setObjectName(QStringLiteral("TF1_%1").arg(f));
    connect(field, &VorField::FieldChange, this,
            [this, field](const QString &NewVal, const QString &PKey, const QString &Min, const QString &) {
                fieldChanged(field, NewVal, PKey, Min);
            });
    connect(field, &VorField::Validate, this, [this, field](bool *Cancel) { fieldValidate(field, Cancel); });
    m_fields.append(field);
    return field;
}

void EnvironmentSettingsPage::place(QWidget *control, int left, int top)
{
    control->move(int(std::lround(left / m_tx)), int(std::lround(top / m_ty)));
}

int EnvironmentSettingsPage::heightTwips(const QWidget *control) const
{
    return int(std::lround(control->height() * m_ty));
}

void EnvironmentSettingsPage::fieldChanged(VorField *field, const QString &NewVal, const QString &PKey,
                                           const QString &Min)
{
    if (m_building)
        return;
    EnvironFieldList &rows = m_source->environFields();
    // The row's own format decides, not the one the field was built with: the row is
    // what saving reads.
    QString format;
    for (int j = 0; j < rows.rowCount(); ++j) {
        if (rows.rowKey(j) == PKey) {
            format = rows.row(j).Format;
            break;
        }
    }
    const bool password = field->FieldType() == VorField::vText && !format.isEmpty();
    // A password never rests in the list in the clear. One the scrambler cannot keep is
    // not stored at all (it would become ""): it is remembered instead, so that leaving
    // the field, saving and submitting refuse it until it is corrected.
    if (password && !IsKeepablePasswordValue(NewVal)) {
        m_refused.insert(PKey, NewVal);
        Q_EMIT changed();
        return;
    }
    m_refused.remove(PKey);
    rows.setRowValue(PKey, password ? ScrambleValue(NewVal, u"E") : NewVal);
    if (field->FieldType() == VorField::vCombo)
        rows.setRowMin(PKey, Min);
    Q_EMIT changed();
}

void EnvironmentSettingsPage::focusField(const QString &key)
{
    for (VorField *field : std::as_const(m_fields)) {
        if (field->LItem().value(VorField::ItemKey) != key)
            continue;
        Q_EMIT showRequested();
        scrollIntoView(field);
        field->FSetFocus();
        return;
    }
}

void EnvironmentSettingsPage::headerChecked(qint32 NewCheck, qint16 PStep)
{
    int oldMode = 1;
    for (const EntryFormStep &s : m_source->entryFormSteps()) {
        if (s.index == PStep)
            oldMode = s.executeMode;
    }
    m_source->setStepExecuteMode(PStep, VorFieldSplitter::executeModeFromCheck(oldMode, NewCheck));
    QPointer<EnvironmentSettingsPage> self(this);
    UpdateFields(false);
    if (self)
        Q_EMIT changed();
}

void EnvironmentSettingsPage::fieldValidate(VorField *field, bool *Cancel)
{
    // The check shows its own message; the user stays in the field to correct it.
    if (!field->FChk())
        *Cancel = true;
}

} // namespace qv
