/*
 * Reorders the objects of one tree level by giving their paths new segments, and offers small
 * helpers that look up, move or clear single objects. Sorting and plain renumbering share one
 * routine, while a move by one place swaps two segments. Each of these takes the table lock first,
 * then repairs a renumbering that was cut short, and only then reads the object's path, so the
 * order is worked out from rows that others cannot change meanwhile. The new segments are built in
 * memory as maps from old to new and handed to renumberSiblings, which gets the whole change at
 * once.
 */
#include "TreeEditLevel.h"

#include "DbSession.h"
#include "SqlText.h"
#include "BuiltinIds.h"
#include "TableLock.h"
#include "TreePaths.h"
#include "TskRows.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>

using SqlText::raw;
using SqlText::sql;

namespace TreeEdit {

namespace {

constexpr int seg = TreePaths::kSegmentLength;

// Pads to three digits so that text order equals number order: 7 gives "007" and 45 gives "045".
// This holds for 0 to 999, since only the last three characters are kept.
QString three(int v) { return (QStringLiteral("00") + QString::number(v)).right(3); }

// Turns a date into eight digits that compare as text in calendar order: "2024-03-05 10:00:00" is
// cut to ten characters and becomes "20240305".
QString dateKey(const QString &v, bool isNull)
{
    // A missing date sorts after every real one in ascending order.
    if (isNull || v.isEmpty())
        return QStringLiteral("99999999");
    if (v.startsWith(QLatin1String("0000-00-00")))
        return QStringLiteral("18991230"); // day 0 of the date system, before every real date
    QString d = v.left(10);
    d.remove(QLatin1Char('-'));
    return d.leftJustified(8, QLatin1Char('0'), true);
}

// Same idea as dateKey with six digits: "09:30:00" becomes "093000".
QString timeKey(const QString &v, bool isNull)
{
    // Higher than "235959", so on equal dates an entry without a time comes after the timed ones.
    if (isNull || v.isEmpty())
        return QStringLiteral("999999");
    QString t = v.left(8);
    t.remove(QLatin1Char(':'));
    return t.leftJustified(6, QLatin1Char('0'), true);
}

// MySQL checks a table lock per name used in the query, so an alias needs an entry of its own
// beside the bare table. A query added under this lock with another table or alias needs it listed
// here.
QStringList lockedTables(bool catalogs)
{
    // The folder and the user's rights are read under the same lock.
    QStringList t{QStringLiteral("task_tasks"),        QStringLiteral("task_properties"),
                  QStringLiteral("task_folders"),      QStringLiteral("task_folders as f"),
                  QStringLiteral("task_folders as a"), QStringLiteral("task_fupermission"),
                  QStringLiteral("task_fupermission as fu"), QStringLiteral("task_tupermission")};
    // Only sorting reads the catalog of types, so the other commands leave it unlocked.
    if (catalogs)
        t << QStringLiteral("task_types");
    return t;
}

// The object of a level command by its id under the caller's lock: its folder's path and its own path now, and
// the user's edit right on it. False with the refusal set when it is gone or he lacks the right.
bool takeObject(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &tskid, QString &tfpath,
                QString &tskpath, Message &refusal)
{
    const FolderNow folder = folderNow(db, scope.objgr, tfid);
    // A failed read returns false with the refusal left as it was, so callers can end up with
    // neither a result nor a message.
    if (!folder.ok)
        return false;
    if (!folder.live) {
        refusal = kFolderGone;
        return false;
    }
    tfpath = folder.path;
    if (!takePathNow(db, scope.objgr, tfid, tskid, Message{}, refusal, tskpath))
        return false;
    // The callers cut the path into whole segments to get its level and parent prefix, so an empty
    // path or one with a partial segment stops here.
    if (tskpath.size() < seg || tskpath.size() % seg != 0)
        return false;
    return holdsRight(db, scope, tfid, tskpath, urEdit, refusal);
}

// The siblings of the level under prefix, live and deleted, in path order.
struct Sibling {
    QString path;
    bool deleted = false;
    // Filled beyond its path only when the siblings are read with keys.
    SortKeyRow key;
    QString ids[3]; // priority, status and type
};

// Reads the direct children of prefix; an empty prefix means the top level. With withKeys false
// only path and deleted flag are fetched, which is enough for moving and renumbering.
bool readSiblings(DbSession &db, int objgr, const QString &tfid, const QString &prefix, bool withKeys,
                  std::vector<Sibling> &out)
{
    // A prefix of two segments has its children on level 3.
    const int L = prefix.size() / seg + 1;
    const Rows::Table t = Rows::select(
        db,
        sql(u"select tskpath, tskdeleted%1 from task_tasks where objgr=%2 and tfid=%3 and tsklevel=%4 and "
            u"tskpath like %5 order by tskpath",
            {raw(withKeys ? QStringLiteral(", tskname, tskpdateb, tskptimeb, tskpdatee, tskptimee, tskpriorityid, "
                                           "tskstatusid, tsktypeid")
                          : QString()),
             objgr, tfid, L, prefix + QLatin1Char('%')}),
        true);
    if (!t.ok)
        return false;
    out.clear();
    out.reserve(t.rows.size());
    for (size_t r = 0; r < t.rows.size(); ++r) {
        const QStringList &row = t.rows[r];
        // Rows whose path length disagrees with their stored level are left out, because later
        // steps take exactly one segment after the prefix.
        if (row.value(0).size() != L * seg || !row.value(0).startsWith(prefix))
            continue;
        Sibling s;
        s.path = row.value(0);
        s.deleted = row.value(1).toInt() != 0;
        s.key.path = s.path;
        if (withKeys) {
            s.key.name = row.value(2);
            s.key.pdateb = row.value(3);
            // The null flag is carried beside the text because the sort keys treat a null date or
            // time as missing.
            s.key.pdatebNull = t.isNull(r, 3);
            s.key.ptimeb = row.value(4);
            s.key.ptimebNull = t.isNull(r, 4);
            s.key.pdatee = row.value(5);
            s.key.pdateeNull = t.isNull(r, 5);
            s.key.ptimee = row.value(6);
            s.key.ptimeeNull = t.isNull(r, 6);
            // Columns 7 to 9 follow the select list, and their order must match the slots of
            // sortOf in renumber.
            for (int i = 0; i < 3; ++i)
                s.ids[i] = row.value(7 + i);
        }
        out.push_back(std::move(s));
    }
    return true;
}

// The new segments of a level: live siblings in the given order, deleted ones after them in path order.
void numberLevel(const QStringList &liveOrder, const std::vector<Sibling> &sib, const QString &prefix,
                 QMap<QString, QString> &live, QMap<QString, QString> &deleted)
{
    // One counter runs through both groups, so no new number is used twice. With live order C, A
    // and a deleted B, C gets 1, A gets 2 and B gets 3. The maps are keyed by the old segment.
    int n = 0;
    for (const QString &p : liveOrder)
        live.insert(p.mid(prefix.size(), seg), TreePaths::segment(++n));
    for (const Sibling &s : sib)
        if (s.deleted)
            deleted.insert(s.path.mid(prefix.size(), seg), TreePaths::segment(++n));
}

// A mode of 0 or more sorts the level; a negative mode keeps the path order and just closes gaps.
// On failure done stays false, and the refusal is set only where there is something to tell the
// user.
LevelResult renumber(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &tskid,
                     const QDateTime &now, int mode)
{
    LevelResult res;
    if (tskid.isEmpty())
        return res;
    const int objgr = scope.objgr;
    const bool sorting = mode >= 0;
    TableLock lock(db, lockedTables(sorting));
    if (!lock) {
        res.refusal = kLocked;
        return res;
    }
    if (!repairLevelRenumbering(db, objgr))
        return res;
    // The object where it is now: another user's write on its level may have renumbered it.
    QString tfpath, tskpath;
    if (!takeObject(db, scope, tfid, tskid, tfpath, tskpath, res.refusal))
        return res;
    // For a path of three segments the level is 3 and the prefix is the first two.
    const int L = tskpath.size() / seg;
    const QString prefix = tskpath.left((L - 1) * seg);
    std::vector<Sibling> sib;
    if (!readSiblings(db, objgr, tfid, prefix, sorting, sib))
        return res;
    QStringList order;
    bool current = false;
    for (const Sibling &s : sib)
        if (!s.deleted) {
            order << s.path;
            current = current || s.path == tskpath;
        }
    // The object can be found by id and still be deleted, in which case it is not among the live
    // siblings.
    if (!current) {
        res.refusal = kObjectGone;
        return res;
    }

    if (sorting) {
        // Sort orders of the catalog rows, deleted ones counted; a failed read leaves every key lowest.
        QHash<QString, int> sortOf[3]; // priorities, statuses, types
        const Rows::Table cat = Rows::select(
            db, sql(u"select typegroup, typeid, typesortorder from task_types where objgr=%1 and typegroup in (2,3,4)",
                    {objgr}),
            true);
        for (size_t r = 0; cat.ok && r < cat.rows.size(); ++r) {
            const int g = cat.rows[r].value(0).toInt();
            // Group 3 goes to slot 0 (priorities), 4 to slot 1 (statuses) and 2 to slot 2 (types).
            const int i = g == 3 ? 0 : g == 4 ? 1 : 2;
            sortOf[i].insert(cat.rows[r].value(1), cat.isNull(r, 2) ? 0 : cat.rows[r].value(2).toInt());
        }
        QStringList texts;
        for (Sibling &s : sib) {
            if (s.deleted)
                continue;
            SortKeyRow &k = s.key;
            const QString *ids = s.ids;
            // An id without a catalog row would read as sort order 0 below. These flags keep it
            // apart from a real 0: its key is empty and its text is the path alone.
            k.hasPriority = cat.ok && sortOf[0].contains(ids[0]);
            k.hasStatus = cat.ok && sortOf[1].contains(ids[1]);
            k.hasType = cat.ok && sortOf[2].contains(ids[2]);
            k.prioritySort = sortOf[0].value(ids[0]);
            k.statusSort = sortOf[1].value(ids[1]);
            k.typeSort = sortOf[2].value(ids[2]);
            // The path at the end breaks ties between equal keys and lets the row be recognised
            // again after sorting.
            texts << levelSortKey(mode, k) + s.path;
        }
        sortLevelTexts(mode, texts);
        order.clear();
        // Keys vary in length but all paths here have L segments, so the path is cut from the
        // right.
        for (const QString &t : texts)
            order << t.right(L * seg);
    }
    // Every live sibling takes a number of its own, checked before any row is parked.
    if (QSet<QString>(order.begin(), order.end()).size() != order.size() ||
        std::count_if(sib.begin(), sib.end(), [](const Sibling &s) { return !s.deleted; }) != order.size())
        return res;
    QMap<QString, QString> live, deleted;
    numberLevel(order, sib, prefix, live, deleted);
    // Deleted rows count too, because they also take numbers on the level.
    if (live.size() + deleted.size() > kMaxLevelNumber) {
        res.refusal = kLevelFull;
        return res;
    }
    const QString st = stamp(now);
    // A sort stamps every row of the level and below it under the parent, also those that keep their place.
    if (!renumberSiblings(db, scope, tfid, tfpath, prefix, live, deleted, st,
                          sorting ? sql(u"tsklevel>=%1", {L}) : QString()))
        return res;
    res.done = true;
    // The object's new path is the unchanged prefix plus the segment its old one maps to.
    res.path = prefix + live.value(tskpath.mid(prefix.size(), seg));
    return res;
}

} // namespace

// Builds the text that decides the place of a row. Number modes are always sorted ascending, so
// their reverse is made by mirroring: sort order 5 gives "005" one way and "994" the other. Dates
// and names have one key for both directions, and sortLevelTexts reverses the comparison instead.
QString levelSortKey(int mode, const SortKeyRow &r)
{
    switch (mode) {
    case tlsPriorityDown:
        return r.hasPriority ? three(r.prioritySort) : QString();
    case tlsPriorityUp:
        return r.hasPriority ? three(999 - r.prioritySort) : QString();
    case tlsStatusDown:
        return r.hasStatus ? three(r.statusSort) : QString();
    case tlsStatusUp:
        return r.hasStatus ? three(999 - r.statusSort) : QString();
    case tlsStatusUpPriorityDown:
        // Status leads and priority decides among equal statuses: status 2 with priority 7 gives
        // "002007".
        return r.hasStatus && r.hasPriority ? three(r.statusSort) + three(r.prioritySort) : QString();
    case tlsStatusDownPriorityDown:
        return r.hasStatus && r.hasPriority ? three(999 - r.statusSort) + three(r.prioritySort) : QString();
    case tlsDatesDown:
    case tlsDatesUp:
        // Always 28 digits, begin before end, so the path appended later starts at the same
        // position in every text.
        return dateKey(r.pdateb, r.pdatebNull) + timeKey(r.ptimeb, r.ptimebNull) + dateKey(r.pdatee, r.pdateeNull) +
               timeKey(r.ptimee, r.ptimeeNull);
    case tlsNameDown:
    case tlsNameUp:
        // Padded or cut to 100 characters for a fixed width; names alike in their first 100
        // characters are ordered by path.
        return r.name.leftJustified(100, QLatin1Char(' '), true);
    case tlsTypeDown:
        return r.hasType ? three(r.typeSort) : QString();
    case tlsTypeUp:
        return r.hasType ? three(999 - r.typeSort) : QString();
    default:
        return QString();
    }
}

// Sorts by the rules of the user's locale, ignoring case. In the two descending modes the path at
// the end is reversed as well, so rows with equal keys come out with the higher path first.
void sortLevelTexts(int mode, QStringList &texts)
{
    // Every text ends in a path of its own, so a difference of letters always decides before one of case: the
    // descending modes, which observe case, order as the case-blind comparison reversed.
    const bool descending = mode == tlsDatesUp || mode == tlsNameUp;
    const QLocale locale;
    QCollator coll{locale};
    coll.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits are compared one by one, as the zero-padded keys and paths expect, and not as whole
    // numbers.
    coll.setNumericMode(false);
    coll.setIgnorePunctuation(false);
    // The C locale compares code points, and its keys would observe case.
    const bool fold = locale.language() == QLocale::C;
    // The collation key is computed once per text instead of in every comparison.
    std::vector<std::pair<QCollatorSortKey, QString>> keyed;
    keyed.reserve(size_t(texts.size()));
    for (const QString &t : texts)
        keyed.emplace_back(coll.sortKey(fold ? t.toCaseFolded() : t), t);
    // Descending swaps the operands rather than negating the result, because equal elements must
    // compare as false in both directions for std::stable_sort.
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto &a, const auto &b) {
        return descending ? b.first.compare(a.first) < 0 : a.first.compare(b.first) < 0;
    });
    texts.clear();
    for (auto &k : keyed)
        texts << k.second;
}

