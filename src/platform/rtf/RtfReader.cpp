/*
 * Parses RTF in one pass and reports runs, line breaks and paragraph ends to a Sink. Parser keeps
 * a stack of states, one for each open group, and sends every decoded character to the place its
 * group's destination names: document text, a font name, the colour table or nowhere. Text gathers
 * until its format changes or a break comes, then goes out as one run. The font and colour tables
 * belong to Reader and are filled through references during the parse, so a sink can look them up
 * while it receives text. plainText() runs the same parse with a sink that keeps only lines.
 */
#include "RtfReader.h"

#include "Win1251.h"

#include <QMutex>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <map>

namespace Rtf {

namespace {

using ByteTable = std::array<char16_t, 256>;

// Indexes the decoded string by byte value, so it relies on Win1251::decode giving one UTF-16 unit
// for each of the 256 bytes, 0 included.
ByteTable table1251()
{
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    const QString s = Win1251::decode(all);
    ByteTable t{};
    for (int i = 0; i < 256; ++i)
        t[i] = s[i].unicode();
    return t;
}

// Only 0x80 to 0x9F differ from Latin-1: byte 0x80 gives U+20AC, while 0xE9 stays U+00E9.
ByteTable table1252()
{
    static constexpr char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    ByteTable t{};
    for (int i = 0; i < 256; ++i)
        t[i] = (i >= 0x80 && i < 0xA0) ? high[i - 0x80] : char16_t(i);
    return t;
}

// The two common pages are built once and need no lock afterwards. Other pages are built on first
// request under the mutex and never removed, so a returned reference stays good after the lock is
// released.
const ByteTable &tableFor(int codePage)
{
    static const ByteTable t1251 = table1251();
    static const ByteTable t1252 = table1252();
    if (codePage == 1251)
        return t1251;
    if (codePage == 1252 || codePage <= 0)
        return t1252;
    static QMutex lock;
    static std::map<int, ByteTable> others; // node-stable: callers keep references
    QMutexLocker guard(&lock);
    auto it = others.find(codePage);
    if (it != others.end())
        return it->second;
    // Starting from 1252 gives every byte a character, even if Qt has no decoder for the page or a
    // byte does not decode to exactly one unit.
    ByteTable t = t1252;
    QByteArray name = "windows-" + QByteArray::number(codePage);
    if (codePage == 437 || codePage == 850)
        name = "IBM" + QByteArray::number(codePage);
    else if (codePage == 10000)
        name = "macintosh";
    QStringDecoder probe(name.constData());
    if (probe.isValid()) {
        for (int i = 0x80; i < 256; ++i) {
            // A new decoder for each byte, so that the lead byte of a multi-byte page is not held
            // back and joined with the next one.
            QStringDecoder dec(name.constData());
            const char b = static_cast<char>(i);
            const QString s = dec.decode(QByteArrayView(&b, 1));
            if (s.size() == 1)
                t[i] = s[0].unicode();
        }
    }
    return others.emplace(codePage, t).first->second;
}

enum class Dest { Text, Skip, FontTable, ColorTable };

// What an opening brace saves and a closing brace brings back. A nested group starts with a copy,
// so groups inside a skipped one are skipped too.
struct State {
    Dest dest = Dest::Text;
    CharFormat chr;
    ParFormat par;
    int uc = 1;
};

// Destinations whose content is not document text.
bool isSkippedDestination(const char *w)
{
    static const char *const names[] = {
        "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf", "footer", "footerl",
        "footerr", "footerf", "footnote", "fldinst", "themedata", "colorschememapping", "latentstyles",
        "datastore", "xmlnstbl", "listtable", "listoverridetable", "rsidtbl", "generator", "pntext", "pntxta",
        "pntxtb", "pn", "listtext", "filetbl", "revtbl", "userprops", "nonshppict", "bkmkstart", "bkmkend",
        "xe", "tc", "template", "docvar", "comment", "annotation", "atnid", "atnauthor", "mmathPr", "ftnsep",
        "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn", "sp", "shpinst", "txe", "pgdsctbl", "wgrffmtfilter",
        "fontemb", "fontfile", "buptim", "creatim", "printim", "revtim", "title", "subject", "author",
        "operator", "keywords", "doccomm", "company"};
    for (const char *n : names)
        if (std::strcmp(w, n) == 0)
            return true;
    return false;
}

struct Special {
    const char *word;
    char16_t ch;
};
constexpr Special kSpecials[] = {{"tab", u'\t'},      {"cell", u'\t'},      {"nestcell", u'\t'},
                                 {"emdash", 0x2014},  {"endash", 0x2013},   {"bullet", 0x2022},
                                 {"lquote", 0x2018},  {"rquote", 0x2019},   {"ldblquote", 0x201C},
                                 {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002},
                                 {"qmspace", 0x2005}, {"zwj", 0x200D},      {"zwnj", 0x200C},
                                 {"ltrmark", 0x200E}, {"rtlmark", 0x200F}};

class Parser {
public:
    // Keeps references only: the data, the sink and the reader's tables must outlive the parser.
    Parser(const QByteArray &data, Sink &sink, Reader &reader, QVector<Font> &fonts, QHash<int, int> &fontIndex,
           QVector<Color> &colors, int &ansiCodePage, int &defaultFont)
        : m_data(data), m_sink(sink), m_reader(reader), m_fonts(fonts), m_fontIndex(fontIndex), m_colors(colors),
          m_ansiCodePage(ansiCodePage), m_defaultFont(defaultFont)
    {
    }

