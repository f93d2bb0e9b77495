/*
 * Brings existing tasks up to date from an Outlook task table. A subject such as "1.2. Name (3.
 * Folder)" is split into outline numbers, which become tree paths that locate the stored task; a
 * row that locates none is inserted as new through OutlookImport::writeTask. For a located task,
 * update compares status ranks, then the values, and asks the user where the ranks or names do not
 * settle the matter. Each outcome has its own counter in the Summary, and the to-all answers hold
 * for the rest of the run.
 */
#include "OutlookUpdate.h"

#include "DbSession.h"
#include "ImportParsers.h"
#include "OutlookExport.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"
#include "TreePaths.h"

#include <cmath>

namespace OutlookUpdate {

using SqlText::sql;

namespace {

constexpr int ocSubject = 0, ocCosts = 20;

// Tests only the characters, not whether the points are well placed. The bound 0x80 is needed
// because QChar::isDigit also accepts the digits of other scripts.
bool numbered(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!(c.isDigit() && c.unicode() < 0x80) && c != u'.')
            return false;
    return true;
}

// Brings "1.2" and "1.2." to the same form before they are turned into paths.
QString withPoint(const QString &s) { return s.endsWith(u'.') ? s : s + u'.'; }

// The tolerance is relative for large numbers, but never smaller than 1e-9, so values near zero
// compare sensibly. 1.5 and 1.5000000001 differ by 1e-10, within 1.5e-9, and count as equal.
bool sameNumber(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::max(std::fabs(a), std::fabs(b))); }

// A date value of a statement argument ("'2006-03-05'" or NULL) against a stored date ("" for NULL).
QString dateOf(const SqlText::Arg &a)
{
    // Cuts the quote at each end, leaving text that can be compared with the date read from the
    // table.
    const QString p = a.piece();
    return p == QLatin1String("NULL") ? QString() : p.mid(1, p.size() - 2);
}

struct Stored {
    bool found = false;
    QString priority, status, result, name, comment, pdateb, pdatee;
    double pduration = 0, fduration = 0, pcost = 0, fcost = 0;
};

Stored readTask(DbSession &db, const QString &tskid, const QString &tfid)
{
    Stored s;
    TMySQLQuery q(db.DBConnection);
    // The cells below are read by position, so the column order here must match their indexes.
    // ifnull turns a NULL date into "", the form dateOf gives for NULL.
    q.SQL << sql(u"select tskpriorityid, tskstatusid, tskresultid, tskname, tskcomment, ifnull(tskpdateb,''), "
                 u"ifnull(tskpdatee,''), tskpduration, tskfduration, tskpcost, tskfcost from task_tasks "
                 u"where objgr=0 and tskid=%1 and tfid=%2 and tskdeleted=0",
                 {tskid, tfid});
    db.OpenQuery(q);
    if (q.Eof)
        return s;
    s.found = true;
    // The query has one Field object that Index moves from column to column. Each value must
    // therefore be taken before the next call of cell.
    const auto cell = [&](int i) -> TMySQLQuery::TMySQLField & {
        q.Field.Index = i;
        return q.Field;
    };
    s.priority = cell(0).AsString();
    s.status = cell(1).AsString();
    s.result = cell(2).AsString();
    s.name = cell(3).AsString();
    s.comment = cell(4).AsString();
    s.pdateb = cell(5).AsString();
    s.pdatee = cell(6).AsString();
    s.pduration = cell(7).AsFloat();
    s.fduration = cell(8).AsFloat();
    s.pcost = cell(9).AsFloat();
    s.fcost = cell(10).AsFloat();
    return s;
}

} // namespace

