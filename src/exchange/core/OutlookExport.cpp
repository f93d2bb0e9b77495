/*
 * Writes the tasks of a list statement as the lines of an Outlook file, one for tasks and one for
 * calendar entries. Both go through lines(), which runs the statement under the time limit, drops
 * the rows hidden below collapsed ones, lets the caller prepare data for the remaining rows and
 * then has each made into a line under the given header. The small formatters turn stored paths,
 * dates, times, durations and ids into the text for a field. Failure, row count and characters
 * that Windows-1251 lacks are reported in Result.
 */
#include "OutlookExport.h"

#include "DateValue.h"
#include "DbSession.h"
#include "LocaleProvider.h"
#include "OutlookCsv.h"
#include "SqlText.h"
#include "StatementLimit.h"
#include "Tmysqlqueryunit.h"
#include "TreePaths.h"
#include "Win1251.h"

#include <QDate>
#include <QHash>
#include <cmath>
#include <unordered_map>

namespace OutlookExport {

namespace {

// The level numbers of a path without leading zeros, each followed by "."; padded to width; a segment that is
// no number is shown as it stands.
QString outline(const QString &path, int width)
{
    // A segment that is no number makes the conversion throw. The fallback then copies each whole
    // segment with its last character replaced by a dot, ignores width, and leaves out a shorter
    // remainder at the end.
    try {
        return TreePaths::toPaddedOutlineNumber(path, width);
    } catch (const EConvertError &) {
        QString out;
        for (int i = 0; i + TreePaths::kSegmentLength <= path.size(); i += TreePaths::kSegmentLength)
            out += path.mid(i, TreePaths::kSegmentLength - 1) + u'.';
        return out;
    }
}

// Takes the first character of the locale's time format that is no letter: "." from "H.mm", ":"
// from "hh:mm". A format of letters alone falls back to the colon.
QChar timeSeparator()
{
    for (QChar c : LocaleProvider::timeFormat())
        if (!c.isLetter())
            return c;
    return u':';
}

// The column positions of one result by the (literal) names asked for, each looked up once.
using FieldIndex = std::unordered_map<const char *, int>;

// Reads columns of the query's current row by name. The index is keyed by the address of the name,
// not its text, so names must be string literals; a reused buffer could fetch another column's
// position. An index belongs to one result and must not be carried over to another query.
struct Fields {
    TMySQLQuery &q;
    FieldIndex &index;
    // The reference returned is the query's single Field object, moved to the column asked for.
    // The next call moves it again, so a value has to be read before another column is requested,
    // as s(), f() and isNull() do. A column the result lacks is remembered as -1.
    TMySQLQuery::TMySQLField &field(const char *name)
    {
        auto it = index.find(name);
        if (it == index.end())
            it = index.emplace(name, int(q.FieldNames.indexOf(QString::fromLatin1(name).toLower()))).first;
        q.Field.Index = it->second;
        return q.Field;
    }
    QString s(const char *name) { return field(name).AsString(); }
    double f(const char *name) { return field(name).AsFloat(); }
    bool isNull(const char *name) { return field(name).IsNull(); }
};

// The list's statement runs the conditions that users and files wrote: under the time limit, as the list.
bool openList(DbSession &db, TMySQLQuery &q, const QString &sql)
{
    q.SQL.clear();
    q.SQL << StatementLimit::limited(sql);
    // The watch has to exist before the query is opened and until fired() is asked. A statement it
    // stopped counts as failed even when a result is there, so that a list cut short is not
    // written as a complete one.
    const StatementLimit::TWatch watch(db.DBConnection, db.HostName.isEmpty());
    db.OpenQuery(q);
    return q.HasResult && !watch.fired();
}

// The rows of the statement that are written, in their order.
std::vector<int> takenRows(TMySQLQuery &q)
{
    std::vector<int> taken;
    if (!q.Result)
        return taken;
    const int path = int(q.FieldNames.indexOf(QLatin1String("tskpath")));
    const int tfid = int(q.FieldNames.indexOf(QLatin1String("tfid")));
    const int has = int(q.FieldNames.indexOf(QLatin1String("tskhaschildren")));
    const int open = int(q.FieldNames.indexOf(QLatin1String("tskexpanded")));
    // A null cell or a missing column reads as empty text. Without tskhaschildren or tskexpanded
    // no row is therefore taken for an expanded parent, and without tskhaschildren nothing is
    // skipped at all.
    auto text = [](const std::vector<TMySQLResult::Cell> &row, int c) {
        return c >= 0 && c < int(row.size()) && !row[size_t(c)].null ? QString::fromUtf8(row[size_t(c)].value) : QString();
    };
    CollapsedRows collapsed;
    const auto &rows = q.Result->rows;
    // Every row is offered to take() in the order of the result, because its answer depends on the
    // row taken last.
    for (size_t i = 0; i < rows.size(); ++i)
        if (collapsed.take(text(rows[i], path), text(rows[i], tfid), text(rows[i], has) == QLatin1String("1"),
                           text(rows[i], open) == QLatin1String("1")))
            taken.push_back(int(i));
    return taken;
}

// before sees the written rows first (positioned on each in turn), then line makes each row's line.
template <class Before, class Line>
QStringList lines(DbSession &db, const QString &listSql, const Options &o, Result &r, Before before, Line line)
{
    // The header is the first line even on failure, so the caller must tell an empty list from a
    // failed one by queryFailed, not by the lines returned.
    QStringList out{o.header};
    TMySQLQuery q(db.DBConnection);
    if (!openList(db, q, listSql)) {
        r.queryFailed = true;
        return out;
    }
    const std::vector<int> taken = takenRows(q);
    // Runs while the query is still open and may move q.Row freely, since the loop below positions
    // each row itself.
    before(q, taken);
    out.reserve(qsizetype(taken.size()) + 1);
    FieldIndex index;
    for (int row : taken) {
        q.Row = row;
        Fields f{q, index};
        out << line(f);
        ++r.rows;
    }
    q.Close();
    // Counted over the finished lines, so the header and the fixed words are included as well as
    // the task data.
    r.unencodable = unencodableCharacters(out);
    return out;
}

} // namespace

// For example "1.2. Name (3. Folder)": the task's number is padded to width, the folder's is not.
QString subject(const QString &tskpath, const QString &name, const QString &tfpath, const QString &tfname, int width)
{
    return outline(tskpath, width) + u' ' + name + QStringLiteral(" (") + folderText(tfpath, tfname) + u')';
}

// The root's part is cut off by its length alone, without a comparison, so tfpath is expected to
// lie below the ordinary root.
QString folderText(const QString &tfpath, const QString &tfname)
{
    return outline(tfpath.mid(TreePaths::ordinaryRootPath().size()), 0) + u' ' + tfname;
}

// Widens each run of y to four, so that "dd.MM.yy" gives "dd.MM.yyyy" and the file shows the
// century. The result is kept per thread, which needs no lock, and is made anew once the locale's
// format differs from the remembered one.
QString fileDateFormat()
{
    // Worked out once for each short date format met.
    thread_local QString format, made;
    const QString f = LocaleProvider::shortDateFormat();
    if (f == format && !made.isEmpty())
        return made;
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < f.size();) {
        // Text between single quotes is literal in a date format, so a y in it is copied
        // unchanged. The quotes themselves are copied too.
        if (f[i] == u'\'')
            quoted = !quoted;
        if (quoted || f[i] != u'y') {
            out += f[i++];
            continue;
        }
        while (i < f.size() && f[i] == u'y')
            ++i;
        out += QLatin1String("yyyy");
    }
    format = f;
    made = out;
    return out;
}

