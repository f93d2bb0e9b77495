#include "TreeEdit.h"
#include "RecordIds.h"
#include "TreeEditLevel.h"

#include "DbHooks.h"
#include "DbSession.h"
#include "SqlText.h"
#include "TableLock.h"
#include "TreePaths.h"
#include "TskRows.h"
#include "RepairLines.h"
#include "RepairNotice.h"

#include <QMap>
#include <algorithm>

using SqlText::raw;
using SqlText::sql;

namespace TreeEdit {

namespace {

const QString kDeletedMarker = QStringLiteral("00002.");
const QString kLiveMarker = QStringLiteral("00003.");
// The record of a running renumbering: task_properties objgr 1000, objid 200 + group; s1 the folder id, s2 its
// path, s3 the phase ('0' undo, '1' complete), the stamp and the user id of the parking folder ids.
constexpr int kGapRecordBase = RecordIds::kRenumberBase;

struct GapRecord {
    bool found = false;
    QString tfid, tfpath, tag; // tag: stamp + user id
    bool complete = false;
    QString tempId(const char *two) const { return tag.left(14) + QLatin1String(two) + tag.mid(14); }
};

bool readRecord(DbSession &db, int objgr, GapRecord &rec)
{
    const Rows::Table t = Rows::select(
        db, sql(u"select s1, s2, s3 from task_properties where objgr=1000 and objid=%1", {kGapRecordBase + objgr}), true);
    if (!t.ok)
        return false;
    if (!t.rows.empty()) {
        rec.found = true;
        rec.tfid = t.rows[0][0];
        rec.tfpath = t.rows[0][1];
        rec.complete = t.rows[0][2].startsWith(QLatin1Char('1'));
        rec.tag = t.rows[0][2].mid(1);
    }
    return true;
}

bool writeRecord(DbSession &db, int objgr, const GapRecord &rec)
{
    return db.Exec(sql(u"replace into task_properties (objgr, objid, s1, s2, s3) values (1000, %1, %2, %3, %4)",
                       {kGapRecordBase + objgr, rec.tfid, rec.tfpath,
                        QString(QLatin1String(rec.complete ? "1" : "0") + rec.tag)}));
}

bool dropRecord(DbSession &db, int objgr)
{
    return db.Exec(sql(u"delete from task_properties where objgr=1000 and objid=%1", {kGapRecordBase + objgr}));
}

// Puts the parked rows of the record into the folder: back to their old paths (kept in tskrootpath while
// parked), or, once every row was renumbered, at their new paths.
bool applyRecord(DbSession &db, int objgr, const GapRecord &rec, const QString &st, int uid)
{
    const QString temps = SqlText::quoted(rec.tempId("00")) + QLatin1Char(',') + SqlText::quoted(rec.tempId("01"));
    bool ok;
    if (rec.complete)
        ok = db.Exec(sql(u"update task_tasks set tfid=%1, tsktfpath=%2, "
                         u"tskrootpath=concat('.', left(tskpath, length(tskpath)-6)), tsklastmodifyed=%3, tsklmuid=%4 "
                         u"where objgr=%5 and tfid in (%6) and tsktfpath in ('00002.','00003.')",
                         {rec.tfid, rec.tfpath, st, uid, objgr, raw(temps)}));
    else
        ok = db.Exec(sql(u"update task_tasks set tskpath=tskrootpath, "
                         u"tskrootpath=concat('.', left(tskpath, length(tskpath)-6)), tfid=%1, tsktfpath=%2 "
                         u"where objgr=%3 and tfid in (%4) and tsktfpath in ('00002.','00003.')",
                         {rec.tfid, rec.tfpath, objgr, raw(temps)}));
    return ok && dropRecord(db, objgr);
}

// Repairs a renumbering of the group cut short; false when a record is there and could not be repaired.
bool repairGroup(DbSession &db, int objgr, int *repaired = nullptr)
{
    GapRecord rec;
    if (!readRecord(db, objgr, rec))
        return false;
    if (!rec.found)
        return true;
    if (!applyRecord(db, objgr, rec, stamp(QDateTime::currentDateTime()), 0))
        return false;
    if (repaired) {
        ++*repaired;
        RepairNotice::add(RepairLines::kObjectRenumbering, true);
    }
    return true;
}

struct PathRow {
    QString id, path;
    bool deleted = false;
};

// New segment of each sibling segment, walking rows in path order as the renumbering does.
struct Walk {
    QMap<QString, QString> live, deleted; // old sibling segment -> new
    int counter = 0;
    QString gap;
};

} // namespace

QString stamp(const QDateTime &t) { return t.toString(QStringLiteral("yyyyMMddHHmmss")); }

QString makeTskId(const QDateTime &t, int counter)
{
    const QString ms = (QStringLiteral("00") + QString::number(t.time().msec())).right(2);
    const QString n = (QStringLiteral("0000") + QString::number(counter)).right(4);
    return stamp(t) + ms + n;
}

QString makeTskId(int counter)
{
    const QDateTime when = QDateTime::currentDateTime();
    const QDateTime ms = QDateTime::currentDateTime();
    const QString n = (QStringLiteral("0000") + QString::number(counter)).right(4);
    return stamp(when) + (QStringLiteral("00") + QString::number(ms.time().msec())).right(2) + n;
}

int nextLevelNumber(DbSession &db, int objgr, const QString &tfpath, const QString &parent)
{
    const int level = parent.size() / TreePaths::kSegmentLength + 1;
    bool ok = false;
    const QString maxPath = Rows::first(
        db,
        // Read backwards along (objgr, tsktfpath, tskpath) up to the level's last object, where max() reads the
        // whole folder.
        sql(u"select tskpath from task_tasks where objgr=%1 and tsklevel=%2 and tskpath like %3 and tsktfpath=%4 "
            u"order by tskpath desc limit 1",
            {objgr, level, parent + QLatin1Char('%'), tfpath}),
        &ok);
    if (!ok)
        return -1;
    if (maxPath.size() < level * TreePaths::kSegmentLength)
        return 1;
    bool num = false;
    const int n = maxPath.mid((level - 1) * TreePaths::kSegmentLength, 5).toInt(&num);
    return num ? n + 1 : -1;
}

namespace {

bool g_parkAlways = false;

// The new number of every old number lo..hi of the level, as six-character segments in one text (an old
// number that does not move maps to itself); false when no sibling moves.
bool segmentMap(const QMap<QString, QString> &live, const QMap<QString, QString> &deleted, int &lo, int &hi,
                QString &map)
{
    // A segment that names a live and a deleted sibling moves with the deleted one, as the parking does.
    QMap<int, QString> moves;
    for (const auto *m : {&live, &deleted})
        for (auto it = m->begin(); it != m->end(); ++it) {
            bool ok = false;
            const int n = it.key().left(5).toInt(&ok);
            if (!ok || it.key().size() != TreePaths::kSegmentLength)
                return false;
            if (m == &deleted || !moves.contains(n))
                moves.insert(n, it.value());
        }
    for (auto it = moves.begin(); it != moves.end();)
        it = it.value() == TreePaths::segment(it.key()) ? moves.erase(it) : std::next(it);
    if (moves.isEmpty())
        return false;
    lo = moves.firstKey();
    hi = moves.lastKey();
    map.clear();
    map.reserve((hi - lo + 1) * TreePaths::kSegmentLength);
    for (int n = lo; n <= hi; ++n)
        map += moves.value(n, TreePaths::segment(n));
    return true;
}

// The renumbering through the parking folders, for a level whose map is too long for one statement.
bool renumberByParking(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &tfpath,
                       const QString &prefix, const QMap<QString, QString> &live,
                       const QMap<QString, QString> &deleted, const QString &st)
{
    constexpr int seg = TreePaths::kSegmentLength;
    const int L = prefix.size() / seg + 1;
    const int objgr = scope.objgr;
    bool moves = false;
    for (const auto *map : {&live, &deleted})
        for (auto it = map->begin(); it != map->end() && !moves; ++it)
            moves = it.key() != it.value();
    if (!moves)
        return true;
    // The record comes before the first parked row, so that a repair knows the folder.
    GapRecord rec;
    rec.tfid = tfid;
    rec.tfpath = tfpath;
    rec.tag = st + scope.settingsUserId;
    if (!writeRecord(db, objgr, rec))
        return false;

    // Each sibling's subtree that changes its number is parked under its marker at its new path, the old path
    // kept in tskrootpath; the new numbers are all different, so no row meets another on the way.
    const int budget = Rows::statementBudget(db);
    // Siblings are taken in runs of old segments: each statement reads only the range of its run (by the
    // path index) and its CASE stays short.
    constexpr int kRun = 200;
    auto park = [&](const QMap<QString, QString> &map, const QString &marker, const QString &tempId) {
        QString cases, list, low, high;
        int n = 0;
        bool ok = true;
        auto flush = [&] {
            if (list.isEmpty())
                return;
            ok = db.Exec(sql(u"update task_tasks set tskrootpath=tskpath, "
                             u"tskpath=concat(%1, case substring(tskpath, %2, 6) %3 end, substring(tskpath, %4)), "
                             u"tsktfpath=%5, tfid=%6 where objgr=%7 and tfid=%8 and tskpath between %9 and %10 and "
                             u"length(tskpath)>=%11 and substring(tskpath, %2, 6) in (%12)",
                             {prefix, int(prefix.size()) + 1, raw(cases), L * seg + 1, marker, tempId, objgr, tfid,
                              prefix + low, prefix + high + QLatin1Char('~'), L * seg, raw(list)})) &&
                 ok;
            cases.clear();
            list.clear();
            n = 0;
        };
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (it.key() == it.value())
                continue; // keeps its place; only stamped below
            if (list.isEmpty())
                low = it.key();
            high = it.key();
            cases += sql(u" when %1 then %2", {it.key(), it.value()});
            list += (list.isEmpty() ? QString() : QStringLiteral(",")) + SqlText::quoted(it.key());
            if (++n >= kRun || cases.size() + list.size() > budget)
                flush();
        }
        flush();
        return ok;
    };
    // Deleted siblings first: their subtrees may hold live rows, which must not be taken as a live sibling's.
    const bool parked = park(deleted, kDeletedMarker, rec.tempId("00")) && park(live, kLiveMarker, rec.tempId("01"));
    if (!parked) {
        applyRecord(db, objgr, rec, st, scope.currentUid); // undo
        return false;
    }
    rec.complete = true;
    if (!writeRecord(db, objgr, rec) || !applyRecord(db, objgr, rec, st, scope.currentUid))
        return false; // the repair at the next start completes it
    return true;
}


} // namespace

