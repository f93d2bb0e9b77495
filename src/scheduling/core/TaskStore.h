#pragma once
// The task rows one roll-up or network run works on, read in a few statements and changed in memory; flush()
// writes the changed rows back in batched statements. Reads answer as the single-row statements would after
// the writes made so far: the store keeps the rows it read and overlays every change.
#include <QDate>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class DbSession;

namespace TaskStore {

// The plan begin date of the live object tskid; none when unset or missing.
std::optional<QDate> storedPlanBegin(DbSession &db, int objgr, const QString &tskid);
// The task's plan duration in hours (duration times its units' hours); 0 when missing.
double storedPlanHours(DbSession &db, const QString &tfid, const QString &tskid);

// Columns a run writes.
enum TColumn : unsigned {
    cPDateB = 1u << 0, cPTimeB = 1u << 1, cPDateE = 1u << 2, cPTimeE = 1u << 3,
    cFDateB = 1u << 4, cFTimeB = 1u << 5, cFDateE = 1u << 6, cFTimeE = 1u << 7,
    cPDuration = 1u << 8, // tskpduration, tskpdurunitsmul, tskpdurunitsid, tskresultid
    cFDuration = 1u << 9, // tskfduration, tskfdurunitsmul, tskfdurunitsid
    cPCost = 1u << 10, cFCost = 1u << 11, cPriority = 1u << 12, cStatus = 1u << 13,
};

// Date and time columns by index: plan begin, plan end, fact begin, fact end, each date then time.
enum TDateIndex { dPDateB, dPTimeB, dPDateE, dPTimeE, dFDateB, dFTimeB, dFDateE, dFTimeE, kDateColumns };

struct TRow {
    QString tfid, tskid, path;
    int level = 0;
    bool deleted = false;
    bool stored = true;          // read from the table (a row only written to has none)
    QString status;
    bool statusNull = true;
    QString dates[kDateColumns]; // "yyyy-mm-dd" and "hh:mm:ss"; empty for NULL
    std::optional<double> pduration, pmul;
    std::optional<int> punits;
    QString resultId;
    std::optional<double> ph;    // plan hours as the server multiplies them
    bool resultLive = false;     // the result is a live result entry of tasks
    std::optional<double> resultK;
    std::optional<double> fh;    // fact hours
    std::optional<double> pcost, fcost;
    QString priorityId;
    int prioritySort = -1;       // sort order of the priority entry; -1 none
    int hasChildren = 0;
    bool netKnown = false;       // its links are read
    int id = -1;                 // the number of its key in the store that holds it

    unsigned dirty = 0;          // columns changed
    bool stamped = false;        // a roll-up changed it: the stamp and the user are written
    QString origDates[kDateColumns];
    QString origStatus;
    bool origStatusNull = true;

    // Plan hours weighted by the result; nullopt where the statement's product is NULL.
    std::optional<double> weighted() const
    {
        if (!ph || !resultK)
            return std::nullopt;
        return *ph * *resultK;
    }
};

// What the roll-ups read of one parent's direct children, folded row by row or aggregated by the server.
// Date pairs by index: plan begin, plan end, fact begin, fact end.
struct TSummary {
    enum { kPairs = 4 };
    // Among counted children with a date: the earliest (begins) or latest (ends) date, and the earliest or
    // latest time of the children on that date (empty when none has one).
    QString date[kPairs], time[kPairs];
    int withoutDate[kPairs] = {0, 0, 0, 0}; // counted children without the date
    double pcostAll = 0, fcostAll = 0;      // every child
    double pcost = 0, fcost = 0, fh = 0;    // working children
    double ph = 0, weighted = 0;            // working children with a live result
    int priority = -1;                      // least priority sort order of the active children; -1 none

    void add(const TRow &r);
};

class TStore {
public:
    // objgr is the group of every row; withPriority reads the sort orders of the priorities too.
    TStore(DbSession &db, int objgr, bool withPriority);

