#include "documents/rtf/rtf_reader.h"

#include "documents/rtf/rtf_code_page.h"
#include "documents/rtf/rtf_tally.h"
#include "documents/rtf/rtf_units.h"

#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <array>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qv {

namespace {

// Character properties as the RTF control words set them; compared on every piece
// of text, so kept small and plain.
struct CharState
{
    int font = -1;      // \fN; -1 the document's default font
    int halfPoints = 24; // \fsN
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int foreground = 0; // index into the colour table; 0 automatic
    int background = 0;
    bool hidden = false; // \v
    QTextCharFormat::VerticalAlignment vertical = QTextCharFormat::AlignNormal; // \super, \sub

    bool operator==(const CharState &) const = default;
};

// A crafted document can hold a different state in every run: states are looked
// up by hash, never by walking the ones seen.
struct CharStateHash
{
    size_t operator()(const CharState &s) const noexcept
    {
        const quint64 flags = quint64(s.bold) | quint64(s.italic) << 1 | quint64(s.underline) << 2
                              | quint64(s.strike) << 3 | quint64(s.hidden) << 4 | quint64(s.vertical) << 5;
        quint64 h = quint64(quint32(s.font)) << 32 ^ quint64(quint32(s.halfPoints)) ^ flags << 16;
        h = (h ^ (h >> 29)) * 0xbf58476d1ce4e5b9ULL;
        h ^= quint64(quint32(s.foreground)) << 32 ^ quint64(quint32(s.background));
        h = (h ^ (h >> 31)) * 0x94d049bb133111ebULL;
        return size_t(h ^ (h >> 32));
    }
};

struct ParaState
{
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftTwips = 0;
    int rightTwips = 0;
    int firstTwips = 0;
    int beforeTwips = 0;
    int afterTwips = 0;
    bool inTable = false;