// Expects exactly "yyyy-MM-dd"; another length or an impossible day such as 2023-02-30 gives empty
// text, which callers write as an empty field.
QString shortDate(const QString &stored)
{
    if (stored.size() != 10)
        return QString();
    // The stored zero date is shown as 30 December 1899, the day zero of Delphi and OLE dates,
    // instead of being rejected as invalid.
    QDate d(1899, 12, 30);
    if (stored != QLatin1String("0000-00-00"))
        d = QDate(stored.mid(0, 4).toInt(), stored.mid(5, 2).toInt(), stored.mid(8, 2).toInt());
    return d.isValid() ? LocaleProvider::locale().toString(d, fileDateFormat()) : QString();
}

// Seconds are always written as 00: "09:05:30" becomes "09:05:00" with a colon as separator. Text
// shorter than hours and minutes gives an empty result.
QString shortTime(const QString &stored)
{
    if (stored.size() < 5)
        return QString();
    const QChar sep = timeSeparator();
    return stored.mid(0, 2) + sep + stored.mid(3, 2) + sep + QStringLiteral("00");
}

// Two units of 8 hours give 960 minutes. A remaining part of a minute is cut off towards zero, so
// 0.33 hours, or 19.8 minutes, count as 19.
long long workMinutes(double duration, double hoursPerUnit)
{
    // A hair above the product, so that 0.7 h stays 42 minutes after binary rounding.
    const double m = duration * hoursPerUnit * 60.0;
    return (long long)std::trunc(m + (m >= 0 ? 1e-9 : -1e-9));
}

