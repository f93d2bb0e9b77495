#include "Scrambler.h"

#include "Win1251.h"

namespace {

// Two running keys; each grows by its step while not above its bound, else restarts.
struct Key {
    quint8 start, step, bound, restart;
    quint8 value;
    explicit Key(quint8 s, quint8 st, quint8 b, quint8 r) : start(s), step(st), bound(b), restart(r), value(s) {}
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

QString scramble(const QString &text)
{
    static const char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = Win1251::encode(text);
    Key a = keyA(), b = keyB();
    QString out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        const quint8 v = quint8(~quint8(ch)) ^ a.value ^ b.value;
        out += QLatin1Char(kHex[v >> 4]);
        out += QLatin1Char(kHex[v & 0x0F]);
        a.next();
        b.next();
    }
    return out;
}

QString unscramble(const QString &text)
{
    const QByteArray bytes = Win1251::encode(text);
    if (bytes.size() % 2 != 0)
        return QString();
    Key a = keyA(), b = keyB();
    QByteArray plain;
    plain.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const quint8 v = quint8(digitValue(quint8(bytes[i])) * 16 + digitValue(quint8(bytes[i + 1])));
        plain += char(quint8(~v) ^ a.value ^ b.value);
        a.next();
        b.next();
    }
    return Win1251::decode(plain);
}

} // namespace Scrambler
