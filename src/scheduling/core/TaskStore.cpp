#include "TaskStore.h"
#include "RecordIds.h"

#include "BuiltinIds.h"
#include "DateText.h"
#include "DbSession.h"
#include "SqlText.h"
#include "SqlValue.h"
#include "Tmysqlqueryunit.h"
#include "DbHooks.h"
#include "JournalPacker.h"
#include "RepairLines.h"
#include "RepairNotice.h"
#include "TableLock.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <functional>

namespace TaskStore {

namespace {

constexpr int kSegment = 6;
constexpr int kBatch = 1000; // rows per staged statement
constexpr int kAlarmBatch = 2000; // ids per alarm statement
constexpr size_t kFewRows = 8;    // rows written a statement each
constexpr long long kDaySpan = 10000000; // above the seconds of the longest time a TIME column holds
constexpr long long kToDaysOf1970 = 719528; // the server's day number of 1970-01-01
constexpr int kKeyBatch = 1000;  // task ids per statement of a network read
constexpr int kParentBatch = 100; // parents whose subtasks one statement reads
constexpr int kLevelReads = 16;   // levels of a network read by their tasks' keys before whole folders
using SqlText::sql;

const char *const kDateNames[kDateColumns] = {"tskpdateb", "tskptimeb", "tskpdatee", "tskptimee",
                                              "tskfdateb", "tskftimeb", "tskfdatee", "tskftimee"};

// Ancestor paths of the object at path, from level 1 down to its parent.
QStringList ancestorsOf(const QString &path)
{
    QStringList out;
    const qsizetype whole = path.size() - path.size() % kSegment;
    for (qsizetype n = kSegment; n < whole; n += kSegment)
        out << path.left(n);
    return out;
}

std::optional<double> number(const TMySQLResult::Cell &c)
{
    if (c.null)
        return std::nullopt;
    return SqlValue::leadingFloat(c.value);
}
QString text(const TMySQLResult::Cell &c) { return c.null ? QString() : QString::fromUtf8(c.value); }

QString dateOrNull(const QString &v) { return v.isEmpty() ? QStringLiteral("NULL") : SqlText::quoted(v); }

bool lessByPath(const TRow *a, const TRow *b)
{
    if (a->path != b->path)
        return a->path < b->path;
    return a->tfid != b->tfid ? a->tfid < b->tfid : a->tskid < b->tskid;
}

} // namespace

TStore::TStore(DbSession &db, int objgr, bool withPriority) : m_db(db), m_objgr(objgr), m_withPriority(withPriority) {}

QString TStore::columns() const
{
    if (m_planOnly)
        return QStringLiteral(
            "tt.tfid, tt.tskid, tt.tskpath, tt.tsklevel, tt.tskdeleted, tt.tskstatusid, tt.tskpdateb, tt.tskptimeb, "
            "tt.tskpdatee, tt.tskptimee, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
            "tt.tskpduration*tt.tskpdurunitsmul, NULL, NULL, NULL, NULL, NULL, NULL, NULL, tt.tskhaschildren");
    return QStringLiteral(
               "tt.tfid, tt.tskid, tt.tskpath, tt.tsklevel, tt.tskdeleted, tt.tskstatusid, tt.tskpdateb, tt.tskptimeb, "
               "tt.tskpdatee, tt.tskptimee, tt.tskfdateb, tt.tskftimeb, tt.tskfdatee, tt.tskftimee, tt.tskpduration, "
               "tt.tskpdurunitsmul, tt.tskpdurunitsid, tt.tskresultid, tt.tskpduration*tt.tskpdurunitsmul, ty.typeid, "
               "ty.typedblkoef, tt.tskfduration*tt.tskfdurunitsmul, tt.tskpcost, tt.tskfcost, tt.tskpriorityid, ") +
           (m_withPriority ? QStringLiteral("(select min(tp.typesortorder) from task_types tp where tp.objgr=0 and "
                                            "tp.typeid=tt.tskpriorityid)")
                           : QStringLiteral("NULL")) +
           QStringLiteral(", tt.tskhaschildren");
}

int TStore::idOf(const QString &k)
{
    if (const auto it = m_ids.constFind(k); it != m_ids.cend())
        return *it;
    const int id = int(m_nodes.size());
    m_ids.insert(k, id);
    m_nodes.push_back({k});
    return id;
}

template <class Id> int TStore::idOf(const QString &tfid, Id tskid)
{
    m_scratch.resize(0);
    m_scratch.append(tfid).append(u'/').append(tskid);
    if (const auto it = m_ids.constFind(m_scratch); it != m_ids.cend())
        return *it;
    // A copy of its own: the scratch text stays unshared and keeps its room.
    return idOf(QString(m_scratch.constData(), m_scratch.size()));
}

TRow *TStore::insert(TRow r)
{
    const int id = idOf(r.tfid, QStringView(r.tskid)); // one search of the keys
    TNode &node = m_nodes[size_t(id)];
    if (node.row)
        return node.row; // the row as the run has it already, changes included
    TRow *row = node.row = &m_owned.emplace_back(std::move(r));
    row->id = id;
    if (row->stored && !row->deleted) {
        const qsizetype parentLength = qsizetype(row->level - 1) * kSegment;
        if (row->level >= 2 && row->path.size() >= parentLength)
            m_byParent[row->tfid + u'/' + row->path.left(parentLength)].insert(row->path + u'/' + row->tskid, row);
    }
    return row;
}

void TStore::indexPaths()
{
    for (; m_pathsIndexed < m_owned.size(); ++m_pathsIndexed)
        if (TRow *row = &m_owned[m_pathsIndexed]; row->stored && !row->deleted)
            if (TRow *&first = m_byPath[key(row->tfid, row->path)]; !first) // tfid/path
                first = row;
}

// Reads rows of the column list (after four link columns when links is set).
std::vector<TRow *> TStore::read(const QString &statement, bool links)
{
    std::vector<TRow *> out;
    TMySQLQuery q(m_db.DBConnection);
    q.SQL << statement;
    q.PackRows = true; // one block for the whole result: a large network is read without a copy per cell
    ++m_statements;
    m_db.OpenQuery(q);
    if (!q.HasResult)
        m_readFailed = true;
    if (!q.Packed)
        return out;
    const TMySQLPackedResult &p = *q.Packed;
    const int o = links ? 4 : 0;
    if (p.columnCount() < o + 27)
        return out;
    out.reserve(size_t(p.rowCount()));
    if (p.rowCount() > kKeyBatch) {
        m_ids.reserve(m_ids.size() + p.rowCount());
        m_nodes.reserve(m_nodes.size() + size_t(p.rowCount()));
    }
    // Folder and status ids repeat from row to row: one text each.
    QHash<QByteArray, QString> repeated;
    const auto once = [&](int row, int column) {
        if (p.isNull(row, column))
            return QString();
        const QByteArray b = p.value(row, column);
        auto it = repeated.find(b);
        if (it == repeated.end())
            it = repeated.insert(b, QString::fromUtf8(b));
        return *it;
    };
    for (int i = 0; i < p.rowCount(); ++i) {
        const auto c = [&](int column) { return TMySQLResult::Cell{p.value(i, o + column), p.isNull(i, o + column)}; };
        TRow r;
        r.tfid = once(i, o + 0);
        r.tskid = text(c(1));
        r.path = text(c(2));
        r.level = int(SqlValue::leadingInt(c(3).value));
        r.deleted = SqlValue::leadingInt(c(4).value) != 0;
        r.status = once(i, o + 5);
        r.statusNull = p.isNull(i, o + 5);
        for (int d = 0; d < kDateColumns; ++d)
            if (!p.isNull(i, o + 6 + d))
                r.dates[d] = r.origDates[d] = text(c(6 + d));
        r.origStatus = r.status;
        r.origStatusNull = r.statusNull;
        r.pduration = number(c(14));
        r.pmul = number(c(15));
        if (!p.isNull(i, o + 16))
            r.punits = int(SqlValue::leadingInt(c(16).value));
        r.resultId = once(i, o + 17);
        r.ph = number(c(18));
        r.resultLive = !p.isNull(i, o + 19);
        if (r.resultLive)
            r.resultK = number(c(20));
        r.fh = number(c(21));
        r.pcost = number(c(22));
        r.fcost = number(c(23));
        r.priorityId = once(i, o + 24);
        r.prioritySort = p.isNull(i, o + 25) ? -1 : int(SqlValue::leadingInt(c(25).value));
        r.hasChildren = int(SqlValue::leadingInt(c(26).value));
        out.push_back(insert(std::move(r)));
        if (links)
            addLink(idOf(once(i, 0), QLatin1StringView(p.value(i, 1))), idOf(once(i, 2), QLatin1StringView(p.value(i, 3))));
    }
    return out;
}

void TStore::ensureFamily(const QString &tfid, const QString &path)
{
    const QStringList ancestors = ancestorsOf(path);
    if (ancestors.isEmpty())
        return;
    bool known = true;
    for (const QString &a : ancestors)
        known = known && m_ownKnown.contains(tfid + u'/' + a) && m_childrenKnown.contains(tfid + u'/' + a);
    if (known)
        return;
    const QString list = SqlText::quotedList(ancestors);
    if (m_summaries) {
        // The rows the walk passes: the ancestors and the object, each a child of the one above.
        QStringList onPath = ancestors;
        onPath << path.left(path.size() - path.size() % kSegment);
        read(sql(u"select %1 from task_tasks tt left join task_types ty on ty.objgr=0 and ty.typegroup=5 and "
                 u"ty.typeid=tt.tskresultid and ty.typedeleted=0 where tt.objgr=%2 and tt.tfid=%3 and tt.tskdeleted=0 and "
                 u"tt.tskpath in (%4)",
                 {SqlText::raw(columns()), m_objgr, tfid, SqlText::raw(SqlText::quotedList(onPath))}),
             false);
        readSummaries(tfid, ancestors, onPath);
        for (const QString &a : ancestors) {
            m_ownKnown.insert(tfid + u'/' + a);
            m_childrenKnown.insert(tfid + u'/' + a);
        }
        return;
    }
    read(sql(u"select %1 from task_tasks tt left join task_types ty on ty.objgr=0 and ty.typegroup=5 and "
             u"ty.typeid=tt.tskresultid and ty.typedeleted=0 where tt.objgr=%2 and tt.tfid=%3 and tt.tskdeleted=0 and "
             u"tt.tskpath like %4 and (tt.tskpath in (%5) or (tt.tsklevel between 2 and %6 and "
             u"left(tt.tskpath, (tt.tsklevel-1)*6) in (%5))) order by tt.tskpath",
             {SqlText::raw(columns()), m_objgr, tfid, ancestors.first() + u'%', SqlText::raw(list),
              int(ancestors.size()) + 1}),
         false);
    for (const QString &a : ancestors) {
        m_ownKnown.insert(tfid + u'/' + a);
        m_childrenKnown.insert(tfid + u'/' + a);
    }
}

void TStore::ensureSubtree(const QString &tfid, const QString &path)
{
    ensureFamily(tfid, path);
    const std::vector<TRow *> rows =
        read(sql(u"select %1 from task_tasks tt left join task_types ty on ty.objgr=0 and ty.typegroup=5 and "
                 u"ty.typeid=tt.tskresultid and ty.typedeleted=0 where tt.objgr=%2 and tt.tfid=%3 and tt.tskdeleted=0 and "
                 u"tt.tskpath like %4",
                 {SqlText::raw(columns()), m_objgr, tfid, path + u'%'}),
             false);
    for (const TRow *r : rows) {
        m_ownKnown.insert(tfid + u'/' + r->path);
        m_childrenKnown.insert(tfid + u'/' + r->path);
    }
}

QString TStore::types() const
{
    if (m_planOnly)
        return QString();
    return QStringLiteral(" left join task_types ty on ty.objgr=0 and ty.typegroup=5 and ty.typeid=tt.tskresultid and "
                          "ty.typedeleted=0");
}

void TStore::addLink(int follower, int pred)
{
    bool known = false;
    eachPred(follower, [&](int p) { known = known || p == pred; });
    if (known)
        return;
    const auto append = [this](int &first, int &last, int other) {
        const int l = int(m_links.size());
        m_links.push_back({other, -1});
        (last < 0 ? first : m_links[size_t(last)].next) = l;
        last = l;
    };
    append(m_nodes[size_t(follower)].preds, m_nodes[size_t(follower)].predsEnd, pred);
    append(m_nodes[size_t(pred)].followers, m_nodes[size_t(pred)].followersEnd, follower);
}

void TStore::readLinkKeys(const QString &statement)
{
    TMySQLQuery q(m_db.DBConnection);
    q.SQL << statement;
    q.PackRows = true;
    ++m_statements;
    m_db.OpenQuery(q);
    if (!q.HasResult)
        m_readFailed = true;
    if (!q.Packed || q.Packed->columnCount() < 4)
        return;
    const TMySQLPackedResult &p = *q.Packed;
    QString folder, pfolder;
    QByteArray fb, pfb;
    for (int i = 0; i < p.rowCount(); ++i) {
        // Most links of a folder join two of its own tasks: its id is made once.
        const QByteArray f = p.value(i, 0), pf = p.value(i, 2);
        if (fb.isNull() || fb != f) {
            fb = f;
            folder = QString::fromUtf8(f);
        }
        if (pfb.isNull() || pfb != pf) {
            pfb = pf;
            pfolder = pf == f ? folder : QString::fromUtf8(pf);
        }
        addLink(idOf(folder, QLatin1StringView(p.value(i, 1))), idOf(pfolder, QLatin1StringView(p.value(i, 3))));
    }
}

void TStore::readRowsByKey(const QHash<QString, QStringList> &idsByFolder)
{
    for (auto it = idsByFolder.cbegin(); it != idsByFolder.cend(); ++it)
        for (qsizetype i = 0; i < it->size(); i += kKeyBatch)
            read(sql(u"select %1 from task_tasks tt%2 where tt.objgr=0 and tt.tfid=%3 and tt.tskid in (%4) and "
                     u"tt.tskdeleted=0",
                     {SqlText::raw(columns()), SqlText::raw(types()), it.key(),
                      SqlText::raw(SqlText::quotedList(it->mid(i, kKeyBatch)))}),
                 false);
}

// One level of the network a statement or two: the live followers of the tasks with their rows, and the
// direct subtasks of the parents among them.
void TStore::readLevel(const std::vector<TRow *> &tasks)
{
    QHash<QString, QStringList> idsByFolder;
    QStringList parents;
    for (const TRow *t : tasks) {
        if (const QString k = key(t->tfid, t->tskid); !netKnown(k, rowOf(k)))
            idsByFolder[t->tfid] << t->tskid;
        if (t->hasChildren == 1 && !childrenKnown(t->tfid, t->path))
            parents << sql(u"select %1 from task_tasks tt%2 where tt.objgr=0 and tt.tfid=%3 and tt.tskdeleted=0 and "
                           u"tt.tsklevel=%4 and tt.tskpath like %5",
                           {SqlText::raw(columns()), SqlText::raw(types()), t->tfid,
                            int(t->path.size() / kSegment) + 1, t->path + u'%'});
    }
    for (auto it = idsByFolder.cbegin(); it != idsByFolder.cend(); ++it)
        for (qsizetype i = 0; i < it->size(); i += kKeyBatch)
            read(sql(u"select l.tfid, l.tskid, l.ptfid, l.ptskid, %1 from task_plink l join task_tasks tt on tt.objgr=0 and "
                     u"tt.tfid=l.tfid and tt.tskid=l.tskid and tt.tskdeleted=0%2 where l.pobjgr=0 and l.ptfid=%3 and "
                     u"l.ptskid in (%4) and l.objgr=0 and l.pldeleted=0",
                     {SqlText::raw(columns()), SqlText::raw(types()), it.key(),
                      SqlText::raw(SqlText::quotedList(it->mid(i, kKeyBatch)))}),
                 true);
    for (qsizetype i = 0; i < parents.size(); i += kParentBatch)
        read(parents.mid(i, kParentBatch).join(QStringLiteral(" union all ")), false);
    for (const TRow *t : tasks)
        if (t->hasChildren == 1)
            m_childrenKnown.insert(t->tfid + u'/' + t->path);
}

// A whole folder: its live rows and every link that leaves or enters one of its tasks.
void TStore::readFolder(const QString &tfid)
{
    m_wholeFolders.insert(tfid);
    std::vector<TRow *> rows = read(
        sql(u"select %1 from task_tasks tt%2 where tt.objgr=0 and tt.tfid=%3 and tt.tskdeleted=0",
            {SqlText::raw(columns()), SqlText::raw(types()), tfid}),
        false);
    m_folderRows.insert(tfid, qsizetype(rows.size()));
    // Links within the folder once; the ends' rows decide later whether a link counts. The links out of the
    // folder come by their predecessors' folder: for the tfid<> the server would otherwise walk the primary key
    // over the links of every other folder.
    readLinkKeys(sql(u"select l.tfid, l.tskid, l.ptfid, l.ptskid from task_plink l where l.objgr=0 and l.tfid=%1 and "
                     u"l.pobjgr=0 and l.pldeleted=0 union all select l.tfid, l.tskid, l.ptfid, l.ptskid from task_plink l "
                     u"ignore index (primary) where l.pobjgr=0 and l.ptfid=%1 and l.objgr=0 and l.pldeleted=0 and "
                     u"l.tfid<>%1",
                     {tfid}));
}

void TStore::loadNet(const QString &tfid, const QString &tskid, const QString &path, int hasChildren)
{
    // The task itself, as the run passes it in.
    read(sql(u"select %1 from task_tasks tt%2 where tt.objgr=0 and tt.tfid=%3 and tt.tskid=%4",
             {SqlText::raw(columns()), SqlText::raw(types()), tfid, tskid}),
         false);
    TRow seed;
    seed.tfid = tfid;
    seed.tskid = tskid;
    seed.path = path;
    seed.hasChildren = hasChildren;
    // The closure, a level at a time: the first levels by the keys of their tasks, deeper ones (a long chain)
    // from whole folders read once each, so that the statements do not grow with the depth.
    std::vector<TRow *> level{&seed}, reached;
    std::vector<char> seen(m_nodes.size()); // by number
    const auto isSeen = [&](const TRow *r) {
        if (size_t(r->id) >= seen.size())
            seen.resize(m_nodes.size());
        return seen[size_t(r->id)] != 0;
    };
    if (const TRow *self = rowOf(key(tfid, tskid)))
        seen[size_t(self->id)] = 1;
    std::vector<std::pair<int, TRow *>> out; // each level's followers with their rows
    std::vector<size_t> ends;                     // where each task's followers end in out
    for (int depth = 0; !level.empty(); ++depth) {
        if (depth >= m_stepBound) {
            m_cutShort = true;
            break;
        }
        if (depth < kLevelReads) {
            readLevel(level);
        } else {
            // The level's folders, then those of its followers elsewhere.
            for (const TRow *t : level)
                if (!m_wholeFolders.contains(t->tfid))
                    readFolder(t->tfid);
        }
        // The followers of each task once, with their rows: a row missing is looked up again after the reads.
        out.clear();
        ends.clear();
        bool folderRead = false;
        for (const TRow *t : level) {
            if (const int id = idOfRow(t); id >= 0)
                eachFollower(id, [&](int f) {
                    TRow *r = m_nodes[size_t(f)].row;
                    out.emplace_back(f, r);
                    if (!r && depth >= kLevelReads)
                        if (const QString folder = m_nodes[size_t(f)].key.section(u'/', 0, 0);
                            !m_wholeFolders.contains(folder)) {
                            readFolder(folder);
                            folderRead = true;
                        }
                });
            ends.push_back(out.size());
        }
        if (folderRead)
            for (auto &[f, r] : out)
                if (!r)
                    r = m_nodes[size_t(f)].row;
        std::vector<TRow *> next;
        const auto reach = [&](TRow *r) {
            if (r && r->stored && !r->deleted && !isSeen(r)) {
                seen[size_t(r->id)] = 1;
                next.push_back(r);
            }
        };
        for (size_t i = 0, from = 0; i < level.size(); from = ends[i++]) {
            TRow *t = level[i];
            reached.push_back(t);
            for (size_t k = from; k < ends[i]; ++k)
                reach(out[k].second);
            if (t->hasChildren == 1)
                for (TRow *c : children(t->tfid, t->path))
                    reach(c);
        }
        level = std::move(next);
    }
    // The predecessors of every task reached, with their rows: by key outside the folders read whole, and the
    // rows missing of the links those folders gave.
    QHash<QString, QStringList> idsByFolder, missing;
    for (const TRow *t : reached)
        if (!m_wholeFolders.contains(t->tfid) && !netKnown(key(t->tfid, t->tskid), t))
            idsByFolder[t->tfid] << t->tskid;
    for (auto it = idsByFolder.cbegin(); it != idsByFolder.cend(); ++it)
        for (qsizetype i = 0; i < it->size(); i += kKeyBatch)
            read(sql(u"select l.tfid, l.tskid, l.ptfid, l.ptskid, %1 from task_plink l join task_tasks tt on tt.objgr=0 "
                     u"and tt.tfid=l.ptfid and tt.tskid=l.ptskid and tt.tskdeleted=0%2 where l.objgr=0 and l.tfid=%3 and "
                     u"l.tskid in (%4) and l.pobjgr=0 and l.pldeleted=0",
                     {SqlText::raw(columns()), SqlText::raw(types()), it.key(),
                      SqlText::raw(SqlText::quotedList(it->mid(i, kKeyBatch)))}),
                 true);
    for (const TRow *t : reached)
        if (const int id = idOfRow(t); id >= 0)
            eachPred(id, [&](int p) {
                if (!m_nodes[size_t(p)].row)
                    missing[m_nodes[size_t(p)].key.section(u'/', 0, 0)] << m_nodes[size_t(p)].key.section(u'/', 1);
            });
    readRowsByKey(missing);
    // Every task reached now has its links, and every parent in it its subtasks.
    for (TRow *t : reached) {
        if (t != &seed)
            t->netKnown = true;
        else if (TRow *self = rowOf(key(tfid, tskid)))
            self->netKnown = true;
        else
            m_netKnown.insert(key(tfid, tskid));
        if (t->hasChildren == 1 && !t->deleted)
            m_childrenKnown.insert(t->tfid + u'/' + t->path);
    }
}

namespace {

namespace Ids = BuiltinIds;

bool isStatus(const TRow &r, const char *id) { return !r.statusNull && r.status == QLatin1String(id); }
// Children the dates count: every status but postponed and cancelled (a NULL status fails both).
bool counted(const TRow &r)
{
    return !r.statusNull && !isStatus(r, Ids::kGroupStatuses[0].postponed) && !isStatus(r, Ids::kGroupStatuses[0].cancelled);
}
// Working children: done, execution and the two start statuses; active ones: all but done.
bool active(const TRow &r)
{
    return isStatus(r, Ids::kGroupStatuses[0].execution) || isStatus(r, Ids::kStatusAutoBegin) ||
           isStatus(r, Ids::kStatusHandBegin);
}
bool working(const TRow &r) { return active(r) || isStatus(r, Ids::kGroupStatuses[0].done); }

constexpr int kPairDate[TSummary::kPairs] = {dPDateB, dPDateE, dFDateB, dFDateE};
constexpr bool kPairBegin[TSummary::kPairs] = {true, false, true, false};

// Folds one dated child into the best date and time of a pair.
void better(bool begin, const QString &d, const QString &t, QString &bestD, QString &bestT)
{
    if (bestD.isEmpty() || (begin ? d < bestD : d > bestD)) {
        bestD = d;
        bestT = t;
    } else if (d == bestD && !t.isEmpty() && (bestT.isEmpty() || (begin ? t < bestT : t > bestT))) {
        bestT = t;
    }
}

} // namespace

void TSummary::add(const TRow &r)
{
    if (counted(r))
        for (int p = 0; p < kPairs; ++p) {
            const QString &d = r.dates[kPairDate[p]];
            if (d.isEmpty())
                ++withoutDate[p];
            else
                better(kPairBegin[p], d, r.dates[kPairDate[p] + 1], date[p], time[p]);
        }
    pcostAll += r.pcost.value_or(0);
    fcostAll += r.fcost.value_or(0);
    if (working(r)) {
        pcost += r.pcost.value_or(0);
        fcost += r.fcost.value_or(0);
        fh += r.fh.value_or(0);
        if (r.resultLive) {
            ph += r.ph.value_or(0);
            weighted += r.weighted().value_or(0);
        }
    }
    if (active(r) && r.prioritySort >= 0 && (priority < 0 || r.prioritySort < priority))
        priority = r.prioritySort;
}

// One aggregate per ancestor over its children that were not read as rows, of the parts the walk reads. A
// date pair's best entry comes as the date followed by " " and the time, or by a mark that sorts it after
// (begins) or before (ends) the entries of that date with a time. Each ancestor's aggregate is a select of
// its own over its own range of the path index, so none needs a grouping.
void TStore::readSummaries(const QString &tfid, const QStringList &ancestors, const QStringList &onPath)
{
    if (!m_parts)
        return;
    const auto in = [](std::initializer_list<const char *> ids) {
        QStringList q;
        for (const char *id : ids)
            q << SqlText::quoted(QLatin1String(id));
        return QStringLiteral("tt.tskstatusid in (") + q.join(u',') + u')';
    };
    const QString activeC = in({Ids::kGroupStatuses[0].execution, Ids::kStatusAutoBegin, Ids::kStatusHandBegin});
    const QString workingC = in({Ids::kGroupStatuses[0].execution, Ids::kStatusAutoBegin, Ids::kStatusHandBegin,
                                 Ids::kGroupStatuses[0].done});
    const QString countedC = sql(u"tt.tskstatusid is not null and tt.tskstatusid<>%1 and tt.tskstatusid<>%2",
                                 {QString::fromLatin1(Ids::kGroupStatuses[0].postponed),
                                  QString::fromLatin1(Ids::kGroupStatuses[0].cancelled)});
    // The columns asked for, each with where its value goes.
    QStringList parts;
    std::vector<std::function<void(TSummary &, const TMySQLResult::Cell &)>> into;
    const auto add = [&](const QString &column, std::function<void(TSummary &, const TMySQLResult::Cell &)> f) {
        parts << column;
        into.push_back(std::move(f));
    };
    const auto sumInto = [](double TSummary::*v) {
        return [v](TSummary &sum, const TMySQLResult::Cell &c) { sum.*v = number(c).value_or(0); };
    };
    for (int p = 0; p < TSummary::kPairs; ++p) {
        if (!(m_parts & (sPlanBegin << p)))
            continue;
        const QString d = QLatin1String(kDateNames[kPairDate[p]]), t = QLatin1String(kDateNames[kPairDate[p] + 1]);
        // The test of the date comes first: most rows have one, and the status tests are then skipped.
        add(sql(u"sum(tt.%2 is null and %1)", {SqlText::raw(countedC), SqlText::raw(d)}),
            [p](TSummary &sum, const TMySQLResult::Cell &c) { sum.withoutDate[p] = int(SqlValue::leadingInt(c.value)); });
        // The best entry as one number, the day number times kDaySpan plus the time's seconds, or a mark that
        // sorts it after (begins) or before (ends) the entries of that date with a time: no text is made per row.
        add(sql(u"%1(case when tt.%3 is not null and %2 then to_days(tt.%3)*%5 + %6 end)",
                {SqlText::raw(kPairBegin[p] ? QStringLiteral("min") : QStringLiteral("max")), SqlText::raw(countedC),
                 SqlText::raw(d), SqlText::raw(t), kDaySpan,
                 SqlText::raw(kPairBegin[p] ? sql(u"ifnull(time_to_sec(tt.%1), %2)", {SqlText::raw(t), kDaySpan - 1})
                                            : sql(u"ifnull(time_to_sec(tt.%1) + 1, 0)", {SqlText::raw(t)}))}),
            [p](TSummary &sum, const TMySQLResult::Cell &c) {
                if (c.null)
                    return;
                const long long v = SqlValue::leadingInt(c.value);
                const long long days = v / kDaySpan, rest = v % kDaySpan;
                sum.date[p] = DateToSQLText(QDate::fromJulianDay(days - kToDaysOf1970 + QDate(1970, 1, 1).toJulianDay()));
                const long long secs = kPairBegin[p] ? (rest == kDaySpan - 1 ? -1 : rest) : rest - 1;
                if (secs >= 0)
                    sum.time[p] = QStringLiteral("%1:%2:%3")
                                      .arg(secs / 3600, 2, 10, QLatin1Char('0'))
                                      .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
                                      .arg(secs % 60, 2, 10, QLatin1Char('0'));
            });
    }
    const auto working = [&](const char *e) {
        return sql(u"sum(case when %1 then %2 end)", {SqlText::raw(workingC), SqlText::raw(QLatin1String(e))});
    };
    if (m_parts & sPlanCost) {
        add(QStringLiteral("sum(tt.tskpcost)"), sumInto(&TSummary::pcostAll));
        add(working("tt.tskpcost"), sumInto(&TSummary::pcost));
    }
    if (m_parts & sFactCost) {
        add(QStringLiteral("sum(tt.tskfcost)"), sumInto(&TSummary::fcostAll));
        add(working("tt.tskfcost"), sumInto(&TSummary::fcost));
    }
    if (m_parts & sFactHours)
        add(working("tt.tskfduration*tt.tskfdurunitsmul"), sumInto(&TSummary::fh));
    const bool results = m_parts & sPlanHours;
    if (results)
        for (const auto &[e, v] : {std::pair{"tt.tskpduration*tt.tskpdurunitsmul", &TSummary::ph},
                                   std::pair{"tt.tskpduration*tt.tskpdurunitsmul*ty.typedblkoef", &TSummary::weighted}})
            add(sql(u"sum(case when %1 and ty.typeid is not null then %2 end)",
                    {SqlText::raw(workingC), SqlText::raw(QLatin1String(e))}),
                sumInto(v));
    if (m_parts & sPriority)
        add(m_withPriority ? sql(u"min(case when %1 then (select min(tp.typesortorder) from task_types tp where "
                                 u"tp.objgr=0 and tp.typeid=tt.tskpriorityid having min(tp.typesortorder)>=0) end)",
                                 {SqlText::raw(activeC)})
                           : QStringLiteral("NULL"),
            [](TSummary &sum, const TMySQLResult::Cell &c) {
                sum.priority = c.null ? -1 : int(SqlValue::leadingInt(c.value));
            });
    const QString from = results ? QStringLiteral("task_tasks tt left join task_types ty on ty.objgr=0 and "
                                                  "ty.typegroup=5 and ty.typeid=tt.tskresultid and ty.typedeleted=0")
                                 : QStringLiteral("task_tasks tt");
    QStringList selects;
    for (const QString &a : ancestors)
        selects << sql(u"select %1, %2 from %3 where tt.objgr=%4 and tt.tfid=%5 and tt.tskdeleted=0 and tt.tsklevel=%6 "
                       u"and tt.tskpath like %7 and tt.tskpath not in (%8)",
                       {a, SqlText::raw(parts.join(u", ")), SqlText::raw(from), m_objgr, tfid,
                        int(a.size() / kSegment) + 1, a + u'%', SqlText::raw(SqlText::quotedList(onPath))});
    TMySQLQuery q(m_db.DBConnection);
    q.SQL << selects.join(QStringLiteral(" union all "));
    ++m_statements;
    // Without the aggregate the children read as none: a parent would take its dates from the object alone.
    m_db.OpenQuery(q);
    if (!q.HasResult) {
        m_readFailed = true;
        return;
    }
    if (!q.Result)
        return;
    for (const auto &c : q.Result->rows) {
        if (c.size() < 1 + into.size())
            break;
        TSummary &sum = m_base[tfid + u'/' + text(c[0])];
        for (size_t i = 0; i < into.size(); ++i)
            into[i](sum, c[i + 1]);
    }
}

void TStore::addToSummary(const QString &tfid, const QString &path, const TRow &r, int times)
{
    TSummary &sum = m_base[tfid + u'/' + path];
    for (int i = 0; i < times; ++i)
        sum.add(r);
}

TSummary TStore::summary(const QString &tfid, const QString &path)
{
    TSummary sum = m_base.value(tfid + u'/' + path);
    for (const TRow *r : children(tfid, path))
        sum.add(*r);
    return sum;
}

TRow *TStore::own(const QString &tfid, const QString &path)
{
    indexPaths();
    return m_byPath.value(tfid + u'/' + path);
}

std::vector<TRow *> TStore::children(const QString &tfid, const QString &path)
{
    std::vector<TRow *> out;
    const auto it = m_byParent.constFind(tfid + u'/' + path);
    if (it != m_byParent.cend())
        for (TRow *r : *it)
            out.push_back(r);
    return out;
}

bool TStore::childrenKnown(const QString &tfid, const QString &path) const
{
    return m_wholeFolders.contains(tfid) || m_childrenKnown.contains(tfid + u'/' + path);
}

TRow &TStore::row(const QString &tfid, const QString &tskid)
{
    // A run writes a task's begin and end one after the other: the row of the last call is tried first.
    if (m_lastRow && m_lastRow->tskid == tskid && m_lastRow->tfid == tfid)
        return *m_lastRow;
    if (TRow *r = rowOf(key(tfid, tskid)))
        return *(m_lastRow = r);
    TRow r;
    r.tfid = tfid;
    r.tskid = tskid;
    r.stored = false;
    return *(m_lastRow = insert(std::move(r)));
}

std::vector<TRow *> TStore::followers(const QString &tfid, const QString &tskid)
{
    if (TRow *self = find(tfid, tskid))
        return followers(*self);
    if (!netKnown(key(tfid, tskid), nullptr)) {
        const TRow &r = row(tfid, tskid);
        loadNet(tfid, tskid, r.path, r.hasChildren);
        if (TRow *self = find(tfid, tskid))
            return followers(*self);
    }
    return {};
}

std::vector<TRow *> TStore::followers(TRow &self)
{
    ensureNet(self);
    if (!self.stored || self.deleted)
        return {}; // a link counts while both its tasks live
    return liveLinked(self.id, false);
}

std::vector<TRow *> TStore::predecessors(const QString &tfid, const QString &tskid)
{
    if (TRow *self = find(tfid, tskid))
        return predecessors(*self);
    const QString k = key(tfid, tskid);
    if (!netKnown(k, nullptr)) {
        const TRow &r = row(tfid, tskid);
        loadNet(tfid, tskid, r.path, r.hasChildren);
    }
    const int self = findId(k);
    return self >= 0 ? liveLinked(self, true) : std::vector<TRow *>();
}

std::vector<TRow *> TStore::predecessors(TRow &self)
{
    ensureNet(self);
    return liveLinked(self.id, true);
}

void TStore::ensureNet(TRow &self)
{
    if (!self.netKnown && (m_netKnown.isEmpty() || !m_netKnown.contains(key(self.tfid, self.tskid))))
        loadNet(self.tfid, self.tskid, self.path, self.hasChildren);
}

std::vector<TRow *> TStore::liveLinked(int id, bool preds) const
{
    std::vector<TRow *> out;
    const auto keep = [&](int other) {
        if (TRow *r = m_nodes[size_t(other)].row; r && r->stored && !r->deleted)
            out.push_back(r);
    };
    if (preds)
        eachPred(id, keep);
    else
        eachFollower(id, keep);
    if (out.size() > 1)
        std::sort(out.begin(), out.end(), lessByPath);
    return out;
}

bool TStore::resultLive(const QString &id, std::optional<double> &k)
{
    if (!m_resultsRead) {
        m_resultsRead = true;
        TMySQLQuery q(m_db.DBConnection);
        q.SQL << QStringLiteral("select typeid, typedblkoef from task_types where objgr=0 and typegroup=5 and typedeleted=0");
        ++m_statements;
        m_db.OpenQuery(q);
        if (!q.HasResult)
            m_readFailed = true;
        if (q.Result)
            for (const auto &c : q.Result->rows)
                if (c.size() >= 2)
                    m_results.insert(text(c[0]), number(c[1]));
    }
    const auto it = m_results.constFind(id);
    if (it == m_results.cend()) {
        k.reset();
        return false;
    }
    k = *it;
    return true;
}

int TStore::prioritySort(const QString &id)
{
    const auto it = m_prioritySorts.constFind(id);
    if (it != m_prioritySorts.cend())
        return *it;
    ++m_statements;
    const int sort = m_db.QueryInt(sql(u"select min(typesortorder) from task_types where objgr=0 and typeid=%1", {id}));
    if (m_db.LastErrno() != 0)
        m_readFailed = true;
    m_prioritySorts.insert(id, sort);
    return sort;
}

void TStore::dropAlarms(const QString &tskid, bool startToo)
{
    QStringList &list = startToo ? m_alarmsBoth : m_alarmsEnd;
    QSet<QString> &known = startToo ? m_alarmsBothSet : m_alarmsEndSet;
    if (!known.contains(tskid)) {
        known.insert(tskid);
        list << tskid;
    }
}

namespace {

// The staging table of a flush: one row per changed task with the columns changed as a mask; one joined UPDATE
// then writes them all, instead of a search through a list of values for every row.
struct StagedColumn {
    const char *name, *type;
    unsigned bit;
    std::function<QString(const TRow &)> value;
    int date = -1; // a date or time column, appended in place
};

QString numberOrNull(const std::optional<double> &v) { return v ? SqlText::number(*v) : QStringLiteral("NULL"); }

const std::vector<StagedColumn> &stagedColumns()
{
    static const std::vector<StagedColumn> columns = [] {
        std::vector<StagedColumn> c;
        for (int i = 0; i < kDateColumns; ++i)
            c.push_back({kDateNames[i], i % 2 ? "time" : "date", 1u << i, [i](const TRow &r) { return dateOrNull(r.dates[i]); }, i});
        c.push_back({"tskpduration", "double", cPDuration, [](const TRow &r) { return numberOrNull(r.pduration); }});
        c.push_back({"tskpdurunitsmul", "double", cPDuration, [](const TRow &r) { return numberOrNull(r.pmul); }});
        c.push_back({"tskpdurunitsid", "int", cPDuration,
                     [](const TRow &r) { return r.punits ? QString::number(*r.punits) : QStringLiteral("NULL"); }});
        c.push_back({"tskresultid", "char(20) character set ascii", cPDuration,
                     [](const TRow &r) { return SqlText::quoted(r.resultId); }});
        c.push_back({"tskfduration", "double", cFDuration, [](const TRow &r) { return numberOrNull(r.fh); }});
        c.push_back({"tskfdurunitsmul", "double", cFDuration, [](const TRow &) { return QStringLiteral("1"); }});
        c.push_back({"tskfdurunitsid", "int", cFDuration, [](const TRow &) { return QStringLiteral("1"); }});
        c.push_back({"tskpcost", "double", cPCost, [](const TRow &r) { return numberOrNull(r.pcost); }});
        c.push_back({"tskfcost", "double", cFCost, [](const TRow &r) { return numberOrNull(r.fcost); }});
        c.push_back({"tskpriorityid", "char(20) character set ascii", cPriority,
                     [](const TRow &r) { return SqlText::quoted(r.priorityId); }});
        c.push_back({"tskstatusid", "char(20) character set ascii", cStatus,
                     [](const TRow &r) { return r.statusNull ? QStringLiteral("NULL") : SqlText::quoted(r.status); }});
        return c;
    }();
    return columns;
}

constexpr const char *kStage = "vantrel_task_stage";

bool unchangedByNet(const TRow &r)
{
    for (int i = 0; i < kDateColumns; ++i)
        if (r.dates[i] != r.origDates[i])
            return false;
    return r.status == r.origStatus && r.statusNull == r.origStatusNull;
}

} // namespace

namespace {

// The journal of a recorded flush in task_properties objgr 1000: objid kFlushRecord s1 'R', written with the last
// of the journal's rows, so that it stands for a whole journal; s2 the stamp, the user and the group of the rows
// a roll-up changed joined by '|', s3 the staged columns. Objids from kFlushChunks the staged rows, as the stage
// took them: s1 'netpack', s2 a piece of at most kJournalChars characters of a packed batch (JournalPacker), s3 the
// batch's number, the pieces of a batch in objid order. Rows from kFlushChunks without the record are a journal
// cut while it was written.
constexpr int kFlushRecord = RecordIds::kFlush;
constexpr int kFlushChunks = RecordIds::kFlushChunksFirst, kFlushChunksEnd = RecordIds::kFlushChunksLast;
constexpr int kJournalChars = 60000;
constexpr int kJournalRowsPerStatement = 16;

const QStringList &recordedTables()
{
    static const QStringList tables{QStringLiteral("task_tasks"), QStringLiteral("task_alarms"),
                                    QStringLiteral("task_properties")};
    return tables;
}

// The record's row, for the statement of the journal's last rows.
QString flushRecordRow(const QString &stamp, int uid, int objgr, const QString &names, qsizetype batches)
{
    return sql(u"(1000,%1,'R',%2,%3)",
               {kFlushRecord,
                QStringList{stamp, QString::number(uid), QString::number(objgr), QString::number(batches)}.join(u'|'),
                names});
}

bool dropFlushJournal(DbSession &db)
{
    return db.Exec(sql(u"delete from task_properties where objgr=1000 and (objid=%1 or objid between %2 and %3)",
                       {kFlushRecord, kFlushChunks, kFlushChunksEnd}));
}

// The packed batches in pieces of at most kJournalChars characters, kJournalRowsPerStatement rows a statement,
// the record's row with the last. The statements taken; -1 when one was refused or the journal's objids ran out.
int writeFlushJournal(DbSession &db, const QStringList &packed, const QList<int> &counts, const QString &recordRow)
{
    int k = kFlushChunks, rows = 0, statements = 0;
    QString statement;
    const auto send = [&] {
        const bool ok = statement.isEmpty() || db.Exec(statement);
        statements += statement.isEmpty() ? 0 : 1;
        statement.clear();
        rows = 0;
        return ok;
    };
    for (qsizetype batch = 0; batch < packed.size(); ++batch)
        for (qsizetype at = 0; at < packed[batch].size(); at += kJournalChars) {
            if (k > kFlushChunksEnd)
                return -1;
            statement += statement.isEmpty() ? QStringLiteral("insert into task_properties (objgr,objid,s1,s2,s3) values ")
                                             : QStringLiteral(",");
            // Every piece names its batch and the batch's count of tuples.
            statement += sql(u"(1000,%1,'netpack',%2,%3)", {k++, packed[batch].mid(at, kJournalChars),
                                                            QString::number(batch) + u'/' + QString::number(counts.value(batch))});
            if (++rows == kJournalRowsPerStatement && !send())
                return -1;
        }
    statement += statement.isEmpty() ? QStringLiteral("insert into task_properties (objgr,objid,s1,s2,s3) values ")
                                     : QStringLiteral(",");
    statement += recordRow;
    return send() ? statements : -1;
}

// The automatic alarms of the staged tasks dropped through the stage: a, 2 for start and end, 1 for the end only.
bool dropStagedAlarms(DbSession &db, const QString &stage)
{
    const auto drop = [&](int a, const char *events) {
        return db.Exec(sql(u"update %1 straight_join task_alarms on task_alarms.objgr=0 and task_alarms.tskid=%1.tskid "
                           u"set task_alarms.tadeleted=1 where %1.a=%2 and %3 and task_alarms.tadeleted=0",
                           {SqlText::raw(stage), a, SqlText::raw(QLatin1String(events))}));
    };
    // Start and end covers the end only of the same task.
    return drop(2, "(task_alarms.taevent=2 or task_alarms.taevent=1)") && drop(1, "task_alarms.taevent=2");
}

constexpr const char *kRepairStage = "vantrel_task_restage";

// What a staged tuple may be at most, unpacked (ids, a mask and at most one value of every staged column).
constexpr qsizetype kMaxTupleChars = 1024;

// The journal's tuples, read and checked whole before anything is written: every piece in its place (objids
// one after another, batches numbered from 0, each batch's pieces together), each batch unpacked within the
// bound of its count, its count of tuples as recorded, every tuple in the form the write stages (kind, ids,
// mask, the alarm flag where the journal has one, then one value a column), and as many batches as the record
// says. false: the journal is not whole (read says whether the read itself failed).
bool readWholeJournal(DbSession &db, const QStringList &record, int valuesPerRow, bool alarms, QStringList &rows,
                      QStringList &alarmRows, bool *readFailed)
{
    *readFailed = false;
    static const QRegularExpression tuple(QStringLiteral(
        "^\\([0-2],'[A-Za-z0-9_]{0,20}','[A-Za-z0-9_]{1,20}',[0-9]{1,10}(,(NULL|'[A-Za-z0-9_:. +-]{0,24}'|-?[0-9][0-9.eE+-]{0,31}))*\\)$"));
    TMySQLQuery q(db.DBConnection);
    q.SQL << sql(u"select objid, s1, s2, s3 from task_properties where objgr=1000 and objid between %1 and %2 order by objid",
                 {kFlushChunks, kFlushChunksEnd});
    db.OpenQuery(q);
    if (q.LastErrno) {
        *readFailed = true;
        return false;
    }
    const auto batchOk = [&](const QString &joined, bool plain, int count) {
        qsizetype before = rows.size() + alarmRows.size();
        bool unpacked = true;
        const QString text = plain ? joined
                                   : JournalPacker::unpack(joined, qsizetype(count < 0 ? kBatch : count) * kMaxTupleChars,
                                                           &unpacked);
        if (!unpacked || (plain && joined.size() > qsizetype(kBatch) * kMaxTupleChars))
            return false;
        for (const QString &t : text.split(u'\n', Qt::SkipEmptyParts)) {
            if (!tuple.match(t).hasMatch())
                return false;
            const bool alarmOnly = t.startsWith(QLatin1String("(2,"));
            // Values hold no comma: one more than the commas.
            if (t.count(u',') + 1 != (alarmOnly ? 5 : valuesPerRow) || (alarmOnly && !alarms))
                return false;
            (alarmOnly ? alarmRows : rows) << t;
        }
        const qsizetype n = rows.size() + alarmRows.size() - before;
        return n > 0 && (count < 0 || n == count);
    };
    int expectedId = kFlushChunks, batch = -1, count = -1;
    bool plain = false;
    QString joined;
    for (; !q.Eof; q.Next()) {
        const int id = q.FieldByName("objid").AsInteger();
        const QString form = q.FieldByName("s1").AsString();
        const QStringList number = q.FieldByName("s3").AsString().split(u'/');
        bool numbered = false, counted = number.size() == 1;
        const int b = number.value(0).toInt(&numbered);
        const int n = number.size() == 2 ? number[1].toInt(&counted) : -1;
        if (id != expectedId++ || !numbered || !counted || number.size() > 2 ||
            (form != QLatin1String("netpack") && form != QLatin1String("netwrite")))
            return false;
        if (form == QLatin1String("netwrite")) {
            // The earlier form: the tuples as they are, a row each.
            if ((batch >= 0 && !joined.isEmpty() && !batchOk(std::exchange(joined, QString()), plain, count)) ||
                !batchOk(q.FieldByName("s2").AsString(), true, -1))
                return false;
            batch = std::max(batch, b);
            plain = true;
            continue;
        }
        if (b != batch) {
            if ((batch >= 0 && !batchOk(std::exchange(joined, QString()), plain, count)) || b != batch + 1)
                return false;
            batch = b;
            count = n;
            plain = false;
        } else if (n != count || plain) {
            return false;
        }
        joined += q.FieldByName("s2").AsString();
        if (joined.size() > qsizetype(std::max(count, kBatch)) * kMaxTupleChars)
            return false;
    }
    q.Close();
    if (!joined.isEmpty() && !batchOk(joined, false, count))
        return false;
    // The record counts its batches (an earlier form does not).
    if (record.size() == 4) {
        bool ok = false;
        if (record[3].toInt(&ok) != batch + 1 || !ok)
            return false;
    }
    return batch >= 0;
}

// Stages the checked tuples again and writes every staged value (the stamp with the rows a roll-up changed),
// then drops the alarms again.
bool rewriteJournal(DbSession &db, const QStringList &record, const QStringList &names, bool alarms,
                    const QStringList &rows, const QStringList &alarmRows)
{
    QStringList defs, sets;
    for (const QString &n : names) {
        const auto c = std::find_if(stagedColumns().begin(), stagedColumns().end(),
                                    [&](const StagedColumn &sc) { return n == QLatin1String(sc.name); });
        defs << n + u' ' + QLatin1String(c->type);
        sets << sql(u"task_tasks.%1=if(%2.m & %3, %2.%1, task_tasks.%1)",
                    {SqlText::raw(n), SqlText::raw(QLatin1String(kRepairStage)), int(c->bit)});
    }
    const QString stage = QLatin1String(kRepairStage);
    db.ExecSQL(QStringLiteral("drop temporary table if exists ") + stage);
    if (!db.Exec(sql(u"create temporary table %1 (k int not null, tfid char(20) character set ascii not null, tskid "
                     u"char(20) character set ascii not null, m int unsigned not null, a tinyint not null default 0%2, "
                     u"primary key (k, tfid, tskid)) engine=memory",
                     {SqlText::raw(stage), SqlText::raw(defs.isEmpty() ? QString() : QStringLiteral(", ") + defs.join(u", "))})))
        return false;
    const QString head = sql(u"insert into %1 (k, tfid, tskid, m%2) values ",
                             {SqlText::raw(stage),
                              SqlText::raw((alarms ? QStringLiteral(", a") : QString()) +
                                           (names.isEmpty() ? QString() : QStringLiteral(", ") + names.join(u", ")))});
    const QString alarmOnly = sql(u"insert into %1 (k, tfid, tskid, m, a) values ", {SqlText::raw(stage)});
    bool ok = true;
    for (const auto &[h, list] : {std::pair{head, &rows}, std::pair{alarmOnly, &alarmRows}})
        for (qsizetype i = 0; ok && i < list->size(); i += kBatch)
            ok = db.Exec(h + list->mid(i, kBatch).join(u','));
    const QString set = sets.join(u", ");
    ok = ok && (set.isEmpty() ||
                (db.Exec(sql(u"update task_tasks join %1 on %1.k=1 and task_tasks.objgr=%2 and task_tasks.tfid=%1.tfid "
                             u"and task_tasks.tskid=%1.tskid and task_tasks.tskdeleted=0 set %3, "
                             u"task_tasks.tsklastmodifyed=%4, task_tasks.tsklmuid=%5",
                             {SqlText::raw(stage), record.value(2).toInt(), SqlText::raw(set), record.value(0),
                              record.value(1).toInt()})) &&
                 db.Exec(sql(u"update task_tasks join %1 on %1.k=0 and task_tasks.objgr=0 and task_tasks.tskid=%1.tskid "
                             u"set %2",
                             {SqlText::raw(stage), SqlText::raw(set)}))));
    ok = ok && (!alarms || dropStagedAlarms(db, stage));
    db.ExecSQL(QStringLiteral("drop temporary table if exists ") + stage);
    return ok;
}

// The record and the journal's first row, where a flush left them.
QString flushJournalFound()
{
    return sql(u"objgr=1000 and objid in (%1,%2)", {kFlushRecord, kFlushChunks});
}

// A journal the repair refused: kept apart whole, in place of one set aside before, where no flush runs it.
bool setJournalAside(DbSession &db)
{
    constexpr int pieces = RecordIds::kFlushAsideFirst - RecordIds::kFlushChunksFirst;
    static_assert(RecordIds::kFlushAsideLast - RecordIds::kFlushChunksLast == pieces);
    return db.Exec(sql(u"delete from task_properties where objgr=1000 and (objid=%1 or objid between %2 and %3)",
                       {RecordIds::kFlushAsideRecord, RecordIds::kFlushAsideFirst, RecordIds::kFlushAsideLast})) &&
           db.Exec(sql(u"update task_properties set objid=if(objid=%1, %2, objid+%3) where objgr=1000 and (objid=%1 or "
                       u"objid between %4 and %5)",
                       {kFlushRecord, RecordIds::kFlushAsideRecord, pieces, kFlushChunks, kFlushChunksEnd}));
}

// Under the locks of recordedTables(): a journal found is finished (whole: every staged value written again,
// the alarms dropped again), dropped (cut while it was written: rows without the record, or a record of the
// earlier form still staging, 'S'), or, when its record is there but it is not whole, set aside unrun and told.
// -1 when it could not be.
int finishFlushRecord(DbSession &db)
{
    TMySQLQuery q(db.DBConnection);
    q.SQL << QStringLiteral("select objid, s1, s2, s3 from task_properties where ") + flushJournalFound() +
                 QStringLiteral(" order by objid");
    if (!db.OpenQuery(q))
        return -1;
    if (q.Eof)
        return 0;
    const bool recordFound = q.FieldByName("objid").AsInteger() == kFlushRecord;
    const QString phase = recordFound ? q.FieldByName("s1").AsString() : QString();
    const QStringList record = q.FieldByName("s2").AsString().split(u'|');
    QStringList names = q.FieldByName("s3").AsString().split(u',', Qt::SkipEmptyParts);
    q.Close();
    if (phase != QLatin1String("R")) {
        // Cut while it was written: nothing had changed yet.
        if (!dropFlushJournal(db))
            return -1;
        DbHooks::trace(QStringLiteral("Follower chain recalculation undone"));
        RepairNotice::add(RepairLines::kFollowerChain, false);
        return 1;
    }
    const bool alarms = names.value(0) == QLatin1String("a");
    if (alarms)
        names.removeFirst();
    bool sound = record.size() == 3 || record.size() == 4;
    for (const QString &n : names)
        sound = sound && std::any_of(stagedColumns().begin(), stagedColumns().end(),
                                     [&](const StagedColumn &sc) { return n == QLatin1String(sc.name); });
    QStringList rows, alarmRows;
    bool readFailed = false;
    sound = sound && readWholeJournal(db, record, 4 + (alarms ? 1 : 0) + int(names.size()), alarms, rows, alarmRows,
                                      &readFailed);
    if (readFailed)
        return -1;
    if (!sound) {
        if (!setJournalAside(db))
            return -1;
        DbHooks::trace(QStringLiteral("Follower chain recalculation not run: its journal is not whole, set aside"));
        RepairNotice::addOutcome(RepairLines::kFollowerChain, RepairLines::kJournalSetAside);
        return 1;
    }
    if (!rewriteJournal(db, record, names, alarms, rows, alarmRows) || !dropFlushJournal(db))
        return -1;
    DbHooks::trace(QStringLiteral("Follower chain recalculation completed"));
    RepairNotice::add(RepairLines::kFollowerChain, true);
    return 1;
}

} // namespace

bool TStore::flush(const QString &stamp, int uid)
{
    // Rows worked out from a read that failed are not written.
    if (m_readFailed)
        return false;
    // Rows a roll-up changed, with the stamp (kind 1); rows only the network moved, by id alone (kind 0).
    std::vector<std::pair<int, TRow *>> rows;
    unsigned used = 0;
    unsigned common[2] = {~0u, ~0u}; // columns every row of a kind changed
    for (TRow &owned : m_owned) {
        TRow *r = &owned;
        if (!r->dirty)
            continue;
        if (r->stamped)
            rows.emplace_back(1, r);
        else if (!unchangedByNet(*r))
            rows.emplace_back(0, r);
        else
            continue;
        used |= r->dirty;
        common[rows.back().first] &= r->dirty;
    }
    // A recorded flush: under the write locks, with a record before the first change and every row and alarm
    // staged on disk, so that a kill leaves the rows as they were or lets the repair finish them. Where the
    // table cannot be made or locked, the flush runs as an unrecorded one.
    const bool anyAlarm = !(m_alarmsBoth.isEmpty() && m_alarmsEnd.isEmpty());
    std::optional<TableLock> lock;
    if (m_recorded && (!rows.empty() || anyAlarm)) {
        lock.emplace(m_db, recordedTables());
        // A flush of another copy of the program cut short is finished first.
        if (!*lock || finishFlushRecord(m_db) < 0)
            lock.reset();
        m_statements += 2;
    }
    const bool recorded = lock.has_value();
    bool wrote = false;
    if (!rows.empty() || recorded) {
        const std::vector<StagedColumn> &columns = stagedColumns();
        QStringList defs, names, sets[2];
        for (const StagedColumn &c : columns) {
            if (!(used & c.bit))
                continue;
            defs << QLatin1String(c.name) + u' ' + QLatin1String(c.type);
            names << QLatin1String(c.name);
            // A column every row of the kind changed is set without the test of the mask.
            for (int kind = 0; kind < 2; ++kind)
                sets[kind] << sql(common[kind] & c.bit ? u"task_tasks.%1=%2.%1" : u"task_tasks.%1=if(%2.m & %3, %2.%1, task_tasks.%1)",
                                  {SqlText::raw(QLatin1String(c.name)), SqlText::raw(QLatin1String(kStage)), int(c.bit)});
        }
        const QString stage = QLatin1String(kStage);
        // A few rows go a statement each; more through the staging table. A recorded flush stages every row.
        const bool few = !recorded && rows.size() <= kFewRows;
        if (!few) {
            m_db.ExecSQL(QStringLiteral("drop temporary table if exists ") + stage);
            ++m_statements;
        }
        // The automatic alarms of the staged tasks are dropped through the staging table too: a, 2 for start and
        // end, 1 for the end only.
        const bool alarms = !few && anyAlarm;
        const QString alarmColumn = alarms ? QStringLiteral("a, ") : QString();
        QSet<QString> alarmsStaged;
        // A recorded flush packs each staged batch for its journal while it stages the next.
        std::optional<JournalPacker> packer;
        if (recorded)
            packer.emplace();
        const bool made = !few && m_db.Exec(sql(u"create temporary table %1 (k int not null, tfid char(20) character set ascii "
                                        u"not null, tskid char(20) character set ascii not null, m int unsigned not "
                                        u"null, %3%2, primary key (k, tfid, tskid)) engine=memory",
                                        {SqlText::raw(stage), SqlText::raw(defs.join(u", ")),
                                         SqlText::raw(alarms ? QStringLiteral("a tinyint not null, ") : QString())}));
        m_statements += few ? 0 : 1;
        bool staged = made;
        bool kinds[2] = {false, false};
        // The statement's head once; each row's values appended to it in place.
        const QString head = sql(u"insert into %1 (k, tfid, tskid, m, %3%2) values ",
                                 {SqlText::raw(stage), SqlText::raw(names.join(u", ")), SqlText::raw(alarmColumn)});
        QString folder, quotedFolder; // rows of one folder come together: its id quoted once
        for (size_t i = 0; made && i < rows.size(); i += kBatch) {
            const size_t end = std::min(rows.size(), i + kBatch);
            QString statement = head;
            statement.reserve(head.size() + qsizetype(end - i) * (64 + 24 * columns.size()));
            for (size_t k = i; k < end; ++k) {
                const auto &[kind, r] = rows[k];
                kinds[kind] = true;
                if (quotedFolder.isEmpty() || r->tfid != folder) {
                    folder = r->tfid;
                    quotedFolder = SqlText::quoted(folder);
                }
                if (k > i)
                    statement += u',';
                statement.append(u'(').append(QString::number(kind)).append(u',').append(quotedFolder).append(u',');
                SqlText::appendQuoted(statement, r->tskid);
                statement.append(u',').append(QString::number(r->dirty));
                if (alarms) {
                    const int a = m_alarmsBothSet.contains(r->tskid) ? 2 : m_alarmsEndSet.contains(r->tskid) ? 1 : 0;
                    statement.append(u',').append(QChar(u'0' + a));
                    if (a)
                        alarmsStaged.insert(r->tskid);
                }
                for (const StagedColumn &c : columns)
                    if (used & c.bit) {
                        statement += u',';
                        if (!(r->dirty & c.bit))
                            statement += QLatin1String("NULL");
                        else if (c.date < 0)
                            statement += c.value(*r);
                        else if (r->dates[c.date].isEmpty())
                            statement += QLatin1String("NULL");
                        else
                            SqlText::appendQuoted(statement, r->dates[c.date]);
                    }
                statement += u')';
            }
            // Packed while the server stages it.
            if (packer)
                packer->add(statement.mid(head.size()));
            ++m_statements;
            staged = m_db.Exec(statement) && staged;
        }
        // A recorded flush stages the alarms of tasks whose rows it does not write too (kind 2, no row).
        if (recorded && staged && alarms) {
            QStringList values;
            for (int both = 1; both >= 0; --both)
                for (const QString &id : both ? m_alarmsBoth : m_alarmsEnd)
                    if (!alarmsStaged.contains(id) && (both || !m_alarmsBothSet.contains(id))) {
                        alarmsStaged.insert(id);
                        values << sql(u"(2,'',%1,0,%2)", {id, both ? 2 : 1});
                    }
            for (qsizetype i = 0; staged && i < values.size(); i += kBatch) {
                ++m_statements;
                const QString tuples = values.mid(i, kBatch).join(u',');
                packer->add(tuples);
                staged = m_db.Exec(sql(u"insert into %1 (k, tfid, tskid, m, a) values %2",
                                       {SqlText::raw(stage), SqlText::raw(tuples)}));
            }
        }
        // The journal whole: from here the repair finishes the flush.
        if (recorded) {
            const QStringList packed = packer->finish();
            const int written =
                staged ? writeFlushJournal(m_db, packed, packer->counts(),
                                           flushRecordRow(stamp, uid, m_objgr,
                                                          ((alarms ? QStringList{QStringLiteral("a")} : QStringList{}) + names).join(u','),
                                                          packed.size()))
                       : -1;
            staged = written >= 0;
            m_statements += std::max(0, written);
        }
        if (staged) {
            if (kinds[1]) {
                const QString set = sets[1].join(u", ");
                ++m_statements;
                m_db.ExecSQL(sql(u"update task_tasks join %1 on %1.k=1 and task_tasks.objgr=%2 and task_tasks.tfid=%1.tfid "
                                 u"and task_tasks.tskid=%1.tskid and task_tasks.tskdeleted=0 set %3, "
                                 u"task_tasks.tsklastmodifyed=%4, task_tasks.tsklmuid=%5",
                                 {SqlText::raw(stage), m_objgr, SqlText::raw(set), stamp, uid}));
            }
            if (kinds[0]) {
                const QString set = sets[0].join(u", ");
                ++m_statements;
                // Where the rows cover most of folders read whole, those folders are walked in key order and
                // each row finds its staged values: no search of the id index per row.
                QHash<QString, int> perFolder;
                for (const auto &[kind, r] : rows)
                    if (kind == 0)
                        ++perFolder[r->tfid];
                QStringList walked;
                bool all = true;
                for (auto it = perFolder.cbegin(); it != perFolder.cend(); ++it) {
                    if (m_wholeFolders.contains(it.key()) && 2 * qsizetype(*it) >= m_folderRows.value(it.key()))
                        walked << it.key();
                    else
                        all = false;
                }
                if (all && !walked.isEmpty())
                    m_db.ExecSQL(sql(u"update task_tasks straight_join %1 on %1.k=0 and %1.tfid=task_tasks.tfid and "
                                     u"%1.tskid=task_tasks.tskid set %2 where task_tasks.objgr=0 and task_tasks.tfid in (%3)",
                                     {SqlText::raw(stage), SqlText::raw(set), SqlText::raw(SqlText::quotedList(walked))}));
                else
                    m_db.ExecSQL(sql(u"update task_tasks join %1 on %1.k=0 and task_tasks.objgr=0 and "
                                     u"task_tasks.tskid=%1.tskid set %2",
                                     {SqlText::raw(stage), SqlText::raw(set)}));
            }
            wrote = !rows.empty();
            if (alarms && !alarmsStaged.isEmpty()) {
                m_statements += 2;
                if (dropStagedAlarms(m_db, stage)) {
                    const auto staged = [&](const QString &id) { return alarmsStaged.contains(id); };
                    m_alarmsBoth.removeIf(staged);
                    m_alarmsEnd.removeIf(staged);
                }
            }
        }
        if (made)
            m_db.ExecSQL(QStringLiteral("drop temporary table if exists ") + stage);
        if (recorded) {
            // Whole, or refused while staging with nothing changed: the journal goes.
            ++m_statements;
            dropFlushJournal(m_db);
            lock.reset();
        }
        if (!staged && !rows.empty()) {
            // A few rows, a server account without temporary tables, or a staging refused: a statement per row.
            for (const auto &[kind, r] : rows) {
                QStringList own;
                for (const StagedColumn &c : columns)
                    if (r->dirty & c.bit)
                        own << QLatin1String(c.name) + u'=' + c.value(*r);
                ++m_statements;
                if (kind == 1)
                    m_db.ExecSQL(sql(u"update task_tasks set %1, tsklastmodifyed=%2, tsklmuid=%3 where objgr=%4 and "
                                     u"tfid=%5 and tskid=%6 and tskdeleted=0",
                                     {SqlText::raw(own.join(u", ")), stamp, uid, m_objgr, r->tfid, r->tskid}));
                else
                    m_db.ExecSQL(sql(u"update task_tasks set %1 where objgr=0 and tskid=%2",
                                     {SqlText::raw(own.join(u", ")), r->tskid}));
            }
            wrote = true;
        }
    }
    for (int both = 1; both >= 0; --both) {
        QStringList &ids = both ? m_alarmsBoth : m_alarmsEnd;
        for (qsizetype i = 0; i < ids.size(); i += kAlarmBatch) {
            ++m_statements;
            m_db.ExecSQL(sql(u"update task_alarms set tadeleted=1 where objgr=0 and tskid in (%1) and %2 and tadeleted=0",
                             {SqlText::raw(SqlText::quotedList(ids.mid(i, kAlarmBatch))),
                              SqlText::raw(both ? QStringLiteral("(taevent=2 or taevent=1)") : QStringLiteral("taevent=2"))}));
        }
        ids.clear();
        (both ? m_alarmsBothSet : m_alarmsEndSet).clear();
    }
    for (TRow &owned : m_owned) {
        TRow *r = &owned;
        r->dirty = 0;
        r->stamped = false;
        for (int i = 0; i < kDateColumns; ++i)
            r->origDates[i] = r->dates[i];
        r->origStatus = r->status;
        r->origStatusNull = r->statusNull;
    }
    return wrote;
}

int repairRecordedFlush(DbSession &db)
{
    // Without a record there is nothing to lock.
    if (db.QueryInt(QStringLiteral("select count(*) from task_properties where ") + flushJournalFound()) == 0)
        return 0;
    TableLock lock(db, recordedTables());
    if (!lock)
        return 0;
    return std::max(0, finishFlushRecord(db));
}

std::optional<QDate> storedPlanBegin(DbSession &db, int objgr, const QString &tskid)
{
    const QString text = db.QueryString(
        sql(u"select tskpdateb from task_tasks where objgr=%1 and tskid=%2 and tskdeleted=0", {objgr, tskid}));
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

double storedPlanHours(DbSession &db, const QString &tfid, const QString &tskid)
{
    return db.QueryFloat(sql(u"select tskpduration*tskpdurunitsmul from task_tasks where objgr=0 and tfid=%1 and "
                             u"tskid=%2",
                             {tfid, tskid}));
}

} // namespace TaskStore
