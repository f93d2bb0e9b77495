/*
 * Converts between a QTextDocument and RTF. Writer walks the blocks and their fragments, gathering
 * fonts and colours as it meets them, and puts the tables in front of the body at the end.
 * DocumentSink goes the other way: the Reader calls it with runs and paragraph ends, and it
 * inserts them through one cursor. It looks fonts and colours up in that same Reader, whose tables
 * fill while the parse goes on. Both directions share the limits below and the scale of 15 twips
 * to a pixel.
 */
#include "RtfDocument.h"

#include "RtfReader.h"
#include "Win1251.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <algorithm>
#include <cmath>

namespace Rtf {

namespace {

// Bounds of what a document takes from a file: RTF allows indents up to 22 inches and sizes to 1638 points.
constexpr int kMaxIndentTwips = 31680;
// In half-points, the unit of \fs: 1638 * 2.
constexpr int kMaxHalfPoints = 3276;

// The reverse of Win1251::decode for bytes 0x80 to 0xFF, built once on first use. It relies on
// decode giving one UTF-16 unit per byte, since the result is indexed by byte.
const QHash<char16_t, unsigned char> &win1251Bytes()
{
    static const QHash<char16_t, unsigned char> map = [] {
        QHash<char16_t, unsigned char> m;
        QByteArray all(128, '\0');
        for (int i = 0; i < 128; ++i)
            all[i] = static_cast<char>(0x80 + i);
        const QString s = Win1251::decode(all);
        for (int i = 0; i < 128; ++i)
            m.insert(s[i].unicode(), static_cast<unsigned char>(0x80 + i));
        return m;
    }();
    return map;
}

void appendHex(QByteArray &out, unsigned char b)
{
    static const char digits[] = "0123456789abcdef";
    out += "\\'";
    out += digits[b >> 4];
    out += digits[b & 15];
}

// Text as RTF body characters.
void appendText(QByteArray &out, QStringView text)
{
    const auto &bytes = win1251Bytes();
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        // These three are RTF syntax and would open a group, close one or start a control word if
        // written bare.
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == u'\t') {
            // The space ends the control word and is swallowed by the reader; without it, a
            // following letter would become part of the word.
            out += "\\tab ";
        } else if (c == 0x2028 || c == u'\n' || c == u'\r' || c == 0x2029) {
            // Qt keeps a line break inside a paragraph as U+2028, and DocumentSink::lineBreak puts
            // the same character back.
            out += "\\line ";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            // control characters carry no text
        } else if (c == 0xA0) {
            // Tested before the table lookup, which could otherwise write the no-break space as a
            // hex byte.
            out += "\\~";
        } else if (auto it = bytes.constFind(c); it != bytes.constEnd()) {
            appendHex(out, *it);
        } else {
            out += "\\u";
            out += QByteArray::number(c > 32767 ? int(c) - 65536 : int(c));
            out += '?';
        }
    }
}

// The list of families comes first, then the older single-family property, then the document's
// font, so a fragment without a font of its own still gets a name.
QString familyOf(const QTextCharFormat &f, const QTextDocument &doc)
{
    if (f.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList names = f.property(QTextFormat::FontFamilies).toStringList();
        if (!names.isEmpty() && !names.first().isEmpty())
            return names.first();
    }
    if (f.hasProperty(QTextFormat::FontFamily) && !f.stringProperty(QTextFormat::FontFamily).isEmpty())
        return f.stringProperty(QTextFormat::FontFamily);
    return doc.defaultFont().family();
}

double pointSizeOf(const QTextCharFormat &f, const QTextDocument &doc)
{
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        return f.fontPointSize();
    // pointSizeF() is -1 for a font sized in pixels, hence the fallback of 12.
    const double d = doc.defaultFont().pointSizeF();
    return d > 0 ? d : 12.0;
}

// 96 pixels make 1440 twips, one inch, so the limit of 31680 is reached at 2112 pixels.
int twips(double pixels) { return std::clamp<int>(static_cast<int>(std::lround(pixels * kTwipsPerPixel)), -kMaxIndentTwips, kMaxIndentTwips); }

// Used for one run() only, because the font and colour lists keep growing with the body.
class Writer {
public:
    // The default font takes entry 0, which \deff0 in the header names.
    explicit Writer(const QTextDocument &doc) : m_doc(doc) { m_fonts << doc.defaultFont().family(); }