// Swaps the object with its nearest live neighbour. Deleted rows between them are passed over and
// keep their numbers: with live 1 and 4 and a deleted 2, moving 4 up exchanges 1 and 4.
LevelResult moveInLevel(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &tskid, bool up,
                        const QDateTime &now)
{
    LevelResult res;
    if (tskid.isEmpty())
        return res;
    TableLock lock(db, lockedTables(false));
    if (!lock) {
        res.refusal = kLocked;
        return res;
    }
    if (!repairLevelRenumbering(db, scope.objgr))
        return res;
    QString tfpath, tskpath;
    if (!takeObject(db, scope, tfid, tskid, tfpath, tskpath, res.refusal))
        return res;
    const int L = tskpath.size() / seg;
    const QString prefix = tskpath.left((L - 1) * seg);
    std::vector<Sibling> sib;
    if (!readSiblings(db, scope.objgr, tfid, prefix, false, sib))
        return res;
    QStringList live;
    for (const Sibling &s : sib)
        if (!s.deleted)
            live << s.path;
    const int i = int(live.indexOf(tskpath));
    if (i < 0) {
        res.refusal = kObjectGone;
        return res;
    }
    const int j = up ? i - 1 : i + 1;
    if (j < 0 || j >= live.size()) {
        res.refusal = up ? kFirstInLevel : kLastInLevel;
        return res;
    }
    // Both directions go into one map, since two separate renames would meet on the same path
    // halfway.
    const QString a = tskpath.mid(prefix.size(), seg), b = live[j].mid(prefix.size(), seg);
    const QMap<QString, QString> swap{{a, b}, {b, a}};
    if (!renumberSiblings(db, scope, tfid, tfpath, prefix, swap, {}, stamp(now)))
        return res;
    res.done = true;
    // The object now has the path its neighbour had before the swap.
    res.path = live[j];
    return res;
}

