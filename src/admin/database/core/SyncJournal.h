#pragma once
// The journal of a synchronisation's merge into the master: the run keeps, beside each table it writes, the rows
// it replaces as they were (<table>_syncold) and the rows it adds (<table>_syncnew), and a record of the run in
// task_properties. A merge that fails is undone from the journal at once; one cut off by the end of its process
// (whose locked writes a network server keeps) is found by its record at the next start or run and undone, or,
// when the master already holds the record of that run as completed, finished. Each step of the repair can run
// again, so a repair cut off itself is taken up by the next.
#include "DbTransfer.h"
#include "RecordIds.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace SyncJournal {

// task_properties objgr 1000, this objid: s1 the run's stamp, s2 the slave database's name.
inline constexpr int kRunRecord = RecordIds::kSyncRun;

// The master's tables a merge writes, and their journal tables.
const QStringList &tables();
QString oldCopy(const QString &table);
QString newCopy(const QString &table);
QStringList journalTables();

// The primary-key columns of the tables, read before the locks (a locked session cannot list them).
using Keys = QHash<QString, QStringList>;
bool readKeys(PrivateConnection &master, Keys &keys, QString &error);
// Before the locks: the journal tables made afresh and empty.
bool prepare(PrivateConnection &master, QString &error);
// Under the run's locks, before its first write.
bool start(PrivateConnection &master, const QString &stamp, const QString &slave);
// The statements that keep a row before the run writes it: the master's row under condition as it is, or a
// copy of the row the insert adds (the insert statement into table, made for its journal table).
QByteArray keepOld(const QString &table, const QByteArray &condition);
QByteArray keepNew(const QString &table, const QByteArray &insert);
// Under the locks: the run's rows taken out, the replaced rows put back, the record removed.
bool undo(PrivateConnection &master, const Keys &keys);
// The merge kept for good: the record removed. Under the locks.
bool finish(PrivateConnection &master);
// Whether the record of a run under way is there.
bool open(PrivateConnection &master);
// The journal tables dropped (after the locks).
void drop(PrivateConnection &master);

struct CutRun {
    bool found = false;
    bool completed = false; // finished (the master held its completed record) rather than undone
    bool failed = false;    // found, but a statement of the repair failed: it is left for the next
    QString stamp, slave;
};
// A run cut off before its end, found by its record: finished or undone under locks of its own, the journal
// dropped. lockWaitSeconds bounds the wait for other users' locks.
CutRun repair(PrivateConnection &master, int lockWaitSeconds = 20);

// The slave's side of a run: the run holds the slave's run lock (the server lets it go with the connection)
// and marks the slave with its stamp and master before its first write; the mark goes when the run ends.
bool takeSlave(PrivateConnection &slave);
void releaseSlave(PrivateConnection &slave);
bool markSlave(PrivateConnection &slave, const QString &stamp, const QString &master);
void unmarkSlave(PrivateConnection &slave);
// A start on a database that was the slave of a run cut off: when no run holds its lock, the run is made whole
// in its master (another database of the same server, opened with the slave's account) as repair() does, the
// slave's staging copies dropped and the mark removed. found false without a mark; failed when the master
// could not be opened or repaired (the mark stays for the next start).
CutRun repairAsSlave(PrivateConnection &slave, const PrivateConnection::Params &slaveParams);

} // namespace SyncJournal