QString generalNumber(double v)
{
    QString s = QString::number(v, 'g', 15);
    return s.replace(u'.', LocaleProvider::decimalSeparator());
}

// The ids decide first, and the percentage in the result's name is consulted only when neither of
// the two tests on them matches.
QString completeFraction(const OutlookWords::Catalogs &c, const QString &statusId, const QString &resultId,
                         const QString &resultName)
{
    if (resultId == c.completeResultId && statusId == c.statusDone)
        return QStringLiteral("1.000");
    if (resultId == c.defaultResultId || statusId == c.statusAutoBegin)
        return QStringLiteral("0.000");
    // The number before the percent sign is padded by hand to three decimals: "5%" gives 0.050 and
    // "50%" gives 0.500. A name without a readable number counts as 0. A longer number, as in
    // "100%", leaves the answer to the status.
    const int pc = int(resultName.indexOf(u'%'));
    bool ok = false;
    const int n = pc < 0 ? 0 : resultName.left(pc).trimmed().toInt(&ok);
    const QString t = QString::number(ok ? n : 0);
    if (t.size() == 1)
        return QStringLiteral("0.0") + t + u'0';
    if (t.size() == 2)
        return QStringLiteral("0.") + t + u'0';
    return statusId == c.statusDone ? QStringLiteral("1.000") : QStringLiteral("0.000");
}

// Several statuses have to fit into five words: a cancelled task goes out as waiting, and an id
// that matches none of the four tested here as not started.
QString statusWord(const OutlookWords::Words &w, const OutlookWords::Catalogs &c, const QString &statusId)
{
    if (statusId == c.statusExecution)
        return w.inProgress;
    if (statusId == c.statusDone)
        return w.completed;
    if (statusId == c.statusRemitted)
        return w.deferred;
    if (statusId == c.statusCancelled)
        return w.waiting;
    return w.notStarted;
}

// Rows must arrive in tree order, each parent before its descendants. A skipped row leaves the
// remembered path alone, so the whole branch below a collapsed row goes, grandchildren included,
// until a row outside that path or of another folder comes. The folder is compared because paths
// may repeat between folders.
bool CollapsedRows::take(const QString &tskpath, const QString &tfid, bool hasChildren, bool expanded)
{
    if (m_skipping && tskpath.startsWith(m_path) && tfid == m_tfid)
        return false;
    m_skipping = hasChildren && !expanded;
    m_path = tskpath;
    m_tfid = tfid;
    return true;
}

