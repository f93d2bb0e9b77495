#pragma once
// System users' passwords: salted one-way hashes; a legacy plain value is still recognised.
#include <QString>

namespace Passwords {

// A new salted hash of the password (libsodium's argon2id string form).
QString hash(const QString &password);
bool isHash(const QString &stored);
// True when the stored value (hash or legacy plain text) matches the password.
bool verify(const QString &stored, const QString &password);
// A one-way digest of a text, hex (for values compared across databases).
QString digest(const QString &text);
// The administrator token: a deterministic slow one-way digest (argon2id, its salt derived from the login)
// of the login and the plain password, hex. The same login and password give the same token in every
// database; it reveals the password no more than the salted hash stored beside it does.
QString adminTokenDigest(const QString &login, const QString &password);

} // namespace Passwords
