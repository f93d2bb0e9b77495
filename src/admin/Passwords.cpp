/*
 * Turns passwords into argon2id strings and checks them, and makes hex digests of texts. The
 * prefix of a stored value decides whether it is handled as a hash or as plain text. For a hash,
 * parse splits the string into its fields: verify takes the variant from them, and needsRehash
 * compares them with the present cost. The methods that call libsodium run ensureInit first, and
 * hash and adminTokenDigest report failure as an empty string.
 */
#include "Passwords.h"

#include <QByteArray>
#include <QList>
#include <argon2.h>
#include <sodium.h>

#include <optional>

namespace {
// The static local makes the initialisation run once, even with several threads. sodium_init
// answers 1 when the library is already initialised, so that counts as success too.
void ensureInit()
{
    static const bool ok = sodium_init() >= 0;
    Q_UNUSED(ok);
}
const QLatin1String kPrefix("$argon2");

// The cost of a new hash: the same passes and memory as libsodium's interactive limits (which the stored
// hashes of one lane were made with, and which the administrator token keeps), in lanes of their own.
constexpr uint32_t kPasses = 2;
// In KiB, the unit argon2 takes: 65536 KiB is 64 MiB. libsodium counts in bytes, hence the factor
// 1024 in the check below.
constexpr uint32_t kMemoryKiB = 64 * 1024;
constexpr uint32_t kLanes = 4;
constexpr size_t kSaltBytes = 16;
constexpr size_t kTagBytes = 32;
// These checks stop the build if the cost here and libsodium's limits drift apart.
static_assert(kPasses == crypto_pwhash_OPSLIMIT_INTERACTIVE);
static_assert(size_t(kMemoryKiB) * 1024 == crypto_pwhash_MEMLIMIT_INTERACTIVE);
static_assert(kSaltBytes == crypto_pwhash_SALTBYTES);

// The fields of a PHC string "$argon2id$v=19$m=65536,t=2,p=4$<salt>$<tag>" (the version may be missing).
struct Phc {
    argon2_type type = Argon2_id;
    // This default stands when the string has no version field, which marks the older format.
    uint32_t version = ARGON2_VERSION_10;
    uint32_t memoryKiB = 0, passes = 0, lanes = 0;
    qsizetype saltBytes = 0, tagBytes = 0;
};

std::optional<argon2_type> typeOf(const QByteArray &name)
{
    if (name == "argon2id")
        return Argon2_id;
    if (name == "argon2i")
        return Argon2_i;
    if (name == "argon2d")
        return Argon2_d;
    return std::nullopt;
}

// Reads one "key=value" field: "m=65536" with key "m" gives 65536. Another key, a non-number or a
// value beyond 32 bits gives nothing.
std::optional<uint32_t> number(const QByteArray &field, const char *key)
{
    const QByteArray prefix = QByteArray(key) + '=';
    if (!field.startsWith(prefix))
        return std::nullopt;
    bool ok = false;
    const uint32_t v = field.mid(prefix.size()).toUInt(&ok);
    return ok ? std::optional<uint32_t>(v) : std::nullopt;
}

std::optional<Phc> parse(const QByteArray &s)
{
    // The leading '$' makes the first part empty. A string with a version splits into six parts,
    // one without into five.
    QList<QByteArray> parts = s.split('$');
    if (parts.size() != 5 && parts.size() != 6)
        return std::nullopt;
    if (!parts[0].isEmpty())
        return std::nullopt;
    Phc phc;
    const std::optional<argon2_type> type = typeOf(parts[1]);
    if (!type)
        return std::nullopt;
    phc.type = *type;
    // Index of the cost field: 2 without a version, 3 with one. Salt and tag follow it.
    int next = 2;
    if (parts.size() == 6) {
        const std::optional<uint32_t> v = number(parts[2], "v");
        if (!v)
            return std::nullopt;
        phc.version = *v;
        next = 3;
    }
    const QList<QByteArray> cost = parts[next].split(',');
    if (cost.size() != 3)
        return std::nullopt;
    const std::optional<uint32_t> m = number(cost[0], "m"), t = number(cost[1], "t"), p = number(cost[2], "p");
    if (!m || !t || !p)
        return std::nullopt;
    phc.memoryKiB = *m;
    phc.passes = *t;
    phc.lanes = *p;
    // Unpadded base64: four characters hold three bytes.
    phc.saltBytes = parts[next + 1].size() * 3 / 4;
    // Integer division drops the partial byte: a 22-character salt gives 66 / 4 = 16 bytes, a
    // 43-character tag 129 / 4 = 32.
    phc.tagBytes = parts[next + 2].size() * 3 / 4;
    return phc;
}
} // namespace