    void run()
    {
        const qsizetype n = m_data.size();
        qsizetype i = 0;
        while (i < n) {
            const char c = m_data[i];
            // A zero byte ends the document, even with groups still open.
            if (c == '\0')
                break;
            if (c == '{') {
                ++i;
                m_skip = 0;
                flush();
                // Groups nested too deeply are only counted. Their closing braces then use up the
                // count and do not pop a state that belongs to an outer group.
                if (m_stack.size() < Reader::kMaxDepth)
                    m_stack.push_back(m_state);
                else
                    ++m_overflow;
                continue;
            }
            if (c == '}') {
                ++i;
                m_skip = 0;
                // Flushed before the state goes back, so the run ends with its group.
                flush();
                if (m_overflow > 0) {
                    --m_overflow;
                    continue;
                }
                if (m_stack.isEmpty())
                    break;
                // Taken before the pop, which would put back the initial state and lose the
                // alignment and indents of the last paragraph, as that one often has no \par.
                if (m_stack.size() == 1)
                    m_endPar = parFormat(); // the document's own group ends here
                m_state = m_stack.takeLast();
                if (m_stack.isEmpty()) {
                    // Whatever follows the brace that closes the document is ignored.
                    m_ended = true;
                    break;
                }
                continue;
            }
            if (c == '\\') {
                i = control(i + 1);
                continue;
            }
            ++i;
            // Line ends in the file are only layout and do not count as fallback characters
            // either.
            if (c == '\r' || c == '\n')
                continue;
            if (consumeSkip())
                continue;
            if (c == '\t') {
                put(u'\t');
                continue;
            }
            textByte(static_cast<unsigned char>(c));
        }
        flush();
        // Sent once for each parse. When the data stops before the last brace, the format in force
        // at that point serves instead.
        m_sink.end(m_ended ? m_endPar : parFormat());
    }

private:
    // Reads a control word or symbol after its backslash; answers the position after it.
    qsizetype control(qsizetype i)
    {
        const qsizetype n = m_data.size();
        if (i >= n)
            return i;
        const char c = m_data[i];
        if (!isLetter(c))
            return symbol(i);
        char word[33];
        int len = 0;
        while (i < n && isLetter(m_data[i])) {
            // Letters beyond 32 are read past but dropped; no word known here is that long.
            if (len < 32)
                word[len++] = m_data[i];
            ++i;
        }
        word[len] = '\0';
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        // A minus is a sign only before a digit; otherwise it stays in the input as text.
        if (i < n && m_data[i] == '-' && i + 1 < n && isDigit(m_data[i + 1])) {
            negative = true;
            ++i;
        }
        int digits = 0;
        while (i < n && isDigit(m_data[i])) {
            // Ten digits at most are counted, so the sum cannot overflow; 9999999999 is later
            // clamped to INT_MAX.
            if (digits < 10)
                param = param * 10 + (m_data[i] - '0');
            ++digits;
            hasParam = true;
            ++i;
        }
        if (negative)
            param = -param;
        // One space belongs to the control word; a second one is text.
        if (i < n && m_data[i] == ' ')
            ++i;
        // The raw bytes after \binN may hold braces and backslashes, so they are jumped over
        // unread, at most to the end of the data.
        if (std::strcmp(word, "bin") == 0 && hasParam && param > 0) {
            const qsizetype skip = qMin<qsizetype>(param, n - i);
            return i + skip;
        }
        // A whole control word counts as one fallback character and has no effect when it is
        // swallowed.
        if (consumeSkip())
            return i;
        word_(word, hasParam, static_cast<int>(std::clamp<long long>(param, INT_MIN, INT_MAX)));
        return i;
    }

