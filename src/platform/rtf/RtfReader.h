#pragma once
// Reading RTF: a tokenizer and a group/destination state machine that hands runs of text with their
// character and paragraph formats to a sink. The plain-text sink serves searching; a document sink can
// build a rich text document from the same events.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

namespace Rtf {

struct CharFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int font = -1;       // index into the font table; -1 = the default font
    int halfPoints = 24; // \fs
    int color = 0;       // index into the colour table; 0 = automatic
    int background = 0;  // index into the colour table; 0 = none
    bool operator==(const CharFormat &o) const = default;
};

enum class Align { Left, Center, Right, Justify };

struct ParFormat {
    Align align = Align::Left;
    int leftIndent = 0; // twips
    int rightIndent = 0;
    int firstIndent = 0;
    int numbering = 0;  // 0 none, 1 bullets (\pnlvlblt, \lsN), 2 numbers (\pnlvlbody)
    bool operator==(const ParFormat &o) const = default;
};

struct Font {
    int number = 0;    // \fN
    QString name;
    int charset = -1;  // \fcharsetN; -1 = not given
    int codePage = 0;  // \cpgN; 0 = from the charset
};

struct Color {
    int red = 0, green = 0, blue = 0;
    bool automatic = true; // an empty entry
};

class Sink {
public:
    virtual ~Sink() = default;
    // A run of text in one format (no line breaks inside).
    virtual void text(const QString &run, const CharFormat &format) = 0;
    // The end of a paragraph (\par, \row, \sect, \page) with the paragraph's format.
    virtual void paragraphEnd(const ParFormat &format) = 0;
    // A line break inside a paragraph (\line).
    virtual void lineBreak() { paragraphEnd(ParFormat()); }
    // The end of the document, with the format of its last paragraph (the one without a \par).
    virtual void end(const ParFormat &) {}
};

class Reader {
public:
    // Reads a whole document; false when the bytes do not begin with "{\rtf" (nothing is sent to the sink).
    // A NUL byte ends the document; unbalanced groups end at the end of the bytes. Any bytes are read as far
    // as they go in time linear in their length: groups deeper than kMaxDepth share the state of that level.
    bool read(const QByteArray &rtf, Sink &sink);

    const QVector<Font> &fonts() const { return m_fonts; }
    const QVector<Color> &colors() const { return m_colors; }
    // The font with number n (\fN); null when the table has none.
    const Font *font(int n) const;
    int defaultCodePage() const { return m_ansiCodePage; }
    int defaultFont() const { return m_defaultFont; }
    static constexpr int kMaxDepth = 200;

private:
    QVector<Font> m_fonts;
    QVector<Color> m_colors;
    QHash<int, int> m_fontIndex; // \fN -> index in m_fonts (the first entry of a number)
    int m_ansiCodePage = 1252;
    int m_defaultFont = 0;
};

// The plain text of a document: its paragraphs (and \line breaks) joined by CR LF; tabs stay tabs.
// Bytes that are not RTF are taken as Windows-1251 text with their line breaks made CR LF.
QString plainText(const QByteArray &rtf);

// A byte of a code page as a character (1251 and 1252 built in; other single-byte code pages through
// Qt's converters when present, else as 1252).
QChar decodeByte(unsigned char byte, int codePage);
// The Windows code page of an RTF \fcharset; 0 when it names none (the document default applies).
int codePageOfCharset(int charset);

} // namespace Rtf
