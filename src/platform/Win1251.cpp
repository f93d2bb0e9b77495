#include "Win1251.h"

#include <QFile>
#include <QSaveFile>
#include <array>
#include <sys/stat.h>

namespace {

constexpr std::array<char16_t, 128> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// The byte of every character up to the highest the code page holds; 0 where it holds none. Filled from the
// end, so that a character listed twice keeps its first byte.
constexpr char16_t kHighest = 0x2122;
constexpr std::array<unsigned char, kHighest + 1> kBytes = [] {
    std::array<unsigned char, kHighest + 1> bytes{};
    for (int i = 127; i >= 0; --i)
        bytes[kHigh[size_t(i)]] = static_cast<unsigned char>(0x80 + i);
    return bytes;
}();

int byteOf(char16_t c)
{
    if (c < 0x80)
        return c;
    const int b = c <= kHighest ? kBytes[c] : 0;
    return b ? b : -1;
}

} // namespace

namespace Win1251 {

QString decode(const QByteArray &bytes)
{
    QString out;
    out.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = QChar(b < 0x80 ? char16_t(b) : kHigh[b - 0x80]);
    }
    return out;
}

QByteArray encode(const QString &text)
{
    QByteArray out;
    out.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = byteOf(text[i].unicode());
        out[i] = static_cast<char>(b < 0 ? '?' : b);
    }
    return out;
}

bool canEncode(const QString &text)
{
    for (QChar c : text)
        if (byteOf(c.unicode()) < 0)
            return false;
    return true;
}

QStringList splitLines(const QString &text)
{
    // One pass over the text: each line is cut out whole, not built up character by character.
    QStringList lines;
    const QChar *d = text.constData();
    const qsizetype n = text.size();
    qsizetype from = 0;
    for (qsizetype i = 0; i < n; ++i)
        if (d[i] == u'\r' || d[i] == u'\n') {
            lines << text.mid(from, i - from);
            if (d[i] == u'\r' && i + 1 < n && d[i + 1] == u'\n')
                ++i;
            from = i + 1;
        }
    if (from < n)
        lines << text.mid(from);
    return lines;
}

QByteArray joinLines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines) {
        out += encode(l);
        out += "\r\n";
    }
    return out;
}

bool readLines(const QString &path, QStringList &lines)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    lines = splitLines(decode(f.readAll()));
    return true;
}

bool writeLines(const QString &path, const QStringList &lines, int mode)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray data = joinLines(lines);
    if (f.write(data) != data.size())
        return false;
    if (mode != 0)
        ::fchmod(f.handle(), static_cast<mode_t>(mode));
    return f.commit();
}

} // namespace Win1251