    QByteArray run()
    {
        // The body is written first: only then are all the fonts and colours known that the tables
        // before it must list.
        QByteArray body;
        body.reserve(m_doc.characterCount() + 64);
        for (QTextBlock b = m_doc.begin(); b.isValid(); b = b.next()) {
            paragraph(body, b);
            // \par separates paragraphs and does not end the last one; one more would add an empty
            // paragraph at each save and load.
            if (b.next().isValid())
                body += "\\par\r\n";
        }
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i) {
            // Charset 204 stands for code page 1251 and matches the hex bytes of appendText. Our
            // reader prefers a font's charset to \ansicpg, so both have to agree.
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset204 ";
            QString name = m_fonts[i];
            // A semicolon ends the name in the font table, so it cannot be part of one.
            name.replace(u';', u' ');
            appendText(out, name);
            out += ";}";
        }
        out += "}";
        if (!m_colors.isEmpty()) {
            // The lone semicolon is entry 0, the automatic colour, so m_colors[0] becomes \cf1.
            out += "{\\colortbl ;";
            for (QRgb c : m_colors)
                out += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) + "\\blue" +
                       QByteArray::number(qBlue(c)) + ';';
            out += '}';
        }
        out += "\r\n";
        out += body;
        out += "}\r\n";
        return out;
    }

private:
    void paragraph(QByteArray &out, const QTextBlock &b)
    {
        const QTextBlockFormat bf = b.blockFormat();
        // \pard clears what the previous paragraph set, including the reader's numbering, so it
        // must come before the list group.
        out += "\\pard";
        if (QTextList *list = b.textList()) {
            const auto style = list->format().style();
            const bool numbers = style == QTextListFormat::ListDecimal || style == QTextListFormat::ListLowerAlpha ||
                                 style == QTextListFormat::ListUpperAlpha || style == QTextListFormat::ListLowerRoman ||
                                 style == QTextListFormat::ListUpperRoman;
            // Readers that do not know \pn skip the group because of \*. Every numbered style is
            // written as \pndec, so letters and Roman numerals load as decimal numbers.
            out += numbers ? "{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent0{\\pntxta.}}"
                           : "{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}}";
        }
        switch (bf.alignment() & Qt::AlignHorizontal_Mask) {
        case Qt::AlignHCenter: out += "\\qc"; break;
        case Qt::AlignRight: out += "\\qr"; break;
        case Qt::AlignJustify: out += "\\qj"; break;
        default: out += "\\ql"; break;
        }
        // The block's indent steps are folded into the margin: one step of 40 pixels gives \li600
        // and loads as a left margin of 40.
        const double left = bf.leftMargin() + bf.indent() * m_doc.indentWidth();
        if (const int li = twips(left))
            out += "\\li" + QByteArray::number(li);
        if (const int ri = twips(bf.rightMargin()))
            out += "\\ri" + QByteArray::number(ri);
        if (const int fi = twips(bf.textIndent()))
            out += "\\fi" + QByteArray::number(fi);
        out += ' ';
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid() || frag.length() == 0)
                continue;
            run(out, frag.charFormat(), frag.text());
        }
    }

    // Each run is a group of its own, so its formatting ends at the closing brace and only what is
    // switched on needs writing.
    void run(QByteArray &out, const QTextCharFormat &f, const QString &text)
    {
        out += "{\\f" + QByteArray::number(fontIndex(familyOf(f, m_doc)));
        // 10.5 points become \fs21; the lower bound of 1 keeps tiny sizes from rounding to 0.
        out += "\\fs" + QByteArray::number(std::clamp<long>(std::lround(pointSizeOf(f, m_doc) * 2), 1, kMaxHalfPoints));
        // RTF knows only bold or not: DemiBold and heavier count as bold and load as QFont::Bold.
        if (f.fontWeight() >= QFont::DemiBold)
            out += "\\b";
        if (f.fontItalic())
            out += "\\i";
        if (f.fontUnderline())
            out += "\\ul";
        if (f.fontStrikeOut())
            out += "\\strike";
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            out += "\\cf" + QByteArray::number(colorIndex(f.foreground().color()));
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            out += "\\highlight" + QByteArray::number(colorIndex(f.background().color()));
        // Without this space, a text starting with a digit would run into the last number: \fs24
        // and "5" would read as \fs245.
        out += ' ';
        appendText(out, text);
        out += '}';
    }

    int fontIndex(const QString &family)
    {
        int i = m_fonts.indexOf(family);
        if (i < 0) {
            m_fonts << family;
            i = int(m_fonts.size()) - 1;
        }
        return i;
    }

    int colorIndex(const QColor &c)
    {
        // Alpha is forced to opaque, so colours that differ only in transparency share one entry.
        const QRgb v = c.rgb() | 0xFF000000u;
        int i = int(m_colors.indexOf(v));
        if (i < 0) {
            m_colors << v;
            i = int(m_colors.size()) - 1;
        }
        return i + 1; // entry 0 is the automatic colour
    }

    const QTextDocument &m_doc;
    QStringList m_fonts;
    QList<QRgb> m_colors;
};

