/*
 * Turns passwords into fields that can stand in the server list file, and such fields back into
 * passwords. protect() puts the text into the secret store and returns a reference to it, reveal()
 * follows the reference, and forget() removes the entry behind it. load() and save() move whole
 * lines and leave the fields as they are, so protectPlainFields() has to run between them for
 * older plain passwords to be converted.
 */
#include "ServerList.h"

#include "DbChooser.h"
#include "ProgramDir.h"
#include "SecretStore.h"
#include "Win1251.h"

#include <QFile>
#include <QUuid>

namespace ServerList {

namespace {
const QString kSecret = QStringLiteral("@secret:");
const QString kNotKept = QStringLiteral("@ask");
} // namespace

QString filePath() { return ProgramDir::file(QStringLiteral("vantrel.dsl")); }

QStringList load(const QString &path)
{
    QStringList lines;
    if (!QFile::exists(path) || !Win1251::readLines(path, lines))
        return {};
    return lines;
}

bool save(const QString &path, const QStringList &lines) { return Win1251::writeLines(path, lines, 0600); }

QString protect(const QString &password, const QString &label, Kept *kept)
{
    if (password.isEmpty()) {
        if (kept)
            *kept = Kept::Nothing;
        return QString();
    }
    // Each call makes a new key, so a changed password doesn't overwrite its earlier entry; that
    // one stays until forget() gets the old field.
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (SecretStore::store(key, label, password)) {
        if (kept)
            *kept = Kept::Secret;
        return kSecret + key;
    }
    if (kept)
        *kept = Kept::NotKept;
    return kNotKept;
}

std::optional<QString> reveal(const QString &field)
{
    // An empty field is a known, empty password, which differs from nullopt, where the user has to
    // be asked.
    if (field.isEmpty())
        return QString();
    if (field == kNotKept)
        return std::nullopt;
    if (field.startsWith(kSecret))
        return SecretStore::lookup(field.mid(kSecret.size()));
    return field;
}

bool isPlain(const QString &field) { return !field.isEmpty() && field != kNotKept && !field.startsWith(kSecret); }

bool protectPlainFields(QStringList &lines)
{
    bool changed = false;
    for (QString &line : lines) {
        DbChooser::Server s = DbChooser::parseLine(line);
        if (!isPlain(s.password))
            continue;
        s.password = protect(s.password, s.name);
        line = DbChooser::lineText(s);
        changed = true;
    }
    return changed;
}

bool fieldsFit(const QString &name, const QString &host, const QString &port, const QString &login,
               const QString &password)
{
    auto breaks = [](const QString &t) { return t.contains(u'\r') || t.contains(u'\n'); };
    // A host typed as "db|3306" is refused, because its second half would land in the port's
    // place. The password is checked for line breaks alone.
    for (const QString *f : {&name, &host, &port, &login})
        if (f->contains(u'|') || breaks(*f))
            return false;
    return !breaks(password);
}

// Fields without the reference prefix (empty, not kept or plain) have no entry, so nothing happens
// for them.
void forget(const QString &field)
{
    if (field.startsWith(kSecret))
        SecretStore::clear(field.mid(kSecret.size()));
}

} // namespace ServerList
