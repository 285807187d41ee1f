// Opening documents in the editor window: a 5 MB plain text file, a 5 MB RTF file,
// and the RTF file's own text as plain text (the yardstick for the RTF reader:
// opening the RTF should take at most three times as long). A long RTF document is
// shown before the formats of its later text are in; the second RTF figure is the
// time until the last of them is. Saving the 5 MB RTF should take at most the time
// of opening it. A 5 MB RTF of 400,000 runs, each in a colour pair of its own,
// should open in at most three times the time of the same file with every run in
// one colour pair (one format). The caret figures are the position shown in the
// status label with the caret at the end of the 5 MB text.

#include "core/ports/ui_prompts.h"
#include "documents/display_line.h"
#include "documents/document_file.h"
#include "documents/rtb.h"
#include "documents/rtf/rtf_writer.h"
#include "temp_settings.h"

#include "brief_run.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <memory>

using namespace qv;

namespace {

struct Files
{
    QTemporaryDir dir;
    QString plain5mb;
    QString rtf5mb;
    QString rtfText;
    QString distinctColours;
    QString oneColour;
};

const int ColourRuns = qv::bench::items(400000);
constexpr int Colours = 633; // 633 x 633 pairs > ColourRuns

// ColourRuns runs of a short word, twelve to a paragraph. With `distinct` each run
// has a foreground and background pair of its own; otherwise every run has the
// first pair, written just as often, so that the files differ only in that.
QByteArray colourRunsRtf(bool distinct)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Sans;}}{\\colortbl;";
    for (int c = 0; c < Colours; ++c)
        rtf += "\\red" + QByteArray::number(c % 256) + "\\green" + QByteArray::number(c * 7 % 256) + "\\blue"
               + QByteArray::number(c / 3 % 256) + ';';
    rtf += "}\n\\f0\\fs20 ";
    static const char *words[] = {"task ", "step ", "file ", "code ", "job ", "queue "};
    for (int i = 0; i < ColourRuns; ++i) {
        if (i % Colours == 0)
            rtf += "\\highlight" + QByteArray::number(distinct ? i / Colours + 1 : 1) + ' ';
        rtf += "\\cf" + QByteArray::number(distinct ? i % Colours + 1 : 1) + ' ';
        rtf += words[i % 6];
        if (i % 12 == 11)
            rtf += "\\par\n";
    }
    rtf += "}";
    return rtf;
}

// Paragraphs of ordinary words, every seventh word bold, every 29th italic and red.
QTextDocument *makeDocument(qint64 targetRtfBytes, QString *plainOut)
{
    static const char *words[] = {"schedule", "task", "server", "queue", "report", "step", "return", "code",
                                  "condition", "file", "the", "of", "and", "a", "Zürich", "naïve"};
    auto *document = new QTextDocument;
    QTextCursor cursor(document);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("DejaVu Sans")});
    plain.setFontPointSize(10);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat red = plain;
    red.setFontItalic(true);
    red.setForeground(QColor(200, 0, 0));
    quint32 n = 1;
    qint64 estimate = 0;
    while (estimate < targetRtfBytes) {
        for (int w = 0; w < 14; ++w) {
            n = n * 1103515245u + 12345u;
            const QString word = QString::fromUtf8(words[(n >> 16) % 16]) + u' ';
            const QTextCharFormat &f = (w % 7 == 3) ? bold : (w % 29 == 5 ? red : plain);
            cursor.insertText(word, f);
            estimate += word.size() + ((w % 7 == 3) ? 40 : 2);
        }
        cursor.insertBlock();
        estimate += 40;
    }
    if (plainOut)
        *plainOut = document->toPlainText();
    return document;
}

Files &files()
{
    static Files f = [] {
        Files made;
        QString text;
        // Aim below the limit, then shrink until the RTF fits.
        for (qint64 target = qv::bench::items(5000000);; target -= 200000) {
            std::unique_ptr<QTextDocument> document(makeDocument(target, &text));
            const QByteArray rtf = writeRtf(document.get());
            if (rtf.size() <= DocumentSizeLimit) {
                made.rtf5mb = made.dir.filePath(QStringLiteral("big.rtf"));
                QFile out(made.rtf5mb);
                out.open(QIODevice::WriteOnly);
                out.write(rtf);
                break;
            }
        }
        made.rtfText = made.dir.filePath(QStringLiteral("same.txt"));
        {
            QFile out(made.rtfText);
            out.open(QIODevice::WriteOnly);
            out.write(text.toUtf8());
        }
        QByteArray big = text.toUtf8();
        while (big.size() < DocumentSizeLimit)
            big += big;
        big.truncate(DocumentSizeLimit);
        while (!big.isEmpty() && (uchar(big.back()) & 0xC0) == 0x80)
            big.chop(1); // end on a whole character, so the file stays UTF-8
        big.chop(1);
        made.plain5mb = made.dir.filePath(QStringLiteral("big.txt"));
        {
            QFile out(made.plain5mb);
            out.open(QIODevice::WriteOnly);
            out.write(big);
        }
        for (const bool distinct : {true, false}) {
            QString &path = distinct ? made.distinctColours : made.oneColour;
            path = made.dir.filePath(distinct ? QStringLiteral("colours.rtf") : QStringLiteral("one.rtf"));
            const QByteArray rtf = colourRunsRtf(distinct);
            if (rtf.size() > DocumentSizeLimit)
                qFatal("the colour-runs file is over the size limit");
            QFile out(path);
            out.open(QIODevice::WriteOnly);
            out.write(rtf);
        }
        return made;
    }();
    return f;
}