    // The ancestors of the object at path and their direct children, read once per folder and ancestor. With
    // summaries on, only the ancestors and the object itself are read as rows; the other children of each
    // ancestor come as one server aggregate.
    void ensureFamily(const QString &tfid, const QString &path);
    // The family of the object at path (as ensureFamily) and every live row of its subtree, with the
    // children of each.
    void ensureSubtree(const QString &tfid, const QString &path);
    // Parts of a summary that the server aggregates.
    enum TSummaryPart : unsigned {
        sPlanBegin = 1u << 0, sPlanEnd = 1u << 1, sFactBegin = 1u << 2, sFactEnd = 1u << 3, // date pairs
        sPlanCost = 1u << 4, sFactCost = 1u << 5, sFactHours = 1u << 6,
        sPlanHours = 1u << 7, // plan hours and weighted hours
        sPriority = 1u << 8,
        sAllParts = (1u << 9) - 1,
    };
    // Reads families as summaries, for one walk that changes nothing but the ancestors it passes; only the
    // parts named are aggregated (the others read as none).
    void useSummaries(unsigned parts = sAllParts)
    {
        m_summaries = true;
        m_parts = parts;
    }
    // Reads rows with only what the plan-date and start-status roll-ups and the network use (ids, path,
    // level, status, plan dates and times, plan hours, subtasks flag); the other columns read as none.
    void planDatesOnly() { m_planOnly = true; }
    // The children of the object at path as the roll-ups read them.
    TSummary summary(const QString &tfid, const QString &path);
    // The network reachable from a task through follower links and, from a task with subtasks, its direct
    // subtasks; with the predecessor links of every task in it and the predecessors' rows. The first levels
    // are read by their tasks' keys, deeper ones from whole folders, so a long chain takes a few statements.
    // A network deeper than the step bound is read up to it and marks the store cut short.
    void loadNet(const QString &tfid, const QString &tskid, const QString &path, int hasChildren);
    // Levels of the network's closure one read may take.
    void setStepBound(int steps) { m_stepBound = steps; }
    // A read of the network stopped at the step bound: the tasks past it were not reached.
    bool cutShort() const { return m_cutShort; }

    // The undeleted row at that path, nullptr when none was read.
    TRow *own(const QString &tfid, const QString &path);
    // The undeleted direct children of the object at path, in path order.
    std::vector<TRow *> children(const QString &tfid, const QString &path);
    bool childrenKnown(const QString &tfid, const QString &path) const;
    // The row of a task; one that was not read is made to carry writes by id.
    TRow &row(const QString &tfid, const QString &tskid);
    // Undeleted followers in path order; predecessors (undeleted) in path order.
    std::vector<TRow *> followers(const QString &tfid, const QString &tskid);
    std::vector<TRow *> predecessors(const QString &tfid, const QString &tskid);
    // The same of a row this store holds.
    std::vector<TRow *> followers(TRow &self);
    std::vector<TRow *> predecessors(TRow &self);
    // The row of a task as read or written so far; nullptr when none.
    TRow *find(const QString &tfid, const QString &tskid) const { return rowOf(key(tfid, tskid)); }

    // Live result entries of tasks: id -> share done.
    bool resultLive(const QString &id, std::optional<double> &k);
    int prioritySort(const QString &id);

    // A row known without a read (as it stands in the table), as a read would have added it.
    TRow *adopt(TRow row) { return insert(std::move(row)); }
    // Rows counted into the summary of the object at path without being kept as rows: times rows like r.
    void addToSummary(const QString &tfid, const QString &path, const TRow &r, int times);

    // Automatic alarms to be soft-deleted at flush: start and end, or end only.
    void dropAlarms(const QString &tskid, bool startToo);

