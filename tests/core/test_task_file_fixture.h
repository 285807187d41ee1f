/*
 * Builds in memory the records that tests expect of one known task: its general data, two steps,
 * one task file and two environment entries. Tests can compare them with what a load yields, or
 * save them and compare the outcome with the raw bytes of the golden file. TaskRecords keeps the
 * four parts together and passes them to LoadTask to be filled and to SaveTask to be written. A
 * value changed here has to change in golden.qvf as well.
 */
#pragma once

// The records the hand-written golden task file holds, shared by the task-file tests.

#include "core/task_file.h"
#include "test_files.h"

#include <QString>

namespace qv::test {

inline GeneralRecord goldenGeneral()
{
    GeneralRecord g;
    g.TaskName = QStringLiteral("Nightly Backup");
    g.User = QStringLiteral("backup");
    g.Password = QStringLiteral("3A7F0C21");
    g.Domain = QStringLiteral("$LOCALS$");
    g.Server = QStringLiteral("ORION");
    g.ServerPath = QStringLiteral("D:\\Quorvane\\Queue\\");
    g.TaskReportFile = QStringLiteral("Report");
    g.MaxRC = QStringLiteral("8");
    g.QueuePriority = QStringLiteral("3");
    g.CpuPriority = QStringLiteral("22");
    g.ScheduledTime = QStringLiteral("2026-12-17 02:30:00");
    // Exactly 48 characters: 5, then a run of 30 blanks, then 13 that begin with a blank. A blank
    // lost from the run would shift the tail.
    g.TaskRepeat = QStringLiteral("0001X") + QString(30, u' ') + QStringLiteral(" XXXXX 0130WD");
    g.MaxTime = QStringLiteral("3600");
    g.TaskClass = QStringLiteral("A");
    g.SubUser = QStringLiteral("jdoe");
    g.SubDomain = QStringLiteral("WORKGROUP");
    g.SubServer = QStringLiteral("WS-07");
    g.SubData = QStringLiteral("00-1A-2B-3C-4D-5E");
    g.RepeatCancel = QStringLiteral("0");
    g.Reserved1 = QStringLiteral("1");
    // These counts agree with the lists below: goldenSteps() returns 2 records, goldenFiles() 1
    // and goldenEnviron() 2. A record added there needs its count raised here.
    g.NumberSteps = 2;
    g.NumberTaskFiles = 1;
    g.NumberEnviron = 2;
    return g;
}

inline StepRecords goldenSteps()
{
    StepRecord a;
    a.StepName = QStringLiteral("Copy files");
    a.Command = QStringLiteral("xcopy \"%SRC%\" \"%DST%\" /E");
    // One value of three lines: the CR LF pairs are part of the field, not ends of it.
    a.FileRC = QStringLiteral("FILE=C:\\Data\\input.csv\r\nSIZE>0\r\nAGE<1");
    a.WorkingDirectory = QStringLiteral("%QVS%\\work");
    a.Environment = QStringLiteral("SET SRC=C:\\Data; ");
    a.BuffWidth = QStringLiteral("80");
    a.BuffHeight = QStringLiteral("300");
    a.MinRC = QStringLiteral("0");
    a.MaxRC = QStringLiteral("4");
    a.Execute = QStringLiteral("3");
    StepRecord b;
    // The two blanks at each end belong to the name, so trimming would show as a difference.
    // Fields left out of this record, such as FileRC, keep their defaults.
    b.StepName = QStringLiteral("  R\u00E9sum\u00E9 report  ");
    // Angle brackets, an ampersand and the euro sign, which Latin-1 lacks, bring escaping and
    // encoding into play.
    b.Command = QStringLiteral("report.exe <in> & echo \u20AC 5");
    b.BuffWidth = QStringLiteral("120");
    b.BuffHeight = QStringLiteral("9999");
    b.MinRC = QStringLiteral("0");
    b.MaxRC = QStringLiteral("0");
    b.Execute = QStringLiteral("1");
    return {a, b};
}

inline TaskFileRecords goldenFiles()
{
    TaskFileRecord f;
    f.LocalPath = QStringLiteral("C:\\Data\\input.csv");
    f.ServerPath = QStringLiteral("input.csv");
    f.Copy = QStringLiteral("1");
    return {f};
}

inline EnvironRecords goldenEnviron()
{
    EnvironRecord a;
    a.Step = QStringLiteral("00");
    a.Caption = QStringLiteral("Source folder");
    a.Variable = QStringLiteral("SRC");
    a.Type = QStringLiteral("7 - vFolder");
    a.Value = QStringLiteral("C:\\Data");
    a.Help = QStringLiteral("Folder to copy\r\nfrom");
    a.Percent = QStringLiteral("40");
    EnvironRecord b;
    b.Step = QStringLiteral("01");
    b.Caption = QStringLiteral("Run date");
    b.Variable = QStringLiteral("RUNDATE");
    b.Type = QStringLiteral("3 - vDate");
    b.Value = QStringLiteral("2026-12-17");
    b.Percent = QStringLiteral("50");
    b.Format = QStringLiteral("yyyy-mm-dd");
    return {a, b};
}

inline QByteArray goldenBytes()
{
    return readAll(dataPath(QStringLiteral("task_file/golden.qvf")));
}

// The records of one task, loaded or to be saved.
struct TaskRecords
{
    GeneralRecord general;
    StepRecords steps;
    TaskFileRecords files;
    EnvironRecords environs;

    // Aggregate initialisation goes by position, so the four calls must stay in the order in which
    // the fields are declared.
    static TaskRecords golden() { return {goldenGeneral(), goldenSteps(), goldenFiles(), goldenEnviron()}; }

    bool load(const QString &path, bool quiet = true)
    {
        return LoadTask(path, general, steps, files, environs, quiet);
    }
    bool save(const QString &path, bool quiet = true) const
    {
        return SaveTask(path, general, steps, files, environs, quiet);
    }
};

} // namespace qv::test
