/*
 * Takes a database from the version it was left at to the current one, then repairs stored data
 * and indexes. normalize reads identity and version text from task_properties, and runChain
 * matches that version against kSteps and runs the steps from there on. Each step gets a fresh
 * Step object, which skips the statements after its first failure; the version row is written last
 * through the same object, so a failed step leaves the old version and is entered again on the
 * next run. For that reason most steps tolerate columns, indexes and rows that are already there.
 * The settings version, the UID, the administrator token and the fixups follow the chain in that
 * order.
 */
#include "SchemaUpgrade.h"

#include "DbSession.h"
#include "NewDatabase.h"
#include "QuietQuery.h"
#include "RtfReader.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"
#include "Win1251.h"

#include <QDateTime>
#include <QVector>

namespace SchemaUpgrade {

namespace {

using SqlText::raw;
using SqlText::sql;

// Follows the comma in the stored version text; versionOf stops at that comma and does not look at
// the label.
const QString kLabel = QStringLiteral("Vantrel");
// Seven characters with the trailing blank. versionOf skips exactly seven, so a change of length
// here has to be made there too.
const QString kPrefix = QStringLiteral("Версия ");

// The task results written by step 17, in catalog order: name, id, stamp.
struct ResultEntry {
    // Ends in one '%', which resultIcon and resultFraction cut off before they read the number.
    const char *name;
    // Becomes typeid in step 17, and step 25 finds the same rows by it again, so an id must not
    // differ between the two steps.
    const char *id;
    // Stored as typelastmodifyed by step 17; step 25 later puts one common stamp over it.
    const char *stamp;
};
// The place in this array is the sort order that step 17 writes, counted from 1: "0%" gets 1,
// "100%" gets 2, "?%" gets 3 and "1%" gets 4. Moving an entry therefore moves it in the catalog.
constexpr ResultEntry kResults[] = {
    {"0%", "20020707232340300001", "20040926140048"},
    {"100%", "20020707232351760002", "20020707235714"},
    {"?%", "20020707232458620003", "20020707235721"},
    {"1%", "20020707232519930004", "20020707233255"},
    {"2%", "20041104140647750016", "20041104140713"},
    {"3%", "20041104140647660017", "20041104140721"},
    {"4%", "20041104140648270018", "20041104140728"},
    {"5%", "20020707232711930005", "20041104140728"},
    {"6%", "20041104140648980019", "20041104140752"},
    {"7%", "20041104140810950020", "20041104140829"},
    {"8%", "20041104140810360021", "20041104140838"},
    {"9%", "20041104140811970022", "20041104140846"},
    {"10%", "20020707232732230006", "20041104140846"},
    {"11%", "20041104140812690023", "20041104140913"},
    {"12%", "20041104140919440024", "20041104141049"},
    {"13%", "20041104140919450025", "20041104141055"},
    {"14%", "20041104140921670026", "20041104141102"},
    {"15%", "20041104140922280027", "20041104141109"},
    {"16%", "20041104140923000028", "20041104141115"},
    {"17%", "20041104140924610029", "20041104141120"},
    {"18%", "20041104140924420030", "20041104141128"},
    {"19%", "20041104140925030031", "20041104141137"},
    {"20%", "20020707232737310007", "20041104141137"},
    {"21%", "20041104140929080032", "20041104141148"},
    {"22%", "20041104140929390033", "20041104141258"},
    {"23%", "20041104140930200034", "20041104141304"},
    {"24%", "20041104140931020035", "20041104141311"},
    {"25%", "20041104140932030036", "20041104141318"},
    {"26%", "20041104140933050037", "20041104141324"},
    {"27%", "20041104140935060038", "20041104141332"},
    {"28%", "20041104140936580039", "20041104141338"},
    {"29%", "20041104140936090040", "20041104141345"},
    {"30%", "20020707232746230008", "20041104141345"},
    {"31%", "20041104142228280041", "20041104142322"},
    {"32%", "20041104142230810042", "20041104142427"},
    {"33%", "20041104142230820043", "20041104142427"},
    {"34%", "20041104142231630044", "20041104142428"},
    {"35%", "20041104142231740045", "20041104142431"},
    {"36%", "20041104142232850046", "20041104142431"},
    {"37%", "20041104142233760047", "20041104142432"},
    {"38%", "20041104142233770048", "20041104142433"},
    {"39%", "20041104142237420049", "20041104142435"},
    {"40%", "20020707232751010009", "20041104142435"},
    {"41%", "20041104142445150050", "20041104142626"},
    {"42%", "20041104142446270051", "20041104142626"},
    {"43%", "20041104142447180052", "20041104142627"},
    {"44%", "20041104142447090053", "20041104142627"},
    {"45%", "20041104142448000054", "20041104142628"},
    {"46%", "20041104142448110055", "20041104142628"},
    {"47%", "20041104142450830056", "20041104142629"},
    {"48%", "20041104142451640057", "20041104142633"},
    {"49%", "20041104142454080058", "20041104142633"},
    {"50%", "20020707232758700010", "20041104142633"},
    {"51%", "20041104142639200059", "20041104142741"},
    {"52%", "20041104142641330060", "20041104142747"},
    {"53%", "20041104142642640061", "20041104142753"},
    {"54%", "20041104142643450062", "20041104142803"},
    {"55%", "20041104142643160063", "20041104142809"},
    {"56%", "20041104142644970064", "20041104142815"},
    {"57%", "20041104142645080065", "20041104142824"},
    {"58%", "20041104142648620066", "20041104142830"},
    {"59%", "20041104142649940067", "20041104142836"},
    {"60%", "20020707232804100011", "20041104143819"},
    {"61%", "20041104142850580068", "20041104142959"},
    {"62%", "20041104142850480069", "20041104143000"},
    {"63%", "20041104142851790070", "20041104143000"},
    {"64%", "20041104142852500071", "20041104143001"},
    {"65%", "20041104142852110072", "20041104143001"},
    {"66%", "20041104142853420073", "20041104143002"},
    {"67%", "20041104142854030074", "20041104143003"},
    {"68%", "20041104142854340075", "20041104143004"},
    {"69%", "20041104142855160076", "20041104143851"},
    {"70%", "20020707232811400012", "20041104143839"},
    {"71%", "20041104143012260077", "20041104143859"},
    {"72%", "20041104143013980078", "20041104143902"},
    {"73%", "20041104143014090079", "20041104143906"},
    {"74%", "20041104143014090080", "20041104143909"},
    {"75%", "20041104143015400081", "20041104143912"},
    {"76%", "20041104143015510082", "20041104143914"},
    {"77%", "20041104143016020083", "20041104143920"},
    {"78%", "20041104143018040084", "20041104143924"},
    {"79%", "20041104143019560085", "20041104143928"},
    {"80%", "20020707232817080013", "20041104143946"},
    {"81%", "20041104143134030086", "20041104143949"},
    {"82%", "20041104143134850087", "20041104143953"},
    {"83%", "20041104143135550088", "20041104143956"},
    {"84%", "20041104143136360089", "20041104143959"},
    {"85%", "20041104143136570090", "20041104144002"},
    {"86%", "20041104143137380091", "20041104144007"},
    {"87%", "20041104143138690092", "20041104144010"},
    {"88%", "20041104143138900093", "20041104144013"},
    {"89%", "20041104143139210094", "20041104144018"},
    {"90%", "20020707232823760014", "20041104144026"},
    {"91%", "20041104143140230095", "20041104144033"},
    {"92%", "20041104143257130096", "20041104144038"},
    {"93%", "20041104143258750097", "20041104144042"},
    {"94%", "20041104143259660098", "20041104144046"},
    {"95%", "20041104143300770099", "20041104144052"},
    {"96%", "20041104143300580100", "20041104143454"},
    {"97%", "20041104143302700101", "20041104143457"},
    {"98%", "20041104143304330102", "20041104143500"},
    {"99%", "20020707232830670015", "20041104143345"},
};

// Icon of a task result by its name.
int resultIcon(const QString &name)
{
    // The three names with icons of their own are tested before any number is read: "?%" has no
    // number and would parse as 0, giving 487, and "100%" would fall through to 488.
    if (name == QLatin1String("0%"))
        return 154;
    if (name == QLatin1String("100%"))
        return 152;
    if (name == QLatin1String("?%"))
        return 153;
    // "35%" loses its last character, gives 35, passes the tests up to 29 and stops at the one for
    // 39 with icon 477.
    const int p = name.left(name.size() - 1).toInt();
    if (p <= 4)
        return 487;
    if (p <= 9)
        return 486;
    if (p <= 19)
        return 485;
    // 20 has an icon of its own in the middle of the 10 to 29 range, which otherwise shares 485,
    // so this test has to stand between the two.
    if (p == 20)
        return 476;
    if (p <= 29)
        return 485;
    if (p <= 39)
        return 477;
    if (p <= 49)
        return 478;
    if (p <= 59)
        return 479;
    if (p <= 69)
        return 405;
    if (p <= 79)
        return 482;
    if (p <= 89)
        return 483;
    if (p <= 95)
        return 484;
    return 488;
}

// Fraction done of a task result: percent / 100, "?%" 0.
QString resultFraction(const QString &name)
{
    if (name == QLatin1String("?%"))
        return QStringLiteral("0");
    // "35%" gives 35 and then 0.35. The text is put unquoted into the CASE expression of step 25,
    // so it has to be a plain SQL number.
    const int p = name.left(name.size() - 1).toInt();
    // The divisor is a double; with an integer 100 each percentage below 100 would become 0.
    return SqlText::number(p / 100.0);
}

// Written by step 18 without kCalendarPrefix. A database that passes both steps gets the prefix in
// step 22, like the calendars that were there before.
const QString kDefaultWorkCalendar = QStringLiteral(
    "8|40|20||301.01|302.01|307.01|323.02|308.03|301.05|302.05|309.05|312.06|307.11|312.12|"
    "0009:00-13:00,14:00-18:00,-,-,-,|0109:00-13:00,14:00-18:00,-,-,-,|0209:00-13:00,14:00-18:00,-,-,-,|"
    "0309:00-13:00,14:00-18:00,-,-,-,|0409:00-13:00,14:00-18:00,-,-,-,|25|26|");
// Put in front of a calendar by step 22, and at the same time the mark by which that step knows a
// calendar it has already changed.
const QString kCalendarPrefix = QStringLiteral("1|2|1|0|0|");

// Id of the first status that step 28 adds to group g, for example "20051012134601773001" for
// group 3. The group has to be one digit, since the result must fill exactly the 20 characters of
// tfstatusid. Step 28 builds its ids separately, so the two patterns must stay the same.
QString workingFolderStatus(int g)
{
    return QStringLiteral("2005101213460177") + QString::number(g) + QStringLiteral("001");
}

QString n(long long v)
{
    return QString::number(v);
}

// Tracing is optional: without a trace callback the text is dropped.
void say(const Context &ctx, const QString &text)
{
    if (ctx.trace)
        ctx.trace(text);
}

// The statements of one step. The first failure ends the step; everything after it is skipped.
class Step {
public:
    explicit Step(DbSession &db) : m_db(db) {}

