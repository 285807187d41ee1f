#pragma once

#include <QList>
#include <QString>

namespace qv {

// The general properties of one task. Every field but the three counts is text and
// holds exactly what stands between its tags in a task file, line breaks unescaped.
struct GeneralRecord
{
    QString TaskName;
    QString User;
    QString Password;      // hex form of the scrambled password, never the plain one (the hand-over
                           // to the submission holds the scrambled block itself, as ANSI text)
    QString Domain;        // a domain, "$LOCALS$" or "$ADS$"
    QString Server;
    QString ServerPath;    // the server's queue path, ending in "\"
    QString CpuPriority;   // class digit and level digit, "22" by default
    QString ScheduledTime; // "yyyy-mm-dd hh:mm:ss"
    QString Dependent;
    QString QueuePriority; // "0" to "5"
    QString MaxRC;
    QString TaskReportFile;
    QString TaskRepeat;    // the schedule string
    qint32 NumberSteps = 0;
    qint32 NumberTaskFiles = 0;
    qint32 NumberEnviron = 0;
    QString MaxTime;       // whole seconds
    QString TaskClass;     // "A" to "Z"
    QString SubUser;
    QString SubDomain;
    QString SubServer;
    QString SubData;       // MAC address text
    QString RepeatCancel;  // "1" or "0"
    QString FontName;      // the six font fields and Reserved2 are unused
    QString FontSize;
    QString FontColor;
    QString FontCharset;
    QString FontBold;
    QString FontItalic;
    QString Reserved1;     // "1": the scheduled time goes into the environment settings
    QString Reserved2;
    QString EditPPP;       // digest of the edit password; non-empty means an enciphered file

    friend bool operator==(const GeneralRecord &, const GeneralRecord &) = default;
};

struct StepRecord
{
    QString StepName;
    QString Command;
    QString FileRC;           // FileRC lines joined with CR LF
    QString WorkingDirectory;
    QString Environment;
    QString BuffHeight;
    QString BuffWidth;
    QString MinRC;
    QString MaxRC;
    QString Execute;          // StepExecuteMode, one digit 1-7

    friend bool operator==(const StepRecord &, const StepRecord &) = default;
};

struct TaskFileRecord
{
    QString LocalPath;
    QString ServerPath;
    QString Copy; // "1" or "0"

    friend bool operator==(const TaskFileRecord &, const TaskFileRecord &) = default;
};

struct EnvironRecord
{
    QString Step;     // two digits, "00" for a field of the whole task
    QString Caption;
    QString Variable;
    QString Help;
    QString Type;     // combo text such as "0 - vText"; the first character counts
    QString Value;
    QString Min;
    QString Max;
    QString Percent;
    QString Format;

    friend bool operator==(const EnvironRecord &, const EnvironRecord &) = default;
};

// A task as the records the task editor, the task-file module and the submission share.
using StepRecords = QList<StepRecord>;
using TaskFileRecords = QList<TaskFileRecord>;
using EnvironRecords = QList<EnvironRecord>;

// The one task handed from the task editor to the submission dialog. Replaced as a
// whole by every hand-over; the counts of SubmitGeneral size the three arrays.
extern GeneralRecord SubmitGeneral;
extern StepRecords SubmitSteps;
extern TaskFileRecords SubmitFiles;
extern EnvironRecords SubmitEnviron;

} // namespace qv
