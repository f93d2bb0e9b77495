#include "Passwords.h"

#include <sodium.h>

namespace {
void ensureInit()
{
    static const bool ok = sodium_init() >= 0;
    Q_UNUSED(ok);
}
const QLatin1String kPrefix("$argon2");
} // namespace

namespace Passwords {

QString hash(const QString &password)
{
    ensureInit();
    const QByteArray p = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, p.constData(), static_cast<unsigned long long>(p.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool isHash(const QString &stored)
{
    return stored.startsWith(kPrefix);
}

bool verify(const QString &stored, const QString &password)
{
    if (!isHash(stored))
        return stored == password;
    ensureInit();
    const QByteArray s = stored.toLatin1();
    const QByteArray p = password.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), p.constData(), static_cast<unsigned long long>(p.size())) == 0;
}

QString digest(const QString &text)
{
    ensureInit();
    const QByteArray t = text.toUtf8();
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char *>(t.constData()),
                       static_cast<unsigned long long>(t.size()), nullptr, 0);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(out), sizeof out).toHex());
}

} // namespace Passwords