bool renumberSiblings(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &tfpath,
                      const QString &prefix, const QMap<QString, QString> &live, const QMap<QString, QString> &deleted,
                      const QString &st, const QString &stampAlso)
{
    constexpr int seg = TreePaths::kSegmentLength;
    const int L = prefix.size() / seg + 1;
    int lo = 0, hi = 0;
    QString map;
    const bool moves = segmentMap(live, deleted, lo, hi, map);
    auto stampRest = [&] {
        return stampAlso.isEmpty() ||
               db.Exec(sql(u"update task_tasks set tsklastmodifyed=%1, tsklmuid=%2 where objgr=%3 and tfid=%4 and "
                           u"tskpath like %5 and %6",
                           {st, scope.currentUid, scope.objgr, tfid, prefix + QLatin1Char('%'), raw(stampAlso)}));
    };
    if (!moves)
        return stampRest();
    // The statement holds the map three times.
    if (g_parkAlways || 3 * map.size() + 4096 > Rows::statementBudget(db))
        return renumberByParking(db, scope, tfid, tfpath, prefix, live, deleted, st) && stampRest();

    // One statement writes every row once: its new path and parent path (from the map, by the row's number at
    // the level), with the stamp, and the stamp alone on the rows of stampAlso that keep their place. Aria
    // puts a statement cut short by a crash back to where it began, so no row is parked on the way.
    const int at = int(prefix.size()) + 1;
    const QString number = sql(u"substring(tskpath, %1, 5)", {at});
    const QString inMap = sql(u"length(tskpath)>=%1 and substring(tskpath, %2, 1)='.' and %3 between %4 and %5",
                              {L * seg, at + 5, raw(number), TreePaths::segment(lo).left(5),
                               TreePaths::segment(hi).left(5)});
    const QString mapped = sql(u"substring(_ascii'%1', (cast(%2 as signed)-%3)*6+1, 6)", {raw(map), raw(number), lo});
    const QString moved = sql(u"(%1 and %2<>substring(tskpath, %3, 6))", {raw(inMap), raw(mapped), at});
    return db.Exec(sql(u"update task_tasks set tskpath=if(%1, concat(%2, %3, substring(tskpath, %4)), tskpath), "
                       u"tskrootpath=concat('.', left(tskpath, length(tskpath)-6)), tsklastmodifyed=%5, tsklmuid=%6 "
                       u"where objgr=%7 and tfid=%8 and tskpath like %9 and (%10 or %11)",
                       {raw(moved), prefix, raw(mapped), at + 6, st, scope.currentUid, scope.objgr, tfid,
                        prefix + QLatin1Char('%'), raw(moved), raw(stampAlso.isEmpty() ? QStringLiteral("0") : stampAlso)}));
}

