/*
 * Turns a text into hex digits and back by inverting its bytes and XORing them with two running
 * keys. Both directions start from fresh keys and step them once per byte, which keeps them in
 * step. scramble picks the byte encoding, and a leading mark tells unscramble which one was used.
 */
#include "Scrambler.h"

#include "Win1251.h"

namespace {

// Two running keys; each grows by its step while not above its bound, else restarts.
struct Key {
    quint8 start, step, bound, restart;
    quint8 value;
    explicit Key(quint8 s, quint8 st, quint8 b, quint8 r) : start(s), step(st), bound(b), restart(r), value(s) {}
    // The bound is tested before the step, so the value never wraps: it reaches at most 0xE0 + 7 =
    // 0xE7 for keyA and 0xF0 + 13 = 0xFD for keyB.
    void next() { value = value > bound ? restart : quint8(value + step); }
};

Key keyA() { return Key(0x5A, 7, 0xE0, 0x11); }
Key keyB() { return Key(0xC3, 13, 0xF0, 0x27); }

int digitValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return int(c) - 'A' + 10;
}

} // namespace

namespace Scrambler {

namespace {
const QLatin1Char kUtf8Mark('U');

QString scrambleBytes(const QByteArray &bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    Key a = keyA(), b = keyB();
    QString out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        // First byte 0x41: inverted it is 0xBE, with 0x5A it gives 0xE4, with 0xC3 it gives 0x27,
        // written as "27".
        const quint8 v = quint8(~quint8(ch)) ^ a.value ^ b.value;
        out += QLatin1Char(kHex[v >> 4]);
        out += QLatin1Char(kHex[v & 0x0F]);
        a.next();
        b.next();
    }
    return out;
}

// The bytes of a scrambled text; false for an odd length.
bool unscrambleBytes(const QString &text, QByteArray &plain)
{
    const QByteArray bytes = Win1251::encode(text);
    if (bytes.size() % 2 != 0)
        return false;
    Key a = keyA(), b = keyB();
    plain.clear();
    plain.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const quint8 v = quint8(digitValue(quint8(bytes[i])) * 16 + digitValue(quint8(bytes[i + 1])));
        plain += char(quint8(~v) ^ a.value ^ b.value);
        a.next();
        b.next();
    }
    return true;
}
} // namespace

QString scramble(const QString &text)
{
    if (Win1251::canEncode(text))
        return scrambleBytes(Win1251::encode(text));
    return kUtf8Mark + scrambleBytes(text.toUtf8());
}

QString unscramble(const QString &text)
{
    QByteArray plain;
    // The mark comes off first, because the length check must count digits alone.
    if (text.startsWith(kUtf8Mark))
        return unscrambleBytes(text.mid(1), plain) ? QString::fromUtf8(plain) : QString();
    return unscrambleBytes(text, plain) ? Win1251::decode(plain) : QString();
}

} // namespace Scrambler
