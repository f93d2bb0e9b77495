/*
 * Copies a subtree of objects, with its notes, attributes, rights, links and alarms, to a new
 * place in the same group, once or as a series, and moves one by copying it and then deleting the
 * source. The public functions go through lockedCopy, which takes the table lock, into copyLocked,
 * which does the work. There everything is read and tested first, then a record of the operation
 * is written, then the flagged rows and their dependents, and at the end the rows turn live. The
 * record is dropped last, so a run cut short leaves it for the next operation to repair.
 */
#include "TreeEdit.h"

#include "AlarmRows.h"
#include "DbSession.h"
#include "SqlText.h"
#include "TableLock.h"
#include "TreePaths.h"
#include "TskOperation.h"
#include "TskRows.h"

#include <QHash>
#include <QSet>

using SqlText::raw;
using SqlText::sql;

namespace TreeEdit {

namespace {

// Rounds of new ids tried against the stored ones before a copy gives up.
constexpr int kIdRounds = 10;

// Rows of one table sent in multi-row inserts that fit the budget; ok stays false after a failed one.
class Inserts {
public:
    Inserts(DbSession &db, QString head, int budget) : m_db(db), m_head(std::move(head)), m_budget(budget) {}
    // Sends what is left, but the result is lost here; callers flush themselves first to learn of
    // a failure.
    ~Inserts() { flush(); }
    // The pending rows go out first when the new one would pass the budget: with a budget of 100
    // and 61 pending, 39 characters still fit and 40 cause a flush. A row longer than the whole
    // budget is sent alone, as an empty list is not flushed.
    void add(const QString &values)
    {
        if (!m_values.isEmpty() && m_size + values.size() > m_budget)
            flush();
        m_size += values.size() + 1;
        m_values << values;
    }
    bool flush()
    {
        if (m_values.isEmpty())
            return m_ok;
        // Exec stands on the left of &&, so later batches are still sent after a failed one, while
        // m_ok stays false for good.
        m_ok = m_db.Exec(m_head + m_values.join(QLatin1Char(','))) && m_ok;
        m_values.clear();
        m_size = 0;
        return m_ok;
    }
    bool ok() const { return m_ok; }

private:
    DbSession &m_db;
    QString m_head;
    int m_budget;
    QStringList m_values;
    int m_size = 0;
    bool m_ok = true;
};

// The dependents of every source object, read whole before the first write.
struct Dependents {
    bool ok = true;
    // The first column of every table is the id of a source object, which is mapped to the copy's
    // id on writing. made holds the links in which a source object is the tskid side, pointing
    // those in which it is the ptskid side.
    Rows::Table notes, attrs, rights, ulinks, made, pointing, alarms;
};

// Gives a ready SQL literal, so the caller wraps it in raw to keep it from being quoted again.
// Without shift the stored text passes unchanged. With shift only the first ten characters count,
// so 2024-01-30 moved by 3 days becomes 2024-02-02 and a time after the date is dropped, even for
// 0 days; text that is no date stays as it is.
QString shifted(const Rows::Table &t, size_t r, int c, bool shift, int days)
{
    if (t.isNull(r, c))
        return QStringLiteral("NULL");
    const QString v = t.rows[r][c];
    if (!shift)
        return SqlText::quoted(v);
    const QDate d = QDate::fromString(v.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? SqlText::quoted(d.addDays(days).toString(QStringLiteral("yyyy-MM-dd"))) : SqlText::quoted(v);
}

// Whether every date of column c, moved by days, stays within the years 1 to 9999.
bool shiftStaysInRange(const Rows::Table &t, int c, int days)
{
    for (size_t r = 0; r < t.rows.size(); ++r) {
        // NULL and unreadable dates are passed over, as shifted leaves them unmoved.
        if (t.isNull(r, c))
            continue;
        const QDate d = QDate::fromString(t.rows[r][c].left(10), QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            continue;
        // 9999-12-30 moved by 5 days falls in the year 10000 and fails the test below.
        const QDate m = d.addDays(days);
        if (!m.isValid() || m.year() < 1 || m.year() > 9999)
            return false;
    }
    return true;
}

} // namespace

namespace {

// The copy (and with move the deletion of the source) under the caller's lock of Op::kTables.
CopyResult copyLocked(DbSession &db, const TUserScope &scope, const QString &srcTFID, const QString &srcPath,
                      const QString &dstTFID, const QString &dstPath, const QString &dstTFPath, int placement,
                      const std::vector<int> &shifts, int &idSeq, const QDateTime &now, bool move)
{
    constexpr int seg = TreePaths::kSegmentLength;
    CopyResult r;
    const int objgr = scope.objgr;
    const QString st = stamp(now);
    // Only a copy in the target's own level shifts dates and carries on the caller's id counter;
    // with the other placements the shifts serve only for their number.
    const bool inLevel = placement == tpInLevel;

    // An operation of this group cut short by another copy of the program is finished first.
    if (!Op::repairGroup(db, objgr)) {
        r.refusal = kCopyFailed;
        return r;
    }

    // The source subtree, parents before children.
    const Rows::Table src = Rows::select(
        db,
        sql(u"select tskid, tskpath, tsktypeid, tskpriorityid, tskstatusid, tskname, tskcomment, tskresultid, "
            u"tskresult, tsknextactionid, tsknextaction, tskptimeb, tskftimeb, tskptimee, tskftimee, tskpdateb, "
            u"tskfdateb, tskpdatee, tskfdatee, tskpduration, tskfduration, tskpcost, tskfcost, tskprotected, "
            u"tskhaschildren, tskexpanded, tskpdurunitsid, tskpdurunitsmul, tskfdurunitsid, tskfdurunitsmul "
            u"from task_tasks where objgr=%1 and tfid=%2 and tskdeleted=0 and tskpath like %3 order by tskpath",
            {objgr, srcTFID, srcPath + QLatin1Char('%')}),
        true);
    if (!src.ok || src.rows.empty())
        return r;

    // The new top path, at the end of its level, deleted rows counted.
    QString prefix;
    // A child goes under the target, a folder-root copy keeps the empty prefix, and any other
    // placement takes the target's parent, so the copy becomes its sibling.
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
    const int number = nextLevelNumber(db, objgr, dstTFPath, prefix);
    if (number < 0)
        return r;
    // An empty list of shifts leaves here too, so from this point on there is at least one copy,
    // and tops and maps have a first element.
    if (number > kMaxLevelNumber || shifts.empty()) {
        r.refusal = kLevelFull;
        return r;
    }
    // The copies take the next numbers of the level; those past its last number are refused.
    const int fit = std::min(int(shifts.size()), kMaxLevelNumber - number + 1);
    // Not a stop: with three numbers free and five shifts, three copies are made, and the refusal
    // kept here makes the result incomplete at the end.
    if (fit < int(shifts.size()))
        r.refusal = kLevelFull;
    QStringList tops;
    for (int c = 0; c < fit; ++c)
        tops << prefix + TreePaths::segment(number + c);
    int deepest = 0;
    for (const QStringList &row : src.rows)
        deepest = std::max(deepest, int(row[1].size()));
    // The deepest row decides: with a top of 18 characters, a source path of 12 and a deepest path
    // of 30, the copy reaches 18 + 30 - 12 = 36. Testing the first top is enough, as the segments
    // have one fixed length.
    if (tops[0].size() + deepest - srcPath.size() > kMaxObjectPathLength) {
        r.refusal = kTooDeep;
        return r;
    }

    // Every dependent row, before the first write.
    QStringList srcIds;
    // The rows are sorted by path, so the first id belongs to the top of the subtree; newId relies
    // on that.
    for (const QStringList &row : src.rows)
        srcIds << row[0];
    const QStringList lists = inLists(srcIds, Rows::statementBudget(db));
    Dependents d;
    d.notes = Rows::selectIn(db,
                             u"select tskid, tsknotes, tsknotetext from task_notes where objgr=%1 and tskid in (%2)",
                             objgr, lists, d.ok);
    d.attrs = Rows::selectIn(db,
                     u"select tskid, attrgroup, attrid, attrname, attrtypeid, attrsortorder from task_attributes where "
                     u"objgr=%1 and attrdeleted=0 and tskid in (%2) order by attrgroup, attrsortorder",
                     objgr, lists, d.ok);
    d.rights = Rows::selectIn(db,
                      u"select tskid, grid, uid, bv, bc, bd, be, bp from task_tupermission where objgr=%1 and "
                      u"tudeleted=0 and tskid in (%2) order by grid, uid",
                      objgr, lists, d.ok);
    d.ulinks = Rows::selectIn(db,
                      u"select tskid, grid, uid from task_ulink where objgr=%1 and uldeleted=0 and tskid in (%2) "
                      u"order by grid, uid",
                      objgr, lists, d.ok);
    d.made = Rows::selectIn(db,
                    u"select tskid, pobjgr, ptfid, ptskid, plresultstatus from task_plink where objgr=%1 and "
                    u"pldeleted=0 and tskid in (%2)",
                    objgr, lists, d.ok);
    d.pointing = Rows::selectIn(db,
                        u"select ptskid, objgr, tfid, tskid, plresultstatus from task_plink where pobjgr=%1 and "
                        u"pldeleted=0 and ptskid in (%2)",
                        objgr, lists, d.ok);
    // The column order comes from AlarmRows, and the code below counts on it: column 0 is the
    // object's id and column 5 the date that is shifted.
    d.alarms = Rows::selectIn(db, AlarmRows::copySelectPattern(), objgr, lists, d.ok);
    if (!d.ok) {
        r.refusal = kCopyFailed;
        return r;
    }
    // Every copy's dates, moved by its shift, must stay within the years 1 to 9999.
    for (size_t c = 0; inLevel && c < shifts.size(); ++c) {
        // The shifts of copies that did not fit are tested as well, and a single date out of range
        // refuses the whole series.
        const int shiftDays = shifts[c];
        if (shiftDays == 0)
            continue;
        bool inRange = shiftStaysInRange(d.alarms, 5, shiftDays);
        for (int col = 15; col <= 18 && inRange; ++col)
            inRange = shiftStaysInRange(src, col, shiftDays);
        if (!inRange) {
            r.refusal = kDateRange;
            return r;
        }
    }

    // New ids, unique within the copy and among the group's stored objects: an id made again in the same
    // second (a second paste, a copy elsewhere) would share the other object's notes and attributes.
    std::vector<QHash<QString, QString>> maps(size_t(tops.size()));
    QSet<QString> made;
    // A series made in several calls goes on counting where the last one stopped, which keeps its
    // ids apart; any other placement starts at 1.
    int seq = inLevel ? idSeq : 1;
    const auto fresh = [&] {
        QString n = makeTskId(seq++);
        while (made.contains(n))
            n = makeTskId(seq++);
        made.insert(n);
        return n;
    };
    for (auto &copyOf : maps)
        for (const QString &id : srcIds)
            copyOf.insert(id, fresh());
    for (int round = 0; round < kIdRounds; ++round) {
        QStringList ids;
        for (const auto &copyOf : maps)
            ids << copyOf.values();
        // There is no filter on tskdeleted: the id of a deleted object counts as taken too.
        const Rows::Table stored = Rows::selectIn(db, u"select tskid from task_tasks where objgr=%1 and tskid in (%2)", objgr,
                                          inLists(ids, Rows::statementBudget(db)), d.ok);
        if (!d.ok) {
            r.refusal = kCopyFailed;
            return r;
        }
        if (stored.rows.empty())
            break;
        QSet<QString> taken;
        for (const QStringList &row : stored.rows)
            taken.insert(row[0]);
        for (auto &copyOf : maps)
            for (auto it = copyOf.begin(); it != copyOf.end(); ++it)
                if (taken.contains(it.value()))
                    it.value() = fresh();
        // The ids just replaced would go unchecked after the last round, so the copy gives up
        // instead of using them.
        if (round + 1 == kIdRounds) {
            r.refusal = kCopyFailed;
            return r;
        }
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
    // Up to here a failure can simply return, as no row of the copy exists; past this point it has
    // to be undone or completed from the record.
    if (!Op::write(db, objgr, rec)) {
        r.refusal = kCopyFailed;
        return r;
    }

    const int budget = Rows::statementBudget(db);
    bool ok = true;
    {
        Inserts rows(db,
                     QStringLiteral("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,"
                                    "tskstatusid,tskname,tskcomment,tskresultid,tskresult,tsknextactionid,tsknextaction,"
                                    "tskptimeb,tskftimeb,tskptimee,tskftimee,tskpdateb,tskfdateb,tskpdatee,tskfdatee,"
                                    "tskpduration,tskfduration,tskpcost,tskfcost,tskprotected,tskhaschildren,"
                                    "tskexpanded,tskdeleted,tsklastmodifyed,tsklevel,tskrootpath,tsklmuid,"
                                    "tskpdurunitsid,tskpdurunitsmul,tskfdurunitsid,tskfdurunitsmul) values "),
                     budget);
        for (size_t c = 0; c < maps.size(); ++c) {
            for (size_t i = 0; i < src.rows.size(); ++i) {
                const auto &copyOf = maps[c];
                const QString &top = tops[int(c)];
                const int shiftDays = shifts[c];
                const QStringList &s = src.rows[i];
                // The part after the source's own path is kept: a row at srcPath + X lands at top
                // + X, and the source itself, with nothing after it, lands at top.
                const QString path = top + s[1].mid(srcPath.size());
                auto text = [&](int col) { return SqlText::Arg(s[col]); }; // NULL becomes an empty text
                // The literal 1 falls on tskdeleted and stays until markLive. The column numbers
                // are positions in the source select, so a column added there shifts them here and
                // in the date check. tsklevel comes from the new path: three segments give 3.
                rows.add(sql(u"(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,%13,%14,%15,%16,%17,%18,%19,%20,%21,%22,%23,%24,"
                             u"%25,%26,%27,%28,%29,1,%30,%31,%32,%33,%34,%35,%36,%37)",
                             {objgr, dstTFID, copyOf.value(s[0]), path, dstTFPath, text(2), text(3), text(4), text(5),
                              text(6), text(7), text(8), text(9), text(10), Rows::value(src, i, 11),
                              Rows::value(src, i, 12), Rows::value(src, i, 13), Rows::value(src, i, 14),
                              raw(shifted(src, i, 15, inLevel, shiftDays)), raw(shifted(src, i, 16, inLevel, shiftDays)),
                              raw(shifted(src, i, 17, inLevel, shiftDays)), raw(shifted(src, i, 18, inLevel, shiftDays)),
                              Rows::number(src, i, 19, "0"), Rows::number(src, i, 20, "0"), Rows::number(src, i, 21, "0"),
                              Rows::number(src, i, 22, "0"), Rows::number(src, i, 23, "0"), Rows::number(src, i, 24, "0"),
                              Rows::number(src, i, 25, "0"), st, int(path.size()) / seg, TreePaths::rootPath(path),
                              scope.currentUid, Rows::number(src, i, 26, "1"), Rows::number(src, i, 27, "1"),
                              Rows::number(src, i, 28, "1"), Rows::number(src, i, 29, "1")}));
            }
        }
        ok = rows.flush() && ok;
    }
    // Dependents go only with copies that were written.
    const bool rowsOk = ok;
    if (rowsOk) {
        Inserts notes(db, QStringLiteral("insert into task_notes (objgr,tskid,tsknotes,tsknotetext,tsknotelastmodifyed) values "),
                      budget);
        Inserts attrs(db, QStringLiteral("insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrtypeid,"
                                         "attrlastmodifyed,attrdeleted,attrsortorder) values "),
                      budget);
        Inserts rights(db, QStringLiteral("insert into task_tupermission (objgr,tfid,tskid,grid,uid,bv,bc,bd,be,bp,"
                                          "tulastmodifyed,tudeleted) values "),
                       budget);
        Inserts ulinks(db, QStringLiteral("insert into task_ulink (objgr,tfid,tskid,grid,uid,ullastmodifyed,uldeleted) values "),
                       budget);
        Inserts links(db, QStringLiteral("insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pllastmodifyed,"
                                         "pldeleted,plresultstatus) values "),
                      budget);
        Inserts alarms(db, AlarmRows::copyInsertHead(), budget);
        auto link = [&](const SqlText::Arg &g, const QString &tf, const QString &id, const SqlText::Arg &pg,
                        const QString &ptf, const QString &pid, int deleted, const SqlText::Arg &result) {
            links.add(sql(u"(%1,%2,%3,%4,%5,%6,%7,%8,%9)", {g, tf, id, pg, ptf, pid, st, deleted, result}));
        };
        for (size_t c = 0; c < maps.size(); ++c) {
            const auto &copyOf = maps[c];
            const int shiftDays = shifts[c];
            for (size_t i = 0; i < d.notes.rows.size(); ++i)
                notes.add(sql(u"(%1,%2,%3,%4,%5)", {objgr, copyOf.value(d.notes.rows[i][0]), Rows::value(d.notes, i, 1),
                                                     Rows::value(d.notes, i, 2), st}));
            for (size_t i = 0; i < d.attrs.rows.size(); ++i) {
                const QStringList &a = d.attrs.rows[i];
                attrs.add(sql(u"(%1,%2,%3,%4,%5,%6,%7,0,%8)",
                              {objgr, copyOf.value(a[0]), Rows::number(d.attrs, i, 1, "0"), a[2], Rows::value(d.attrs, i, 3),
                               Rows::value(d.attrs, i, 4), st, Rows::number(d.attrs, i, 5, "0")}));
            }
            for (size_t i = 0; i < d.rights.rows.size(); ++i) {
                const QStringList &a = d.rights.rows[i];
                // The rights keep their grid, uid and flags but take the destination folder, since
                // the copy lives there. The last 0 writes them undeleted at once, unlike the
                // object rows.
                rights.add(sql(u"(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,0)",
                               {objgr, dstTFID, copyOf.value(a[0]), Rows::number(d.rights, i, 1, "0"),
                                Rows::number(d.rights, i, 2, "0"), Rows::number(d.rights, i, 3, "0"),
                                Rows::number(d.rights, i, 4, "0"), Rows::number(d.rights, i, 5, "0"),
                                Rows::number(d.rights, i, 6, "0"), Rows::number(d.rights, i, 7, "0"), st}));
            }
            for (size_t i = 0; i < d.ulinks.rows.size(); ++i)
                ulinks.add(sql(u"(%1,%2,%3,%4,%5,%6,0)",
                               {objgr, dstTFID, copyOf.value(d.ulinks.rows[i][0]), Rows::number(d.ulinks, i, 1, "0"),
                                Rows::number(d.ulinks, i, 2, "0"), st}));

            // Links: one between two source objects goes between their copies; the rows such a link gives between
            // a copy and a source are written flagged. Links with outside objects are duplicated live.
            for (size_t i = 0; i < d.made.rows.size(); ++i) {
                const QStringList &l = d.made.rows[i];
                const QString copy = copyOf.value(l[0]);
                const SqlText::Arg result = Rows::value(d.made, i, 4);
                // The linked object must be of the same group and part of the subtree; an equal id
                // in another group is a different object.
                const bool inner = l[1].toInt() == objgr && copyOf.contains(l[3]);
                if (inner) {
                    // For a link from A to B, copied as A1 and B1, this writes A1 to B1 live and
                    // A1 to B flagged. The same stored link comes back among the pointing rows,
                    // where A to B1 is written flagged, so the live link is made just once.
                    link(objgr, dstTFID, copy, objgr, dstTFID, copyOf.value(l[3]), 0, result);
                    link(objgr, dstTFID, copy, objgr, l[2], l[3], 1, result);
                } else {
                    link(objgr, dstTFID, copy, Rows::number(d.made, i, 1, "0"), l[2], l[3], 0, result);
                }
            }
            for (size_t i = 0; i < d.pointing.rows.size(); ++i) {
                const QStringList &l = d.pointing.rows[i];
                const QString copy = copyOf.value(l[0]);
                const SqlText::Arg result = Rows::value(d.pointing, i, 4);
                const bool inner = l[1].toInt() == objgr && copyOf.contains(l[3]);
                // Here the copy is the side linked to: an outside object X that links to B also
                // gets a live link to B1.
                link(Rows::number(d.pointing, i, 1, "0"), l[2], l[3], objgr, dstTFID, copy, inner ? 1 : 0, result);
            }
            for (size_t i = 0; i < d.alarms.rows.size(); ++i)
                alarms.add(AlarmRows::copyValues(
                    objgr, copyOf.value(d.alarms.rows[i][0]), Rows::number(d.alarms, i, 1, "0"),
                    Rows::number(d.alarms, i, 2, "0"), Rows::number(d.alarms, i, 3, "0"),
                    Rows::number(d.alarms, i, 4, "0"), raw(shifted(d.alarms, i, 5, inLevel, shiftDays)),
                    Rows::value(d.alarms, i, 6), Rows::number(d.alarms, i, 7, "0"), Rows::number(d.alarms, i, 8, "0"),
                    Rows::value(d.alarms, i, 9), st));
        }
        // flush stands before ok so that every table is sent even after one has failed, and the
        // failure still counts.
        for (Inserts *b : {&notes, &attrs, &rights, &ulinks, &links, &alarms})
            ok = b->flush() && ok;
    }
    idSeq = seq;
    // Id and path of the first copy's top, even in a series. They are set before the outcome is
    // known; copies is put back to 0 when the copy is undone.
    r.newId = maps.front().value(srcIds.front());
    r.newPath = tops.front();
    r.rows = int(src.rows.size()) * int(tops.size());
    r.copies = int(tops.size());
    // A copy not written whole is undone: its rows stay flagged and take their dependents with them. A move
    // never loses rows that were not copied: the source stays.
    if (!ok || !Op::markLive(db, objgr, rec)) {
        // The record goes only when the undo succeeded; otherwise it stays for repairGroup at the
        // start of the next operation in this group.
        if (Op::undoCopy(db, objgr, rec))
            Op::drop(db, objgr);
        r.copies = 0;
        r.refusal = kCopyFailed;
        return r;
    }
    // From here on the repair completes the operation when a step fails.
    ok = Op::finishCopy(db, objgr, rec);
    // The source is deleted only after its copy is live and finished, so a failure before this
    // leaves it whole.
    if (ok && move)
        ok = Op::completeDelete(db, objgr, rec.uid, srcTFID, srcPath, QString(), st);
    // Dropped last and only on success, since the repair needs the record to complete what is
    // left.
    if (ok)
        Op::drop(db, objgr);
    r.complete = ok;
    if (!ok)
        r.refusal = move ? kCascadeFailed : kCopyFailed;
    else if (r.refusal.shown())
        r.complete = false; // the copies past the level's last number were not made
    return r;
}

CopyResult lockedCopy(DbSession &db, const TUserScope &scope, const QString &srcTFID, const QString &srcPath,
                      const QString &dstTFID, const QString &dstPath, const QString &dstTFPath, int placement,
                      const std::vector<int> &shifts, int &idSeq, const QDateTime &now, bool move)
{
    CopyResult r;
    // An empty source path would turn the select's pattern into a bare % and take every live
    // object of the folder. Both cases return without a refusal, before the lock is tried.
    if (dstPath.size() >= kMaxObjectPathLength || srcPath.size() < TreePaths::kSegmentLength)
        return r;
    TableLock lock(db, Op::kTables);
    if (!lock) {
        r.refusal = kLocked;
        return r;
    }
    return copyLocked(db, scope, srcTFID, srcPath, dstTFID, dstPath, dstTFPath, placement, shifts, idSeq, now, move);
}

} // namespace

// Makes one copy; shiftDays moves its dates only when the placement is tpInLevel.
CopyResult copySubtree(DbSession &db, const TUserScope &scope, const QString &srcTFID, const QString &srcPath,
                       const QString &dstTFID, const QString &dstPath, const QString &dstTFPath, int placement,
                       int shiftDays, int &idSeq, const QDateTime &now)
{
    return lockedCopy(db, scope, srcTFID, srcPath, dstTFID, dstPath, dstTFPath, placement, {shiftDays}, idSeq, now,
                      false);
}

// The source is also the target, so the copies become siblings of the original at the end of its
// level, one for each shift and in that order, all under one lock and one record.
CopyResult replicateSubtree(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &path,
                            const QString &tfpath, const std::vector<int> &shifts, int &idSeq, const QDateTime &now)
{
    return lockedCopy(db, scope, tfid, path, tfid, path, tfpath, tpInLevel, shifts, idSeq, now, false);
}

// Moved objects get new ids like copied ones, so the caller goes on with newId, not with the old
// id. The new place must lie outside the source subtree, because the deletion works on the source
// path.
CopyResult moveSubtree(DbSession &db, const TUserScope &scope, const QString &srcTFID, const QString &srcPath,
                       const QString &dstTFID, const QString &dstPath, const QString &dstTFPath, int placement,
                       int &idSeq, const QDateTime &now)
{
    return lockedCopy(db, scope, srcTFID, srcPath, dstTFID, dstPath, dstTFPath, placement, {0}, idSeq, now, true);
}

} // namespace TreeEdit