void renumberThroughParking(bool always) { g_parkAlways = always; }

bool repairLevelRenumbering(DbSession &db, int objgr) { return repairGroup(db, objgr); }

QString openLevelGap(DbSession &db, const TUserScope &scope, const QString &tskpath, const QString &tfid,
                     const QString &tfpath, int where, const QDateTime &now, Message *refusal)
{
    constexpr int seg = TreePaths::kSegmentLength;
    const int L = tskpath.size() / seg;
    if (L < 1)
        return QString();
    const QString prefix = tskpath.left((L - 1) * seg);
    const QString st = stamp(now);
    const int objgr = scope.objgr;

    // A renumbering of this group cut short by another copy of the program is put back first.
    if (!repairGroup(db, objgr))
        return QString();

    // Every row under the parent, read before the first write.
    const Rows::Table t = Rows::select(
        db,
        sql(u"select tskid, tskpath, tskdeleted from task_tasks where objgr=%1 and tfid=%2 and tskpath like %3 "
            u"order by tskpath",
            {objgr, tfid, prefix + QLatin1Char('%')}),
        false);
    if (!t.ok)
        return QString();
    std::vector<PathRow> rows;
    rows.reserve(t.rows.size());
    for (const QStringList &r : t.rows)
        rows.push_back({r.value(0), r.value(1), r.value(2).toInt() != 0});

    // Siblings, live and deleted, in path order.
    QStringList liveSegs, deletedSegs;
    for (const PathRow &r : rows) {
        if (r.path.size() == L * seg)
            (r.deleted ? deletedSegs : liveSegs) << r.path.mid(prefix.size(), seg);
    }
    Walk w;
    bool previousWasRef = false;
    const QString refSeg = tskpath.mid(prefix.size(), seg);
    for (const QString &s : liveSegs) {
        if (s == refSeg && where == 0 && w.gap.isEmpty())
            w.gap = prefix + TreePaths::segment(++w.counter);
        if (previousWasRef && where == 1 && w.gap.isEmpty())
            w.gap = prefix + TreePaths::segment(++w.counter);
        w.live.insert(s, TreePaths::segment(++w.counter));
        previousWasRef = s == refSeg && where == 1;
    }
    if (w.gap.isEmpty())
        w.gap = prefix + TreePaths::segment(++w.counter);
    for (const QString &s : deletedSegs)
        w.deleted.insert(s, TreePaths::segment(++w.counter));
    if (w.counter > kMaxLevelNumber) {
        if (refusal)
            *refusal = kLevelFull;
        return QString();
    }

    // The parent and every sibling with its subtree take the stamp, also those that keep their numbers.
    if (!renumberSiblings(db, scope, tfid, tfpath, prefix, w.live, w.deleted, st, QStringLiteral("1")))
        return QString();
    return w.gap;
}

int repairParkedObjects(DbSession &db)
{
    int repaired = 0;
    TableLock lock(db, {QStringLiteral("task_tasks"), QStringLiteral("task_properties")});
    if (!lock)
        return 0;
    for (int g = 0; g <= 4; ++g)
        repairGroup(db, g, &repaired);
    return repaired;
}

} // namespace TreeEdit