    // Makes flush() one recorded write under the write locks of the tables it writes: every row and alarm it
    // changes goes into a journal, which is whole before the first row changes, so that the repair finishes a
    // flush cut short after that and drops one cut short before.
    void setRecorded() { m_recorded = true; }
    // Writes every changed row; stamp and uid go to the rows a roll-up changed. Answers whether it wrote;
    // after a failed read it writes nothing.
    bool flush(const QString &stamp, int uid);
    // A read of the store failed: what it holds is not the table's, and nothing of it is to be written.
    bool readFailed() const { return m_readFailed; }
    // Statements run so far (reads and writes), for the figures.
    int statements() const { return m_statements; }

private:
    static QString key(const QString &tfid, const QString &tskid)
    {
        QString k;
        k.reserve(tfid.size() + 1 + tskid.size());
        return k.append(tfid).append(u'/').append(tskid);
    }
    bool netKnown(const QString &k, const TRow *r) const { return (r && r->netKnown) || m_netKnown.contains(k); }
    // Every key the store met (a row's, or a link's end) has a number: links are held by number, each task's
    // in a list threaded through one vector, so that a large network makes no container per task.
    struct TNode {
        QString key;
        TRow *row = nullptr;
        int preds = -1, predsEnd = -1, followers = -1, followersEnd = -1; // first and last link entry
    };
    struct TLink {
        int other, next;
    };
    int idOf(const QString &k);
    // The number of tfid/tskid, the key made only when it is new.
    template <class Id> int idOf(const QString &tfid, Id tskid);
    int findId(const QString &k) const { return m_ids.value(k, -1); }
    int idOfRow(const TRow *t) const { return t->id >= 0 ? t->id : findId(key(t->tfid, t->tskid)); }
    TRow *rowOf(const QString &k) const
    {
        const int id = findId(k);
        return id < 0 ? nullptr : m_nodes[size_t(id)].row;
    }
    template <class F> void eachPred(int id, F &&f) const
    {
        for (int l = m_nodes[size_t(id)].preds; l >= 0; l = m_links[size_t(l)].next)
            f(m_links[size_t(l)].other);
    }
    template <class F> void eachFollower(int id, F &&f) const
    {
        for (int l = m_nodes[size_t(id)].followers; l >= 0; l = m_links[size_t(l)].next)
            f(m_links[size_t(l)].other);
    }
    // Reads the network of a row whose links are not read yet.
    void ensureNet(TRow &self);
    // The undeleted predecessors (preds) or followers of number id, in path order.
    std::vector<TRow *> liveLinked(int id, bool preds) const;
    // Rows read since the last search by path go into m_byPath.
    void indexPaths();
    QString columns() const;
    std::vector<TRow *> read(const QString &statement, bool links);
    TRow *insert(TRow row);
    QString types() const;
    void addLink(int follower, int pred);
    // Links of four key columns (follower, predecessor).
    void readLinkKeys(const QString &statement);
    void readRowsByKey(const QHash<QString, QStringList> &idsByFolder);
    void readLevel(const std::vector<TRow *> &tasks);
    void readFolder(const QString &tfid);
    void readSummaries(const QString &tfid, const QStringList &ancestors, const QStringList &onPath);

    DbSession &m_db;
    int m_objgr;
    bool m_withPriority;
    QHash<QString, int> m_ids;                   // key -> number
    std::vector<TNode> m_nodes;                  // by number
    std::vector<TLink> m_links;
    QString m_scratch;                           // a key looked up, not kept
    std::deque<TRow> m_owned;                    // in the order read; references stay put
    QHash<QString, TRow *> m_byPath;             // tfid/path -> the first undeleted row read there
    size_t m_pathsIndexed = 0;                   // rows of m_owned in m_byPath
    QHash<QString, QMap<QString, TRow *>> m_byParent; // tfid/parent path -> path -> undeleted child
    QSet<QString> m_ownKnown, m_childrenKnown;   // tfid/path
    QSet<QString> m_netKnown;                    // keys without a row whose links are read
    QSet<QString> m_wholeFolders;                // folders whose rows and links are read whole
    QHash<QString, qsizetype> m_folderRows;      // live rows of each of them
    bool m_resultsRead = false;
    QHash<QString, std::optional<double>> m_results;
    QHash<QString, int> m_prioritySorts;
    QStringList m_alarmsBoth, m_alarmsEnd;
    QSet<QString> m_alarmsBothSet, m_alarmsEndSet;
    int m_statements = 0;
    TRow *m_lastRow = nullptr;                   // the row of the last row() call (rows stay put)
    bool m_summaries = false;
    bool m_planOnly = false;
    unsigned m_parts = sAllParts;
    QHash<QString, TSummary> m_base;             // tfid/path -> aggregate of the children not read as rows
    int m_stepBound = 200000;
    bool m_cutShort = false;
    bool m_recorded = false;
    bool m_readFailed = false;
};

// Finishes the recorded flush that a kill cut short once its rows were staged whole, or drops one cut short
// while staging (nothing had changed); answers how many it finished or dropped.
int repairRecordedFlush(DbSession &db);

} // namespace TaskStore