Subject splitSubject(const QString &s)
{
    Subject r;
    if (s.isEmpty() || !(s[0].isDigit() && s[0].unicode() < 0x80) || !s.endsWith(u')') || !s.contains(u' '))
        return r;
    const int blank = int(s.indexOf(u' '));
    const QString number = s.left(blank);
    if (!numbered(number))
        return r;
    const QString rest = s.mid(blank + 1);
    // count starts at 1 for the closing bracket at the end, which the loop skips. Walking back,
    // the "(" that brings it to 0 is the partner of that bracket; in the example, "(old)" raises
    // it to 2 and lowers it to 1 before the folder's own "(" is reached. Stopping at index 1 means
    // that a bracket right at the start, with no name before it, is not accepted.
    int count = 1, open = -1;
    for (int i = int(rest.size()) - 2; i >= 1; --i) {
        if (rest[i] == u')')
            ++count;
        else if (rest[i] == u'(' && --count == 0) {
            open = i;
            break;
        }
    }
    if (open < 0)
        return r;
    const QString folder = rest.mid(open + 1, rest.size() - open - 2);
    const int fb = int(folder.indexOf(u' '));
    if (folder.isEmpty() || !(folder[0].isDigit() && folder[0].unicode() < 0x80) || fb < 0 || !numbered(folder.left(fb)))
        return r;
    r.ok = true;
    r.taskNumber = withPoint(number);
    r.folderNumber = withPoint(folder.left(fb));
    r.name = rest.left(open).trimmed();
    r.folderName = folder.mid(fb + 1);
    return r;
}

// Joins the parts into one string: the example of splitSubject gives "1.2.|3.1.|Call
// (home)%fname%Clients (old)". An unsuitable subject gives an empty string.
QString parseSubject(const QString &subject)
{
    const Subject s = splitSubject(subject);
    if (!s.ok)
        return QString();
    return s.taskNumber + u'|' + s.folderNumber + u'|' + s.name + QStringLiteral("%fname%") + s.folderName;
}

// The position in this order decides who wins in update, so rearranging the list changes which
// tasks are overwritten.
int rowRank(const OutlookWords::Catalogs &c, const QString &status)
{
    const QString order[] = {c.statusAutoBegin, c.statusExecution, c.statusDone, c.statusRemitted, c.statusCancelled};
    for (int i = 0; i < 5; ++i)
        if (status == order[i])
            return i;
    return -1;
}

// Unknown statuses rank 5 for a task but -1 for a row. Either way the task's rank is the higher,
// so update leaves the task alone when one of the two statuses is outside the list.
int taskRank(const OutlookWords::Catalogs &c, const QString &status)
{
    const int r = rowRank(c, status);
    return r < 0 ? 5 : r;
}