// Returns the texts under "tfid/tskid"; a task without links has no entry. The pairs should be
// distinct: an id repeated in a later batch would have its links appended a second time.
QHash<QString, QString> linksTexts(DbSession &db, const std::vector<std::pair<QString, QString>> &tasks)
{
    // Per folder, the objects in lists that keep each statement short.
    QHash<QString, QStringList> byFolder;
    QStringList folders;
    for (const auto &[tfid, tskid] : tasks) {
        auto it = byFolder.find(tfid);
        if (it == byFolder.end()) {
            folders << tfid;
            it = byFolder.insert(tfid, {});
        }
        it->append(tskid);
    }
    constexpr qsizetype kIdsPerStatement = 500;
    QHash<QString, QString> texts;
    for (const QString &tfid : folders) {
        const QStringList &ids = byFolder[tfid];
        // With 1200 ids a folder takes three statements, of 500, 500 and 200. All links of one
        // task come from a single statement, so its sort order holds for the whole text.
        for (qsizetype at = 0; at < ids.size(); at += kIdsPerStatement) {
            QStringList quoted;
            // The list goes into the statement raw, so each id has to be quoted here.
            for (const QString &id : ids.mid(at, kIdsPerStatement))
                quoted << SqlText::quoted(id);
            TMySQLQuery q(db.DBConnection);
            // Units (group 3) before contacts (group 1), each in the order of folders and objects.
            q.SQL << SqlText::sql(
                u"select p.tskid as linktskid, p.pobjgr, f.tfpath, f.tfname, t.tskname, t.tskpath "
                u"from task_plink p join task_folders f on f.objgr=p.pobjgr and f.tfid=p.ptfid "
                u"join task_tasks t on t.objgr=p.pobjgr and t.tfid=p.ptfid and t.tskid=p.ptskid "
                u"join task_types y on y.objgr=p.pobjgr and y.typeid=t.tsktypeid and y.typegroup=2 "
                u"where p.objgr=0 and p.tfid=%1 and p.tskid in (%2) and p.pobjgr in (3,1) and p.pldeleted=0 "
                u"order by p.pobjgr desc, f.tfpath, t.tskpath",
                {tfid, SqlText::raw(quoted.join(u','))});
            db.OpenQuery(q);
            FieldIndex index;
            for (; !q.Eof; q.Next()) {
                Fields f{q, index};
                // The entry is created by the task's first link. Each link is added with a leading
                // semicolon, and the one at the start is removed after all folders are done.
                QString &text = texts[tfid + u'/' + f.s("linktskid")];
                text += u';' + f.s("tskname") + QStringLiteral(" (") + outline(f.s("tskpath"), 0) + u'/' +
                        folderText(f.s("tfpath"), f.s("tfname")) +
                        (f.s("pobjgr") == QLatin1String("3") ? QStringLiteral("/Оргзвенья)") : QStringLiteral("/Контакты)"));
            }
        }
    }
    for (QString &t : texts)
        t.remove(0, 1);
    return texts;
}

QString linksText(DbSession &db, const QString &tfid, const QString &tskid)
{
    return linksTexts(db, {{tfid, tskid}}).value(tfid + u'/' + tskid);
}

QStringList taskLines(DbSession &db, const QString &listSql, const Options &o, Result &r)
{
    using OutlookCsv::quoted;
    using OutlookCsv::quotedOrEmpty;
    const OutlookWords::Words &w = o.words;
    const OutlookWords::Catalogs &c = o.catalogs;
    QHash<QString, QString> links;
    // Collects the ids of the written rows only and fetches all their links at once, before the
    // first line is made, which spares a query per task.
    const auto before = [&](TMySQLQuery &q, const std::vector<int> &taken) {
        std::vector<std::pair<QString, QString>> tasks;
        tasks.reserve(taken.size());
        FieldIndex index;
        for (int row : taken) {
            q.Row = row;
            Fields f{q, index};
            tasks.emplace_back(f.s("tfid"), f.s("tskid"));
        }
        links = linksTexts(db, tasks);
    };
    return lines(db, listSql, o, r, before, [&](Fields &f) {
        const QString status = f.s("tskstatusid");
        const QString pdateb = f.isNull("tskpdateb") ? QString() : f.s("tskpdateb");
        const QString ptimeb = f.isNull("tskptimeb") ? QString() : f.s("tskptimeb");
        // The reminder is set to the planned start, so it is on only when both its date and its
        // time are stored.
        const bool reminder = !pdateb.isEmpty() && !ptimeb.isEmpty();
        const QString fdatee = f.isNull("tskfdatee") ? QString() : f.s("tskfdatee");
        const QString folder = folderText(f.s("tsktfpath"), f.s("tfname"));
        QStringList v;
        // The values stand by position under o.header: adding, removing or moving one needs the
        // same change in the header. Unquoted empty strings hold the places of columns that get no
        // value. The finish date is written for a done task only.
        v << quoted(subject(f.s("tskpath"), f.s("tskname"), f.s("tsktfpath"), f.s("tfname"), o.pathAlign), true)
          << quotedOrEmpty(shortDate(pdateb)) << quotedOrEmpty(shortDate(f.s("tskpdatee")))
          << quoted(reminder ? w.reminderOn : w.reminderOff)
          << (reminder ? quoted(shortDate(pdateb)) : QString()) << (reminder ? quoted(shortTime(ptimeb)) : QString())
          << (!fdatee.isEmpty() && status == c.statusDone ? quotedOrEmpty(shortDate(fdatee)) : QString())
          << quoted(completeFraction(c, status, f.s("tskresultid"), f.s("trtypename")))
          << quoted(QString::number(workMinutes(f.f("tskpduration"), f.f("tskpdurunitsmul"))))
          << quoted(QString::number(workMinutes(f.f("tskfduration"), f.f("tskfdurunitsmul"))))
          << quoted(OutlookWords::priorityWord(w, c.priorityIds, f.s("tskpriorityid"))) << QString()
          << quoted(f.s("tskcomment"), true) << quoted(folder, true)
          << quotedOrEmpty(links.value(f.s("tfid") + u'/' + f.s("tskid")), true) << QString()
          << quoted(QStringLiteral("Обычная")) << QString() << QString() << quoted(statusWord(w, c, status))
          << quoted(generalNumber(f.f("tskpcost")) + u'/' + generalNumber(f.f("tskfcost")))
          << quoted(QStringLiteral("Ложь"));
        return v.join(u',');
    });
}

