#include "Passwords.h"

#include <QByteArray>
#include <QList>
#include <argon2.h>
#include <sodium.h>

#include <optional>
#include <sys/mman.h>

namespace {
void ensureInit()
{
    static const bool ok = sodium_init() >= 0;
    Q_UNUSED(ok);
}
const QLatin1String kPrefix("$argon2");

// The cost of a new hash: the same passes and memory as libsodium's interactive limits (which the stored
// hashes of one lane were made with, and which the administrator token keeps), in lanes of their own.
constexpr uint32_t kPasses = 2;
constexpr uint32_t kMemoryKiB = 64 * 1024;
constexpr uint32_t kLanes = 4;
constexpr size_t kSaltBytes = 16;
constexpr size_t kTagBytes = 32;
static_assert(kPasses == crypto_pwhash_OPSLIMIT_INTERACTIVE);
static_assert(size_t(kMemoryKiB) * 1024 == crypto_pwhash_MEMLIMIT_INTERACTIVE);
static_assert(kSaltBytes == crypto_pwhash_SALTBYTES);

// The fields of a PHC string "$argon2id$v=19$m=65536,t=2,p=4$<salt>$<tag>" (the version may be missing).
struct Phc {
    argon2_type type = Argon2_id;
    uint32_t version = ARGON2_VERSION_10;
    uint32_t memoryKiB = 0, passes = 0, lanes = 0;
    qsizetype saltBytes = 0, tagBytes = 0;
    QByteArray saltField, tagField;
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

std::optional<uint32_t> number(const QByteArray &field, const char *key)
{
    const QByteArray prefix = QByteArray(key) + '=';
    if (!field.startsWith(prefix))
        return std::nullopt;
    bool ok = false;
    const uint32_t v = field.mid(prefix.size()).toUInt(&ok);
    return ok ? std::optional<uint32_t>(v) : std::nullopt;
}

// The blocks of a hash: in pages of 2 MiB where the system gives them. A check reads its blocks all over its
// memory in an order of the password's, and every page is touched at once by each of the lanes' threads: with
// small pages that is 16,384 faults per check, taken under the process's one memory lock that the rest of
// the start-up needs as well, and a miss of the address cache at most reads.
constexpr size_t kHugePage = size_t(2) << 20;

size_t mappedBytes(size_t bytes)
{
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

int allocateBlocks(uint8_t **memory, size_t bytes)
{
    const size_t len = mappedBytes(bytes);
    // Mapped one page longer, so that a 2 MiB boundary lies within, and trimmed to it.
    void *raw = ::mmap(nullptr, len + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return ARGON2_MEMORY_ALLOCATION_ERROR;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (aligned > start)
        ::munmap(raw, aligned - start);
    if (const size_t tail = kHugePage - (aligned - start); tail > 0)
        ::munmap(reinterpret_cast<void *>(aligned + len), tail);
    ::madvise(reinterpret_cast<void *>(aligned), len, MADV_HUGEPAGE);
    *memory = reinterpret_cast<uint8_t *>(aligned);
    return ARGON2_OK;
}

void freeBlocks(uint8_t *memory, size_t bytes)
{
    ::munmap(memory, mappedBytes(bytes));
}

// A context of the given cost over the blocks above; one thread per lane.
argon2_context contextOf(const QByteArray &password, QByteArray &salt, QByteArray &out, const Phc &cost)
{
    argon2_context ctx{};
    ctx.out = reinterpret_cast<uint8_t *>(out.data());
    ctx.outlen = uint32_t(out.size());
    ctx.pwd = reinterpret_cast<uint8_t *>(const_cast<char *>(password.constData()));
    ctx.pwdlen = uint32_t(password.size());
    ctx.salt = reinterpret_cast<uint8_t *>(salt.data());
    ctx.saltlen = uint32_t(salt.size());
    ctx.t_cost = cost.passes;
    ctx.m_cost = cost.memoryKiB;
    ctx.lanes = cost.lanes;
    ctx.threads = cost.lanes;
    ctx.version = cost.version;
    ctx.allocate_cbk = allocateBlocks;
    ctx.free_cbk = freeBlocks;
    ctx.flags = ARGON2_DEFAULT_FLAGS;
    return ctx;
}

// Unpadded base64 of a PHC string's field, decoded only when it is in its one canonical form.
std::optional<QByteArray> unpadded64(const QByteArray &field)
{
    const auto r = QByteArray::fromBase64Encoding(field, QByteArray::AbortOnBase64DecodingErrors);
    if (!r || r.decoded.toBase64(QByteArray::OmitTrailingEquals) != field)
        return std::nullopt;
    return *r;
}

std::optional<Phc> parse(const QByteArray &s)
{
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
    phc.tagBytes = parts[next + 2].size() * 3 / 4;
    phc.saltField = parts[next + 1];
    phc.tagField = parts[next + 2];
    return phc;
}

// Argon2id, version 1.3, of the program's memory and passes over the given lanes; out is filled whole.
bool runArgon2id(const QByteArray &password, QByteArray &salt, QByteArray &out, uint32_t lanes)
{
    Phc cost;
    cost.version = ARGON2_VERSION_13;
    cost.memoryKiB = kMemoryKiB;
    cost.passes = kPasses;
    cost.lanes = lanes;
    argon2_context ctx = contextOf(password, salt, out, cost);
    return argon2_ctx(&ctx, Argon2_id) == ARGON2_OK;
}
} // namespace

namespace Passwords {

QString hash(const QString &password)
{
    ensureInit();
    QByteArray salt(kSaltBytes, '\0'), tag(kTagBytes, '\0');
    randombytes_buf(salt.data(), size_t(salt.size()));
    if (!runArgon2id(password.toUtf8(), salt, tag, kLanes))
        return QString();
    const QByteArray encoded = "$argon2id$v=19$m=" + QByteArray::number(kMemoryKiB) + ",t=" +
                               QByteArray::number(kPasses) + ",p=" + QByteArray::number(kLanes) + '$' +
                               salt.toBase64(QByteArray::OmitTrailingEquals) + '$' +
                               tag.toBase64(QByteArray::OmitTrailingEquals);
    return QString::fromLatin1(encoded);
}

bool isHash(const QString &stored)
{
    return stored.startsWith(kPrefix);
}

bool verify(const QString &stored, const QString &password)
{
    if (!isHash(stored))
        return stored == password;
    const QByteArray s = stored.toLatin1();
    const std::optional<Phc> phc = parse(s);
    if (!phc)
        return false;
    std::optional<QByteArray> salt = unpadded64(phc->saltField);
    const std::optional<QByteArray> tag = unpadded64(phc->tagField);
    if (!salt || !tag || tag->isEmpty())
        return false;
    const QByteArray p = password.toUtf8();
    QByteArray out(tag->size(), '\0');
    argon2_context ctx = contextOf(p, *salt, out, *phc);
    return argon2_verify_ctx(&ctx, tag->constData(), phc->type) == ARGON2_OK;
}

bool needsRehash(const QString &stored)
{
    if (!isHash(stored))
        return true;
    const std::optional<Phc> phc = parse(stored.toLatin1());
    return !phc || phc->type != Argon2_id || phc->version != ARGON2_VERSION_13 || phc->passes < kPasses ||
           phc->memoryKiB < kMemoryKiB || phc->lanes < kLanes || phc->saltBytes < qsizetype(kSaltBytes) ||
           phc->tagBytes < qsizetype(kTagBytes);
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
    // libsodium's crypto_pwhash of its interactive limits is argon2id, version 1.3, of one lane: the same run
    // over the blocks above.
    QByteArray saltBytes(reinterpret_cast<const char *>(salt), sizeof salt), out(32, '\0');
    if (!runArgon2id(text, saltBytes, out, 1))
        return QString();
    return QString::fromLatin1(out.toHex());
}

} // namespace Passwords
