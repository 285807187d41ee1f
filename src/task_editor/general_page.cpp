/*
 * Builds a settings page from plain Qt widgets, fills its lists and reports edits through signals.
 * The widgets themselves hold the values: there is no second copy, so the getters read them and
 * the setters write to them, which sends the same change signals as typing. Combo boxes carry a
 * key behind each visible text, and the day lists are read by position, so the order in which they
 * are filled is part of the contract with the schedule functions. Empty boxes get their defaults
 * when they are left, or on request through applyDefaults.
 */
#include "task_editor/general_page.h"

#include "core/ports/clock.h"
#include "core/qv_error.h"
#include "desktop/form_helpers.h"
#include "task_editor/day_list.h"
#include "task_editor/digits_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace qv {

namespace {

// Returning the pointer with its own type lets a widget be created, named and assigned in one
// expression.
template<typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QListWidget *dayList(QWidget *parent, const char *name)
{
    // The object is really a DayList although the return type is the base class. The casts in
    // connectChanges rely on this, so both day lists must be made here.
    auto *list = named(new DayList(parent), name);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

void addCheckItem(QListWidget *list, const QString &key, const QString &text)
{
    // Passing the list to the constructor appends the item and gives the list ownership of it.
    auto *item = new QListWidgetItem(text, list);
    item->setData(Qt::UserRole, key);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Setting a state, even Unchecked, is what makes the check box appear; the flag alone does not
    // draw it.
    item->setCheckState(Qt::Unchecked);
}

} // namespace

GeneralPage::GeneralPage(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("Frame1"));
    // The order matters: the lists need their widgets first, and connecting last keeps the initial
    // filling from being handled as user edits.
    buildControls();
    fillLists();
    connectChanges();
}

