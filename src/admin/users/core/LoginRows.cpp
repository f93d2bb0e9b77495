/*
 * Gathers the task_users rows that a login name may match, either from the insert statements of a
 * package member or from a small text file. fromPackage unpacks the member and hands its text to
 * fromMember, which parses each statement with InsertReader and keeps the matching rows by uid;
 * writeCache and readCache share one line format. Reading is all or nothing: one malformed
 * statement or line gives nullopt, whereas an empty vector from fromMember means that the text was
 * read and no row matched.
 */
#include "LoginRows.h"

#include "NewDatabase.h"
#include "Win1251.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LoginRows {

namespace {
const QByteArray kCacheHeader = "vantrel login rows 1";
constexpr qint64 kCacheMaxBytes = 64 * 1024;

// Base64 holds neither blanks nor line feeds, so a login containing them cannot break the format
// that readCache splits at both.
QByteArray encoded(const QString &s)
{
    return s.toUtf8().toBase64();
}

std::optional<QString> decoded(const QByteArray &b)
{
    // Without the abort flag Qt skips invalid characters, and a damaged field would decode to some
    // other text.
    const auto r = QByteArray::fromBase64Encoding(b, QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return std::nullopt;
    return QString::fromUtf8(*r);
}

// A value of an insert statement: NULL, or its text (quoted or bare).
struct Value {
    // Set only for the bare word; a quoted 'null' is ordinary text.
    bool null = false;
    QString text;
};

// Reads the statement "insert into <table> (<columns>) values (<values>)[,(<values>)...]".
class InsertReader {
public:
    explicit InsertReader(const QString &s) : m_s(s) {}

    // Descends through the statement with one cursor, m_i. For "insert into t (A,b) values
    // (1,'x'),(2,null);" it gives table t, columns a and b, and two tuples. The outputs fill as it
    // goes, so after false they may hold a part.
    bool read(QString &table, QStringList &columns, std::vector<std::vector<Value>> &tuples)
    {
        if (!word(u"insert") || !word(u"into"))
            return false;
        table = name();
        if (table.isEmpty() || !take(u'('))
            return false;
        do {
            const QString c = name();
            if (c.isEmpty())
                return false;
            // Lower case, because fromMember looks the columns up by exact lower-case names.
            columns << c.toLower();
        } while (take(u','));
        if (!take(u')') || !word(u"values"))
            return false;
        do {
            if (!take(u'('))
                return false;
            std::vector<Value> t;
            do {
                std::optional<Value> v = value();
                if (!v)
                    return false;
                t.push_back(*v);
            } while (take(u','));
            // fromMember indexes the tuples by column position without a check of its own, so a
            // tuple of another length must not get through.
            if (!take(u')') || t.size() != size_t(columns.size()))
                return false;
            tuples.push_back(std::move(t));
        } while (take(u','));
        // The semicolon is optional, but anything except blanks after it makes the statement
        // unreadable.
        take(u';');
        skip();
        return m_i == m_s.size();
    }

private:
    void skip()
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
    }
    // On a mismatch only blanks have been consumed, so the caller can try something else at the
    // same place.
    bool take(QChar c)
    {
        skip();
        if (m_i < m_s.size() && m_s[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }
    // Matches whole words only: "values(" passes, "valuesx" does not. Near the end mid() returns a
    // shorter text, which simply compares unequal.
    bool word(QStringView w)
    {
        skip();
        if (m_s.mid(m_i, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = m_i + w.size();
        if (end < m_s.size() && (m_s[end].isLetterOrNumber() || m_s[end] == u'_'))
            return false;
        m_i = end;
        return true;
    }
    // An empty result stands for both a missing name and a backtick that is never closed; read
    // refuses either.
    QString name()
    {
        skip();
        if (take(u'`')) {
            const qsizetype end = m_s.indexOf(u'`', m_i);
            if (end < 0)
                return QString();
            const QString n = m_s.mid(m_i, end - m_i);
            m_i = end + 1;
            return n;
        }
        const qsizetype start = m_i;
        while (m_i < m_s.size() && (m_s[m_i].isLetterOrNumber() || m_s[m_i] == u'_'))
            ++m_i;
        return m_s.mid(start, m_i - start);
    }
    // Numbers stay text until integer() converts them. Commas and brackets end a bare value but
    // are plain characters within quotes.
    std::optional<Value> value()
    {
        skip();
        if (m_i >= m_s.size())
            return std::nullopt;
        const QChar q = m_s[m_i];
        Value v;
        if (q == u'\'' || q == u'"') {
            ++m_i;
            for (;;) {
                if (m_i >= m_s.size())
                    return std::nullopt;
                const QChar c = m_s[m_i++];
                if (c == q) {
                    // A doubled quote is one quote of the text: 'it''s' reads as it's. A single
                    // one ends the value.
                    if (m_i < m_s.size() && m_s[m_i] == q) {
                        v.text += q;
                        ++m_i;
                        continue;
                    }
                    return v;
                }
                if (c == u'\\') {
                    if (m_i >= m_s.size())
                        return std::nullopt;
                    const QChar e = m_s[m_i++];
                    switch (e.unicode()) {
                    case '0': v.text += QChar(0); break;
                    case 'n': v.text += u'\n'; break;
                    case 'r': v.text += u'\r'; break;
                    case 't': v.text += u'\t'; break;
                    case 'b': v.text += u'\b'; break;
                    case 'Z': v.text += QChar(26); break;
                    // The server keeps the backslash of these two outside a LIKE pattern too.
                    case '%': v.text += QStringLiteral("\\%"); break;
                    case '_': v.text += QStringLiteral("\\_"); break;
                    // Any other escaped character stands for itself, which covers quotes and the
                    // backslash: 'a\'b' reads as a'b.
                    default: v.text += e;
                    }
                    continue;
                }
                v.text += c;
            }
        }
        const qsizetype start = m_i;
        while (m_i < m_s.size() && m_s[m_i] != u',' && m_s[m_i] != u')' && !m_s[m_i].isSpace())
            ++m_i;
        v.text = m_s.mid(start, m_i - start);
        // Nothing before the comma or bracket, as in "(1,,2)" or "(1,)", is a missing value and
        // not an empty text.
        if (v.text.isEmpty())
            return std::nullopt;
        v.null = v.text.compare(u"null", Qt::CaseInsensitive) == 0;
        return v;
    }

    // Held by reference: the statement must outlive the reader.
    const QString &m_s;
    qsizetype m_i = 0;
};

// The login column compares without letter case and trailing blanks; a set read here that the server would
// read otherwise only fails the comparison with the rows read from the database.
bool sameLogin(QString a, QString b)
{
    // The parameters are copies, so the row keeps its login as stored. "Anna  " and "anna" match;
    // a leading blank still tells them apart.
    while (a.endsWith(u' '))
        a.chop(1);
    while (b.endsWith(u' '))
        b.chop(1);
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Nullopt for NULL, for text that is no number and for one outside int. A quoted '7' gives 7, as
// the quotes are already gone.
std::optional<int> integer(const Value &v)
{
    bool ok = false;
    const int n = v.text.toInt(&ok);
    return !v.null && ok ? std::optional<int>(n) : std::nullopt;
}
} // namespace

bool same(const std::vector<Row> &a, const std::vector<Row> &b)
{
    // Sets of different length are unequal. Logins compare exactly here, unlike in sameLogin, and
    // order counts, so both sides need the same sorting.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Row &x, const Row &y) {
        return x.uid == y.uid && x.null == y.null && x.stored == y.stored && x.login == y.login;
    });
}

QString cacheFile(const QString &programDir)
{
    return QDir(programDir).filePath(QStringLiteral("data/vantrel.login"));
}

std::optional<std::vector<Row>> readCache(const QString &file, const QString &dbName, const QString &login)
{
    QFile f(file);
    // The size is checked before readAll, so an oversized file is never loaded.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kCacheMaxBytes)
        return std::nullopt;
    // writeCache ends each line with a line feed, so a whole file splits into an empty last
    // element. One row makes five elements; fewer means no row at all.
    const QList<QByteArray> lines = f.readAll().split('\n');
    // The header, the database, the login, one line per row, and the empty text after the last line end.
    if (lines.size() < 5 || lines[0] != kCacheHeader || !lines.last().isEmpty())
        return std::nullopt;
    // A field that fails to decode is nullopt, which differs from every name and so refuses the
    // file as well.
    if (decoded(lines[1]) != dbName || decoded(lines[2]) != login)
        return std::nullopt;
    std::vector<Row> rows;
    for (qsizetype i = 3; i + 1 < lines.size(); ++i) {
        // An empty stored password still leaves four fields, since split keeps the empty text
        // after the last blank: "7 0 YW5uYQ== ".
        const QList<QByteArray> fields = lines[i].split(' ');
        if (fields.size() != 4 || (fields[1] != "0" && fields[1] != "1"))
            return std::nullopt;
        Row r;
        bool ok = false;
        r.uid = fields[0].toInt(&ok);
        const std::optional<QString> l = decoded(fields[2]), s = decoded(fields[3]);
        if (!ok || !l || !s)
            return std::nullopt;
        r.null = fields[1] == "1";
        r.login = *l;
        r.stored = *s;
        rows.push_back(r);
    }
    return rows;
}

bool writeCache(const QString &file, const QString &dbName, const QString &login, const std::vector<Row> &rows)
{
    // readCache refuses a file without rows, so none is written and the present file stays as it
    // is.
    if (rows.empty())
        return false;
    QByteArray text = kCacheHeader + '\n' + encoded(dbName) + '\n' + encoded(login) + '\n';
    for (const Row &r : rows)
        text += QByteArray::number(r.uid) + ' ' + (r.null ? '1' : '0') + ' ' + encoded(r.login) + ' ' +
                encoded(r.stored) + '\n';
    // Written beside itself and renamed over it: a reader sees the old copy or the new one whole.
    const QByteArray tmp = QFile::encodeName(file + QStringLiteral(".new"));
    ::unlink(tmp.constData());
    // O_EXCL refuses an existing name, which is why a left-over of an interrupted write is
    // unlinked first.
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // The umask can take bits from the mode given to open; this sets it exactly.
    bool ok = ::fchmod(fd, 0600) == 0;
    // write may accept only a part, so the loop goes on from done until all is out or a call
    // yields nothing.
    for (qsizetype done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
        ok = n > 0;
        done += n > 0 ? n : 0;
    }
    // close stands first so that the descriptor is released after a failed write too, and its own
    // error also counts.
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(tmp.constData(), QFile::encodeName(file).constData()) == 0)
        return true;
    ::unlink(tmp.constData());
    return false;
}

void dropCache(const QString &file)
{
    QFile::remove(file);
}

std::optional<std::vector<Row>> fromMember(const QString &member, const QString &login)
{
    std::vector<Row> rows;
    for (const QString &st : NewDatabase::memberStatements(member)) {
        QString table;
        QStringList columns;
        std::vector<std::vector<Value>> tuples;
        // A statement for any other table refuses the whole member, not just itself.
        if (!InsertReader(st).read(table, columns, tuples) || table.compare(u"task_users", Qt::CaseInsensitive) != 0)
            return std::nullopt;
        // Found by name, so the package may list its columns in any order and carry further ones.
        const qsizetype grid = columns.indexOf(u"grid"), uid = columns.indexOf(u"uid"),
                        ulogin = columns.indexOf(u"ulogin"), upwd = columns.indexOf(u"upwd"),
                        deleted = columns.indexOf(u"udeleted");
        if (grid < 0 || uid < 0 || ulogin < 0 || upwd < 0 || deleted < 0)
            return std::nullopt;
        for (const std::vector<Value> &t : tuples) {
            const std::optional<int> g = integer(t[size_t(grid)]), u = integer(t[size_t(uid)]),
                                     d = integer(t[size_t(deleted)]);
            // Checked before the filter below: a malformed row of another user refuses the member
            // too.
            if (!g || !u || !d || t[size_t(ulogin)].null)
                return std::nullopt;
            if (*g != 0 || *d != 0 || !sameLogin(t[size_t(ulogin)].text, login))
                continue;
            Row r;
            r.uid = *u;
            r.login = t[size_t(ulogin)].text;
            r.null = t[size_t(upwd)].null;
            // For a bare NULL the value's text is that very word, which must not pass for a stored
            // password.
            r.stored = r.null ? QString() : t[size_t(upwd)].text;
            rows.push_back(r);
        }
    }
    // Ordered by uid because same() compares position by position; rows of equal uid keep the
    // order of the statements.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.uid < b.uid; });
    return rows;
}

std::optional<std::vector<Row>> fromPackage(const QString &folder, const QString &login)
{
    ZipArchive dbz;
    QByteArray member;
    if (!dbz.open(QDir(folder).filePath(QStringLiteral("db.dbz")), ZipArchive::ReadOnly) ||
        !dbz.read(QStringLiteral("task_users.sql"), member, kCacheMaxBytes * 16))
        return std::nullopt;
    // The member's bytes are Windows-1251 and must become Unicode before the login can be
    // compared.
    return fromMember(Win1251::decode(member), login);
}

} // namespace LoginRows
