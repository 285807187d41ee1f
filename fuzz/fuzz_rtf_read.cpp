// The RTF reader on arbitrary bytes: it must never crash or hang. What it accepts is
// written again, and the writer's output must read back to the same text.

#include "documents/rtf/rtf_reader.h"
#include "documents/rtf/rtf_writer.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

namespace {

QGuiApplication *application = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Documents need fonts, fonts need an application; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application = new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument first;
    if (!qv::readRtf(bytes, &first).ok)
        return 0;
    QTextDocument second;
    if (!qv::readRtf(qv::writeRtf(&first), &second).ok)
        std::abort();
    if (second.toPlainText() != first.toPlainText())
        std::abort();
    return 0;
}
