// LoadTask's parser on arbitrary bytes, plain and enciphered. Whatever it accepts must
// also be writable, and what is written must read back to the same records.

#include "core/task_file.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace qv;

namespace {

struct Task
{
    GeneralRecord general;
    StepRecords steps;
    TaskFileRecords files;
    EnvironRecords environs;

    bool operator==(const Task &) const = default;
};

bool parse(QByteArrayView bytes, Task &t)
{
    return ParseTaskFileBytes(bytes, t.general, t.steps, t.files, t.environs).ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Task first;
    if (!parse(bytes, first))
        return 0;

    // The first write normalises lone line breaks; from then on a save and a load
    // must give back exactly the records that were saved.
    Task second;
    if (!parse(ComposeTaskFileBytes(first.general, first.steps, first.files, first.environs), second))
        std::abort();
    Task third;
    if (!parse(ComposeTaskFileBytes(second.general, second.steps, second.files, second.environs), third))
        std::abort();
    if (!(second == third))
        std::abort();
    return 0;
}