LevelResult sortLevel(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &tskid, int mode,
                      const QDateTime &now)
{
    // A negative mode must not get through, as renumber would take it for plain renumbering.
    if (mode < 0 || mode >= tlsCount)
        return {};
    return renumber(db, scope, tfid, tskid, now, mode);
}

// Closes gaps without changing the order of live objects: live 1 and 4 with a deleted 2 become
// live 1 and 2 and deleted 3.
LevelResult renumberLevel(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &tskid,
                          const QDateTime &now)
{
    return renumber(db, scope, tfid, tskid, now, -1);
}

// Moves a subtree by replacing the from part of each path: with from 000002 and to 000001000003,
// the row 000002000005 becomes 000001000003000005 on level 3. MySQL assigns left to right, so the
// root path and level are computed from the new path. The 6 in the statement is the segment length
// and has to agree with kSegmentLength.
bool rePathSubtree(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &from, const QString &to,
                   const QDateTime &now)
{
    // An empty from would match every row of the folder, and a target that starts with from would
    // put the subtree inside itself.
    if (from.isEmpty() || to.isEmpty() || from == to || to.startsWith(from) || to.size() % seg != 0)
        return false;
    TableLock lock(db, {QStringLiteral("task_tasks")});
    if (!lock)
        return false;
    bool ok = false;
    // Counts deleted rows as well, at the target and below it, because they hold paths too.
    const QString taken = Rows::first(db,
                                      sql(u"select count(*) from task_tasks where objgr=%1 and tfid=%2 and tskpath like %3",
                                          {scope.objgr, tfid, to + QLatin1Char('%')}),
                                      &ok);
    if (!ok || taken.toInt() != 0)
        return false;
    // One statement: the subtree never shares a path with another row on the way.
    return db.Exec(sql(u"update task_tasks set tskpath=concat(%1, substring(tskpath, %2)), "
                       u"tskrootpath=concat('.', left(tskpath, length(tskpath)-6)), tsklevel=length(tskpath) div 6, "
                       u"tsklastmodifyed=%3, tsklmuid=%4 where objgr=%5 and tfid=%6 and tskpath like %7",
                       {to, int(from.size()) + 1, stamp(now), scope.currentUid, scope.objgr, tfid,
                        from + QLatin1Char('%')}));
}