    // To be asked after exists, value or nextSortOrder, whose answers alone do not tell a failed
    // select from a missing row.
    bool ok() const { return m_ok; }
    // For work that goes straight to the session, as in step 27, where a failure would otherwise
    // not keep the version from being written.
    void fail() { m_ok = false; }

    // Answers the state of the whole step, not only of this statement: after an earlier failure
    // the statement is not sent and the answer is false.
    bool exec(const QString &sql)
    {
        if (m_ok)
            m_ok = m_db.Exec(sql);
        return m_ok;
    }

    // Walks the rows of a select; false (and the step failed) when the select fails.
    template <class F> bool select(TMySQLQuery &query, const QString &sql, F &&row)
    {
        if (!m_ok)
            return false;
        // The query object may be one the session shares, such as Query1, so text left by an
        // earlier user is removed first.
        query.SQL.clear();
        query.SQL << sql;
        m_db.OpenQuery(query);
        if (!query.HasResult) {
            m_ok = false;
            return false;
        }
        while (!query.Eof) {
            // The callback reads the current row only; moving on is done here, and a callback that
            // called Next itself would make the walk skip rows.
            row(query);
            query.Next();
        }
        query.Close();
        return true;
    }

    // The first value of a select; isNull for NULL or no row. False when the select fails.
    bool value(const QString &sql, QString &out, bool &isNull)
    {
        // Both outputs are set before the failure test, so a caller that ignores the answer sees
        // "no value" and not something left from before.
        out.clear();
        isNull = true;
        if (!m_ok)
            return false;
        // A query object of its own leaves the session's shared ones, and whatever a caller has
        // open on them, alone.
        TMySQLQuery query(m_db.DBConnection);
        return select(query, sql, [&](TMySQLQuery &r) {
            // Later rows are still walked but change nothing once a value was taken. A NULL in the
            // first row leaves isNull set, so the next row is then looked at.
            if (!isNull)
                return;
            r.Field.Index = 0;
            isNull = r.Field.IsNull();
            out = r.Field.AsString();
        });
    }

    // Highest live sort order of a catalog plus 1; 0 for an empty catalog.
    int nextSortOrder(int g, int typegroup)
    {
        // With live entries up to sort order 7 the answer is 8. MAX over no rows is NULL, which
        // gives 0. A failed select gives 0 as well, but that number is never stored, because the
        // step has failed and its later statements are skipped.
        QString v;
        bool isNull = true;
        if (!value(sql(u"select max(typesortorder) from task_types where objgr=%1 and typegroup=%2 and typedeleted=0",
                       {g, typegroup}),
                   v, isNull))
            return 0;
        return isNull ? 0 : v.toInt() + 1;
    }