QStringList calendarLines(DbSession &db, const QString &listSql, const Options &o, Result &r)
{
    using OutlookCsv::quoted;
    using OutlookCsv::quotedOrEmpty;
    const OutlookWords::Words &w = o.words;
    return lines(db, listSql, o, r, [](TMySQLQuery &, const std::vector<int> &) {}, [&](Fields &f) {
        const QString startDate = shortDate(f.isNull("tskpdateb") ? QString() : f.s("tskpdateb"));
        // A time without a date means nothing to the calendar, so the start time is dropped along
        // with a missing start date.
        const QString startTime =
            startDate.isEmpty() || f.isNull("tskptimeb") ? QString() : shortTime(f.s("tskptimeb"));
        QString endDate = shortDate(f.isNull("tskpdatee") ? QString() : f.s("tskpdatee"));
        QString endTime = f.isNull("tskptimee") ? QString() : shortTime(f.s("tskptimee"));
        // Without an end date the entry ends when it starts; an end time stored alone is replaced
        // too, so that date and time stay a pair.
        if (endDate.isEmpty()) {
            endDate = startDate;
            endTime = startTime;
        }
        const bool reminder = !startDate.isEmpty() && !startTime.isEmpty();
        QStringList v;
        // Positional like the task line, and tied to o.header in the same way.
        v << quoted(subject(f.s("tskpath"), f.s("tskname"), f.s("tsktfpath"), f.s("tfname"), o.pathAlign), true)
          << quotedOrEmpty(startDate) << quotedOrEmpty(startTime) << quotedOrEmpty(endDate) << quotedOrEmpty(endTime)
          << quoted(QStringLiteral("Ложь")) << quoted(reminder ? w.reminderOn : w.reminderOff)
          << (reminder ? quoted(startDate) : QString()) << (reminder ? quoted(startTime) : QString()) << QString()
          << QString() << QString() << QString() << quoted(QStringLiteral("2"))
          << quoted(OutlookWords::priorityWord(w, o.catalogs.priorityIds, f.s("tskpriorityid")))
          << quoted(folderText(f.s("tsktfpath"), f.s("tfname")), true) << QString()
          << quoted(f.s("tskcomment"), true) << quoted(QStringLiteral("Обычный")) << QString() << QString()
          << quoted(QStringLiteral("Ложь"));
        return v.join(u',');
    });
}

// Counts QChar units, each occurrence anew; ASCII is passed over without asking the encoder.
int unencodableCharacters(const QStringList &lines)
{
    int n = 0;
    for (const QString &l : lines)
        for (QChar ch : l)
            if (ch.unicode() >= 0x80 && !Win1251::canEncode(QString(ch)))
                ++n;
    return n;
}

QString proposedFileName(const QString &line, const QString &folderName, const QString &stamp)
{
    // The placeholders are filled first, because the folder's name may itself bring in slashes:
    // "Plan/2" ends up as "Plan_2".
    QString name = OutlookWords::fill(line, {{QStringLiteral("%Folder%"), folderName}, {QStringLiteral("%TimeStamp%"), stamp}});
    name.replace(u'/', u'_').replace(u'\\', u'_');
    // Each pass shortens the name, so the loop ends; "a...b" becomes "a_.b".
    while (name.contains(QLatin1String("..")))
        name.replace(QLatin1String(".."), QLatin1String("_"));
    return name + QStringLiteral(".csv");
}

} // namespace OutlookExport