// Refreshes both paths of a reference from the database. A deleted object, a failed read and an
// invalid reference all give the same default reference.
TObjRef liveObject(DbSession &db, int objgr, const TObjRef &ref)
{
    TObjRef out;
    if (!ref.valid())
        return out;
    const Rows::Table t = Rows::select(
        db, sql(u"select tskpath, tsktfpath from task_tasks where objgr=%1 and tfid=%2 and tskid=%3 and tskdeleted=0",
                {objgr, ref.tfid, ref.id}),
        true);
    if (!t.ok || t.rows.empty())
        return out;
    out = ref;
    out.path = t.rows[0].value(0);
    out.tfpath = t.rows[0].value(1);
    return out;
}

// Does not test tskdeleted, so unlike liveObject it also finds the path of a deleted object.
QString objectPath(DbSession &db, int objgr, const QString &tfid, const QString &tskid)
{
    return db.QueryString(
        sql(u"select tskpath from task_tasks where objgr=%1 and tfid=%2 and tskid=%3", {objgr, tfid, tskid}));
}

QString objectFolderPath(DbSession &db, int objgr, const QString &tfid, const QString &tskid)
{
    return db.QueryString(
        sql(u"select tsktfpath from task_tasks where objgr=%1 and tfid=%2 and tskid=%3", {objgr, tfid, tskid}));
}