    // False means no row, a NULL first value or a failed select. Callers that insert on false
    // check ok() as well.
    bool exists(const QString &sql)
    {
        QString v;
        bool isNull = true;
        return value(sql, v, isNull) && !isNull;
    }

    // A built-in catalog entry; one that is already there is kept (a step run again after a failure).
    void addType(int g, int typegroup, const QString &id, const QString &name, int icon, const QString &stamp,
                 int sortOrder)
    {
        // The failure test is needed next to exists, which answers false for a failed select too.
        if (exists(sql(u"select typeid from task_types where objgr=%1 and typegroup=%2 and typeid=%3",
                       {g, typegroup, id})) ||
            !m_ok)
            return;
        // %5 stands twice because the closed and the open icon column get the same number. The
        // entry is stored as protected and not deleted.
        exec(sql(u"insert into task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,"
                 u"typeprotected,typelastmodifyed,typedeleted,typesortorder) values (%1,%2,%3,%4,%5,%5,1,%6,0,%7)",
                 {g, typegroup, id, name, icon, stamp, sortOrder}));
    }

    // A built-in catalog entry made anew: the position is read, the old row deleted, the new one inserted.
    void replaceType(int g, int typegroup, const QString &id, const QString &name, int icon, const QString &stamp)
    {
        // Read before the delete so that the old row still counts: if it is live and holds the
        // highest order 6, the new one gets 7, whereas reading after the delete could give 6
        // again.
        const int sort = nextSortOrder(g, typegroup);
        exec(sql(u"delete from task_types where objgr=%1 and typegroup=%2 and typeid=%3", {g, typegroup, id}));
        // The delete has just removed the id, so the check in addType finds nothing and the insert
        // goes ahead; if the delete failed, addType does nothing.
        addType(g, typegroup, id, name, icon, stamp, sort);
    }

    // Each entry is a column name with its type, put into the statement unquoted, so only fixed
    // texts belong here. All columns go into one ALTER, and "if not exists" lets a repeated step
    // pass over those already added.
    void addColumns(const QString &table, const QStringList &columns)
    {
        QStringList adds;
        for (const QString &c : columns)
            adds << QStringLiteral("add column if not exists ") + c;
        exec(sql(u"alter table %1 %2", {raw(table), raw(adds.join(QStringLiteral(", ")))}));
    }

    // The columns are a ready comma-separated list and go in unquoted. An index of that name is
    // kept as it is, even if its columns differ.
    void addIndex(const QString &table, const QString &name, const QString &columns)
    {
        exec(sql(u"alter table %1 add index if not exists %2 (%3)", {raw(table), raw(name), raw(columns)}));
    }

