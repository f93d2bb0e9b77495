#pragma once
// System users' passwords: salted one-way hashes; a legacy plain value is still recognised.
#include <QString>

namespace Passwords {

// A new salted hash of the password: argon2id in its PHC string form, with the current cost (2 passes over
// 64 MiB) in 4 lanes computed on 4 threads.
QString hash(const QString &password);
bool isHash(const QString &stored);
// True when the stored value (hash or legacy plain text) matches the password. A hash is checked with the
// cost and lanes written in it, so every earlier hash (one lane) still verifies.
bool verify(const QString &stored, const QString &password);
// True when the stored value is not a hash of hash()'s kind at least as strong: a legacy plain value, another
// variant or version, fewer passes, less memory, fewer lanes or a shorter salt or tag. A matching password
// then gets a new hash.
bool needsRehash(const QString &stored);
// A one-way digest of a text, hex (for values compared across databases).
QString digest(const QString &text);
// The administrator token: a deterministic slow one-way digest (argon2id, its salt derived from the login)
// of the login and the plain password, hex. The same login and password give the same token in every
// database; it reveals the password no more than the salted hash stored beside it does.
QString adminTokenDigest(const QString &login, const QString &password);

} // namespace Passwords
