#pragma once

#include "task_editor/task_codec.h"

#include <QFrame>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimeEdit;

namespace qv {

class DigitsBox;

// Page 1 of the task editor (`Frame1`, "General Properties"): the task's name, report
// file, dependent task, priorities, class, maximum return code and running time, and the
// schedule (scheduled start with its "now" button, month and week days, repetition and
// day type). Every edit is reported through changed(); the task name also through
// taskNameChanged(), on which the window refreshes the task folder.
class GeneralPage : public QFrame
{
    Q_OBJECT
public:
    explicit GeneralPage(QWidget *parent = nullptr);

    QLineEdit *Text1 = nullptr;  // task name
    QLineEdit *Text4 = nullptr;  // report file name
    QLineEdit *Text9 = nullptr;  // dependent task
    DigitsBox *Text3 = nullptr;  // maximum return code
    DigitsBox *Text12 = nullptr; // repeat count
    DigitsBox *Text13 = nullptr; // interval hours
    DigitsBox *Text14 = nullptr; // interval minutes
    QComboBox *ImageCombo1 = nullptr; // queue priority
    QComboBox *ImageCombo2 = nullptr; // CPU priority
    QComboBox *ImageCombo3 = nullptr; // day type
    QComboBox *ImageCombo4 = nullptr; // task class
    QTimeEdit *DTMax = nullptr;
    QTimeEdit *DTPicker1 = nullptr; // scheduled time of day
    QDateEdit *DTPicker2 = nullptr; // scheduled date
    QPushButton *NowButt = nullptr;
    QListWidget *ListView2 = nullptr; // month days
    QListWidget *ListView3 = nullptr; // week days
    QCheckBox *Check1 = nullptr;      // repeat task despite errors

    // The key of a combo's selected item, and selecting by key (false: no such item).
    static QString selectedKey(const QComboBox *combo);
    static bool selectKey(QComboBox *combo, const QString &key);

    ScheduleValues schedule() const;
    void setSchedule(const ScheduleValues &values); // throws QvError for an unknown day type

    // The boxes that are empty get their defaults (as when they are left empty).
    void applyDefaults();

    // Scheduled start and maximum running time.
    ScheduledStart scheduled() const;
    void setScheduled(const ScheduledStart &when);

    void NowButt_Click();
    // Double-click on a day list: every day inverted.
    static void invertDays(QListWidget *list);

Q_SIGNALS:
    void changed();
    void taskNameChanged();
    // The task name box was left with a name that cannot be a folder on the server.
    void taskNameLeft();

private:
    void buildControls();
    void fillLists();
    void connectChanges();
};

} // namespace qv
