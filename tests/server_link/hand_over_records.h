/*
 * Builds the general record and the step records of one sample task, so that tests share the same
 * input. Callers supply the account and the parts in which steps differ; the remaining assigned
 * fields are constants, and fields not assigned keep their defaults.
 */
#pragma once

#include "core/task_records.h"

#include <QString>

namespace qv::test {

// The task Build's general record as the task editor hands it over to a submission,
// without its counts.
inline GeneralRecord buildTaskGeneral(const QString &user, const QString &password, const QString &domain)
{
    GeneralRecord g;
    g.TaskName = QStringLiteral("Build");
    g.User = user;
    g.Password = password;
    g.Domain = domain;
    g.Server = QStringLiteral("SRV");
    g.CpuPriority = QStringLiteral("22");
    g.ScheduledTime = QStringLiteral("2026-12-17 08:00:00");
    g.QueuePriority = QStringLiteral("3");
    g.MaxRC = QStringLiteral("4");
    g.TaskReportFile = QStringLiteral("BuildReport");
    // The text is positional: 4 characters, 38 blanks and 6 more make 48, so a changed blank count
    // would shift the final 0000ED.
    g.TaskRepeat = QStringLiteral("0001") + QString(38, u' ') + QStringLiteral("0000ED");
    g.MaxTime = QStringLiteral("3600");
    g.TaskClass = QStringLiteral("A");
    g.RepeatCancel = QStringLiteral("0");
    g.Reserved1 = QStringLiteral("0");
    return g;
}

// One of its steps (no environment).
inline StepRecord buildTaskStep(const QString &name, const QString &command, const QString &dir, const QString &maxRc,
                                const QString &execute)
{
    StepRecord s;
    s.StepName = name;
    s.Command = command;
    s.WorkingDirectory = dir;
    s.BuffHeight = QStringLiteral("300");
    s.BuffWidth = QStringLiteral("80");
    s.MinRC = QStringLiteral("0");
    // Set by the caller for each step, independently of the general record's fixed MaxRC of 4.
    s.MaxRC = maxRc;
    s.Execute = execute;
    return s;
}

} // namespace qv::test