Summary update(DbSession &db, const OutlookCsv::Table &t, const OutlookImport::Target &newTasks,
               const OutlookImport::Options &o, const Ask &ask)
{
    Summary s;
    // Numbers only the tasks inserted as new; updated rows do not use up the limit.
    int n = 1;
    bool yesToAll = false, noToAll = false;
    for (const OutlookCsv::Row &row : t.rows) {
        const QString subject = row.values.value(ocSubject);
        if (!subject.isEmpty() && n > OutlookImport::kMaxRows) {
            s.stoppedAtLimit = true;
            break;
        }
        ++s.rowsRead;
        if (subject.isEmpty()) {
            ++s.noSubject;
            continue;
        }
        // Built before the lookup because both the insert and the update need it. Bad cells are
        // thus counted even for rows that are skipped later.
        OutlookImport::TaskValues v = OutlookImport::tasksFileValues(row, newTasks, o, s);
        const Subject parts = splitSubject(subject);
        QString tskid, tfid, tfname;
        if (parts.ok) {
            const QString path = TreePaths::fromOutlineNumber(parts.taskNumber);
            const QString tfpath = TreePaths::ordinaryRootPath() + TreePaths::fromOutlineNumber(parts.folderNumber);
            tskid = db.QueryString(sql(u"select tskid from task_tasks where objgr=0 and tskpath=%1 and tsktfpath=%2 "
                                       u"and tskdeleted=0",
                                       {path, tfpath}));
            // A task that exists only as deleted makes the row skip, so that the import does not
            // bring it back as a new task. The live task is looked for first, so a deleted one on
            // the same path does not get in its way.
            if (tskid.isEmpty() &&
                !db.QueryString(sql(u"select tskid from task_tasks where objgr=0 and tskpath=%1 and tsktfpath=%2 "
                                    u"and tskdeleted=1",
                                    {path, tfpath}))
                     .isEmpty()) {
                ++s.deletedSkipped;
                continue;
            }
            if (!tskid.isEmpty()) {
                tfid = db.QueryString(sql(u"select tfid from task_folders where objgr=0 and tfpath=%1 and tfdeleted=0",
                                          {tfpath}));
                tfname = db.QueryString(sql(u"select tfname from task_folders where objgr=0 and tfid=%1", {tfid}));
            }
        }
        // Reached both by subjects of another form and by numbers that match no task. The whole
        // subject becomes the name, numbers and brackets included.
        if (tskid.isEmpty()) {
            v.name = subject;
            if (OutlookImport::writeTask(db, newTasks, o, row, n, v, false, s))
                ++n;
            continue;
        }
        v.name = parts.name;
        const Stored now = readTask(db, tskid, tfid);
        if (!now.found) {
            ++s.failed;
            continue;
        }
        // Costs: plan and fact around "/"; without one the task keeps its own.
        const QString costs = row.values.value(ocCosts);
        // "120/75" gives a plan of 120 and a fact of 75. Without a slash the stored costs are
        // carried over, so they neither count as a difference nor change when written.
        const int slash = int(costs.indexOf(u'/'));
        const bool hasCosts = slash >= 0;
        const double pcost = hasCosts ? ImportParsers::textToNumber(costs.left(slash).trimmed(), o.decimalSeparator) : now.pcost;
        const double fcost = hasCosts ? ImportParsers::textToNumber(costs.mid(slash + 1).trimmed(), o.decimalSeparator) : now.fcost;
        const int rr = rowRank(o.catalogs, v.status), tr = taskRank(o.catalogs, now.status);
        // The task is further on than the row: a task that is done (2) is not set back by a row in
        // execution (1).
        if (tr > rr) {
            ++s.keptByStatus;
            continue;
        }
        // Equal ranks mean equal statuses, so the status can add a difference only when the row is
        // ahead.
        const bool differs = v.priority != now.priority || v.result != now.result || v.name != now.name ||
                             v.comment != now.comment || dateOf(v.pdateb) != now.pdateb ||
                             dateOf(v.pdatee) != now.pdatee || !sameNumber(v.pduration, now.pduration) ||
                             !sameNumber(v.fduration, now.fduration) || !sameNumber(pcost, now.pcost) ||
                             !sameNumber(fcost, now.fcost) || (tr < rr && v.status != now.status);
        // Checked before the question, so the user is not asked about rows that would change
        // nothing.
        if (!differs) {
            ++s.unchanged;
            continue;
        }
        // The row's side wins by its status; at equal ranks, or when the names disagree, the user decides.
        const bool namesAgree = v.name == now.name && parts.folderName == tfname;
        if (tr == rr || !namesAgree) {
            // A to-all answer given earlier replaces the question; a plain Yes or No holds for
            // this row only.
            Answer a = yesToAll ? Answer::Yes : noToAll ? Answer::No : ask(v.name, now.name);
            // Ends the run at this row. Nothing here takes back the rows already handled.
            if (a == Answer::Cancel) {
                s.cancelled = true;
                break;
            }
            if (a == Answer::YesToAll)
                yesToAll = true;
            if (a == Answer::NoToAll)
                noToAll = true;
            if (a == Answer::No || a == Answer::NoToAll) {
                ++s.declined;
                continue;
            }
        }
        const QString stamp = o.now().toString(QStringLiteral("yyyyMMddHHmmss"));
        // The unit columns are set together with the durations, because the new values are in
        // hours whatever unit the task had before; insertTask writes the same units. Times and the
        // actual finish date are not in the statement and keep their stored values.
        const bool ok = db.Exec(sql(u"update task_tasks set tskpriorityid=%1, tskstatusid=%2, tskresultid=%3, "
                                    u"tskname=%4, tskcomment=%5, tskpdateb=%6, tskpdatee=%7, tskpduration=%8, "
                                    u"tskfduration=%9, tskpcost=%10, tskfcost=%11, tskpdurunitsid=1, tskpdurunitsmul=1, "
                                    u"tskfdurunitsid=1, tskfdurunitsmul=1, tsklastmodifyed=%12, tsklmuid=%13 "
                                    u"where objgr=0 and tskid=%14 and tfid=%15 and tskdeleted=0",
                                    {v.priority, v.status, v.result, v.name, v.comment, v.pdateb, v.pdatee, v.pduration,
                                     v.fduration, pcost, fcost, stamp, newTasks.uid, tskid, tfid}));
        // A statement that runs but touches no row counts as failed, for instance when the task
        // was deleted after it was read.
        if (ok && db.AffectedRows() > 0)
            ++s.updated;
        else
            ++s.failed;
    }
    return s;
}

} // namespace OutlookUpdate
