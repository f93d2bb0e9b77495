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

QString adminTokenDigest(const QString &login, const QString &password)
{
    ensureInit();
    const QByteArray saltSource = QByteArrayLiteral("vantrel administrator token|") + login.toUtf8();
    unsigned char salt[crypto_pwhash_SALTBYTES];
    crypto_generichash(salt, sizeof salt, reinterpret_cast<const unsigned char *>(saltSource.constData()),
                       static_cast<unsigned long long>(saltSource.size()), nullptr, 0);
    const QByteArray text = login.toUtf8() + '|' + password.toUtf8();
    unsigned char out[32];
    if (crypto_pwhash(out, sizeof out, text.constData(), static_cast<unsigned long long>(text.size()), salt,
                      crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        return QString();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(out), sizeof out).toHex());
}

} // namespace Passwords