    qsizetype symbol(qsizetype i)
    {
        const char c = m_data[i];
        if (c == '\'') {
            // Without two hex digits only the backslash and the quote are dropped, and what
            // follows is read as usual.
            if (i + 2 < m_data.size() && isHex(m_data[i + 1]) && isHex(m_data[i + 2])) {
                const int b = hexValue(m_data[i + 1]) * 16 + hexValue(m_data[i + 2]);
                if (!consumeSkip())
                    textByte(static_cast<unsigned char>(b));
                return i + 3;
            }
            return i + 1;
        }
        if (c == '*') {
            // Skips the group unless the next word names a destination handled here: {\*\fonttbl
            // still fills the font table.
            m_state.dest = Dest::Skip;
            return i + 1;
        }
        if (consumeSkip())
            return i + 1;
        switch (c) {
        case '\\':
        case '{':
        case '}':
            textChar(QChar(char16_t(c)));
            break;
        case '~':
            textChar(QChar(char16_t(0x00A0)));
            break;
        case '_':
            textChar(QChar(char16_t(0x2011)));
            break;
        case '\r':
        case '\n':
            // A backslash at the end of a line means the same as \par.
            paragraph();
            break;
        default: // \- optional hyphen, \: and \| and the rest carry no text
            break;
        }
        return i + 1;
    }

    // Order matters: destinations and document settings come first, then the words of the font and
    // colour tables, then the list marks, and formatting only for groups that are not skipped.
    void word_(const char *w, bool hasParam, int p)
    {
        auto is = [w](const char *name) { return std::strcmp(w, name) == 0; };
        // A switch without a number is on: \b and \b1 turn bold on, \b0 turns it off.
        const bool on = !hasParam || p != 0;

        if (is("fonttbl")) {
            m_state.dest = Dest::FontTable;
            return;
        }
        if (is("colortbl")) {
            m_state.dest = Dest::ColorTable;
            m_color = Color();
            return;
        }
        if (isSkippedDestination(w)) {
            m_state.dest = Dest::Skip;
            return;
        }
        if (is("ansicpg") && hasParam) {
            m_ansiCodePage = p;
            return;
        }
        if (is("ansi")) {
            // In \ansi\ansicpg1251 the later word wins; the other way round the page would go back
            // to 1252.
            m_ansiCodePage = 1252;
            return;
        }
        if (is("deff") && hasParam) {
            m_defaultFont = p;
            return;
        }
        if (is("uc") && hasParam) {
            m_state.uc = qMax(0, p);
            return;
        }
        if (is("u") && hasParam) {
            // Undoes the signed form: -4051 becomes 61485, which is U+F02D.
            const int code = p < 0 ? p + 65536 : p;
            textChar(QChar(char16_t(code & 0xFFFF)));
            m_skip = m_state.uc;
            return;
        }

        if (m_state.dest == Dest::FontTable) {
            // Inside the table \f opens an entry; in the text it selects one.
            if (is("f") && hasParam) {
                Font f;
                f.number = p;
                // A number used twice still finds its first entry; the second is stored as well,
                // so its name and charset do not spill into the first.
                if (!m_fontIndex.contains(p))
                    m_fontIndex.insert(p, int(m_fonts.size()));
                m_fonts.push_back(f);
                m_fontNameDone = false;
            } else if (is("fcharset") && hasParam && !m_fonts.isEmpty()) {
                m_fonts.last().charset = p;
            } else if (is("cpg") && hasParam && !m_fonts.isEmpty()) {
                m_fonts.last().codePage = p;
            }
            return;
        }
        if (m_state.dest == Dest::ColorTable) {
            if (is("red") && hasParam) {
                m_color.red = p;
                m_color.automatic = false;
            } else if (is("green") && hasParam) {
                m_color.green = p;
                m_color.automatic = false;
            } else if (is("blue") && hasParam) {
                m_color.blue = p;
                m_color.automatic = false;
            }
            return;
        }
        // Heard even in skipped groups, as these words come inside {\*\pn ...}, which is itself
        // skipped.
        if (is("pnlvlblt")) {
            m_numbering = 1;
            return;
        }
        if (is("pnlvlbody")) {
            m_numbering = 2;
            return;
        }
        // \line below goes straight to the sink without looking at the destination, so skipped
        // groups have to stop here.
        if (m_state.dest == Dest::Skip)
            return;

        CharFormat &f = m_state.chr;
        ParFormat &pf = m_state.par;
        if (is("par") || is("sect") || is("page") || is("row") || is("nestrow")) {
            paragraph();
        } else if (is("line")) {
            flush();
            m_sink.lineBreak();
        } else if (is("plain")) {
            f = CharFormat();
        } else if (is("pard")) {
            pf = ParFormat();
            // Numbering is kept outside the group state, as it is set in a \pn group but must last
            // beyond its brace; \pard is what ends it.
            m_numbering = 0;
        } else if (is("ls") && hasParam) {
            // The list table is not read, so a paragraph that refers to it is shown with a bullet
            // whatever its list looks like.
            m_numbering = p > 0 ? 1 : 0;
        } else if (is("b")) {
            f.bold = on;
        } else if (is("i")) {
            f.italic = on;
        } else if (is("strike") || is("striked")) {
            f.strike = on;
        } else if (is("ulnone")) {
            f.underline = false;
        } else if (w[0] == 'u' && w[1] == 'l' && !is("ulc")) {
            f.underline = on;
        } else if (is("f") && hasParam) {
            f.font = p;
        } else if (is("fs") && hasParam) {
            f.halfPoints = p;
        } else if (is("cf") && hasParam) {
            f.color = p;
        } else if ((is("cb") || is("highlight") || is("chcbpat")) && hasParam) {
            f.background = p;
        } else if (is("ql")) {
            pf.align = Align::Left;
        } else if (is("qc")) {
            pf.align = Align::Center;
        } else if (is("qr")) {
            pf.align = Align::Right;
        } else if (is("qj")) {
            pf.align = Align::Justify;
        } else if (is("li") && hasParam) {
            pf.leftIndent = p;
        } else if (is("ri") && hasParam) {
            pf.rightIndent = p;
        } else if (is("fi") && hasParam) {
            pf.firstIndent = p;
        } else {
            // A word found nowhere, in this table included, is ignored and the text after it is
            // kept.
            for (const Special &s : kSpecials)
                if (is(s.word)) {
                    textChar(QChar(s.ch));
                    break;
                }
        }
    }