namespace Passwords {

// The random salt makes two hashes of one password differ, so a password can only be checked with
// verify, not by comparing strings. A caller must test for the empty result before storing it.
QString hash(const QString &password)
{
    ensureInit();
    const QByteArray p = password.toUtf8();
    unsigned char salt[kSaltBytes];
    randombytes_buf(salt, sizeof salt);
    // At the present cost the encoded string takes 97 characters and a terminating zero, well
    // within this buffer.
    char out[256];
    if (argon2id_hash_encoded(kPasses, kMemoryKiB, kLanes, p.constData(), size_t(p.size()), salt, sizeof salt,
                              kTagBytes, out, sizeof out) != ARGON2_OK)
        return QString();
    return QString::fromLatin1(out);
}

bool isHash(const QString &stored)
{
    return stored.startsWith(kPrefix);
}

// A hash is recomputed with the cost written in its own string, so hashes made with other costs
// still match. One that cannot be parsed matches no password.
bool verify(const QString &stored, const QString &password)
{
    if (!isHash(stored))
        return stored == password;
    const QByteArray s = stored.toLatin1();
    const std::optional<Phc> phc = parse(s);
    if (!phc)
        return false;
    const QByteArray p = password.toUtf8();
    return argon2_verify(s.constData(), p.constData(), size_t(p.size()), phc->type) == ARGON2_OK;
}

// True for a plain value, an unreadable hash, or one below the present cost in at least one field.
// A string with p=1 qualifies even at equal memory and passes, since 1 < 4; a costlier hash is
// left alone.
bool needsRehash(const QString &stored)
{
    if (!isHash(stored))
        return true;
    const std::optional<Phc> phc = parse(stored.toLatin1());
    return !phc || phc->type != Argon2_id || phc->version != ARGON2_VERSION_13 || phc->passes < kPasses ||
           phc->memoryKiB < kMemoryKiB || phc->lanes < kLanes || phc->saltBytes < qsizetype(kSaltBytes) ||
           phc->tagBytes < qsizetype(kTagBytes);
}

// No key and no salt go in, so equal texts give equal digests everywhere. The 32 bytes come out as
// 64 hex characters.
QString digest(const QString &text)
{
    ensureInit();
    const QByteArray t = text.toUtf8();
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char *>(t.constData()),
                       static_cast<unsigned long long>(t.size()), nullptr, 0);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(out), sizeof out).toHex());
}

// Changing the salt text, the separator or the cost changes every token, and those already stored
// would no longer match.
QString adminTokenDigest(const QString &login, const QString &password)
{
    ensureInit();
    const QByteArray saltSource = QByteArrayLiteral("vantrel administrator token|") + login.toUtf8();
    unsigned char salt[crypto_pwhash_SALTBYTES];
    // Hashing brings a login of whatever length to exactly the 16 bytes the salt needs.
    crypto_generichash(salt, sizeof salt, reinterpret_cast<const unsigned char *>(saltSource.constData()),
                       static_cast<unsigned long long>(saltSource.size()), nullptr, 0);
    const QByteArray text = login.toUtf8() + '|' + password.toUtf8();
    unsigned char out[32];
    // This fails mainly when the memory for the hash cannot be allocated.
    if (crypto_pwhash(out, sizeof out, text.constData(), static_cast<unsigned long long>(text.size()), salt,
                      crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        return QString();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(out), sizeof out).toHex());
}

} // namespace Passwords