    // Statements run directly on the session bypass the failure state; the caller has to pass a
    // failure on through fail().
    DbSession &db() { return m_db; }

private:
    // Held by reference, so the session has to outlive the step.
    DbSession &m_db;
    // Once false it stays false for the life of the object; runChain makes a new Step for each
    // version hop.
    bool m_ok = true;
};

struct StepDef {
    const char *from;
    const char *to;
};
// Entry i belongs to case i + 1 of runStepBody, and the "to" of an entry is the "from" of the
// next. Versions are compared for equality only, as the numbers do not always rise: 1.0.0221 is
// followed by 1.0.0111. A new step needs an entry at the end, a case of its own and a new
// currentVersion.
constexpr StepDef kSteps[] = {
    {"0.9", "1.0.0004"},      {"1.0.0004", "1.0.0203"}, {"1.0.0203", "1.0.0221"}, {"1.0.0221", "1.0.0111"},
    {"1.0.0111", "1.0.0116"}, {"1.0.0116", "1.0.0117"}, {"1.0.0117", "1.1.0303"}, {"1.1.0303", "1.1.0305"},
    {"1.1.0305", "1.1.0306"}, {"1.1.0306", "1.1.0310"}, {"1.1.0310", "1.2.0304"}, {"1.2.0304", "1.2.0305"},
    {"1.2.0305", "1.2.0604"}, {"1.2.0604", "1.2.0605"}, {"1.2.0605", "1.2.0606"}, {"1.2.0606", "1.2.0607"},
    {"1.2.0607", "1.2.0644"}, {"1.2.0644", "1.2.0705"}, {"1.2.0705", "1.2.0710"}, {"1.2.0710", "1.2.0711"},
    {"1.2.0711", "1.2.0712"}, {"1.2.0712", "1.2.0720"}, {"1.2.0720", "1.2.0721"}, {"1.2.0721", "1.2.0722"},
    {"1.2.0722", "1.2.0903"}, {"1.2.0903", "1.2.0923"}, {"1.2.0923", "1.2.1008"}, {"1.2.1008", "1.2.1101"},
    {"1.2.1101", "1.2.1102"},
};
constexpr int kStepCount = int(sizeof kSteps / sizeof kSteps[0]);

// Fills tsknotetext, the column step 5 added, in two passes: all notes are read into memory first,
// and the updates start only when the select is closed. Memory use therefore grows with the total
// size of the notes.
void fillNotesSearchText(Step &s, const Context &ctx)
{
    // Copies of the key and the text, which stay valid after the query has moved on.
    struct Row {
        int g;
        QString id;
        QString notes;
    };
    QVector<Row> rows;
    TMySQLQuery *query = s.db().Query1.get();
    if (!query)
        return (void)s.exec(QString()); // no connection: the lost-connection handling
    bool begun = false;
    int position = 0;
    // Progress counts each note twice, once when read and once when handled, so 10 notes give a
    // range of 20.
    s.select(*query, QStringLiteral("select objgr,tskid,tsknotes from task_notes"), [&](TMySQLQuery &r) {
        // The range is known only once the result is open, so progressBegin is called from the
        // first row. With no rows it is not called at all.
        if (!begun) {
            begun = true;
            if (ctx.progressBegin)
                ctx.progressBegin(2 * r.RecordCount);
        }
        rows.push_back({r.FieldByName(QStringLiteral("objgr")).AsInteger(), r.FieldByName(QStringLiteral("tskid")).AsString(),
                        r.FieldByName(QStringLiteral("tsknotes")).AsString()});
        if (ctx.progressPosition)
            ctx.progressPosition(++position);
    });
    for (const Row &row : rows) {
        // After a failure the remaining notes are left, as exec would skip their updates anyway.
        if (!s.ok())
            break;
        // A note without content keeps its search text as it is, but still counts for the
        // progress.
        if (!row.notes.isEmpty())
            s.exec(sql(u"update task_notes set tsknotetext=%1 where objgr=%2 and tskid=%3",
                       {notesSearchText(notesToRtf(row.notes)), row.g, row.id}));
        if (ctx.progressPosition)
            ctx.progressPosition(++position);
    }
    // Called on failure and for an empty table too, so the callback has to bear an end without a
    // begin.
    if (ctx.progressEnd)
        ctx.progressEnd();
}

// Puts kCalendarPrefix before each stored calendar. As in fillNotesSearchText, the rows are
// gathered first and changed after the select is closed.
void prefixWorkCalendars(Step &s)
{
    struct Row {
        int g;
        QString id;
        QString calendar;
    };
    QVector<Row> rows;
    TMySQLQuery *query = s.db().Query1.get();
    if (!query)
        return (void)s.exec(QString());
    s.select(*query,
             QStringLiteral("select objgr,tfid,tfworkcalendar from task_folders where tfworkcalendar is not null "
                            "order by tfpath"),
             [&](TMySQLQuery &r) {
                 rows.push_back({r.FieldByName(QStringLiteral("objgr")).AsInteger(),
                                 r.FieldByName(QStringLiteral("tfid")).AsString(),
                                 r.FieldByName(QStringLiteral("tfworkcalendar")).AsString()});
             });
    for (const Row &row : rows) {
        // A calendar that already has the prefix was done by an earlier run of this step.
        if (row.calendar.startsWith(kCalendarPrefix))
            continue;
        // "8|40|20||..." becomes "1|2|1|0|0|8|40|20||...".
        s.exec(sql(u"update task_folders set tfworkcalendar=%1 where objgr=%2 and tfid=%3",
                   {kCalendarPrefix + row.calendar, row.g, row.id}));
    }
}

// Runs the statements of one step. index counts from 0 and the case labels from 1, the same
// numbers runChain puts in its trace. Failure is reported only through s; the version row is left
// to the caller.
void runStepBody(int index, Step &s, const Settings &settings, const Context &ctx, Identity &identity)
{
    switch (index + 1) {
    case 1:
        s.addColumns(QStringLiteral("task_types"), {QStringLiteral("typeexecpath varchar(255)")});
        break;
    case 2:
        s.exec(QStringLiteral("alter table task_attributes modify attrname text"));
        break;
    case 3: {
        // One position per group, read before the inserts. A type that is already there keeps its
        // own order, since addType then ignores the number.
        int sort[5];
        for (int g = 0; g < 5; ++g)
            sort[g] = s.nextSortOrder(g, 1);
        // Group g has the folder type "20010<g+1>130207071920<g+1, two digits>" and the folder
        // "20010<g+1>141755289010<g+1, two digits>".
        auto searchId = [](int g, const char *middle) {
            // For g = 0 and the first middle part this gives "20010113020707192001", 20 digits.
            // The fixed "0" makes two digits only while g + 1 is below 10.
            return QStringLiteral("20010") + n(g + 1) + QLatin1String(middle) + QStringLiteral("0") + n(g + 1);
        };
        for (int g = 0; g < 5; ++g)
            s.addType(g, 1, searchId(g, "130207071920"), QStringLiteral("Результаты поиска"), 639,
                      QStringLiteral("20020714180402"), sort[g]);
        // The folders come after the types because each refers to the type of its own group by id.
        for (int g = 0; g < 5 && s.ok(); ++g) {
            const QString tfid = searchId(g, "141755289010");
            const QString type = searchId(g, "130207071920");
            // An existing folder is left as it is. If the select itself failed, the loop condition
            // ends the loop before the next group.
            if (s.exists(sql(u"select tfid from task_folders where objgr=%1 and tfid=%2", {g, tfid})) || !s.ok())
                continue;
            // Each group gets its folder under the same path and on level 2; the group number
            // keeps them apart.
            s.exec(sql(u"insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,"
                       u"tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel) values "
                       u"(%1,%2,'00001.00003.',%3,%4,'-','-',1,1,'20020826220954',0,2)",
                       {g, tfid, type, QStringLiteral("Результаты поиска")}));
        }
        break;
    }
    case 4:
        s.addType(1, 2, QStringLiteral("20000525020707192001"), QStringLiteral("Контакт"), 503,
                  QStringLiteral("20020714180402"), s.nextSortOrder(1, 2));
        s.addType(2, 2, QStringLiteral("20000525020707192002"), QStringLiteral("Заметка"), 296,
                  QStringLiteral("20020714180402"), s.nextSortOrder(2, 2));
        break;
    case 5:
        s.addColumns(QStringLiteral("task_notes"), {QStringLiteral("tsknotetext mediumtext")});
        break;
    case 6:
        fillNotesSearchText(s, ctx);
        break;
    case 7:
        // Step 16 later gives this entry another name and another icon, finding it by its id.
        s.addType(0, 4, QStringLiteral("19970525020707191997"), QStringLiteral("Не началось"), 403,
                  QStringLiteral("20020714180402"), s.nextSortOrder(0, 4));
        break;
    case 8:
        for (const char *id : {"20020718123346010001", "20020718123348940002", "20020718123351490003"}) {
            // Built once and used for both the select and the update, so the two address the same
            // row. The id is quoted here already, which is why the update takes the text raw.
            const QString where = sql(u" where objgr=0 and tfdeleted=0 and tfid=%1", {QString::fromLatin1(id)});
            QString filter;
            bool isNull = true;
            // False only when the select failed; the version then stays and the step is repeated.
            if (!s.value(QStringLiteral("select tffilter from task_folders") + where, filter, isNull))
                break;
            // Skips a folder that does not exist, and one whose filter was already rewritten by an
            // earlier run. The comparison is case-sensitive.
            if (isNull || !filter.contains(QLatin1String("stExecution")))
                continue;
            filter.replace(QLatin1String("stExecution"), QLatin1String("stNotBegin"));
            s.exec(sql(u"update task_folders set tffilter=%1%2", {filter, raw(where)}));
        }
        break;
    case 9:
        s.addColumns(QStringLiteral("task_plink"), {QStringLiteral("plresultstatus char(20) character set ascii")});
        break;
    case 10:
        s.addColumns(QStringLiteral("task_alarms"), {QStringLiteral("taviewed int")});
        break;
    case 11:
        s.addColumns(QStringLiteral("task_attributes"), {QStringLiteral("attrcomment text")});
        // Added without defaults, so existing entries hold NULL here until step 12 fills most of
        // these columns for typegroup 7 and up.
        s.addColumns(QStringLiteral("task_types"),
                     {QStringLiteral("typevaltype int"), QStringLiteral("typevaldefaut text"),
                      QStringLiteral("typevalerrmsg text"), QStringLiteral("typevalrowsrc text"),
                      QStringLiteral("typevalformat int"), QStringLiteral("typevalflags int unsigned"),
                      QStringLiteral("typevalrules text")});
        break;
    case 12:
        s.exec(sql(u"update task_types set typevaltype=0,typevaldefaut='-',typevalerrmsg=%1,"
                   u"typevalformat=0,typevalflags=0 where typegroup>=7",
                   {QStringLiteral("Ошибка ввода значения: неправильный формат!")}));
        break;
    case 13:
        s.replaceType(3, 2, QStringLiteral("20040923142707192004"), QStringLiteral("Роль"), 287,
                      QStringLiteral("20040923180402"));
        break;
    case 14:
        s.replaceType(0, 1, QStringLiteral("20040608232041750009"), QStringLiteral("Шаблон"), 22,
                      QStringLiteral("20040923180402"));
        break;
    case 15:
        s.replaceType(0, 4, QStringLiteral("20040608231957330007"), QStringLiteral("Шаблон"), 687,
                      QStringLiteral("20040926140041"));
        s.replaceType(2, 4, QStringLiteral("20040926135023200005"), QStringLiteral("Шаблон"), 687,
                      QStringLiteral("20040926140110"));
        break;
    case 16:
        // The defaults table gets the same columns and values as the settings table, so the two
        // keep the same shape.
        for (const QString &t : {QStringLiteral("task_settings"), QStringLiteral("task_settings_default")}) {
            s.addColumns(t, {QStringLiteral("bTskTreeShowStatus5 int"), QStringLiteral("bTskTreeShowStatus6 int")});
            s.exec(sql(u"update %1 set bTskTreeShowStatus5=1,bTskTreeShowStatus6=1", {raw(t)}));
        }
        s.exec(sql(u"update task_types set typename=%1,typeiconc=688,typeicono=688 where objgr=0 and typegroup=4 and "
                   u"typeid='19970525020707191997'",
                   {QStringLiteral("Автозапуск")}));
        // Renames the entry step 15 put in as a template; unlike the one above, it keeps its icon.
        s.exec(sql(u"update task_types set typename=%1 where objgr=0 and typegroup=4 and typeid='20040608231957330007'",
                   {QStringLiteral("Ручной запуск")}));
        break;
    case 17: {
        // The group's whole catalog of results is removed first, entries not in kResults included.
        // A repeated step thus meets no rows from its earlier run.
        s.exec(QStringLiteral("delete from task_types where objgr=0 and typegroup=5"));
        QStringList values;
        for (const ResultEntry &r : kResults) {
            const QString name = QString::fromUtf8(r.name);
            const int icon = resultIcon(name);
            // The size is read before the new tuple is appended, so the first entry gets sort
            // order 1. %3 stands twice, for the closed and the open icon.
            values << sql(u"(0,5,%1,%2,%3,%3,1,%4,0,%5)", {QString::fromLatin1(r.id), name, icon,
                                                          QString::fromLatin1(r.stamp), int(values.size()) + 1});
        }
        // The tuples were quoted one by one above and go in raw, as one insert for the whole
        // catalog.
        s.exec(sql(u"insert into task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,"
                   u"typeprotected,typelastmodifyed,typedeleted,typesortorder) values %1",
                   {raw(values.join(u','))}));
        break;
    }
    case 18:
        // Only the one folder named below gets a calendar; for the others the new column stays
        // NULL, and step 22 passes over NULLs.
        s.addColumns(QStringLiteral("task_folders"), {QStringLiteral("tfworkcalendar text")});
        s.exec(sql(u"update task_folders set tfworkcalendar=%1 where objgr=0 and tfid='20020714175428900002'",
                   {kDefaultWorkCalendar}));
        break;
    case 19:
        s.addIndex(QStringLiteral("task_plink"), QStringLiteral("idxbpl"), QStringLiteral("pobjgr,ptfid,ptskid,objgr"));
        break;
    case 20:
        s.addIndex(QStringLiteral("task_tasks"), QStringLiteral("idxtskpathlevel"),
                   QStringLiteral("objgr,tfid,tskpath,tsklevel,tskdeleted"));
        break;
    case 21:
        s.addColumns(QStringLiteral("task_tasks"),
                     {QStringLiteral("tskpdurunitsid int"), QStringLiteral("tskfdurunitsid int"),
                      QStringLiteral("tskpdurunitsmul double"), QStringLiteral("tskfdurunitsmul double")});
        // Gives each existing object the first unit and a factor of 1. runFixups does the same
        // later for rows that still have no unit.
        s.exec(QStringLiteral("update task_tasks set tskpdurunitsid=1,tskfdurunitsid=1,tskpdurunitsmul=1,"
                              "tskfdurunitsmul=1"));
        break;
    case 22:
        prefixWorkCalendars(s);
        break;
    case 23:
        // Works on the user's settings and sends nothing to the database. Both pointers must be
        // set; if either value is 0, both become 1 and are saved together.
        if (settings.UseStdIconsMain && settings.UseStdIconsQBuilder &&
            (*settings.UseStdIconsMain == 0 || *settings.UseStdIconsQBuilder == 0)) {
            *settings.UseStdIconsMain = 1;
            *settings.UseStdIconsQBuilder = 1;
            if (ctx.saveUserSettings)
                ctx.saveUserSettings();
        }
        break;
    // Has no work of its own, but the case belongs to an entry of kSteps and the version still
    // moves on.
    case 24:
        break;
    case 25: {
        s.addColumns(QStringLiteral("task_types"), {QStringLiteral("typedblkoef double")});
        // Entries of other catalogs keep this 0; the update below touches the task results only.
        s.exec(QStringLiteral("update task_types set typedblkoef=0"));
        QString cases;
        QStringList ids;
        for (const ResultEntry &r : kResults) {
            const QString id = QString::fromLatin1(r.id);
            // Adds a piece such as " when '20020707232519930004' then 0.01" for "1%".
            cases += sql(u" when %1 then %2", {id, raw(resultFraction(QString::fromUtf8(r.name)))});
            ids << SqlText::quoted(id);
        }
        // The IN list holds the same ids as the CASE, which has no ELSE: a row outside the list
        // would get NULL.
        s.exec(sql(u"update task_types set typedblkoef=case typeid%1 end,typelastmodifyed='20050323124748' "
                   u"where objgr=0 and typegroup=5 and typeid in (%2)",
                   {raw(cases), raw(ids.join(u','))}));
        break;
    }
    case 26:
        s.addType(2, 1, QStringLiteral("20040608225247190003"), QStringLiteral("Данные проекта/процесса"), 330,
                  QStringLiteral("20050422180402"), s.nextSortOrder(2, 1));
        break;
    case 27:
        // Passes true, so the row with objid 0 is updated, not inserted. The new UID also lands in
        // identity, replacing the one normalize read, so normalize does not make another.
        if (!writeNewUid(s.db(), ctx, identity, true))
            s.fail();
        break;
    case 28: {
        // The order is the sort order, from 0. The first entry gets the id ending in 001, the one
        // workingFolderStatus builds, so it has to stay first.
        static const struct {
            const char *name;
            int icon;
        } kStatuses[] = {{"Рабочий", 166}, {"Активный", 164}, {"Пассивный", 165}, {"Скрытый", 163}};
        // Group 2 and the fourth status give "2005101213460177" + "2" + "00" + "4".
        for (int g = 0; g < 5; ++g)
            for (int k = 0; k < 4; ++k)
                s.addType(g, 11, QStringLiteral("2005101213460177") + n(g) + QStringLiteral("00") + n(k + 1),
                          QString::fromUtf8(kStatuses[k].name), kStatuses[k].icon, QStringLiteral("20051012134601"),
                          k);
        break;
    }
    case 29:
        s.addColumns(QStringLiteral("task_folders"), {QStringLiteral("tfstatusid char(20) character set ascii")});
        // Folders of each group get the first status of that group, so the entries of step 28 have
        // to be there before this step.
        for (int g = 0; g < 5; ++g)
            s.exec(sql(u"update task_folders set tfstatusid=%1 where objgr=%2", {workingFolderStatus(g), g}));
        // Contains tfstatusid, so it can only be made after the column was added above.
        s.addIndex(QStringLiteral("task_folders"), QStringLiteral("idxtfstid"),
                   QStringLiteral("objgr,tfpath,tfdeleted,tfstatusid"));
        break;
    default:
        break;
    }
}

// Removes both kinds of quotes altogether rather than escaping them; used for the database title.
QString stripQuotes(QString text)
{
    text.remove(u'\'');
    text.remove(u'"');
    return text;
}

} // namespace

// Equals the "to" of the last entry in kSteps; the two have to change together.
QString currentVersion()
{
    return QStringLiteral("1.2.1102");
}

// "1.2.1102" gives "Версия 1.2.1102, Vantrel". versionOf takes this form apart again, so both
// follow the same layout.
QString versionText(const QString &version)
{
    return kPrefix + version + QStringLiteral(", ") + kLabel;
}

QString versionOf(const QString &text)
{
    const qsizetype comma = text.indexOf(u',');
    // Covers a text without a comma, where the index is -1, and one whose comma falls within the
    // prefix. The empty answer matches no step, so the chain then does nothing.
    if (comma < 7)
        return QString();
    // With an eight-character version the comma stands at 15, and 15 - 7 gives those eight
    // characters. The seven leading characters are skipped without being compared to kPrefix.
    return text.mid(7, comma - 7);
}

int stepCount()
{
    return kStepCount;
}

QString stepFrom(int index)
{
    // An index outside the table gives a null string instead of reading past its end.
    return index >= 0 && index < kStepCount ? QLatin1String(kSteps[index].from) : QString();
}

QString stepTo(int index)
{
    return index >= 0 && index < kStepCount ? QLatin1String(kSteps[index].to) : QString();
}

// One forward pass is enough, because each finished step sets the version to the "from" of the
// next entry. "1.2.1008" passes over 27 entries and runs steps 28 and 29. A version that is
// unknown, empty or already the last matches nothing and comes back unchanged, without a failure.
ChainResult runChain(DbSession &db, const QString &version, const Settings &settings, const Context &ctx,
                     Identity *identity)
{
    Identity scratch;
    // Step 27 writes its new UID into an Identity in any case; a caller that passes none gets the
    // database change without the values.
    Identity &id = identity ? *identity : scratch;
    ChainResult result;
    result.version = version;
    for (int i = 0; i < kStepCount; ++i) {
        if (result.version != QLatin1String(kSteps[i].from))
            continue;
        const QString target = QLatin1String(kSteps[i].to);
        Step s(db);
        runStepBody(i, s, settings, ctx, id);
        // Goes through the same Step as the body, so it is sent only if each statement before it
        // succeeded. This is what keeps the stored version from running ahead of the schema.
        s.exec(sql(u"update task_properties set s1=%1 where objgr=1000 and objid=1", {versionText(target)}));
        if (!s.ok()) {
            // Counted from 0, as stepFrom and stepTo expect, while the trace text counts from 1.
            result.failedStep = i;
            say(ctx, QStringLiteral("DBNormalize: step %1 (%2 -> %3) failed; the database stays at version %2")
                         .arg(i + 1)
                         .arg(result.version, target));
            if (ctx.upgradeStopped)
                ctx.upgradeStopped(result.version, target);
            break;
        }
        // Moved on only when the version row is stored, so after a stop the result holds the last
        // version reached.
        result.version = target;
    }
    return result;
}

void upgradeSettingsVersion(const Settings &settings, const Context &ctx)
{
    if (!settings.INIFileVersion)
        return;
    QString &v = *settings.INIFileVersion;
    if (v == QLatin1String("1.2.7.29")) {
        // Step 23 makes the same change. If it ran earlier in the same normalize, both values are
        // 1 by now and no notice is shown.
        if (settings.UseStdIconsMain && settings.UseStdIconsQBuilder &&
            (*settings.UseStdIconsMain == 0 || *settings.UseStdIconsQBuilder == 0)) {
            *settings.UseStdIconsMain = 1;
            *settings.UseStdIconsQBuilder = 1;
            if (ctx.saveUserSettings)
                ctx.saveUserSettings();
            if (ctx.iconsResetNotice)
                ctx.iconsResetNotice();
        }
        v = QStringLiteral("1.2.7.30");
    }
    if (v == QLatin1String("1.2.7.30"))
        v = QStringLiteral("1.2.7.31");
    if (v == QLatin1String("1.2.7.31")) {
        // Set before the save below, so that the saved settings can carry the final version.
        v = QStringLiteral("1.2.7.32");
        if (ctx.saveUserSettings)
            ctx.saveUserSettings();
    }
}

// Local time down to the second as 14 digits; two calls within the same second give the same text.
QString newUid()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
}

