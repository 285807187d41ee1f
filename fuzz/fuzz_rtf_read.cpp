// The RTF reader on arbitrary bytes: it must never crash or hang. What it accepts is
// written again, and the writer's output must read back to the same text. The
// window's road is taken too: the formats of all but the start kept back and
// applied afterwards (thresholds lowered so that short input reaches it) must give
// the document read at once, and an edit made while they wait must not upset them.

#include "documents/rtf/rtf_reader.h"
#include "documents/rtf/rtf_writer.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

namespace {

QGuiApplication *application = nullptr;

// Few enough characters and formats that most accepted input keeps some back.
constexpr int AtOnceCharacters = 8;
constexpr int LaterMinimum = 1;
// And few enough runs formatted at once that many short runs stop the part too.
constexpr int AtOnceRuns = 2;

void laterFormatsRoad(QByteArrayView bytes, const QTextDocument &atOnce)
{
    QTextDocument inSteps;
    qv::RtfLaterFormats later(AtOnceCharacters, LaterMinimum, AtOnceRuns);
    if (!qv::readRtf(bytes, &inSteps, &later).ok)
        std::abort(); // read at once, it was accepted
    if (inSteps.toPlainText() != atOnce.toPlainText())
        std::abort();
    later.apply(&inSteps);
    if (!later.isEmpty())
        std::abort();
    if (qv::writeRtf(&inSteps) != qv::writeRtf(&atOnce))
        std::abort();

    // Typing into the document while its formats wait: they follow the text.
    QTextDocument edited;
    qv::RtfLaterFormats waiting(AtOnceCharacters, LaterMinimum, AtOnceRuns);
    qv::readRtf(bytes, &edited, &waiting);
    const int length = edited.characterCount() - 1;
    if (length <= 0 || waiting.isEmpty())
        return;
    const int position = int(uchar(bytes[bytes.size() - 1])) % (length + 1);
    const int removed = qMin(length - position, int(uchar(bytes[0])) % 4);
    QObject::connect(&edited, &QTextDocument::contentsChange, &edited,
                     [&](int at, int cut, int added) { waiting.contentsChanged(&edited, at, cut, added); });
    edited.setPageSize(QSizeF(0, 0));
    edited.documentLayout();
    QTextCursor cursor(&edited);
    cursor.setPosition(position);
    cursor.setPosition(position + removed, QTextCursor::KeepAnchor);
    cursor.insertText(QStringLiteral("x\ny"));
    waiting.apply(&edited);
}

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
    laterFormatsRoad(bytes, first);
    return 0;
}
