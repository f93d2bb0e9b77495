/*
 * Builds the report as a list of HTML pieces, section by section, in the order the page shows
 * them. grid() runs a statement on the database thread and copies the result into plain strings,
 * and Writer turns such a copy into table rows. The list of tables is fetched first because its
 * names drive the later column queries. Values from the session, the parameters and the trace go
 * through Writer::esc(), which masks the secrets and escapes the text, while fixed markup is
 * appended directly.
 */
#include "SupportReport.h"

#include "DbSession.h"
#include "DbThread.h"
#include "RowRead.h"
#include "SqlText.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <optional>

namespace SupportReport {

namespace {

const QString kMask = QStringLiteral("********");

// A copied result that no longer depends on the connection. ok separates a failed statement from
// one without rows, though both table writers print nothing in either case.
struct Grid {
    bool ok = false;
    QStringList names;
    std::vector<std::vector<std::optional<QString>>> rows; // a NULL cell holds no value
};

// The result of a statement with its column names and NULLs told apart; runs on the session's connection
// without any trace entry.
Grid grid(DbSession *db, const QString &statement)
{
    Grid g;
    // Without a session or an open connection the grid stays not ok, so the report is still
    // written, with empty tables.
    if (!db || !db->DBConnection)
        return g;
    const QByteArray s = statement.toUtf8();
    // The work fills g by reference and g is returned right afterwards, so the call must not
    // return before the work is done.
    DbThread::call([&] {
        const RowRead::Result res = RowRead::select(db->DBConnection, s);
        if (!res)
            return;
        g.names = res.names();
        const unsigned n = res.columns();
        res.each([&](const RowRead::Row &row) {
            std::vector<std::optional<QString>> r;
            // The NULL test comes first, so that a NULL cell and an empty text stay apart for the
            // writers.
            for (unsigned i = 0; i < n; ++i)
                r.push_back(row.null(i) ? std::nullopt : std::optional<QString>(row.text(i)));
            g.rows.push_back(std::move(r));
            return true;
        });
        g.ok = true;
    });
    return g;
}

// Collects the output and holds the texts to mask. Whatever isn't fixed markup has to pass through
// esc() before it is appended to out.
class Writer {
public:
    explicit Writer(const QStringList &secrets)
    {
        // Empty secrets are dropped: replacing an empty string would put the mask between all the
        // characters of a value.
        for (const QString &s : secrets)
            if (!s.isEmpty())
                m_secrets << s;
    }
    QString esc(QString v) const
    {
        // Masking comes before escaping. A secret "a&b" would read "a&amp;b" after escaping and
        // would no longer be found.
        for (const QString &s : m_secrets)
            v.replace(s, kMask);
        return v.toHtmlEscaped();
    }
    void params(const Params &p)
    {
        out << QStringLiteral("<table border=1>") << QStringLiteral("<tr bgcolor=#EEEEEE>")
            << QStringLiteral("<td>Param</td><td>Value</td>") << QStringLiteral("</tr>");
        for (const auto &kv : p)
            out << QStringLiteral("<tr><td>") + esc(kv.first) + QStringLiteral("</td><td>") + esc(kv.second) +
                       QStringLiteral("</td></tr>");
        out << QStringLiteral("</table>");
    }
    // Writes rows only; the caller opens and closes the table element, so a failed or empty result
    // still leaves a well-formed, empty table. params() writes its own table element.
    void resultGrid(const Grid &g)
    {
        if (!g.ok || g.rows.empty())
            return;
        out << QStringLiteral("<tr bgcolor=#EEEEEE>");
        for (const QString &n : g.names)
            out << QStringLiteral("<td>") + esc(n) + QStringLiteral("</td>");
        out << QStringLiteral("</tr>");
        for (const auto &r : g.rows) {
            out << QStringLiteral("<tr>");
            for (const std::optional<QString> &v : r)
                out << QStringLiteral("<td>") + (v ? esc(*v) : QStringLiteral("NULL")) + QStringLiteral("</td>");
            out << QStringLiteral("</tr>");
        }
    }
    // Like resultGrid(), but rows are numbered from 0 in their first cell, and a last row lists
    // the first cells joined by commas. Columns id and name give "0. id", "1. name" and then
    // "id,name".
    void columnGrid(const Grid &g)
    {
        if (!g.ok || g.rows.empty())
            return;
        out << QStringLiteral("<tr bgcolor=#EEEEEE>");
        for (const QString &n : g.names)
            out << QStringLiteral("<td>") + esc(n) + QStringLiteral("</td>");
        out << QStringLiteral("</tr>");
        QStringList first;
        int number = 0;
        for (const auto &r : g.rows) {
            out << QStringLiteral("<tr>");
            for (size_t i = 0; i < r.size(); ++i) {
                const std::optional<QString> &v = r[i];
                // An empty text becomes a non-breaking space, so it can be told from NULL. That
                // entity is markup and must not go through esc().
                QString cell = !v ? QStringLiteral("NULL") : v->isEmpty() ? QStringLiteral("&nbsp;") : esc(*v);
                if (i == 0) {
                    cell = QString::number(number) + QStringLiteral(". ") + cell;
                    first << esc(v.value_or(QString()));
                }
                out << QStringLiteral("<td>") + cell + QStringLiteral("</td>");
            }
            out << QStringLiteral("</tr>");
            ++number;
        }
        // The joined names were escaped when they were collected; a second esc() would show
        // entities as text. The cell spans as many columns as the result has.
        out << QStringLiteral("<tr><td colspan=") + QString::number(g.names.size()) + u'>' + first.join(u',') +
                   QStringLiteral("</td></tr>");
    }
    QStringList out;

private:
    QStringList m_secrets;
};

} // namespace

Params osParams()
{
    Params p;
    // Splits at everything that isn't a digit: "5.15.0-91-generic" gives 5, 15, 0 and 91, of which
    // the first three are used. A missing part becomes "0".
    const QStringList parts = QSysInfo::kernelVersion().split(QRegularExpression(QStringLiteral("[^0-9]+")),
                                                              Qt::SkipEmptyParts);
    auto part = [&parts](int i) { return i < parts.size() ? parts[i] : QStringLiteral("0"); };
    p << qMakePair(QStringLiteral("MajorVersion"), part(0)) << qMakePair(QStringLiteral("MinorVersion"), part(1))
      << qMakePair(QStringLiteral("BuildNumber"), part(2))
      << qMakePair(QStringLiteral("PlatformId"), QSysInfo::kernelType())
      << qMakePair(QStringLiteral("CSDVersion"), QSysInfo::prettyProductName());
    return p;
}

QStringList lines(DbSession *db, const Input &in)
{
    Writer w(in.secrets);
    // A reference to the writer's own list, so pieces appended here and by the writer's methods
    // stay in one order.
    QStringList &out = w.out;
    out << QStringLiteral("<HTML><HEAD><TITLE>Technical information</TITLE></HEAD><BODY>");
    out << QStringLiteral("<H1>System information</H1>");
    w.params(in.system);
    if (!in.os.isEmpty()) {
        out << QStringLiteral("<H1>OS version information</H1>");
        w.params(in.os);
    }
    const Grid tables = grid(db, QStringLiteral("SHOW TABLES"));
    out << QStringLiteral("<H1>Tables list</H1>") << QStringLiteral("<table border=1>");
    w.resultGrid(tables);
    out << QStringLiteral("</table>");
    // The names are kept raw, neither masked nor escaped, because they go into the SHOW COLUMNS
    // statements below; the headings escape them separately.
    QStringList names;
    for (const auto &r : tables.rows)
        for (const std::optional<QString> &v : r)
            if (v)
                names << *v;
    out << QStringLiteral("<H1>Tables status</H1>") << QStringLiteral("<table border=1>");
    w.resultGrid(grid(db, QStringLiteral("SHOW TABLE STATUS")));
    out << QStringLiteral("</table>");
    out << QStringLiteral("<H1>Tables description</H1>");
    for (const QString &name : names) {
        out << QStringLiteral("<H2>") + w.esc(name) + QStringLiteral("</H2>") << QStringLiteral("<table border=1>");
        w.columnGrid(grid(db, QStringLiteral("SHOW COLUMNS FROM ") + SqlText::identifier(name)));
        out << QStringLiteral("</table>");
    }
    out << QStringLiteral("<H1>Current session log</H1>") << QStringLiteral("<p>");
    // Line breaks are replaced after escaping, as otherwise the inserted <br> would itself be
    // escaped and appear as text.
    for (const QString &line : in.traceLines)
        out << w.esc(line).replace(u'\n', QStringLiteral("<br>")) + QStringLiteral("<br>");
    out << QStringLiteral("</p>") << QStringLiteral("</BODY></HTML>");
    return out;
}

} // namespace SupportReport