    bool operator==(const ParaState &) const = default;
};

struct ParaStateHash
{
    size_t operator()(const ParaState &p) const noexcept
    {
        quint64 h = quint64(quint32(p.alignment.toInt())) << 32 ^ quint64(quint32(p.leftTwips)) ^ quint64(p.inTable) << 31;
        h = (h ^ (h >> 29)) * 0xbf58476d1ce4e5b9ULL;
        h ^= quint64(quint32(p.rightTwips)) << 32 ^ quint64(quint32(p.firstTwips));
        h = (h ^ (h >> 31)) * 0x94d049bb133111ebULL;
        h ^= quint64(quint32(p.beforeTwips)) << 32 ^ quint64(quint32(p.afterTwips));
        h = (h ^ (h >> 29)) * 0xbf58476d1ce4e5b9ULL;
        return size_t(h ^ (h >> 32));
    }
};

enum class Dest : quint8 { Text, Skip, FontTable, ColorTable };

struct GroupState
{
    CharState chars;
    ParaState para;
    Dest dest = Dest::Text;
    int uc = 1; // characters that stand in for a \uN
};

struct FontEntry
{
    QString name;
    int codePage = 0;
};

// What a character state's format is made from.
struct FormatTables
{
    QHash<int, FontEntry> fonts;
    int defaultFont = 0;
    std::vector<QColor> colors; // an empty entry (invalid colour) is automatic
};

QTextCharFormat makeCharFormat(const CharState &chars, const FormatTables &tables)
{
    QTextCharFormat f;
    // The colours first: a document compares a new format with those it holds
    // property by property in the order they were set, and Qt's hash of a format
    // sums its colours, so formats in many colour pairs share hashes. Colours
    // set first part them at the first property rather than the last.
    const auto &colors = tables.colors;
    if (chars.foreground > 0 && size_t(chars.foreground) < colors.size() && colors[chars.foreground].isValid())
        f.setForeground(colors[chars.foreground]);
    if (chars.background > 0 && size_t(chars.background) < colors.size() && colors[chars.background].isValid())
        f.setBackground(colors[chars.background]);
    const int font = chars.font >= 0 ? chars.font : tables.defaultFont;
    const auto it = tables.fonts.constFind(font);
    if (it != tables.fonts.constEnd() && !it->name.isEmpty())
        f.setFontFamilies({it->name});
    f.setFontPointSize(chars.halfPoints / 2.0);
    f.setFontWeight(chars.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(chars.italic);
    f.setFontUnderline(chars.underline);
    f.setFontStrikeOut(chars.strike);
    if (chars.vertical != QTextCharFormat::AlignNormal)
        f.setVerticalAlignment(chars.vertical);
    if (chars.hidden)
        f.setProperty(RtfHiddenTextProperty, true);
    return f;
}

bool isForbidden(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t') || u == QChar::ParagraphSeparator || u == 0xFDD0 || u == 0xFDD1 || u == QChar::ObjectReplacementCharacter
           || u == 0xFFFF;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Destinations whose text is never shown; leaving them out loses nothing visible.
bool isIgnoredDestination(std::string_view word)
{
    static constexpr std::string_view words[] = {
        "stylesheet", "info", "listtable", "listoverridetable", "revtbl", "rsidtbl", "generator",
        "xmlnstbl", "themedata", "colorschememapping", "latentstyles", "datastore", "fldinst",
        "filetbl", "pgdsctbl", "mmathPr", "operator", "author", "title", "subject", "keywords",
        "comment", "doccomm", "bkmkstart", "bkmkend", "template", "userprops", "private"};
    for (std::string_view w : words)
        if (word == w)
            return true;
    return false;
}

// Destinations that hold content a reader of this subset cannot show.
bool isContentDestination(std::string_view word)
{
    static constexpr std::string_view words[] = {
        "pict", "object", "shp", "shppict", "nonshppict", "shpinst", "header", "headerl", "headerr",
        "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "annotation", "do"};
    for (std::string_view w : words)
        if (word == w)
            return true;
    return false;
}

class RtfParser
{
public:
    RtfParser(QByteArrayView rtf, QTextDocument *document, RtfLaterFormats *later)
        : m_in(rtf)
        , m_document(document)
        , m_later(later)
    {
    }

    RtfReadResult run() { return parse(); }

private:
    RtfReadResult parse();
    bool fail(const QString &why)
    {
        m_result.ok = false;
        m_result.error = why;
        return false;
    }

    GroupState &state() { return m_stack.back(); }

    void controlWord(std::string_view word, bool hasParam, int param);
    void controlSymbol(char symbol);
    void startDestination(std::string_view word);
    void text(QChar c);
    void text(QStringView s);
    void ansiByte(char byte);
    void flushBytes();
    void build();
    void paragraph();
    void endParagraph();
    void finish();
    QTextCharFormat charFormat(const CharState &chars);
    QTextBlockFormat blockFormat(const ParaState &para) const;
    int codePageOfCurrentFont() const;

    QByteArrayView m_in;
    qsizetype m_pos = 0;
    QTextDocument *m_document;
    RtfLaterFormats *m_later;
    RtfReadResult m_result;
    std::vector<GroupState> m_stack;

    // The document's text with "\n" between paragraphs, the character state of each
    // run of it and the state of each paragraph; the document is built from them in
    // one go at the end (far faster than inserting run by run).
    struct Run
    {
        qsizetype start;
        qsizetype length;
        CharState chars;
    };
    QString m_out;
    QString m_scratch; // a run of 7-bit text on its way into m_out
    std::vector<Run> m_runs;
    std::vector<ParaState> m_paras;
    QByteArray m_bytes; // \'hh bytes waiting to be decoded together (multi-byte pages)
    int m_bytesCodePage = 1252;

    int m_codePage = 1252; // \ansicpgN
    FormatTables m_tables;
    int &m_defaultFont = m_tables.defaultFont; // \deffN
    QHash<int, FontEntry> &m_fonts = m_tables.fonts;
    int m_fontBeingDefined = -1;
    QString m_fontName;
    std::vector<QColor> &m_colors = m_tables.colors;
    int m_red = -1, m_green = -1, m_blue = -1;

    int m_skipChars = 0;     // fallback characters of a \uN still to skip
    bool m_expectDestination = false; // after \*
    bool m_cellPending = false;     // a cell ended: a tab before the next text of the row
    bool m_cellBreakPending = false; // a paragraph ended inside a cell
    bool m_lastWasPar = false;
    bool m_blockHasContent = false;

    // The formats made so far, up to a bound: an ordinary document uses few.
    std::unordered_map<CharState, QTextCharFormat, CharStateHash> m_formatCache;
};

int RtfParser::codePageOfCurrentFont() const
{
    const int font = m_stack.back().chars.font >= 0 ? m_stack.back().chars.font : m_defaultFont;
    const auto it = m_fonts.constFind(font);
    if (it != m_fonts.constEnd() && it->codePage > 0)
        return it->codePage;
    return m_codePage;
}

QTextCharFormat RtfParser::charFormat(const CharState &chars)
{
    if (const auto cached = m_formatCache.find(chars); cached != m_formatCache.end())
        return cached->second;
    const QTextCharFormat f = makeCharFormat(chars, m_tables);
    if (m_formatCache.size() < 4096)
        m_formatCache.emplace(chars, f);
    return f;
}

QTextBlockFormat RtfParser::blockFormat(const ParaState &para) const
{
    QTextBlockFormat f;
    f.setAlignment(para.alignment);
    f.setLeftMargin(twipsToDocument(para.leftTwips));
    f.setRightMargin(twipsToDocument(para.rightTwips));
    f.setTextIndent(twipsToDocument(para.firstTwips));
    f.setTopMargin(twipsToDocument(para.beforeTwips));
    f.setBottomMargin(twipsToDocument(para.afterTwips));
    return f;
}

void RtfParser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    const QString decoded = decodeCodePage(m_bytesCodePage, m_bytes);
    m_bytes.clear();
    text(decoded);
}

void RtfParser::ansiByte(char byte)
{
    const Dest dest = state().dest;
    if (dest == Dest::Skip || dest == Dest::ColorTable)
        return;
    const int cp = codePageOfCurrentFont();
    if (!m_bytes.isEmpty() && cp != m_bytesCodePage)
        flushBytes();
    m_bytesCodePage = cp;
    m_bytes.append(byte);
}

void RtfParser::text(QChar c)
{
    text(QStringView(&c, 1));
}

void RtfParser::text(QStringView s)
{
    GroupState &g = state();
    if (g.dest == Dest::FontTable) {
        for (QChar c : s) {
            if (c == u';') {
                if (m_fontBeingDefined >= 0)
                    m_fonts[m_fontBeingDefined].name = m_fontName.trimmed();
                m_fontName.clear();
            } else {
                m_fontName.append(c);
            }
        }
        return;
    }
    if (g.dest != Dest::Text)
        return;
    if (m_cellPending) {
        m_cellPending = false;
        m_cellBreakPending = false;
        text(QChar(u'\t'));
    }
    if (m_cellBreakPending) {
        m_cellBreakPending = false;
        text(QChar(u' '));
    }
    // Control characters and the document's own structure markers are no text.
    const qsizetype before = m_out.size();
    bool clean = true;
    for (QChar c : s)
        if (isForbidden(c))
            clean = false;
    if (clean) {
        m_out.append(s);
    } else {
        for (QChar c : s)
            if (!isForbidden(c))
                m_out.append(c);
    }
    const qsizetype added = m_out.size() - before;
    if (added == 0)
        return;
    if (!m_runs.empty() && m_runs.back().chars == g.chars && m_runs.back().start + m_runs.back().length == before)
        m_runs.back().length += added;
    else
        m_runs.push_back(Run{before, added, g.chars});
    m_lastWasPar = false;
    m_blockHasContent = true;
}

void RtfParser::paragraph()
{
    // Table cells are shown as tab-separated text, one paragraph per row: a
    // paragraph inside a cell only separates its text from what follows.
    if (state().para.inTable) {
        flushBytes();
        m_cellBreakPending = true;
        return;
    }
    endParagraph();
}

void RtfParser::endParagraph()
{
    flushBytes();
    m_cellBreakPending = false;
    m_cellPending = false;
    m_out.append(u'\n');
    m_paras.push_back(state().para);
    m_lastWasPar = true;
    m_blockHasContent = false;
}

void RtfParser::finish()
{
    flushBytes();
    if (m_lastWasPar && !m_blockHasContent && !m_paras.empty()) {
        // A closing \par ends the last paragraph; it opens no new one.
        m_out.chop(1);
    } else {
        m_paras.push_back(state().para);
    }
    build();
}

void RtfParser::build()
{
    Tally<CharState, CharStateHash> chars;
    for (const Run &run : m_runs)
        chars.add(run.chars, run.length);
    Tally<ParaState, ParaStateHash> paras;
    for (const ParaState &para : m_paras)
        paras.add(para, 1);
    const CharState commonChars = m_runs.empty() ? state().chars : chars.top();
    const ParaState commonPara = paras.top();

    // All the text goes in at once in the commonest character format, its "\n"s
    // making the paragraphs in the commonest paragraph format; then the runs and
    // paragraphs of other formats are set.
    const QTextCharFormat common = charFormat(commonChars);
    // The document changes only now that the whole input has been read. One edit
    // block for all of it: the cursor then skips its layout work after every
    // insertion, which would dominate the reading time.
    m_document->clear();
    QTextCursor cursor(m_document);
    cursor.beginEditBlock();
    cursor.setBlockFormat(blockFormat(commonPara));
    cursor.setBlockCharFormat(common);
    cursor.insertText(m_out, common);
    const auto format = [&](const Run &run) {
        formatRange(cursor, int(run.start), int(run.start + run.length), charFormat(run.chars));
    };
    // The formats of a long document's later text may wait (see RtfLaterFormats):
    // past the part formatted at once, every run not in the common format.
    size_t next = 0;
    for (int atOnce = 0; next < m_runs.size(); ++next) {
        const Run &run = m_runs[next];
        if (run.chars == commonChars)
            continue;
        if (m_later && (run.start >= m_later->atOnceCharacters() || atOnce >= m_later->atOnceRuns()))
            break;
        format(run);
        ++atOnce;
    }
    qsizetype later = 0;
    if (m_later)
        for (size_t i = next; i < m_runs.size(); ++i)
            later += m_runs[i].chars != commonChars ? 1 : 0;
    if (!m_later || later < qMax(0, m_later->minimum())) {
        for (size_t i = next; i < m_runs.size(); ++i)
            if (m_runs[i].chars != commonChars)
                format(m_runs[i]);
    } else {
        // The formats are made as they are applied, each state's once (while
        // the states are few enough to remember): a crafted document may give
        // every run a state of its own. The runs go along as they are, not
        // copied: there may be hundreds of thousands.
        struct Later
        {
            FormatTables tables;
            std::vector<Run> runs; // a range's format is its run's state
            std::unordered_map<CharState, QTextCharFormat, CharStateHash> made;
        };
        auto data = std::make_shared<Later>();
        data->tables = m_tables;
        m_later->reserve(later);
        for (size_t i = next; i < m_runs.size(); ++i)
            if (m_runs[i].chars != commonChars)
                m_later->add(int(m_runs[i].start), int(m_runs[i].length), int(i));
        data->runs = std::move(m_runs);
        m_runs.clear();
        m_later->setFormatMaker([data](int index) {
            const CharState &chars = data->runs[size_t(index)].chars;
            if (const auto it = data->made.find(chars); it != data->made.end())
                return it->second;
            const QTextCharFormat format = makeCharFormat(chars, data->tables);
            if (data->made.size() < 4096)
                data->made.emplace(chars, format);
            return format;
        });
    }
    cursor.clearSelection();

    QTextBlock block = m_document->begin();
    for (const ParaState &para : m_paras) {
        if (!block.isValid())
            break;
        if (!(para == commonPara)) {
            cursor.setPosition(block.position());
            cursor.setBlockFormat(blockFormat(para));
        }
        block = block.next();
    }
    cursor.endEditBlock();
}

void RtfParser::startDestination(std::string_view word)
{
    GroupState &g = state();
    if (isContentDestination(word)) {
        m_result.skippedContent = true;
        g.dest = Dest::Skip;
    } else if (word == "field") {
        // Only its shown result is kept; the field itself (a link, a page number)
        // would not be written again.
        m_result.skippedContent = true;
    } else if (word == "fonttbl") {
        g.dest = Dest::FontTable;
    } else if (word == "colortbl") {
        g.dest = Dest::ColorTable;
    } else if (isIgnoredDestination(word)) {
        g.dest = Dest::Skip;
    }
}

void RtfParser::controlSymbol(char symbol)
{
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        text(QChar(QLatin1Char(symbol)));
        break;
    case '~': text(QChar(0x00A0)); break;
    case '-': text(QChar(0x00AD)); break;
    case '_': text(QChar(0x2011)); break;
    case '\t': text(QChar(u'\t')); break;
    case '\r':
    case '\n':
        if (state().dest == Dest::Text)
            paragraph();
        break;
    case '*':
        m_expectDestination = true;
        return;
    default:
        break;
    }
}

void RtfParser::controlWord(std::string_view w, bool hasParam, int param)
{
    GroupState &g = state();
    const bool on = !hasParam || param != 0;

    if (m_expectDestination) {
        m_expectDestination = false;
        // An optional destination: only the two tables are read, the rest is skipped.
        if (w == "fonttbl" || w == "colortbl" || isContentDestination(w))
            startDestination(w);
        else
            g.dest = Dest::Skip;
        return;
    }
    if (g.dest == Dest::Skip)
        return;

    if (w == "par" || w == "sect" || w == "page") {
        if (g.dest == Dest::Text)
            paragraph();
        return;
    }
    // Only a \par that closes the text ends the last paragraph without opening one.
    m_lastWasPar = false;
    // Character properties.
    if (w == "plain") {
        const CharState fresh;
        g.chars = fresh;
        return;
    }
    if (w == "f") {
        if (g.dest == Dest::FontTable) {
            m_fontBeingDefined = param;
            m_fonts[param];
            m_fontName.clear();
        } else {
            g.chars.font = param;
        }
        return;
    }
    if (w == "fcharset") {
        if (g.dest == Dest::FontTable && m_fontBeingDefined >= 0)
            m_fonts[m_fontBeingDefined].codePage = rtfCharsetCodePage(param);
        return;
    }
    if (w == "cpg") {
        if (g.dest == Dest::FontTable && m_fontBeingDefined >= 0 && param > 0)
            m_fonts[m_fontBeingDefined].codePage = param;
        return;
    }
    if (w == "fs") { g.chars.halfPoints = hasParam ? qBound(2, param, 3276) : 24; return; }
    if (w == "b") { g.chars.bold = on; return; }
    if (w == "i") { g.chars.italic = on; return; }
    if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "ulth" || w == "uldash") {
        g.chars.underline = on;
        return;
    }
    if (w == "ulnone") { g.chars.underline = false; return; }
    if (w == "strike" || w == "striked") { g.chars.strike = on; return; }
    if (w == "cf") { g.chars.foreground = qMax(0, param); return; }
    if (w == "cb" || w == "highlight" || w == "chcbpat") { g.chars.background = qMax(0, param); return; }
    if (w == "v") { g.chars.hidden = on; return; }
    if (w == "super") { g.chars.vertical = QTextCharFormat::AlignSuperScript; return; }
    if (w == "sub") { g.chars.vertical = QTextCharFormat::AlignSubScript; return; }
    if (w == "nosupersub") { g.chars.vertical = QTextCharFormat::AlignNormal; return; }

    if (w == "line") return text(QChar(QChar::LineSeparator));
    if (w == "tab") return text(QChar(u'\t'));
    if (w == "cell" || w == "nestcell") {
        m_result.skippedContent = true; // a table, kept as its cells' text only
        flushBytes();
        m_cellBreakPending = false;
        m_cellPending = true;
        return;
    }
    if (w == "row" || w == "nestrow") {
        if (g.dest == Dest::Text)
            endParagraph();
        return;
    }
    if (w == "u") {
        const int unit = param < 0 ? param + 65536 : param;
        if (unit >= 0 && unit <= 0xFFFF)
            text(QChar(char16_t(unit)));
        m_skipChars = g.uc;
        return;
    }
    if (w == "uc") { g.uc = qBound(0, param, 16); return; }
    if (w == "emdash") return text(QChar(0x2014));
    if (w == "endash") return text(QChar(0x2013));
    if (w == "bullet") return text(QChar(0x2022));
    if (w == "lquote") return text(QChar(0x2018));
    if (w == "rquote") return text(QChar(0x2019));
    if (w == "ldblquote") return text(QChar(0x201C));
    if (w == "rdblquote") return text(QChar(0x201D));
    if (w == "emspace") return text(QChar(0x2003));
    if (w == "enspace") return text(QChar(0x2002));
    if (w == "qmspace") return text(QChar(0x2005));
    if (w == "zwj") return text(QChar(0x200D));
    if (w == "zwnj") return text(QChar(0x200C));

    // Paragraph properties.
    if (w == "pard") {
        const ParaState fresh;
        g.para = fresh;
        return;
    }
    if (w == "ql") { g.para.alignment = Qt::AlignLeft; return; }
    if (w == "qr") { g.para.alignment = Qt::AlignRight; return; }
    if (w == "qc") { g.para.alignment = Qt::AlignHCenter; return; }
    if (w == "qj") { g.para.alignment = Qt::AlignJustify; return; }
    if (w == "li" || w == "lin") { g.para.leftTwips = clampTwips(param); return; }
    if (w == "ri" || w == "rin") { g.para.rightTwips = clampTwips(param); return; }
    if (w == "fi") { g.para.firstTwips = clampTwips(param); return; }
    if (w == "sb") { g.para.beforeTwips = clampTwips(param); return; }
    if (w == "sa") { g.para.afterTwips = clampTwips(param); return; }
    if (w == "intbl") {
        g.para.inTable = true;
        m_result.skippedContent = true;
        return;
    }

    // Document properties and tables.
    if (w == "ansicpg") { m_codePage = param > 0 ? param : 1252; return; }
    if (w == "mac") { m_codePage = 10000; return; }
    if (w == "pc") { m_codePage = 437; return; }
    if (w == "pca") { m_codePage = 850; return; }
    if (w == "deff") { m_defaultFont = param; return; }
    if (w == "red") { m_red = qBound(0, param, 255); return; }
    if (w == "green") { m_green = qBound(0, param, 255); return; }
    if (w == "blue") { m_blue = qBound(0, param, 255); return; }

    startDestination(w);
}

RtfReadResult RtfParser::parse()
{
    m_result.ok = true;
    m_stack.reserve(64);
    m_stack.push_back(GroupState{});

    const qsizetype n = m_in.size();
    qsizetype start = 0;
    while (start < n && (m_in[start] == ' ' || m_in[start] == '\t' || m_in[start] == '\r' || m_in[start] == '\n'))
        ++start;
    if (!looksLikeRtf(m_in)) {
        fail(QStringLiteral("The file is not a rich-text document: it does not start with {\\rtf."));
        return m_result;
    }
    m_pos = start + 1; // past the outer "{", whose group is the bottom of the stack
    bool closed = false;

    auto skipOne = [this]() -> bool {
        // A fallback character of \uN is being skipped.
        if (m_skipChars > 0) {
            --m_skipChars;
            return true;
        }
        return false;
    };

    while (m_pos < n && !closed) {
        const char c = m_in[m_pos];
        if (c == '{') {
            ++m_pos;
            m_skipChars = 0;
            flushBytes();
            if (int(m_stack.size()) >= RtfMaxGroupDepth) {
                fail(QStringLiteral("The file is damaged: its groups are nested more than %1 levels deep.")
                         .arg(RtfMaxGroupDepth));
                return m_result;
            }
            GroupState copy = m_stack.back();
            m_stack.push_back(copy);
            continue;
        }
        if (c == '}') {
            ++m_pos;
            m_skipChars = 0;
            m_expectDestination = false;
            flushBytes();
            const GroupState &closing = m_stack.back();
            if (closing.dest == Dest::ColorTable && (m_red >= 0 || m_green >= 0 || m_blue >= 0)) {
                // A last entry without its ";".
                m_colors.push_back(QColor(qMax(0, m_red), qMax(0, m_green), qMax(0, m_blue)));
                m_red = m_green = m_blue = -1;
            }
            if (closing.dest == Dest::FontTable && m_fontBeingDefined >= 0 && !m_fontName.trimmed().isEmpty()
                && m_fonts[m_fontBeingDefined].name.isEmpty())
                m_fonts[m_fontBeingDefined].name = m_fontName.trimmed();
            if (closing.dest == Dest::FontTable)
                m_fontName.clear();
            if (m_stack.size() == 1) {
                closed = true;
                break;
            }
            m_stack.pop_back();
            continue;
        }
        if (c == '\\') {
            if (m_pos + 1 >= n) {
                ++m_pos;
                break;
            }
            const char next = m_in[m_pos + 1];
            if (next == '\'') {
                // \'hh: one byte of the document's code page.
                if (m_pos + 3 >= n) {
                    m_pos = n;
                    break;
                }
                const int hi = hexValue(m_in[m_pos + 2]);
                const int lo = hexValue(m_in[m_pos + 3]);
                m_pos += 4;
                if (hi < 0 || lo < 0)
                    continue;
                if (skipOne())
                    continue;
                ansiByte(char(hi * 16 + lo));
                continue;
            }
            if (!((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'))) {
                m_pos += 2;
                if (next != '*' && skipOne())
                    continue;
                flushBytes();
                controlSymbol(next);
                continue;
            }
            // A control word: letters, an optional signed number, an optional blank.
            qsizetype p = m_pos + 1;
            const qsizetype wordStart = p;
            while (p < n && p - wordStart < 32 && ((m_in[p] >= 'a' && m_in[p] <= 'z') || (m_in[p] >= 'A' && m_in[p] <= 'Z')))
                ++p;
            const std::string_view word(m_in.data() + wordStart, size_t(p - wordStart));
            bool hasParam = false;
            bool negative = false;
            qint64 value = 0;
            if (p < n && m_in[p] == '-' && p + 1 < n && m_in[p + 1] >= '0' && m_in[p + 1] <= '9') {
                negative = true;
                ++p;
            }
            int digits = 0;
            while (p < n && m_in[p] >= '0' && m_in[p] <= '9') {
                if (digits < 10)
                    value = value * 10 + (m_in[p] - '0');
                ++digits;
                ++p;
                hasParam = true;
            }
            value = qBound<qint64>(-2147483647LL, negative ? -value : value, 2147483647LL);
            if (p < n && m_in[p] == ' ')
                ++p;
            m_pos = p;
            if (word == "bin") {
                // Raw bytes follow; never text of this subset.
                const qint64 count = qMax<qint64>(0, value);
                m_pos = qMin<qint64>(n, m_pos + count);
                continue;
            }
            if (skipOne())
                continue;
            flushBytes();
            controlWord(word, hasParam, int(value));
            continue;
        }
        ++m_pos;
        if (c == '\r' || c == '\n' || c == '\0')
            continue;
        if (skipOne())
            continue;
        m_expectDestination = false;
        flushBytes();
        const Dest dest = state().dest;
        if (dest == Dest::ColorTable) {
            if (c == ';') {
                if (m_red < 0 && m_green < 0 && m_blue < 0)
                    m_colors.push_back(QColor());
                else
                    m_colors.push_back(QColor(qMax(0, m_red), qMax(0, m_green), qMax(0, m_blue)));
                m_red = m_green = m_blue = -1;
            }
            continue;
        }
        if (dest == Dest::Skip)
            continue;
        if (c == '\t') {
            text(QChar(u'\t'));
            continue;
        }
        // A run of plain bytes in one go; 7-bit bytes are the same in every page.
        // Bytes that end a run of text: 1 always, 2 only in the font table.
        static constexpr auto stops = [] {
            std::array<quint8, 256> table{};
            for (char d : {'\\', '{', '}', '\r', '\n', '\t', '\0'})
                table[uchar(d)] = 1;
            table[uchar(';')] = 2;
            return table;
        }();
        const quint8 stopMask = dest == Dest::FontTable ? 3 : 1;
        const auto *bytes = reinterpret_cast<const uchar *>(m_in.data());
        qsizetype end = m_pos;
        uchar high = uchar(c) & 0x80;
        while (end < n && !(stops[bytes[end]] & stopMask)) {
            high |= bytes[end] & 0x80;
            ++end;
        }
        const QByteArrayView run(m_in.data() + m_pos - 1, end - m_pos + 1);
        m_pos = end;
        const bool ascii = high == 0;
        if (ascii) {
            m_scratch.resize(run.size());
            QChar *d = m_scratch.data();
            for (qsizetype k = 0; k < run.size(); ++k)
                d[k] = QLatin1Char(run[k]);
            text(m_scratch);
        } else {
            text(decodeCodePage(codePageOfCurrentFont(), run));
        }
    }

    if (!closed) {
        fail(QStringLiteral("The file is damaged: it ends before the document is complete (%1 groups still open).")
                 .arg(m_stack.size()));
        return m_result;
    }
    finish();
    return m_result;
}

} // namespace

bool looksLikeRtf(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.sliced(i).startsWith("{\\rtf");
}

RtfReadResult readRtf(QByteArrayView rtf, QTextDocument *document)
{
    return readRtf(rtf, document, nullptr);
}

RtfReadResult readRtf(QByteArrayView rtf, QTextDocument *document, RtfLaterFormats *later)
{
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    if (later)
        later->clear();
    RtfReadResult result;
    {
        RtfParser parser(rtf, document, later);
        result = parser.run();
    }
    document->setUndoRedoEnabled(undo);
    return result;
}

} // namespace qv