void GeneralPage::buildControls()
{
    auto *outer = new QGridLayout(this);

    auto *general = named(new QGroupBox(QStringLiteral("General"), this), "FrameGeneral");
    auto *g = new QGridLayout(general);
    Text1 = named(new QLineEdit(QStringLiteral("NewTask"), general), "Text1");
    LimitTypedLength(Text1, 8);
    Text4 = named(new QLineEdit(QStringLiteral("Report"), general), "Text4");
    LimitTypedLength(Text4, 8);
    Text9 = named(new QLineEdit(general), "Text9");
    LimitTypedLength(Text9, 8);
    g->addWidget(new QLabel(QStringLiteral("Task Name:"), general), 0, 0);
    g->addWidget(Text1, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Task Report File Name:"), general), 1, 0);
    g->addWidget(Text4, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Dependend Task Name:"), general), 2, 0);
    g->addWidget(Text9, 2, 1);

    auto *misc = named(new QGroupBox(QStringLiteral("Miscellaneous"), this), "FrameMisc");
    auto *m = new QGridLayout(misc);
    ImageCombo1 = named(new QComboBox(misc), "ImageCombo1");
    ImageCombo2 = named(new QComboBox(misc), "ImageCombo2");
    Text3 = named(new DigitsBox(2, misc), "Text3");
    Text3->setText(QStringLiteral("8"));
    DTMax = named(new QTimeEdit(misc), "DTMax");
    // The single H shows hours without a leading zero, so the initial value reads 0:00:00; the
    // start time further down uses HH.
    DTMax->setDisplayFormat(QStringLiteral("H:mm:ss"));
    DTMax->setTime(QTime(0, 0));
    ImageCombo4 = named(new QComboBox(misc), "ImageCombo4");
    m->addWidget(new QLabel(QStringLiteral("Queue Priority:"), misc), 0, 0);
    m->addWidget(ImageCombo1, 0, 1);
    m->addWidget(new QLabel(QStringLiteral("CPU Priority:"), misc), 1, 0);
    m->addWidget(ImageCombo2, 1, 1);
    m->addWidget(new QLabel(QStringLiteral("Max Return Code:"), misc), 2, 0);
    m->addWidget(Text3, 2, 1);
    m->addWidget(new QLabel(QStringLiteral("Max Running Time:"), misc), 3, 0);
    m->addWidget(DTMax, 3, 1);
    m->addWidget(new QLabel(QStringLiteral("Task Class:"), misc), 4, 0);
    m->addWidget(ImageCombo4, 4, 1);

    auto *sched = named(new QGroupBox(QStringLiteral("Scheduled Time"), this), "FrameSchedule");
    auto *s = new QHBoxLayout(sched);
    DTPicker2 = named(new QDateEdit(sched), "DTPicker2");
    DTPicker2->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    DTPicker2->setCalendarPopup(true);
    DTPicker1 = named(new QTimeEdit(sched), "DTPicker1");
    DTPicker1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    NowButt = named(new QPushButton(QStringLiteral("Now"), sched), "NowButt");
    s->addWidget(DTPicker2);
    s->addWidget(DTPicker1);
    s->addWidget(NowButt);

    auto *month = named(new QGroupBox(QStringLiteral("Run On Month Day"), this), "FrameMonth");
    auto *md = new QVBoxLayout(month);
    ListView2 = dayList(month, "ListView2");
    ListView2->setViewMode(QListView::ListMode);
    ListView2->setFlow(QListView::LeftToRight);
    // Wrapping lets the days flow in rows from left to right instead of one long line, and Adjust
    // lays them out again when the list is resized.
    ListView2->setWrapping(true);
    ListView2->setResizeMode(QListView::Adjust);
    md->addWidget(ListView2);

    auto *repeat = named(new QGroupBox(QStringLiteral("Repetition"), this), "FrameRepeat");
    auto *r = new QGridLayout(repeat);
    Check1 = named(new QCheckBox(QStringLiteral("Repeat Task Despite Errors"), repeat), "Check1");
    Text12 = named(new DigitsBox(4, repeat), "Text12");
    Text12->setText(QStringLiteral("0"));
    Text13 = named(new DigitsBox(2, repeat), "Text13");
    Text13->setText(QStringLiteral("0"));
    Text14 = named(new DigitsBox(2, repeat), "Text14");
    Text14->setText(QStringLiteral("0"));
    ImageCombo3 = named(new QComboBox(repeat), "ImageCombo3");
    ListView3 = dayList(repeat, "ListView3");
    r->addWidget(Check1, 0, 0, 1, 4);
    r->addWidget(new QLabel(QStringLiteral("Repeat Task:"), repeat), 1, 0);
    r->addWidget(Text12, 1, 1);
    r->addWidget(new QLabel(QStringLiteral("Times"), repeat), 1, 2);
    r->addWidget(new QLabel(QStringLiteral("Every:"), repeat), 2, 0);
    r->addWidget(Text13, 2, 1);
    r->addWidget(new QLabel(QStringLiteral("Hours"), repeat), 2, 2);
    r->addWidget(Text14, 3, 1);
    r->addWidget(new QLabel(QStringLiteral("Minutes"), repeat), 3, 2);
    r->addWidget(new QLabel(QStringLiteral("Execute on:"), repeat), 4, 0);
    r->addWidget(ImageCombo3, 4, 1, 1, 3);
    // The week day list stands in column 4 beside the other controls, spanning rows 0 to 4.
    r->addWidget(ListView3, 0, 4, 5, 1);

    outer->addWidget(general, 0, 0);
    outer->addWidget(misc, 1, 0);
    outer->addWidget(sched, 2, 0);
    outer->addWidget(month, 0, 1, 2, 1);
    outer->addWidget(repeat, 2, 1, 2, 1);
    // Row 3 is occupied only by the lower part of the repetition box, so spare height goes there
    // and the boxes on the left are not pulled apart.
    outer->setRowStretch(3, 1);
}

void GeneralPage::fillLists()
{
    // The text is what the user sees; the key goes into the item's user data, where selectKey and
    // selectedKey look for it.
    for (const KeyText &q : QueuePriorities())
        ImageCombo1->addItem(q.text, q.key);
    selectKey(ImageCombo1, QStringLiteral("Q3"));
    for (char c = 'A'; c <= 'Z'; ++c)
        ImageCombo4->addItem(QString(QChar::fromLatin1(c)), QString(QChar::fromLatin1(c)));
    ImageCombo4->setCurrentIndex(0);
    FillPriorityCombo(ImageCombo2, false);
    for (int day = 1; day <= 31; ++day) {
        // Padding to two digits gives day 5 the text "05" and the key "D05". Day n sits at
        // position n - 1, which schedule() and setSchedule() count on.
        const QString text = QString::number(day).rightJustified(2, u'0');
        addCheckItem(ListView2, QStringLiteral("D") + text, text);
    }
    // Sunday first, as the week days of the schedule string are ordered.
    const QLocale locale;
    // Qt numbers the days from 1 for Monday to 7 for Sunday, so 7 has to lead to put Sunday at
    // position 0.
    for (int qtDay : {7, 1, 2, 3, 4, 5, 6}) {
        const QString name = locale.dayName(qtDay, QLocale::LongFormat);
        // This key contains the day name in the current locale and so changes with the language;
        // the schedule functions use the position instead.
        addCheckItem(ListView3, QStringLiteral("D") + name, name);
    }
    for (const KeyText &t : DayTypes())
        ImageCombo3->addItem(t.text, t.key);
    selectKey(ImageCombo3, QStringLiteral("ED"));
}

void GeneralPage::connectChanges()
{
    const auto mark = [this] { Q_EMIT changed(); };
    // The name box has its own handler because it sends two signals, taskNameChanged() before
    // changed(). It is therefore left out of the loop below.
    connect(Text1, &QLineEdit::textChanged, this, [this] {
        Q_EMIT taskNameChanged();
        Q_EMIT changed();
    });
    // The casts give the braced list one element type; a mix of QLineEdit and DigitsBox pointers
    // would not compile.
    for (QLineEdit *box : {static_cast<QLineEdit *>(Text4), static_cast<QLineEdit *>(Text9),
                           static_cast<QLineEdit *>(Text3), static_cast<QLineEdit *>(Text12),
                           static_cast<QLineEdit *>(Text13), static_cast<QLineEdit *>(Text14)})
        connect(box, &QLineEdit::textChanged, this, mark);
    for (QComboBox *combo : {ImageCombo1, ImageCombo2, ImageCombo3, ImageCombo4})
        connect(combo, &QComboBox::currentIndexChanged, this, mark);
    connect(DTMax, &QTimeEdit::timeChanged, this, mark);
    connect(DTPicker1, &QTimeEdit::timeChanged, this, mark);
    connect(DTPicker2, &QDateEdit::dateChanged, this, mark);
    connect(Check1, &QCheckBox::toggled, this, mark);
    // Ticking a day counts as an item change, so check marks are reported here without a handler
    // for each item.
    connect(ListView2, &QListWidget::itemChanged, this, mark);
    connect(ListView3, &QListWidget::itemChanged, this, mark);
    // The whole list answers a double click, not only its days.
    connect(static_cast<DayList *>(ListView2), &DayList::DblClick, this, [this] { invertDays(ListView2); });
    connect(static_cast<DayList *>(ListView3), &DayList::DblClick, this, [this] { invertDays(ListView3); });
    connect(NowButt, &QPushButton::clicked, this, &GeneralPage::NowButt_Click);

    // Leaving a box empty gives it its default; "0" is no maximum return code.
    connect(Text1, &QLineEdit::editingFinished, this, [this] {
        // The default goes in before the name is checked, so an emptied box is judged as
        // "NewTask". Setting it also sends the change signals.
        if (Text1->text().isEmpty())
            Text1->setText(QStringLiteral("NewTask"));
        // Not for a press on the window's title bar: its close box asks about saving
        // first, and the save checks the name.
        if (!TaskNameProblem(Text1->text()).isEmpty() && !FocusWentToOwnChildWindow(Text1))
            Q_EMIT taskNameLeft();
    });
    connect(Text4, &QLineEdit::editingFinished, this, [this] {
        if (Text4->text().isEmpty())
            Text4->setText(QStringLiteral("Report"));
    });
    connect(Text3, &QLineEdit::editingFinished, this, [this] {
        if (Text3->text().isEmpty() || Text3->text() == QLatin1String("0"))
            Text3->setText(QStringLiteral("8"));
    });
    // The handler captures the pointer by value, since the loop variable is gone by the time the
    // signal arrives.
    for (QLineEdit *box : {Text12, Text13, Text14})
        connect(box, &QLineEdit::editingFinished, this, [box] {
            if (box->text().isEmpty())
                box->setText(QStringLiteral("0"));
        });
}

QString GeneralPage::selectedKey(const QComboBox *combo)
{
    // With nothing selected the index is -1, and the result is an empty string.
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}

bool GeneralPage::selectKey(QComboBox *combo, const QString &key)
{
    // The search goes by key, not by visible text. An unknown key leaves the current selection as
    // it was.
    const int index = combo->findData(key);
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    return true;
}

ScheduleValues GeneralPage::schedule() const
{
    ScheduleValues v;
    v.repeatCount = Text12->text();
    // The loop bounds must match the number of items made in fillLists, because item(i) is used
    // without a null check. Index 0 is day 1 here and Sunday in the week list.
    for (int i = 0; i < 31; ++i)
        v.monthDays[i] = ListView2->item(i)->checkState() == Qt::Checked;
    for (int i = 0; i < 7; ++i)
        v.weekDays[i] = ListView3->item(i)->checkState() == Qt::Checked;
    v.hours = Text13->text();
    v.minutes = Text14->text();
    v.dayType = selectedKey(ImageCombo3);
    return v;
}

// Days are only ticked, not cleared: with 05 already ticked, loading a schedule that holds only
// day 10 leaves both ticked. A caller who wants just the new days must untick the old ones first.
void GeneralPage::setSchedule(const ScheduleValues &v)
{
    SetStoredText(Text12, v.repeatCount);
    // Positions without an "X" leave their day as it is.
    for (int i = 0; i < 31; ++i)
        if (v.monthDays[i])
            ListView2->item(i)->setCheckState(Qt::Checked);
    for (int i = 0; i < 7; ++i)
        if (v.weekDays[i])
            ListView3->item(i)->setCheckState(Qt::Checked);
    SetStoredText(Text13, v.hours);
    SetStoredText(Text14, v.minutes);
    // The day type comes last, so when an unknown one throws, the counts and days above have
    // already been changed.
    if (!selectKey(ImageCombo3, v.dayType))
        throw QvError(QStringLiteral("Invalid key"));
}

void GeneralPage::applyDefaults()
{
    // The handlers in connectChanges run only when a box is left or Enter is pressed; this covers
    // a box that is still empty without either. Text9 has no default and may stay empty.
    if (Text12->text().isEmpty())
        Text12->setText(QStringLiteral("0"));
    if (Text13->text().isEmpty())
        Text13->setText(QStringLiteral("0"));
    if (Text14->text().isEmpty())
        Text14->setText(QStringLiteral("0"));
    if (Text3->text().isEmpty())
        Text3->setText(QStringLiteral("8"));
    if (Text1->text().isEmpty())
        Text1->setText(QStringLiteral("NewTask"));
    if (Text4->text().isEmpty())
        Text4->setText(QStringLiteral("Report"));
}

ScheduledStart GeneralPage::scheduled() const
{
    return ScheduledStart{DTPicker2->date(), DTPicker1->time()};
}

void GeneralPage::setScheduled(const ScheduledStart &when)
{
    DTPicker1->setTime(when.time);
    DTPicker2->setDate(when.date);
}

void GeneralPage::NowButt_Click()
{
    // The clock is read once, so date and time belong to the same moment even around midnight.
    const QDateTime now = Clock::instance().now();
    // Building the time from its parts drops the milliseconds: 14:05:09.730 becomes 14:05:09.
    DTPicker1->setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    DTPicker2->setDate(now.date());
    // The pickers send nothing when they already show this moment, so the signal is sent here as
    // well. One press can therefore report several changes.
    Q_EMIT changed();
}

void GeneralPage::invertDays(QListWidget *list)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        // Each day is flipped on its own, so a mixed selection becomes its complement. Every flip
        // raises itemChanged, which makes 31 changed() signals for the month list.
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

} // namespace qv
