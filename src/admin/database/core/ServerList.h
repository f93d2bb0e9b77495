#pragma once
// The server list file vantrel.dsl: one server a line, "name|host|port|login|password". The password field
// never holds the password: it names the entry of the desktop's secret service that keeps it, or says that
// it was not kept and is asked for when the server is used. A plain field of an older list is read as the
// password and written protected the next time the list is saved.
#include <QString>
#include <QStringList>
#include <optional>

namespace ServerList {

// The program folder's vantrel.dsl.
QString filePath();
// The lines of the file; empty when it is missing.
QStringList load(const QString &path);
// Writes the lines (CR LF, Windows-1251, mode 0600) through a temporary file; false when it failed.
bool save(const QString &path, const QStringList &lines);

enum class Kept { Nothing, Secret, NotKept };
// The field for a password typed by the user: empty for an empty password, the secret service's entry, or
// the not-kept mark when there is no service. kept tells which.
QString protect(const QString &password, const QString &label, Kept *kept = nullptr);
// The password a field stands for; nullopt when it must be asked for (not kept, or the entry is gone).
std::optional<QString> reveal(const QString &field);
// Whether the field is an older plain password.
bool isPlain(const QString &field);
// Rewrites every plain password field of the lines protected; true when a line changed.
bool protectPlainFields(QStringList &lines);
// Whether typed fields keep their places in a line: name, host, port and login hold no "|", and no field a
// line break (the password field itself is never the typed text).
bool fieldsFit(const QString &name, const QString &host, const QString &port, const QString &login,
               const QString &password);
// Forgets the secret entry a field names (a server deleted or changed).
void forget(const QString &field);

} // namespace ServerList