// Fills identity before it writes, so the caller holds the new UID and title even when the answer
// is false. rowExists has to be right: an update of a missing row changes nothing.
bool writeNewUid(DbSession &db, const Context &ctx, Identity &identity, bool rowExists)
{
    identity.DBUID = newUid();
    identity.DBTitle = stripQuotes(ctx.initialTitle);
    if (rowExists)
        return db.Exec(sql(u"update task_properties set s2=%1,s3=%2 where objgr=1000 and objid=0",
                           {identity.DBUID, identity.DBTitle}));
    return db.Exec(sql(u"insert into task_properties (objgr,objid,s2,s3) values (1000,0,%1,%2)",
                       {identity.DBUID, identity.DBTitle}));
}

bool storeAdminToken(DbSession &db, const QString &token)
{
    // The count decides between update and insert, so storing a token again replaces s1 of the one
    // row and adds no second.
    if (db.QueryInt(QStringLiteral("select count(*) from task_properties where objgr=1000 and objid=2")) > 0)
        return db.Exec(SqlText::sql(u"update task_properties set s1=%1 where objgr=1000 and objid=2", {token}));
    return db.Exec(SqlText::sql(u"insert into task_properties (objgr,objid,s1) values (1000,2,%1)", {token}));
}

// Answers the token kept in task_properties, or else makes one from the login and the stored
// password value of user 0 in group 0 and keeps it. Once kept, it no longer follows changes of
// that user's login or password.
QString adminToken(DbSession &db, const Context &ctx)
{
    TMySQLQuery query(db.DBConnection);
    query.SQL << QStringLiteral("select ulogin,upwd from task_users where grid=0 and uid=0");
    db.OpenQuery(query);
    // Without that user or without a digest callback the answer is empty, and a kept token is not
    // looked up either.
    if (query.Eof || !ctx.digest)
        return QString();
    const QString login = query.FieldByName(QStringLiteral("ulogin")).AsString();
    const QString stored = query.FieldByName(QStringLiteral("upwd")).AsString();
    // Both values were copied into strings before, so the query can be closed ahead of the next
    // read.
    query.Close();
    const QString kept = db.QueryString(QStringLiteral("select s1 from task_properties where objgr=1000 and objid=2"));
    if (!kept.isEmpty())
        return kept;
    const QString token = ctx.digest(login, stored);
    // An empty token is not stored, so the next call tries again. The token is answered whether or
    // not it could be stored.
    if (!token.isEmpty())
        storeAdminToken(db, token);
    return token;
}