// Text goes into the current block at once, but the block's format is applied when the paragraph
// ends, as RTF may change it until then.
class DocumentSink : public Sink {
public:
    DocumentSink(QTextDocument &doc, const Reader &reader) : m_doc(doc), m_reader(reader), m_cursor(&doc) {}

    void text(const QString &run, const CharFormat &format) override { m_cursor.insertText(run, charFormat(format)); }

    void lineBreak() override { m_cursor.insertText(QString(QChar::LineSeparator)); }

    void paragraphEnd(const ParFormat &format) override
    {
        applyParagraph(format);
        // The new block starts with a copy of this one's format; applyParagraph replaces it when
        // that block ends in turn.
        m_cursor.insertBlock();
    }

    void end(const ParFormat &format) override { applyParagraph(format); }

private:
    QTextCharFormat charFormat(const CharFormat &f)
    {
        QTextCharFormat c;
        // A negative number means that no \f was seen, so the \deff font applies.
        const int n = f.font >= 0 ? f.font : m_reader.defaultFont();
        if (const Font *font = m_reader.font(n); font && !font->name.trimmed().isEmpty())
            c.setFontFamilies({font->name.trimmed()});
        c.setFontPointSize(std::clamp(f.halfPoints, 1, kMaxHalfPoints) / 2.0);
        c.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
        c.setFontItalic(f.italic);
        c.setFontUnderline(f.underline);
        c.setFontStrikeOut(f.strike);
        if (const Color *col = color(f.color))
            c.setForeground(QColor(col->red, col->green, col->blue));
        if (const Color *col = color(f.background))
            c.setBackground(QColor(col->red, col->green, col->blue));
        return c;
    }

    // Null for the automatic colour and for indexes outside the table; the caller then sets no
    // brush, and a later save writes no \cf or \highlight for it.
    const Color *color(int index) const
    {
        const auto &colors = m_reader.colors();
        if (index <= 0 || index >= colors.size() || colors[index].automatic)
            return nullptr;
        return &colors[index];
    }

    static double pixels(int twipsValue)
    {
        return std::clamp(twipsValue, -kMaxIndentTwips, kMaxIndentTwips) / kTwipsPerPixel;
    }

    void applyParagraph(const ParFormat &p)
    {
        QTextBlockFormat bf;
        switch (p.align) {
        case Align::Center: bf.setAlignment(Qt::AlignHCenter); break;
        case Align::Right: bf.setAlignment(Qt::AlignRight); break;
        case Align::Justify: bf.setAlignment(Qt::AlignJustify); break;
        case Align::Left: bf.setAlignment(Qt::AlignLeft); break;
        }
        bf.setLeftMargin(pixels(p.leftIndent));
        bf.setRightMargin(pixels(p.rightIndent));
        bf.setTextIndent(pixels(p.firstIndent));
        m_cursor.setBlockFormat(bf);
        const QTextBlock block = m_cursor.block();
        // A block made by insertBlock can still belong to its predecessor's list, so it is taken
        // out before its own numbering is looked at.
        if (QTextList *old = block.textList())
            old->remove(block);
        // Forgetting the list here makes the next numbered paragraph start a new one, counting
        // from the beginning.
        if (p.numbering == 0) {
            m_list = nullptr;
            return;
        }
        // Neighbouring paragraphs of one kind share a list, so their numbers run on; a change from
        // bullets to numbers starts another.
        if (m_list && m_listKind == p.numbering) {
            m_list->add(block);
            return;
        }
        QTextListFormat lf;
        lf.setStyle(p.numbering == 2 ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
        lf.setIndent(1);
        m_list = m_cursor.createList(lf);
        m_listKind = p.numbering;
    }

    QTextDocument &m_doc;
    const Reader &m_reader;
    QTextCursor m_cursor;
    QTextList *m_list = nullptr;
    int m_listKind = 0;
};

} // namespace

QByteArray writeDocument(const QTextDocument &doc)
{
    return Writer(doc).run();
}

bool readDocument(const QByteArray &rtf, QTextDocument &doc)
{
    // Tested before the document is touched, which keeps it unchanged when the bytes are refused.
    if (!rtf.startsWith("{\\rtf"))
        return false;
    const bool undo = doc.isUndoRedoEnabled();
    // Switching undo off also empties the undo stack, so earlier steps cannot be undone into the
    // loaded text.
    doc.setUndoRedoEnabled(false);
    doc.clear();
    Reader reader;
    DocumentSink sink(doc, reader);
    reader.read(rtf, sink);
    doc.setUndoRedoEnabled(undo);
    return true;
}

} // namespace Rtf