enum class Until { Shown, FullyFormatted };

void open(benchmark::State &state, const QString &path, Until until = Until::Shown)
{
    const qint64 bytes = QFileInfo(path).size();
    for (auto _ : state) {
        auto window = std::make_unique<RTB>();
        if (!window->OpenDat(path))
            state.SkipWithError("open failed");
        if (until == Until::FullyFormatted)
            window->finishFormats();
        state.PauseTiming(); // closing is not part of opening
        window.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_OpenPlainText5MB(benchmark::State &state)
{
    open(state, files().plain5mb);
}

void BM_OpenRtf5MB(benchmark::State &state)
{
    open(state, files().rtf5mb);
}

void BM_OpenRtf5MBFullyFormatted(benchmark::State &state)
{
    open(state, files().rtf5mb, Until::FullyFormatted);
}

void BM_OpenRtfTextAsPlain(benchmark::State &state)
{
    open(state, files().rtfText);
}

// Writing the opened 5 MB RTF document back as RTF, every format in.
void BM_SaveRtf5MB(benchmark::State &state)
{
    RTB window;
    if (!window.OpenDat(files().rtf5mb))
        state.SkipWithError("open failed");
    window.finishFormats();
    const QString target = files().dir.filePath(QStringLiteral("saved.rtf"));
    for (auto _ : state) {
        if (!window.SaveDat(target))
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(target).size());
}

void BM_OpenRtfDistinctColours(benchmark::State &state)
{
    open(state, files().distinctColours);
}

void BM_OpenRtfDistinctColoursFullyFormatted(benchmark::State &state)
{
    open(state, files().distinctColours, Until::FullyFormatted);
}

void BM_OpenRtfOneColour(benchmark::State &state)
{
    open(state, files().oneColour);
}

void BM_OpenRtfOneColourFullyFormatted(benchmark::State &state)
{
    open(state, files().oneColour, Until::FullyFormatted);
}

// The status label's caret position with the caret at the end of the 5 MB plain
// text (about 63,000 paragraphs before it); it runs on every caret move. The window
// (no word wrap) remembers the lines before each paragraph; the second figure is
// the walk over every paragraph that a box with word wrap makes, here over a
// document never laid out, which counts each paragraph's forced line breaks.
void BM_CaretPositionAtEnd5MB(benchmark::State &state)
{
    RTB window;
    if (!window.OpenDat(files().plain5mb))
        state.SkipWithError("open failed");
    window.RichTXT()->moveCursor(QTextCursor::End);
    QString text;
    for (auto _ : state)
        benchmark::DoNotOptimize(text = window.caretText());
    state.SetLabel(text.toStdString());
}

void BM_CaretPositionAtEnd5MBNotLaidOut(benchmark::State &state)
{
    QFile file(files().plain5mb);
    file.open(QIODevice::ReadOnly);
    QTextDocument document;
    document.setPlainText(QString::fromUtf8(file.readAll()));
    const int end = document.characterCount() - 1;
    DisplayLine line;
    for (auto _ : state)
        benchmark::DoNotOptimize(line = displayLineAt(&document, end));
    state.SetLabel("Ln " + std::to_string(line.number + 1));
}

BENCHMARK(BM_OpenPlainText5MB)->Unit(benchmark::kMillisecond)->MinTime(qv::bench::minTime(3.0));
BENCHMARK(BM_OpenRtfTextAsPlain)->Unit(benchmark::kMillisecond)->MinTime(qv::bench::minTime(3.0));
BENCHMARK(BM_OpenRtf5MB)->Unit(benchmark::kMillisecond)->MinTime(qv::bench::minTime(3.0));
BENCHMARK(BM_OpenRtf5MBFullyFormatted)->Unit(benchmark::kMillisecond)->MinTime(qv::bench::minTime(3.0));
BENCHMARK(BM_SaveRtf5MB)->Unit(benchmark::kMillisecond)->MinTime(qv::bench::minTime(3.0));
BENCHMARK(BM_OpenRtfOneColour)->Unit(benchmark::kMillisecond)->MinTime(qv::bench::minTime(3.0));
BENCHMARK(BM_OpenRtfDistinctColours)->Unit(benchmark::kMillisecond)->MinTime(qv::bench::minTime(3.0));
BENCHMARK(BM_OpenRtfOneColourFullyFormatted)->Unit(benchmark::kMillisecond)->MinTime(qv::bench::minTime(3.0));
BENCHMARK(BM_OpenRtfDistinctColoursFullyFormatted)->Unit(benchmark::kMillisecond)->MinTime(qv::bench::minTime(3.0));
BENCHMARK(BM_CaretPositionAtEnd5MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaretPositionAtEnd5MBNotLaidOut)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Opened documents go to Recent: the settings of the run, not the user's.
    const qv::test::TempSettings settings;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