// Changes the listed columns that still have their narrow type, and no others, so a second run
// alters nothing. Reading and executing come in as functions, which keeps this independent of
// DbSession. True when nothing had to be changed or each change succeeded.
bool widenColumns(const std::function<QString(const QString &)> &query,
                  const std::function<bool(const QString &)> &exec)
{
    // The notes' search text holds the whole plain text of a document, which may pass the 65,535 bytes of a
    // TEXT column: a database made before keeps a TEXT column that the server would cut it to.
    struct Wide {
        // narrow is the data type to look for in information_schema, type the one the column gets
        // instead.
        const char *table, *column, *narrow, *type;
    };
    // Both the query and the loop below are built from this list, so a further column needs only
    // an entry here.
    static const Wide wides[] = {{"task_notes", "tsknotetext", "text", "mediumtext"}};
    QStringList of;
    for (const Wide &w : wides)
        of << sql(u"(table_name=%1 and column_name=%2 and data_type=%3)",
                  {QString::fromLatin1(w.table), QString::fromLatin1(w.column), QString::fromLatin1(w.narrow)});
    // One read for all: the narrow ones, by name.
    const QStringList narrow =
        query(QStringLiteral("select group_concat(table_name, '.', column_name) from information_schema.columns where "
                             "table_schema=database() and (") +
              of.join(QStringLiteral(" or ")) + u')')
            .split(u',', Qt::SkipEmptyParts);
    // An empty answer was split into an empty list, so the loop alters nothing. exec stands before
    // ok in the condition, so one failed change does not keep the later ones from being tried.
    bool ok = true;
    for (const Wide &w : wides)
        if (narrow.contains(QLatin1String(w.table) + u'.' + QLatin1String(w.column)))
            ok = exec(QStringLiteral("alter table ") + QLatin1String(w.table) + QStringLiteral(" modify ") +
                      QLatin1String(w.column) + u' ' + QLatin1String(w.type)) &&
                 ok;
    return ok;
}

