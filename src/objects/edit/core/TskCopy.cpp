#include "TreeEdit.h"

#include "AlarmRows.h"
#include "DbSession.h"
#include "DiskSpace.h"
#include "SqlText.h"
#include "BuiltinIds.h"
#include "RollUp.h"
#include "TableLock.h"
#include "TreePaths.h"
#include "TskOperation.h"
#include "TskRows.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using SqlText::raw;
using SqlText::sql;

namespace TreeEdit {

namespace {

// Rounds of new ids tried against the stored ones before a copy gives up.
constexpr int kIdRounds = 10;

using TreeEdit::Rows::Inserts;

// The temporary tables of one copy on its connection: the source rows and their dependents as they were read
// under the lock (dependents numbered in their order of reading), the copies' tops and shifts, and the new id of
// each source object in each copy. The copy's rows are written from them set-wise. Dropped on every way out.
class Snapshot {
public:
    // Tables left by a copy whose drop failed on this connection go first.
    explicit Snapshot(DbSession &db) : m_db(db) { drop(); }
    ~Snapshot()
    {
        try {
            drop();
        } catch (...) {
            // A connection lost meanwhile took its temporary tables with it.
        }
    }
    Snapshot(const Snapshot &) = delete;
    Snapshot &operator=(const Snapshot &) = delete;
    // The rows of select kept as table name, each row numbered (vt_n) in the select's order; rows receives
    // their number.
    bool keep(const char *name, const QString &select, long long *rows)
    {
        if (!m_db.Exec(sql(u"create temporary table %1 (vt_n int not null auto_increment primary key) engine=Aria %2",
                           {raw(QLatin1String(name)), raw(select)})))
            return false;
        *rows = m_db.AffectedRows();
        return true;
    }
    bool make(const QString &create) { return m_db.Exec(create); }

private:
    void drop()
    {
        if (m_db.DBConnected)
            m_db.Exec(QStringLiteral("drop temporary table if exists vt_copy_src, vt_copy_notes, vt_copy_attrs, "
                                     "vt_copy_rights, vt_copy_ulinks, vt_copy_made, vt_copy_pointing, vt_copy_alarms, "
                                     "vt_copy_tops, vt_copy_map"));
    }
    DbSession &m_db;
};

// A date column of the source moved by its copy's shift (k.shift), as a QDate moves it: NULL and dates of a
// zero year, month or day stay as they are.
QString shiftedSql(const QString &column, bool shift)
{
    if (!shift)
        return column;
    return sql(u"if(%1 is null or year(%1)=0 or month(%1)=0 or dayofmonth(%1)=0, %1, %1 + interval k.shift day)",
               {raw(column)});
}

// The earliest and latest valid dates of some columns, as Julian days; a shift keeps every one of them within
// the years 1 to 9999 when it keeps these two.
class DateSpan {
public:
    void add(const Rows::Table &t, int c)
    {
        for (size_t r = 0; r < t.rows.size(); ++r) {
            if (t.isNull(r, c))
                continue;
            const QDate d = QDate::fromString(t.rows[r][c].left(10), QStringLiteral("yyyy-MM-dd"));
            if (!d.isValid())
                continue;
            const qint64 day = d.toJulianDay();
            m_first = m_any ? std::min(m_first, day) : day;
            m_last = m_any ? std::max(m_last, day) : day;
            m_any = true;
        }
    }
    bool staysInRange(int days) const
    {
        static const qint64 first = QDate(1, 1, 1).toJulianDay(), last = QDate(9999, 12, 31).toJulianDay();
        return !m_any || (m_first + days >= first && m_last + days <= last);
    }

private:
    bool m_any = false;
    qint64 m_first = 0, m_last = 0;
};

// The ids makeTskId(counter) makes, the clock's part formatted again only when its millisecond changes.
class IdClock {
public:
    QString make(int counter)
    {
        const qint64 ms = QDateTime::currentMSecsSinceEpoch();
        if (m_head.isEmpty() || ms != m_ms) {
            m_ms = ms;
            m_head = makeTskId(QDateTime::fromMSecsSinceEpoch(ms), 0).chopped(4);
        }
        return m_head + (QStringLiteral("0000") + QString::number(counter)).right(4);
    }

private:
    qint64 m_ms = 0;
    QString m_head;
};

} // namespace

namespace {

// The full-disk message (its %1 the place, filled by the window).
Message diskFull() { return {DiskSpace::fullLine(), 1945}; }

// The copy (and with move the deletion of the source) under the caller's lock of Op::kTables, watched for a
// full disk by watch, which watches only the wait for space while the copy is undone.
CopyResult copyLocked(DbSession &db, const TUserScope &scope, const QString &srcTFID, const QString &windowSrcPath,
                      const QString &srcId, const QString &dstTFID, const QString &windowDstPath,
                      const QString &dstId, int placement, const std::vector<int> &shifts, int &idSeq,
                      const QDateTime &now, bool move, const CopyOptions &opt, std::vector<Op::Record> &pending,
                      std::optional<Op::Record> &own, std::unique_ptr<DiskSpace::TWatch> &watch)
{
    constexpr int seg = TreePaths::kSegmentLength;
    CopyResult r;
    const int objgr = scope.objgr;
    const QString st = stamp(now);
    const bool inLevel = placement == tpInLevel;

    // An operation of this group cut short by another copy of the program is finished first.
    if (!Op::repairGroup(db, objgr, nullptr, &pending)) {
        r.refusal = kCopyFailed;
        return r;
    }
    // Both folders as they are now: another user may have moved or deleted them since the window read them.
    const FolderNow dst = folderNow(db, objgr, dstTFID);
    const FolderNow srcFolder = srcTFID == dstTFID ? dst : folderNow(db, objgr, srcTFID);
    if (!dst.ok || !srcFolder.ok) {
        r.refusal = kCopyFailed;
        return r;
    }
    if (!dst.live || !srcFolder.live) {
        r.refusal = kFolderGone;
        return r;
    }
    const QString &dstTFPath = dst.path;
    // The source by its id where it is now: another user's write on its level may have renumbered it.
    QString srcPath = windowSrcPath;
    if (!srcId.isEmpty() && !takePathNow(db, objgr, srcTFID, srcId, kCopyFailed, r.refusal, srcPath))
        return r;
    // The destination's reference object likewise; a folder's first level has none.
    QString dstPath = windowDstPath;
    if (!dstId.isEmpty() && placement != tpFolderRoot) {
        if (dstId == srcId && dstTFID == srcTFID)
            dstPath = srcPath;
        else if (!takePathNow(db, objgr, dstTFID, dstId, kCopyFailed, r.refusal, dstPath))
            return r;
    }
    // The user's rights as they are now: the administrator may have taken them away meanwhile.
    if (move && !holdsRight(db, scope, srcTFID, srcPath, urDelete, r.refusal))
        return r;
    if (!holdsRight(db, scope, dstTFID, placement == tpFolderRoot ? QString() : dstPath, urCreate, r.refusal))
        return r;
    // Beside the reference object: the gap is opened where it is now, and the source, which the renumbering may
    // have moved, is taken again.
    QString besidePath;
    if (inLevel && opt.beside >= 0 && shifts.size() == 1 && !dstPath.isEmpty()) {
        if (srcId.isEmpty())
            return r;
        if (move && srcTFID == dstTFID && dstPath.startsWith(srcPath)) {
            r.refusal = kObjectGone;
            return r;
        }
        besidePath = openLevelGap(db, scope, dstPath, dstTFID, dst.path, opt.beside == 0 ? 0 : 1, now, &r.refusal);
        if (besidePath.isEmpty())
            return r;
        if (!takePathNow(db, objgr, srcTFID, srcId, kCopyFailed, r.refusal, srcPath))
            return r;
    }

    // The source subtree, parents before children, kept for the writes; its ids, paths and dates read here.
    Snapshot snap(db);
    if (!db.Exec(sql(u"create temporary table vt_copy_src (primary key (tskid)) engine=Aria select tskid, tskpath, "
                     u"tsktypeid, tskpriorityid, tskstatusid, tskname, tskcomment, tskresultid, tskresult, "
                     u"tsknextactionid, tsknextaction, tskptimeb, tskftimeb, tskptimee, tskftimee, tskpdateb, tskfdateb, "
                     u"tskpdatee, tskfdatee, tskpduration, tskfduration, tskpcost, tskfcost, tskprotected, "
                     u"tskhaschildren, tskexpanded, tskpdurunitsid, tskpdurunitsmul, tskfdurunitsid, tskfdurunitsmul "
                     u"from task_tasks where objgr=%1 and tfid=%2 and tskdeleted=0 and tskpath like %3 order by tskpath",
                     {objgr, srcTFID, srcPath + QLatin1Char('%')})))
        return r;
    const Rows::Table src = Rows::select(db,
                                         QStringLiteral("select tskid, tskpath, tskpdateb, tskfdateb, tskpdatee, "
                                                        "tskfdatee from vt_copy_src order by tskpath"),
                                         true);
    if (!src.ok || src.rows.empty())
        return r;

    // The new top path, at the end of its level, deleted rows counted.
    QString prefix;
    switch (placement) {
    case tpChild:
        prefix = dstPath;
        break;
    case tpFolderRoot:
        break;
    default:
        prefix = TreePaths::parentPath(dstPath);
        break;
    }
    // A move into its own subtree as it stands now would delete its copy with it.
    if (move && srcTFID == dstTFID && prefix.startsWith(srcPath)) {
        r.refusal = kObjectGone;
        return r;
    }
    QStringList tops;
    if (!besidePath.isEmpty()) {
        tops << besidePath;
    } else {
        const int number = nextLevelNumber(db, objgr, dstTFPath, prefix);
        if (number < 0)
            return r;
        if (number > kMaxLevelNumber || shifts.empty()) {
            r.refusal = kLevelFull;
            return r;
        }
        // The copies take the next numbers of the level; those past its last number are refused.
        const int fit = std::min(int(shifts.size()), kMaxLevelNumber - number + 1);
        if (fit < int(shifts.size()))
            r.refusal = kLevelFull;
        for (int c = 0; c < fit; ++c)
            tops << prefix + TreePaths::segment(number + c);
    }
    int deepest = 0;
    for (const QStringList &row : src.rows)
        deepest = std::max(deepest, int(row[1].size()));
    if (tops[0].size() + deepest - srcPath.size() > kMaxObjectPathLength) {
        r.refusal = kTooDeep;
        return r;
    }

    // Every dependent row, before the first write.
    QStringList srcIds;
    for (const QStringList &row : src.rows)
        srcIds << row[0];
    // How many rows of each kind the copies take: a kind without any is not written.
    enum Kind { kNotes, kAttrs, kRights, kULinks, kMade, kPointing, kAlarms, kKinds };
    std::array<long long, kKinds> kept{};
    // Which kinds there are, asked at once; only those are kept.
    const Rows::Table any = Rows::select(
        db,
        sql(u"select exists(select 1 from task_notes where objgr=%1 and tskid in (%2)), "
            u"exists(select 1 from task_attributes where objgr=%1 and attrdeleted=0 and tskid in (%2)), "
            u"exists(select 1 from task_tupermission where objgr=%1 and tudeleted=0 and tskid in (%2)), "
            u"exists(select 1 from task_ulink where objgr=%1 and uldeleted=0 and tskid in (%2)), "
            u"exists(select 1 from task_alarms where objgr=%1 and tadeleted=0 and tskid in (%2)), "
            u"exists(select 1 from task_plink where pldeleted=0 and (objgr=%1 and tskid in (%2) or pobjgr=%1 and "
            u"ptskid in (%2)))",
            {objgr, raw(QStringLiteral("select tskid from vt_copy_src"))}),
        true);
    if (!any.ok || any.rows.size() != 1 || any.rows[0].size() != 6) {
        r.refusal = kCopyFailed;
        return r;
    }
    // Links made and links pointing go in one statement that reads both.
    const auto has = [&](Kind kind) {
        const int column = kind == kMade || kind == kPointing ? 5 : kind == kAlarms ? 4 : int(kind);
        return any.rows[0][column] == QLatin1String("1");
    };
    const auto keep = [&](Kind kind, const char *name, QStringView pattern) {
        if (!has(kind))
            return true;
        return snap.keep(name, sql(pattern, {objgr, raw(QStringLiteral("select tskid from vt_copy_src"))}),
                         &kept[kind]);
    };
    bool ok = keep(kNotes, "vt_copy_notes",
                   u"select tskid, tsknotes, tsknotetext from task_notes where objgr=%1 and tskid in (%2)") &&
              keep(kAttrs, "vt_copy_attrs",
                   u"select tskid, attrgroup, attrid, attrname, attrtypeid, attrsortorder from task_attributes where "
                   u"objgr=%1 and attrdeleted=0 and tskid in (%2) order by attrgroup, attrsortorder") &&
              keep(kRights, "vt_copy_rights",
                   u"select tskid, grid, uid, bv, bc, bd, be, bp from task_tupermission where objgr=%1 and "
                   u"tudeleted=0 and tskid in (%2) order by grid, uid") &&
              keep(kULinks, "vt_copy_ulinks",
                   u"select tskid, grid, uid from task_ulink where objgr=%1 and uldeleted=0 and tskid in (%2) "
                   u"order by grid, uid") &&
              keep(kMade, "vt_copy_made",
                   u"select tskid, pobjgr, ptfid, ptskid, plresultstatus from task_plink where objgr=%1 and "
                   u"pldeleted=0 and tskid in (%2)") &&
              keep(kPointing, "vt_copy_pointing",
                   u"select ptskid, objgr, tfid, tskid, plresultstatus from task_plink where pobjgr=%1 and "
                   u"pldeleted=0 and ptskid in (%2)") &&
              keep(kAlarms, "vt_copy_alarms", AlarmRows::copySelectPattern());
    const Rows::Table alarmDates = ok && kept[kAlarms] > 0
                                       ? Rows::select(db, QStringLiteral("select tadate from vt_copy_alarms"), true)
                                       : Rows::Table();
    if (!ok || (kept[kAlarms] > 0 && !alarmDates.ok)) {
        r.refusal = kCopyFailed;
        return r;
    }
    // Every copy's dates, moved by its shift, must stay within the years 1 to 9999.
    if (inLevel) {
        DateSpan dates;
        dates.add(alarmDates, 0);
        for (int col = 2; col <= 5; ++col)
            dates.add(src, col);
        for (const int shiftDays : shifts)
            if (!dates.staysInRange(shiftDays)) {
                r.refusal = kDateRange;
                return r;
            }
    }

    // New ids, unique within the copy and among the group's stored objects: an id made again in the same
    // second (a second paste, a copy elsewhere) would share the other object's notes and attributes.
    std::vector<QHash<QString, QString>> maps(size_t(tops.size()));
    QSet<QString> made;
    made.reserve(tops.size() * srcIds.size());
    int seq = inLevel ? idSeq : 1;
    IdClock clock;
    const auto fresh = [&] {
        QString n = clock.make(seq++);
        while (made.contains(n))
            n = clock.make(seq++);
        made.insert(n);
        return n;
    };
    for (auto &copyOf : maps) {
        copyOf.reserve(srcIds.size());
        for (const QString &id : srcIds)
            copyOf.insert(id, fresh());
    }
    for (int round = 0; round < kIdRounds; ++round) {
        // The stored ids between the least and the greatest new one (ids made within the same seconds).
        QString least, greatest;
        for (const auto &copyOf : maps)
            for (const QString &id : copyOf) {
                if (least.isEmpty() || id < least)
                    least = id;
                if (greatest.isEmpty() || id > greatest)
                    greatest = id;
            }
        const Rows::Table stored = Rows::select(
            db, sql(u"select tskid from task_tasks where objgr=%1 and tskid between %2 and %3", {objgr, least, greatest}),
            true);
        if (!stored.ok) {
            r.refusal = kCopyFailed;
            return r;
        }
        QSet<QString> taken;
        for (const QStringList &row : stored.rows)
            taken.insert(row[0]);
        bool clash = false;
        for (auto &copyOf : maps)
            for (auto it = copyOf.begin(); it != copyOf.end(); ++it)
                if (taken.contains(it.value())) {
                    it.value() = fresh();
                    clash = true;
                }
        if (!clash)
            break;
        if (round + 1 == kIdRounds) {
            r.refusal = kCopyFailed;
            return r;
        }
    }

    // Each copy's top and shift, and each source object's id in each copy.
    const int budget = Rows::statementBudget(db);
    // The dependents find their objects' copies by (srcid, c): without any the map goes without that key.
    const bool dependents = std::any_of(kept.begin(), kept.end(), [](long long n) { return n > 0; });
    ok = snap.make(QStringLiteral("create temporary table vt_copy_tops (c int not null primary key, top varchar(180) "
                                  "character set ascii not null, shift int not null) engine=MEMORY")) &&
         snap.make(sql(u"create temporary table vt_copy_map (n int not null, c int not null, srcid char(20) character "
                       u"set ascii not null, newid char(20) character set ascii not null, primary key (n) using btree%1) "
                       u"engine=MEMORY",
                       {raw(dependents ? QStringLiteral(", unique key (srcid, c) using btree") : QString())}));
    if (ok) {
        Inserts topRows(db, QStringLiteral("insert into vt_copy_tops (c, top, shift) values "), budget);
        Inserts mapRows(db, QStringLiteral("insert into vt_copy_map (n, c, srcid, newid) values "), budget);
        int n = 0;
        for (size_t c = 0; c < maps.size(); ++c) {
            topRows.add(sql(u"(%1,%2,%3)", {int(c), tops[int(c)], shifts[c]}));
            for (const QString &id : srcIds)
                mapRows.add(sql(u"(%1,%2,%3,%4)", {n++, int(c), id, maps[c].value(id)}));
        }
        ok = topRows.flush() && mapRows.flush();
    }
    if (!ok) {
        r.refusal = kCopyFailed;
        return r;
    }

    // The record before the first write; the copy's rows are written flagged and turn live at the end.
    Op::Record rec;
    rec.kind = move ? QLatin1Char('M') : QLatin1Char('C');
    rec.srcTFID = srcTFID;
    rec.srcPath = srcPath;
    rec.dstTFID = dstTFID;
    rec.top = tops.front();
    if (tops.size() > 1)
        rec.tskid = tops.back(); // the last copy's top: the copies are the paths from top to it
    rec.dstPath = dstPath;
    rec.placement = placement;
    rec.stamp = st;
    rec.uid = scope.currentUid;
    if (opt.rollUp) {
        rec.rollUp = true;
        rec.costRollUp = opt.rollUp->costRollUp;
        rec.priorityRollUp = opt.rollUp->priorityRollUp;
        if (move)
            rec.rollUpIds << srcIds.front();
        for (const auto &copyOf : maps)
            rec.rollUpIds << copyOf.value(srcIds.front());
    }
    if (!Op::write(db, objgr, rec)) {
        r.refusal = kCopyFailed;
        return r;
    }

    // The copies' rows, copy by copy in the order of the source's (the map's), flagged until every one is in.
    const QString path = QStringLiteral("concat(k.top, substring(s.tskpath, %1))").arg(srcPath.size() + 1);
    const auto shiftedCol = [&](const char *column) { return shiftedSql(QLatin1String(column), inLevel); };
    ok = db.Exec(sql(u"insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,tskstatusid,"
                     u"tskname,tskcomment,tskresultid,tskresult,tsknextactionid,tsknextaction,tskptimeb,tskftimeb,"
                     u"tskptimee,tskftimee,tskpdateb,tskfdateb,tskpdatee,tskfdatee,tskpduration,tskfduration,tskpcost,"
                     u"tskfcost,tskprotected,tskhaschildren,tskexpanded,tskdeleted,tsklastmodifyed,tsklevel,tskrootpath,"
                     u"tsklmuid,tskpdurunitsid,tskpdurunitsmul,tskfdurunitsid,tskfdurunitsmul) "
                     u"select %1, %2, m.newid, %3, %4, ifnull(s.tsktypeid,''), ifnull(s.tskpriorityid,''), "
                     u"ifnull(s.tskstatusid,''), ifnull(s.tskname,''), ifnull(s.tskcomment,''), ifnull(s.tskresultid,''), "
                     u"ifnull(s.tskresult,''), ifnull(s.tsknextactionid,''), ifnull(s.tsknextaction,''), s.tskptimeb, "
                     u"s.tskftimeb, s.tskptimee, s.tskftimee, %5, %6, %7, %8, ifnull(s.tskpduration,0), "
                     u"ifnull(s.tskfduration,0), ifnull(s.tskpcost,0), ifnull(s.tskfcost,0), ifnull(s.tskprotected,0), "
                     u"ifnull(s.tskhaschildren,0), ifnull(s.tskexpanded,0), 1, %9, char_length(%3) div %10, "
                     u"concat('.', left(%3, greatest(0, char_length(%3) - %10))), %11, ifnull(s.tskpdurunitsid,1), "
                     u"ifnull(s.tskpdurunitsmul,1), ifnull(s.tskfdurunitsid,1), ifnull(s.tskfdurunitsmul,1) "
                     u"from vt_copy_map m straight_join vt_copy_src s on s.tskid=m.srcid straight_join vt_copy_tops k "
                     u"on k.c=m.c order by m.n",
                     {objgr, dstTFID, raw(path), dstTFPath, raw(shiftedCol("s.tskpdateb")),
                      raw(shiftedCol("s.tskfdateb")), raw(shiftedCol("s.tskpdatee")), raw(shiftedCol("s.tskfdatee")),
                      st, seg, scope.currentUid}));
    // Dependents go only with copies that were written.
    if (ok) {
        // Each dependent kept as d, with its copy's id m.newid and shift k.shift, copy by copy in reading order.
        const auto from = [](const char *table, const char *idColumn) {
            return sql(u"from %1 d join vt_copy_map m on m.srcid=d.%2 join vt_copy_tops k on k.c=m.c order by m.c, d.vt_n",
                       {raw(QLatin1String(table)), raw(QLatin1String(idColumn))});
        };
        const std::pair<bool, QString> statements[]{
            {kept[kNotes] > 0, sql(u"insert into task_notes (objgr,tskid,tsknotes,tsknotetext,tsknotelastmodifyed) "
                u"select %1, m.newid, d.tsknotes, d.tsknotetext, %2 %3",
                {objgr, st, raw(from("vt_copy_notes", "tskid"))})},
            {kept[kAttrs] > 0,
             sql(u"insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrtypeid,attrlastmodifyed,"
                u"attrdeleted,attrsortorder) select %1, m.newid, ifnull(d.attrgroup,0), ifnull(d.attrid,''), "
                u"d.attrname, d.attrtypeid, %2, 0, ifnull(d.attrsortorder,0) %3",
                {objgr, st, raw(from("vt_copy_attrs", "tskid"))})},
            {kept[kRights] > 0,
             sql(u"insert into task_tupermission (objgr,tfid,tskid,grid,uid,bv,bc,bd,be,bp,tulastmodifyed,"
                u"tudeleted) select %1, %2, m.newid, ifnull(d.grid,0), ifnull(d.uid,0), ifnull(d.bv,0), ifnull(d.bc,0), "
                u"ifnull(d.bd,0), ifnull(d.be,0), ifnull(d.bp,0), %3, 0 %4",
                {objgr, dstTFID, st, raw(from("vt_copy_rights", "tskid"))})},
            {kept[kULinks] > 0, sql(u"insert into task_ulink (objgr,tfid,tskid,grid,uid,ullastmodifyed,uldeleted) "
                u"select %1, %2, m.newid, ifnull(d.grid,0), ifnull(d.uid,0), %3, 0 %4",
                {objgr, dstTFID, st, raw(from("vt_copy_ulinks", "tskid"))})},
            // Links: one between two source objects goes between their copies (i the inner one's copy); the rows
            // such a link gives between a copy and a source are written flagged. Links with outside objects are
            // duplicated live. Per copy: the links made, each followed by its flagged row, then those pointing.
            {kept[kMade] + kept[kPointing] > 0,
             sql(u"insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pllastmodifyed,pldeleted,"
                u"plresultstatus) select g, tf, id, pg, ptf, pid, %1, del, res from ("
                u"select m.c, 0 part, d.vt_n, 0 sub, %2 g, %3 tf, m.newid id, "
                u"if(i.newid is null, ifnull(d.pobjgr,0), %2) pg, if(i.newid is null, ifnull(d.ptfid,''), %3) ptf, "
                u"ifnull(i.newid, ifnull(d.ptskid,'')) pid, 0 del, d.plresultstatus res "
                u"from vt_copy_made d join vt_copy_map m on m.srcid=d.tskid "
                u"left join vt_copy_map i on i.c=m.c and i.srcid=d.ptskid and ifnull(d.pobjgr,0)=%2 "
                u"union all select m.c, 0, d.vt_n, 1, %2, %3, m.newid, %2, ifnull(d.ptfid,''), ifnull(d.ptskid,''), 1, "
                u"d.plresultstatus from vt_copy_made d join vt_copy_map m on m.srcid=d.tskid "
                u"join vt_copy_map i on i.c=m.c and i.srcid=d.ptskid where ifnull(d.pobjgr,0)=%2 "
                u"union all select m.c, 1, d.vt_n, 0, ifnull(d.objgr,0), ifnull(d.tfid,''), ifnull(d.tskid,''), %2, %3, "
                u"m.newid, if(i.newid is null, 0, 1), d.plresultstatus from vt_copy_pointing d "
                u"join vt_copy_map m on m.srcid=d.ptskid "
                u"left join vt_copy_map i on i.c=m.c and i.srcid=d.tskid and ifnull(d.objgr,0)=%2"
                u") l order by c, part, vt_n, sub",
                {st, objgr, dstTFID})},
            {kept[kAlarms] > 0,
             AlarmRows::copyInsertSelect(objgr, QStringLiteral("m.newid"),
                                         shiftedSql(QStringLiteral("a.tadate"), inLevel),
                                         QStringLiteral("from vt_copy_alarms a join vt_copy_map m on m.srcid=a.tskid "
                                                        "join vt_copy_tops k on k.c=m.c order by m.c, a.vt_n"),
                                         st)}};
        for (const auto &[any, statement] : statements)
            if (any)
                ok = db.Exec(statement) && ok;
    }
    idSeq = seq;
    r.newId = maps.front().value(srcIds.front());
    r.newPath = tops.front();
    r.rows = int(src.rows.size()) * int(tops.size());
    r.copies = int(tops.size());
    // A copy not written whole is undone: its rows stay flagged and take their dependents with them. A move
    // never loses rows that were not copied: the source stays. A disk that filled undoes it, the undo watched
    // only for the server's wait for space.
    const bool full = watch->full();
    if (full)
        watch->undoing();
    else
        watch.reset();
    if (full || !ok || !Op::markLive(db, objgr, rec)) {
        if (Op::undoCopy(db, objgr, rec))
            Op::drop(db, objgr);
        watch.reset();
        r.copies = 0;
        r.refusal = full ? diskFull() : kCopyFailed;
        return r;
    }
    // From here on the repair completes the operation when a step fails.
    ok = Op::finishCopy(db, objgr, rec);
    if (ok && move)
        ok = Op::completeDelete(db, objgr, rec.uid, srcTFID, srcPath, QString(), st);
    // The parents where the copies and the source are now, under the record, once the table locks are gone.
    if (ok && rec.rollUp)
        own = rec;
    else if (ok)
        Op::drop(db, objgr);
    r.complete = ok;
    if (!ok)
        r.refusal = move ? kCascadeFailed : kCopyFailed;
    else if (r.refusal.shown())
        r.complete = false; // the copies past the level's last number were not made
    return r;
}

CopyResult lockedCopy(DbSession &db, const TUserScope &scope, const QString &srcTFID, const QString &srcPath,
                      const QString &srcId, const QString &dstTFID, const QString &dstPath, const QString &dstId,
                      int placement, const std::vector<int> &shifts, int &idSeq, const QDateTime &now, bool move,
                      const CopyOptions &opt)
{
    CopyResult r;
    if (dstPath.size() >= kMaxObjectPathLength || srcPath.size() < TreePaths::kSegmentLength)
        return r;
    // The group's turn from before the table locks to the record's drop after the roll-up.
    const Op::Turn turn(db, scope.objgr);
    if (!turn.held()) {
        r.refusal = kLocked;
        return r;
    }
    std::vector<Op::Record> pending;
    std::optional<Op::Record> own;
    {
        TableLock lock(db, Op::lockedTables());
        if (!lock) {
            r.refusal = kLocked;
            return r;
        }
        // The disk is watched from here to the undo: a full one stops the copy, undone, and says so.
        auto watch = std::make_unique<DiskSpace::TWatch>(db.DBConnection, db.HostName.isEmpty());
        if (!watch->full())
            r = copyLocked(db, scope, srcTFID, srcPath, srcId, dstTFID, dstPath, dstId, placement, shifts, idSeq,
                           now, move, opt, pending, own, watch);
        if (watch && watch->full()) {
            watch.reset();
            r.complete = false;
            r.refusal = diskFull();
        }
    }
    Op::rollUpPending(db, scope.objgr, pending);
    if (own) {
        Op::beforeRollUp();
        if (Op::rollUpAfter(db, scope.objgr, *own, opt.rollUp->progressResultIds, opt.rollUp->priorityIds))
            Op::dropIfOwn(db, scope.objgr, *own);
    }
    return r;
}

} // namespace

CopyResult copySubtree(DbSession &db, const TUserScope &scope, const QString &srcTFID, const QString &srcPath,
                       const QString &dstTFID, const QString &dstPath, const QString &, int placement,
                       int shiftDays, int &idSeq, const QDateTime &now, const QString &srcId,
                       const QString &dstId, const CopyOptions &options)
{
    return lockedCopy(db, scope, srcTFID, srcPath, srcId, dstTFID, dstPath, dstId, placement, {shiftDays}, idSeq, now,
                      false, options);
}

CopyResult replicateSubtree(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &path,
                            const QString &, const std::vector<int> &shifts, int &idSeq, const QDateTime &now,
                            const QString &id, const CopyOptions &options)
{
    return lockedCopy(db, scope, tfid, path, id, tfid, path, id, tpInLevel, shifts, idSeq, now, false, options);
}

CopyResult moveSubtree(DbSession &db, const TUserScope &scope, const QString &srcTFID, const QString &srcPath,
                       const QString &dstTFID, const QString &dstPath, const QString &, int placement,
                       int &idSeq, const QDateTime &now, const QString &srcId, const QString &dstId,
                       const CopyOptions &options)
{
    return lockedCopy(db, scope, srcTFID, srcPath, srcId, dstTFID, dstPath, dstId, placement, {0}, idSeq, now, true,
                      options);
}

} // namespace TreeEdit
