/*
 * Records an import in task_properties so that one cut short can be completed or undone later. A
 * Run writes the record in phase I0, the imported rows wait flagged as deleted, and end() moves
 * the record to I1, turns the rows live and drops it. The repair reads the phase back: I0 flags
 * the folder, I1 repeats the turning live. The rest serves the writing of rows: task tuples,
 * inserts gathered into large statements with a retry row by row, and the reads that tell what is
 * stored.
 */
#include "ImportRecord.h"
#include "RecordIds.h"

#include "DbHooks.h"
#include "DbSession.h"
#include "DiskSpace.h"
#include "SqlText.h"
#include "TableLock.h"
#include "Tmysqlqueryunit.h"
#include "TreePaths.h"
#include "RepairLines.h"
#include "RepairNotice.h"

using SqlText::raw;
using SqlText::sql;

namespace ImportRecord {

namespace {

QString phase(const Fields &f) { return f.live ? QStringLiteral("I1") : QStringLiteral("I0"); }

// Ids a statement, for reads by id lists.
constexpr int kIdsPerRead = 1000;

} // namespace

const Kind &projectImport()
{
    static const Kind k{RecordIds::kProjectImport, QStringLiteral("MS Project import"), {QStringLiteral("task_plink")},
                          RepairLines::kProjectImport};
    return k;
}

const Kind &classifierImport()
{
    static const Kind k{RecordIds::kClassifierImport, QStringLiteral("Classifier import"), {}, RepairLines::kClassifierImport};
    return k;
}

const Kind &outlookImport()
{
    static const Kind k{RecordIds::kOutlookTasksImport, QStringLiteral("MS Outlook import"), {QStringLiteral("task_alarms")},
                        RepairLines::kOutlookImport};
    return k;
}

QList<const Kind *> kinds() { return {&projectImport(), &classifierImport(), &outlookImport()}; }

QStringList tables(const Kind &k)
{
    return QStringList{QStringLiteral("task_tasks"), QStringLiteral("task_folders"), QStringLiteral("task_properties")} +
           k.dependents;
}

bool write(DbSession &db, const Kind &k, const Fields &f)
{
    // read() wants exactly four parts, so none of these may hold a '|'.
    const QString fields = QStringList{QString::number(f.objgr), f.tfid, f.tfpath, f.stamp}.join(u'|');
    return db.Exec(sql(u"replace into task_properties (objgr, objid, s1, s2, s3) values (1000, %1, %2, %3, NULL)",
                       {k.objid, phase(f), fields}));
}

// The turning point of a run: until this update is stored a repair undoes the import, afterwards
// it completes it.
bool markLive(DbSession &db, const Kind &k, Fields &f)
{
    f.live = true;
    return db.Exec(sql(u"update task_properties set s1=%1 where objgr=1000 and objid=%2", {phase(f), k.objid}));
}

bool drop(DbSession &db, const Kind &k)
{
    return db.Exec(sql(u"delete from task_properties where objgr=1000 and objid=%1", {k.objid}));
}

bool read(DbSession &db, const Kind &k, Fields &f, bool *found)
{
    *found = false;
    TMySQLQuery q(db.DBConnection);
    q.SQL << sql(u"select s1, s2 from task_properties where objgr=1000 and objid=%1", {k.objid});
    if (!db.OpenQuery(q))
        return false;
    if (q.Eof)
        return true;
    *found = true;
    const QString s1 = q.FieldByName(QStringLiteral("s1")).AsString();
    const QStringList v = q.FieldByName(QStringLiteral("s2")).AsString().split(u'|');
    bool ok = false;
    const int objgr = v.value(0).toInt(&ok);
    // The fields are filled only after these checks have passed, so an unreadable record leaves
    // tfid empty and repairLocked() merely drops it.
    if (v.size() != 4 || !ok || objgr < 0 || objgr > 4 || v[1].isEmpty() || (s1 != u"I0" && s1 != u"I1"))
        return true; // unreadable: nothing to repair
    f.live = s1 == u"I1";
    f.objgr = objgr;
    f.tfid = v[1];
    f.tfpath = v[2];
    f.stamp = v[3];
    return true;
}

bool finish(DbSession &db, const Kind &k, const Fields &f)
{
    // Each update stands before the "&& ok", so a failure in one table does not keep the next from
    // its turn. The tasks turn live only when every dependent table succeeded. Only rows still
    // flagged are touched, so the whole can be repeated after a stop.
    bool ok = true;
    for (const QString &t : k.dependents) {
        if (t == u"task_plink")
            ok = db.Exec(sql(u"update task_plink set pldeleted=0 where objgr=%1 and tfid=%2 and pldeleted=1",
                             {f.objgr, f.tfid})) &&
                 ok;
        else if (t == u"task_alarms")
            ok = db.Exec(sql(u"update task_alarms set tadeleted=0 where objgr=%1 and tadeleted=1 and tskid in "
                             u"(select tskid from task_tasks where objgr=%1 and tfid=%2)",
                             {f.objgr, f.tfid})) &&
                 ok;
    }
    return ok && db.Exec(sql(u"update task_tasks set tskdeleted=0 where objgr=%1 and tfid=%2 and tskdeleted=1",
                             {f.objgr, f.tfid}));
}

bool undo(DbSession &db, const Fields &f)
{
    return db.Exec(sql(u"update task_folders set tfdeleted=1, tflastmodifyed=%1 where objgr=%2 and tfid=%3",
                       {f.stamp, f.objgr, f.tfid}));
}

// Returns 1 when a record was dealt with, 0 when there was none and -1 on failure. The record is
// dropped after the repair itself, so a repair that fails leaves it for another attempt.
int repairLocked(DbSession &db, const Kind &k)
{
    Fields f;
    bool found = false;
    if (!read(db, k, f, &found))
        return -1;
    if (!found)
        return 0;
    QString what = k.name + QStringLiteral(" record dropped");
    if (!f.tfid.isEmpty()) {
        if (!(f.live ? finish(db, k, f) : undo(db, f)))
            return -1;
        what = k.name + (f.live ? QStringLiteral(" completed: ") : QStringLiteral(" undone: ")) + f.tfpath;
    }
    if (!drop(db, k))
        return -1;
    DbHooks::trace(what);
    if (!f.tfid.isEmpty())
        RepairNotice::add(k.notice, f.live, f.tfpath);
    return 1;
}

int repairInterrupted(DbSession &db)
{
    int repaired = 0;
    for (const Kind *k : kinds()) {
        // Each kind is locked by itself; when a lock fails, that kind is passed over and its
        // record waits for the next repair.
        TableLock lock(db, tables(*k));
        if (lock)
            repaired += qMax(0, repairLocked(db, *k));
    }
    return repaired;
}

Run::Run(DbSession &db, const Kind &k, const OutlookImport::Target &to, const QString &stamp) : m_db(db), m_kind(k)
{
    m_f.objgr = to.objgr;
    m_f.tfid = to.tfid;
    m_f.tfpath = to.tfpath;
    m_f.stamp = stamp;
}

bool Run::begin()
{
    // An older record of this kind is settled first: write() replaces the row, and the folder it
    // named would then be neither completed nor undone.
    if (repairLocked(m_db, m_kind) < 0)
        return false;
    // A disk already full: nothing is written, and the folder made for the run goes.
    m_watch = std::make_unique<DiskSpace::TWatch>(m_db.DBConnection, m_db.HostName.isEmpty());
    if (m_watch->full()) {
        m_watch.reset();
        m_diskFull = true;
        DbHooks::trace(m_kind.name + QStringLiteral(" not begun, the disk is full: ") + m_f.tfpath);
        undo(m_db, m_f);
        return false;
    }
    return write(m_db, m_kind, m_f);
}

Run::End Run::end()
{
    // The disk filled meanwhile: the run is undone, the undo's statements watched only for the server's wait
    // for space (a stopped undo is the repair's at the next start).
    m_diskFull = m_diskFull || (m_watch && m_watch->full());
    if (m_diskFull) {
        if (m_watch)
            m_watch->undoing();
        DbHooks::trace(m_kind.name + QStringLiteral(" stopped, the disk is full: ") + m_f.tfpath);
        // The record goes only if the folder was flagged; otherwise it stays at I0 and the next
        // repair repeats the undo.
        if (undo(m_db, m_f))
            drop(m_db, m_kind);
        m_watch.reset();
        return End::Undone;
    }
    m_watch.reset();
    if (!markLive(m_db, m_kind, m_f)) {
        if (undo(m_db, m_f))
            drop(m_db, m_kind);
        return End::Undone;
    }
    // From I1 on nothing is undone: if a step fails the record stays, and repairLocked() runs
    // finish() again.
    if (!finish(m_db, m_kind, m_f) || !drop(m_db, m_kind)) {
        DbHooks::trace(m_kind.name + QStringLiteral(" cut short: ") + m_f.tfpath);
        return End::Left;
    }
    return End::Finished;
}

// The 38 columns stand in the order in which taskTuple() lists its values; a column added here
// needs its value at the same place there.
const QString kTaskInsert = QStringLiteral(
    "insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,tskstatusid,tskname,"
    "tskcomment,tskresultid,tskresult,tsknextactionid,tsknextaction,tskpdateb,tskptimeb,tskfdateb,tskftimeb,"
    "tskpdatee,tskptimee,tskfdatee,tskftimee,tskpduration,tskfduration,tskpcost,tskfcost,tskprotected,"
    "tskhaschildren,tskexpanded,tsklastmodifyed,tskdeleted,tsklevel,tskrootpath,tsklmuid,tskpdurunitsid,"
    "tskpdurunitsmul,tskfdurunitsid,tskfdurunitsmul) values ");

QString taskTuple(const OutlookImport::Target &to, const QString &id, const QString &path,
                  const OutlookImport::TaskValues &v, const QString &stamp, bool hasChildren, bool flagged)
{
    // A flagged row is written with tskdeleted 1 and waits for finish(). The level is the number
    // of segments in the path, so a path of three segments gives 3.
    return sql(u"(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,'-',%12,'-',%13,%14,NULL,NULL,%15,%16,%17,NULL,%18,%19,%20,0,0,"
               u"%21,1,%22,%23,%24,%25,%26,1,1,1,1)",
               {to.objgr, to.tfid, id, path, to.tfpath, to.defaults[1], v.priority, v.status, v.name, v.comment,
                v.result, to.defaults[5], v.pdateb, v.ptimeb, v.pdatee, v.ptimee, v.fdatee, v.pduration, v.fduration,
                v.pcost, hasChildren ? 1 : 0, stamp, flagged ? 1 : 0, int(path.size()) / TreePaths::kSegmentLength,
                TreePaths::rootPath(path), to.uid});
}

int statementBudget(DbSession &db)
{
    const long long packet = db.QueryString(QStringLiteral("select @@max_allowed_packet")).toLongLong();
    // A quarter of the packet leaves room because sizes are counted in UTF-16 units, which can
    // take three bytes each in UTF-8. A packet of 16 MiB gives 4 MiB, one of 4 MiB gives 1 MiB,
    // and an unreadable setting gives 256 KiB.
    return packet > 0 ? int(qBound(16LL * 1024, packet / 4, 4LL * 1024 * 1024)) : 256 * 1024;
}

Inserts::Inserts(DbSession &db, QString head, Stored stored)
    : m_db(db), m_head(std::move(head)), m_stored(std::move(stored)), m_budget(statementBudget(db))
{
}

// A full batch is sent before the new tuple joins, so a tuple larger than the budget still goes,
// alone. The tuples added last wait for a flush().
void Inserts::add(const QString &key, const QString &tuple)
{
    if (!m_tuples.isEmpty() && m_size + tuple.size() + 1 > m_budget)
        flush();
    m_size += tuple.size() + 1;
    m_keys << key;
    m_tuples << tuple;
}

void Inserts::flush()
{
    if (m_tuples.isEmpty())
        return;
    if (DiskSpace::stopping()) {
        // The disk is full: nothing more is sent, the run is undone.
        for (const QString &k : m_keys)
            m_failed.insert(k);
    } else if (m_db.Exec(m_head + m_tuples.join(u','))) {
        m_written += int(m_tuples.size());
    } else {
        // A failed statement may still have stored some of its rows, so the stored ones are asked
        // for first and counted as written. The others are sent one at a time, and a bad row then
        // fails alone instead of taking its batch with it.
        const QSet<QString> in = m_stored(m_keys);
        for (qsizetype i = 0; i < m_tuples.size(); ++i) {
            if (in.contains(m_keys[i]) || (!DiskSpace::stopping() && m_db.Exec(m_head + m_tuples[i])))
                ++m_written;
            else
                m_failed.insert(m_keys[i]);
        }
    }
    m_keys.clear();
    m_tuples.clear();
    m_size = 0;
}

// Must read the same as the concat() in storedTasks(), where the id is cut off again at the first
// '/'.
QString taskKey(const QString &id, const QString &path) { return id + u'/' + path; }

Inserts::Stored storedTasks(DbSession &db, int objgr, const QString &tfid)
{
    // The function keeps a reference to db, which must outlive it.
    return [&db, objgr, tfid](const QStringList &keys) {
        QStringList ids;
        for (const QString &k : keys)
            ids << k.left(k.indexOf(u'/'));
        QSet<QString> in;
        for (qsizetype i = 0; i < ids.size(); i += kIdsPerRead)
            for (const QString &key :
                 column(db, sql(u"select concat(tskid, '/', tskpath) from task_tasks where objgr=%1 and tfid=%2 and "
                                u"tskid in (%3)",
                                {objgr, tfid, raw(SqlText::quotedList(ids.mid(i, kIdsPerRead)))})))
                in.insert(key);
        return in;
    };
}

ImportIds::StoredOfSecond storedIds(DbSession &db, int objgr)
{
    return [&db, objgr](const QString &second, bool *ok) {
        QSet<QString> ids;
        TMySQLQuery q(db.DBConnection);
        q.SQL << sql(u"select tskid from task_tasks where objgr=%1 and tskid like %2",
                     {objgr, second + QLatin1Char('%')});
        *ok = db.OpenQuery(q);
        q.Field.Index = 0;
        for (; *ok && !q.Eof; q.Next())
            ids.insert(q.Field.AsString());
        return ids;
    };
}

QStringList column(DbSession &db, const QString &statement)
{
    QStringList out;
    TMySQLQuery q(db.DBConnection);
    q.SQL << statement;
    if (!db.OpenQuery(q))
        return out;
    q.Field.Index = 0;
    for (; !q.Eof; q.Next())
        out << q.Field.AsString();
    return out;
}

// Only the direct parent is looked up; a grandparent is marked when the parent's own path has its
// turn. The positions in rowOfPath hold for paths, marked and stamps alike.
void markParents(const std::vector<QString> &paths, const QHash<QString, size_t> &rowOfPath,
                 std::vector<char> &marked, std::vector<QString> &stamps)
{
    for (size_t k = 0; k < paths.size(); ++k) {
        const auto parent = rowOfPath.constFind(TreePaths::parentPath(paths[k]));
        if (parent == rowOfPath.constEnd() || marked[*parent])
            continue;
        // The first child met sets the mark and may raise the stamp; later children pass by.
        marked[*parent] = 1;
        stamps[*parent] = qMax(stamps[*parent], stamps[k]);
    }
}

} // namespace ImportRecord
