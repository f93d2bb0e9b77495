#pragma once
// The rows of the card's link, history and users tabs, and the writes of links and user links. No widget here.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class DbSession;

namespace LinkStore {

// " and (tsktypeid='<id>' or ...)" for the ticked type ids; empty for none.
QString typeCondition(const QStringList &typeIds);

// ---- link tabs: what the current object links to ----
struct TLinkQuery {
    int objgr = 0;             // the linking object
    QString tfid, tskid;
    int target = 0;            // the target group of the tab
    QString typeCondition;     // from typeCondition()
    bool resultColumn = false; // the tasks tab in the tasks module: the completion condition
    int grid = 0, uid = -1;    // the viewer: objects of folders he may not view are not listed (-1: none listed)
};
struct TLinkRow {
    QString key;               // ptfid + ptskid
    QString caption;
    int icon = 0;
    bool hasSub = false;       // the completion condition cell
    QString subText;
    int subIcon = 0;
};
QString linkStatement(const TLinkQuery &q);
// noConditionText: the cell of a link without completion condition (image 643).
QList<TLinkRow> linkRows(DbSession &db, const TLinkQuery &q, const QString &noConditionText);

// Marks the link from (objgr, tfid, tskid) to (pobjgr, ptfid, ptskid) removed.
bool removeLink(DbSession &db, int objgr, const QString &tfid, const QString &tskid, int pobjgr, const QString &ptfid,
                const QString &ptskid, const QString &stamp);
// The one writer of a link (objgr, tfid, tskid) -> (pobjgr, ptfid, ptskid): a live link is left alone
// (Exists); a removed one comes back to life with the result status, else one is inserted (Written).
// resultStatus: a next-action id, empty for none (NULL). Failed when a statement failed: a failed test never
// leads to a write. The test and the write hold the table's write lock.
enum class TLinkWrite { Failed, Exists, Written };
TLinkWrite writeLink(DbSession &db, int objgr, const QString &tfid, const QString &tskid, int pobjgr,
                     const QString &ptfid, const QString &ptskid, const QString &resultStatus, const QString &stamp);

// ---- history tabs: what links to the current object ----
struct THistoryQuery {
    int group = 0;             // the listed group g
    int objgr = 0;             // the current object
    QString tfid, tskid;
    QString typeCondition;
    QString fragment;          // HistoryFilter::where
    int grid = 0, uid = -1;    // the viewer, as in TLinkQuery
};
struct THistoryRow {
    QString key;               // the linking object's tfid + tskid
    std::array<QString, 5> cells;
    std::array<int, 3> icons{}; // object type, folder type, status
};
QString historyStatement(const THistoryQuery &q);
QList<THistoryRow> historyRows(DbSession &db, const THistoryQuery &q);
// A plan date cell from the stored date and time (null: not set): "-" without a date (also "0000-00-00"),
// else the short date; ", hh:nn" follows when a time is stored.
QString dateCell(const QString &date, bool dateNull, const QString &time, bool timeNull);

// ---- users linked to an object (for a unit: its members) ----
QList<int> linkedUsers(DbSession &db, int objgr, int grid, const QString &tfid, const QString &tskid);
enum class TUserAdd { AlreadyLinked, Revived, Inserted };
TUserAdd addUserLink(DbSession &db, int objgr, int grid, const QString &tfid, const QString &tskid, int uid,
                     const QString &stamp);
bool removeUserLink(DbSession &db, int objgr, int grid, const QString &tfid, const QString &tskid, int uid,
                    const QString &stamp);

} // namespace LinkStore