// Repairs that do not depend on the version; each looks for what is still missing, so repeating
// them changes nothing more. The results of the statements are not looked at, and one that fails
// does not hold up the others. In the counter key built below, "00123" becomes "00003123" and
// "1000" becomes "000041000", so comparing them as text gives the order of the numbers.
void runFixups(DbSession &db)
{
    // The object list reaches a folder's rows by the folder path; a database made before has no such index.
    if (db.QueryInt(QStringLiteral("select count(*) from information_schema.statistics where table_schema=database() and "
                                   "table_name='task_tasks' and index_name='idxtsktfpath'")) == 0)
        db.ExecSQL(QStringLiteral("alter table task_tasks add index if not exists idxtsktfpath (objgr,tsktfpath,tskpath)"));
    // The next counter value reads the greatest all-digit value of a type from the top of this index: the key
    // column orders the values by their number (its length without leading zeros, then its digits), hidden
    // from SELECT * and computed from attrname, which stays as it is. It is the table's last column, also after
    // the columns a later upgrade step adds.
    // One read of the table's columns, from its last (two of them cost 4-5 ms at every start).
    if (db.QueryInt(QStringLiteral("select ifnull((select column_name from information_schema.columns where "
                                   "table_schema=database() and table_name='task_attributes' order by ordinal_position "
                                   "desc limit 1)='attrcounterkey',0)")) == 0)
        db.ExecSQL(QStringLiteral(
            "alter table task_attributes drop column if exists attrcounterkey, add column attrcounterkey varchar(40) "
            "character set ascii collate ascii_bin "
            "generated always as (if(attrname regexp '^[0-9]+$',concat(lpad(length(trim(leading '0' from attrname)),5,"
            "'0'),left(trim(leading '0' from attrname),35)),NULL)) stored invisible, drop index if exists idxattrtype, "
            "add index idxattrtype (objgr,attrtypeid,attrdeleted,attrcounterkey)"));
    widenColumns([&db](const QString &q) { return db.QueryString(q); },
                 [&db](const QString &q) { return db.Exec(q); });
    // Keys unpacked: the engine searches a page of packed keys from its start at every read and write of a key,
    // where it halves a page of whole ones.
    {
        // The names are gathered before any table is altered. Only tables that NewDatabase lists
        // are touched, which matters because the name goes into the statement unquoted. An altered
        // table carries pack_keys=0 in its options and is not selected again.
        std::vector<QStringList> packed;
        if (QuietQuery::select(db.DBConnection,
                               QStringLiteral("select table_name from information_schema.tables where "
                                              "table_schema=database() and engine='Aria' and "
                                              "create_options not like '%pack_keys=0%'"),
                               &packed))
            for (const QStringList &row : packed)
                if (NewDatabase::tableNames().contains(row.value(0)))
                    db.ExecSQL(QStringLiteral("alter table ") + row.value(0) + QStringLiteral(" pack_keys=0"));
    }
    // Only folders without a status are filled, with the same id step 29 gives; a status that is
    // set stays.
    for (int g = 0; g < 5; ++g)
        db.ExecSQL(sql(u"update task_folders set tfstatusid=%1 where objgr=%2 and tfstatusid is null",
                       {workingFolderStatus(g), g}));
    // Objects without duration units get the first unit, and tasks with an empty priority the normal one, in one
    // pass over the table (the units column is set last: the other columns are read before it changes).
    db.ExecSQL(QStringLiteral("update task_tasks set tskfdurunitsid=if(tskpdurunitsid is null,1,tskfdurunitsid),"
                              "tskpdurunitsmul=if(tskpdurunitsid is null,1,tskpdurunitsmul),"
                              "tskfdurunitsmul=if(tskpdurunitsid is null,1,tskfdurunitsmul),"
                              "tskpriorityid=if(objgr=0 and tskpriorityid='','20020707221114800004',tskpriorityid),"
                              "tskpdurunitsid=ifnull(tskpdurunitsid,1) "
                              "where tskpdurunitsid is null or (objgr=0 and tskpriorityid='')"));
    db.ExecSQL(QStringLiteral("update task_notes set tsknotelastmodifyed='20041116143730' where "
                              "tsknotelastmodifyed='' or tsknotelastmodifyed is null"));

    TMySQLQuery *query = db.Query1.get();
    if (!query) {
        db.ExecSQL(QString()); // no connection: the lost-connection handling
        return;
    }
    // The first pass below fills only the group and tskid, the second all three.
    struct Key {
        int g;
        QString tfid, tskid;
    };
    QVector<Key> keys;
    query->SQL.clear();
    // Only the id is compared, so a note stays as long as an object of any group has that id. NOT
    // IN selects nothing at all if the subquery yields a NULL.
    query->SQL << QStringLiteral("select objgr,tskid from task_notes where tskid not in (select tskid from task_tasks)");
    db.OpenQuery(*query);
    for (; !query->Eof; query->Next())
        keys.push_back({query->FieldByName(QStringLiteral("objgr")).AsInteger(), QString(),
                        query->FieldByName(QStringLiteral("tskid")).AsString()});
    // Closed before the deletes, which work from the gathered keys and not from an open result.
    query->Close();
    for (const Key &k : keys)
        db.ExecSQL(sql(u"delete from task_notes where objgr=%1 and tskid=%2", {k.g, k.tskid}));

    // The list and the query object are used again for objects whose folder is gone.
    keys.clear();
    query->SQL.clear();
    // The folders that objects name are few: each is looked up once, and only the objects of a missing one read.
    query->SQL << QStringLiteral(
        "select t.objgr,t.tfid,t.tskid from (select distinct objgr,tfid from task_tasks) f join task_tasks t on "
        "t.objgr=f.objgr and t.tfid=f.tfid where f.tfid not in (select tfid from task_folders)");
    db.OpenQuery(*query);
    for (; !query->Eof; query->Next())
        keys.push_back({query->FieldByName(QStringLiteral("objgr")).AsInteger(),
                        query->FieldByName(QStringLiteral("tfid")).AsString(),
                        query->FieldByName(QStringLiteral("tskid")).AsString()});
    query->Close();
    // The pass over notes has already run, so notes that lose their object here are found by it on
    // the next run.
    for (const Key &k : keys)
        db.ExecSQL(sql(u"delete from task_tasks where objgr=%1 and tfid=%2 and tskid=%3", {k.g, k.tfid, k.tskid}));
}

