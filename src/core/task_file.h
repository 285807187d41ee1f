#pragma once

#include "core/task_records.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace qv {

// Task files (".qvf"): a line-oriented text of tagged values in the ANSI code page,
// CR LF line ends. A task with an edit password is written enciphered.

// Writes the task to `path`, replacing an earlier file only once the new one is
// complete. Returns false after an error, which is shown in a critical message box
// unless `quiet` (or the program runs as a server tool).
bool SaveTask(const QString &path, const GeneralRecord &general, const StepRecords &steps,
              const TaskFileRecords &files, const EnvironRecords &environs, bool quiet = false);

// SaveTask with the file's bytes handed to `write` instead of a file: `write` gets
// the whole file and whether it carries the password (then only its owner may read
// it), and throws on failure. The errors are shown as SaveTask shows them.
using TaskBytesWriter = std::function<void(const QByteArray &bytes, bool holdsPassword)>;
bool SaveTaskWith(const TaskBytesWriter &write, const GeneralRecord &general, const StepRecords &steps,
                  const TaskFileRecords &files, const EnvironRecords &environs, bool quiet = false);

// Fills the records in place from the file at `path`, plain or enciphered. Returns
// false after an error (shown unless quiet); the records may then be partly filled
// and must not be used.
bool LoadTask(const QString &path, GeneralRecord &general, StepRecords &steps, TaskFileRecords &files,
              EnvironRecords &environs, bool quiet = false);

// The largest task file the reader accepts, and so the largest the writer produces.
inline constexpr qint64 MaxTaskFileBytes = 10'485'760;
// No file of MaxTaskFileBytes can hold this many sections of one kind; a larger count
// is refused before anything is read for it.
inline constexpr qint32 MaxTaskSections = 1'000'000;

// The reader's stages, as its messages number them.
enum TaskLoadProgress : int {
    LoadProbe = 0,
    LoadOpen = 1,
    LoadSizeCheck = 2,
    LoadRead = 3,
    LoadClose = 4,
    LoadUnwrap = 5,
    LoadGeneral = 6,
    LoadSteps = 7,
    LoadTaskFiles = 8,
    LoadEnviron = 9,
    LoadDone = 10,
    LoadProbeFailed = 907,
};

struct TaskLoadResult
{
    bool ok = false;
    int progress = LoadProbe;
    QString description; // empty when ok
    bool enciphered = false;
};

// The reader without the file: parses a task file's bytes (plain or enciphered) into
// the records. Never shows a message and never throws.
TaskLoadResult ParseTaskFileBytes(QByteArrayView bytes, GeneralRecord &general, StepRecords &steps,
                                  TaskFileRecords &files, EnvironRecords &environs);

// The whole file the writer would write, final CR LF included. Throws QvError for a
// task the reader would refuse and for a character the code page cannot hold.
QByteArray ComposeTaskFileBytes(const GeneralRecord &general, const StepRecords &steps,
                                const TaskFileRecords &files, const EnvironRecords &environs);

// The reader's message for a failed load (also used by callers that report it themselves).
QString LoadTaskMessage(const QString &path, const QString &description, int progress);

} // namespace qv