QString liveIdAtPath(DbSession &db, int objgr, const QString &tfid, const QString &tskpath)
{
    return db.QueryString(sql(u"select tskid from task_tasks where objgr=%1 and tfid=%2 and tskpath=%3 and tskdeleted=0",
                              {objgr, tfid, tskpath}));
}

// Clears the tskf dates in every case and the planned ones only when plan is set. Works only on
// rows of group 0.
void clearCopiedDates(DbSession &db, const QString &tskid, bool plan, const QString &stamp, int uid)
{
    // The fragment goes in unquoted right before the next assignment, so it has to end with a
    // comma or be empty.
    const QString planDates =
        plan ? QStringLiteral("tskpdateb=NULL, tskptimeb=NULL, tskpdatee=NULL, tskptimee=NULL, ") : QString();
    db.ExecSQL(sql(u"update task_tasks set %1tskfdateb=NULL, tskftimeb=NULL, tskfdatee=NULL, tskftimee=NULL, "
                   u"tsklastmodifyed=%2, tsklmuid=%3 where objgr=0 and tskid=%4",
                   {raw(planDates), stamp, uid, tskid}));
}

// Flags the alarms instead of removing the rows, and leaves those already flagged untouched. Like
// clearCopiedDates it is limited to group 0.
void dropAlarms(DbSession &db, const QString &tskid)
{
    db.ExecSQL(sql(u"update task_alarms set tadeleted=1 where objgr=0 and tskid=%1 and tadeleted=0", {tskid}));
}

} // namespace TreeEdit