// Reads the identity and the version, upgrades, and answers the values as they stand afterwards.
// The chain's outcome is not asked: the later parts run after a failed step too, and DBVersion
// then holds the version reached.
Identity normalize(DbSession &db, const Settings &settings, const Context &ctx)
{
    Identity id;
    QString text;
    bool uidRow = false;
    bool readOk = false;
    // Query4 is used for this read, while the steps and the fixups work with Query1.
    if (TMySQLQuery *query = db.Query4.get()) {
        query->SQL.clear();
        query->SQL << QStringLiteral("select objgr,objid,s1,s2,s3 from task_properties order by objgr,objid");
        db.OpenQuery(*query);
        // Tells an empty table from one that could not be read, which decides below whether a UID
        // may be written.
        readOk = query->HasResult;
        for (; !query->Eof; query->Next()) {
            // The version and identity rows are in group 1000: objid 0 holds the UID and title, 1
            // the version text. The token row, objid 2, is read separately by adminToken.
            if (query->FieldByName(QStringLiteral("objgr")).AsInteger() != 1000)
                continue;
            const int objid = query->FieldByName(QStringLiteral("objid")).AsInteger();
            if (objid == 0) {
                // Remembered apart from the UID itself, since the row may exist with an empty UID;
                // writeNewUid then updates it and does not insert a second one.
                uidRow = true;
                id.DBUID = query->FieldByName(QStringLiteral("s2")).AsString();
                id.DBTitle = query->FieldByName(QStringLiteral("s3")).AsString();
            } else if (objid == 1) {
                text = query->FieldByName(QStringLiteral("s1")).AsString();
            }
        }
        query->Close();
    } else {
        db.ExecSQL(QString()); // no connection: the lost-connection handling
    }

    // Empty when the row is missing or the text has another form; no step runs then.
    const QString start = versionOf(text);
    say(ctx, QStringLiteral("StartDBVersion...") + start);
    // id is passed in so that a UID made by step 27 replaces the one read above before it is
    // tested further down.
    id.DBVersion = runChain(db, start, settings, ctx, &id).version;
    say(ctx, QStringLiteral("CurrentDBVersion...") + id.DBVersion);

    // Runs after the chain, since step 23 may already have changed the same icon settings.
    upgradeSettingsVersion(settings, ctx);
    say(ctx, QStringLiteral("CurrentINIVersion...") + (settings.INIFileVersion ? *settings.INIFileVersion : QString()));

    // Without a readable task_properties nothing is known about the UID, so none is written.
    if (id.DBUID.isEmpty() && readOk)
        writeNewUid(db, ctx, id, uidRow);
    if (!id.DBTitle.isEmpty() && ctx.showTitle)
        ctx.showTitle(id.DBTitle);
    id.DBAdminToken = adminToken(db, ctx);

    // A database made from a package is taken as it is, and the fixups are left out.
    if (!ctx.madeFromPackage)
        runFixups(db);
    say(ctx, QStringLiteral("DBCorrect done..."));
    return id;
}

// Turns stored notes back into RTF bytes by undoing the replacement of ten characters, such as
// line ends, quotes and braces, by high bytes. Each character gives exactly one byte.
QByteArray notesToRtf(const QString &stored)
{
    QByteArray bytes;
    bytes.reserve(stored.size());
    for (QChar c : stored) {
        // Read through a single-byte column the substitution bytes arrive as Latin-1 or as Windows-1251 letters.
        unsigned char b;
        // The stored byte 0xFC may arrive as U+00FC or as the Cyrillic letter U+044C; the first is
        // taken as it is, the second encoded back, and both end as 0xFC and then as a line feed.
        // The second way needs encode to answer at least one byte.
        if (c.unicode() < 0x100)
            b = static_cast<unsigned char>(c.unicode());
        else
            b = static_cast<unsigned char>(Win1251::encode(QString(c)).at(0));
        // Goes by the byte alone, so a letter that has one of these codes is replaced as well.
        // Other bytes pass unchanged.
        switch (b) {
        case 0xFC: b = '\n'; break;
        case 0xFA: b = '\r'; break;
        case 0xF6: b = '"'; break;
        case 0xFF: b = '\''; break;
        case 0xFE: b = ';'; break;
        case 0xF7: b = '<'; break;
        case 0xF8: b = '>'; break;
        case 0xFD: b = '\\'; break;
        case 0xF5: b = '{'; break;
        case 0xF9: b = '}'; break;
        default: break;
        }
        bytes.append(static_cast<char>(b));
    }
    return bytes;
}

// Makes the plain text that step 6 stores in tsknotetext for searching.
QString notesSearchText(const QByteArray &rtf)
{
    QString text = Rtf::plainText(rtf);
    // Quotes, line ends and backslashes become blanks one for one, so the length stays the same
    // and words on neighbouring lines stay apart; a CR LF pair gives two blanks.
    for (QChar &c : text)
        if (c == u'\'' || c == u'"' || c == u'\r' || c == u'\n' || c == u'\\')
            c = u' ';
    return text;
}

} // namespace SchemaUpgrade