    // A character that the \uc count of the last \u still swallows.
    bool consumeSkip()
    {
        if (m_skip <= 0)
            return false;
        --m_skip;
        return true;
    }

    // The font's own page goes first, then the one its charset implies, then the document's. Byte
    // 0xC0 is U+0410 in a font of charset 204 but U+00C0 on page 1252.
    int codePage() const
    {
        const int n = m_state.chr.font >= 0 ? m_state.chr.font : m_defaultFont;
        if (const Font *f = m_reader.font(n)) {
            if (f->codePage > 0)
                return f->codePage;
            const int cp = codePageOfCharset(f->charset);
            if (cp > 0)
                return cp;
        }
        return m_ansiCodePage;
    }

    void textByte(unsigned char b)
    {
        // A font's name is decoded with the page of the entry being read, not with that of the
        // font selected for text.
        if (m_state.dest == Dest::FontTable) {
            int cp = m_ansiCodePage;
            if (!m_fonts.isEmpty()) {
                const Font &f = m_fonts.last();
                cp = f.codePage > 0 ? f.codePage : (codePageOfCharset(f.charset) > 0 ? codePageOfCharset(f.charset) : cp);
            }
            textChar(decodeByte(b, cp));
            return;
        }
        // Bytes below 0x80 are taken as ASCII and need no table.
        textChar(b < 0x80 ? QChar(char16_t(b)) : decodeByte(b, codePage()));
    }

    void textChar(QChar ch)
    {
        switch (m_state.dest) {
        case Dest::Skip:
            return;
        case Dest::FontTable:
            // Once its semicolon is seen the name is closed, and stray text up to the next \f is
            // dropped.
            if (m_fonts.isEmpty() || m_fontNameDone)
                return;
            if (ch == u';')
                m_fontNameDone = true;
            else
                m_fonts.last().name += ch;
            return;
        case Dest::ColorTable:
            // The semicolon closes an entry: "{\colortbl ;\red255\green0\blue0;}" gives an
            // automatic entry 0 and red as entry 1, the one \cf1 means. A colour without its
            // semicolon is not stored.
            if (ch == u';') {
                m_colors.push_back(m_color);
                m_color = Color();
            }
            return;
        case Dest::Text:
            put(ch);
            return;
        }
    }

    void put(QChar ch)
    {
        // Tested here as well, because a raw tab comes straight from run() without passing
        // textChar().
        if (m_state.dest != Dest::Text)
            return;
        // Characters are joined as long as the format stays equal, so a format word that changes
        // nothing does not split the run.
        if (!m_pending.isEmpty() && !(m_pendingFormat == m_state.chr))
            flush();
        // The format is copied with the first character; the state may have moved on by the time
        // the run is flushed.
        if (m_pending.isEmpty())
            m_pendingFormat = m_state.chr;
        m_pending += ch;
    }

    void paragraph()
    {
        if (m_state.dest != Dest::Text)
            return;
        flush();
        m_sink.paragraphEnd(parFormat());
    }

    ParFormat parFormat() const
    {
        ParFormat p = m_state.par;
        // The numbering is added here because the saved paragraph state does not carry it.
        p.numbering = m_numbering;
        return p;
    }

    // Has to run before anything else is reported to the sink, or a break would overtake the text
    // before it.
    void flush()
    {
        if (m_pending.isEmpty())
            return;
        m_sink.text(m_pending, m_pendingFormat);
        m_pending.clear();
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
    static int hexValue(char c)
    {
        if (isDigit(c))
            return c - '0';
        // Only for a character that passed isHex: setting bit 0x20 makes 'F' into 'f', which gives
        // 15.
        return (c | 0x20) - 'a' + 10;
    }

    const QByteArray &m_data;
    Sink &m_sink;
    Reader &m_reader;
    QVector<Font> &m_fonts;
    QHash<int, int> &m_fontIndex;
    QVector<Color> &m_colors;
    int &m_ansiCodePage;
    int &m_defaultFont;

    State m_state;
    QVector<State> m_stack;
    int m_skip = 0;
    int m_overflow = 0; // groups opened beyond kMaxDepth
    int m_numbering = 0;
    bool m_ended = false;
    ParFormat m_endPar;
    // True until the first \f opens an entry.
    bool m_fontNameDone = true;
    Color m_color;
    QString m_pending;
    CharFormat m_pendingFormat;
};

// Drops all formatting and treats line breaks and paragraph ends alike.
class PlainSink : public Sink {
public:
    void text(const QString &run, const CharFormat &) override { current += run; }
    void paragraphEnd(const ParFormat &) override
    {
        lines << current;
        current.clear();
    }
    void lineBreak() override { paragraphEnd(ParFormat()); }
    QString result()
    {
        // Text after the last break still makes a line, but an empty rest does not, so a closing
        // \par adds no blank line.
        if (!current.isEmpty())
            lines << current;
        return lines.join(QStringLiteral("\r\n"));
    }
    QStringList lines;
    QString current;
};

} // namespace

// The pointer goes into m_fonts, so it holds only until another font is added or the next read()
// begins.
const Font *Reader::font(int n) const
{
    const auto it = m_fontIndex.constFind(n);
    return it == m_fontIndex.constEnd() ? nullptr : &m_fonts[*it];
}

bool Reader::read(const QByteArray &rtf, Sink &sink)
{
    // Cleared before the test, so a refused input leaves no tables from the document before; the
    // sink is not called in that case.
    m_fonts.clear();
    m_fontIndex.clear();
    m_colors.clear();
    m_ansiCodePage = 1252;
    m_defaultFont = 0;
    if (!rtf.startsWith("{\\rtf"))
        return false;
    Parser p(rtf, sink, *this, m_fonts, m_fontIndex, m_colors, m_ansiCodePage, m_defaultFont);
    p.run();
    return true;
}

QString plainText(const QByteArray &rtf)
{
    Reader reader;
    PlainSink sink;
    if (reader.read(rtf, sink))
        return sink.result();
    // Bytes that are not RTF are taken as Windows-1251 text up to the first zero byte, with the
    // lines joined by CR LF as in the RTF case.
    QByteArray bytes = rtf;
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return Win1251::splitLines(Win1251::decode(bytes)).join(QStringLiteral("\r\n"));
}

QChar decodeByte(unsigned char byte, int codePage)
{
    return QChar(tableFor(codePage)[byte]);
}

// Answers 0 for a charset not listed, which callers take as a sign to use the document's page.
int codePageOfCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 2: return 1252;
    case 77: return 10000;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
    }
}

} // namespace Rtf
