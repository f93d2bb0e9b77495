#include "SyncJournal.h"
#include "RecordIds.h"

#include "DbSync.h"
#include "SqlText.h"

namespace SyncJournal {

using Connection = PrivateConnection;

namespace {

QString ident(const QString &name) { return SqlText::identifier(name); }

QString recordCondition()
{
    return QStringLiteral("objgr=1000 and objid=") + QString::number(kRunRecord);
}
// A run under way has its stamp in the record; an ended one leaves the row without it.
QString openRecord() { return recordCondition() + QStringLiteral(" and s1 is not null"); }

// The record's stamp and slave; false when there is none.
bool readRecord(Connection &c, QString &stamp, QString &slave)
{
    QStringList s1, s2;
    const QString from = QStringLiteral(" from task_properties where ") + openRecord();
    if (!c.queryColumn(QStringLiteral("select s1") + from, s1) || s1.isEmpty())
        return false;
    c.queryColumn(QStringLiteral("select s2") + from, s2);
    stamp = s1.value(0);
    slave = s2.value(0);
    return true;
}

bool lockAll(Connection &c, int waitSeconds)
{
    QStringList parts;
    for (const QString &t : tables())
        parts << ident(t) + QStringLiteral(" WRITE") << ident(oldCopy(t)) + QStringLiteral(" WRITE")
              << ident(newCopy(t)) + QStringLiteral(" WRITE");
    parts << QStringLiteral("task_properties WRITE");
    c.exec(QStringLiteral("SET SESSION lock_wait_timeout=") + QString::number(waitSeconds));
    return c.exec(QStringLiteral("LOCK TABLES ") + parts.join(u','));
}

// Whether every journal table is there (a run that was cut before it made them all has written nothing).
bool journalThere(Connection &c)
{
    QStringList present;
    if (!c.queryColumn(QStringLiteral("SHOW TABLES LIKE '%\\_sync%'"), present))
        return false;
    for (const QString &t : journalTables())
        if (!present.contains(t))
            return false;
    return true;
}

} // namespace

const QStringList &tables()
{
    static const QStringList list = {
        QStringLiteral("task_users"),      QStringLiteral("task_settings"),     QStringLiteral("task_ulink"),
        QStringLiteral("task_types"),      QStringLiteral("task_tupermission"), QStringLiteral("task_plink"),
        QStringLiteral("task_notes"),      QStringLiteral("task_fupermission"), QStringLiteral("task_attributes"),
        QStringLiteral("task_alarms"),     QStringLiteral("task_folders"),      QStringLiteral("task_tasks")};
    return list;
}

QString oldCopy(const QString &table) { return table + QStringLiteral("_syncold"); }
QString newCopy(const QString &table) { return table + QStringLiteral("_syncnew"); }

QStringList journalTables()
{
    QStringList t;
    for (const QString &table : tables())
        t << oldCopy(table) << newCopy(table);
    return t;
}

bool readKeys(Connection &master, Keys &keys, QString &error)
{
    for (const QString &t : tables()) {
        QStringList columns;
        if (!master.queryColumn(QStringLiteral("SHOW KEYS FROM ") + ident(t) + QStringLiteral(" WHERE Key_name='PRIMARY'"),
                                columns, 4) ||
            columns.isEmpty()) {
            error = master.lastError().isEmpty() ? t + QStringLiteral(": no primary key") : master.lastError();
            return false;
        }
        keys.insert(t, columns);
    }
    return true;
}

bool prepare(Connection &master, QString &error)
{
    for (const QString &t : tables())
        for (const QString &copy : {oldCopy(t), newCopy(t)})
            if (!master.exec(QStringLiteral("DROP TABLE IF EXISTS ") + ident(copy)) ||
                !master.exec(QStringLiteral("CREATE TABLE ") + ident(copy) + QStringLiteral(" LIKE ") + ident(t))) {
                error = master.lastError();
                return false;
            }
    return true;
}

bool start(Connection &master, const QString &stamp, const QString &slave)
{
    // s3 keeps the stamp of the last completed run (DbSync).
    return master.exec(SqlText::sql(u"insert into task_properties (objgr,objid,s1,s2,s3) values (1000,%1,%2,%3,NULL) "
                                    u"on duplicate key update s1=%2, s2=%3",
                                    {kRunRecord, stamp, slave}));
}

QByteArray keepOld(const QString &table, const QByteArray &condition)
{
    return "insert ignore into " + ident(oldCopy(table)).toUtf8() + " select * from " + ident(table).toUtf8() +
           " where " + condition;
}

QByteArray keepNew(const QString &table, const QByteArray &insert)
{
    // The insert's own statement, into the journal table: "insert [ignore] into <table> ...".
    const QByteArray into = " into " + table.toUtf8() + ' ';
    const qsizetype at = insert.indexOf(into);
    if (at < 0)
        return QByteArray();
    return insert.left(at) + " into " + ident(newCopy(table)).toUtf8() + ' ' + insert.mid(at + into.size());
}

bool undo(Connection &master, const Keys &keys)
{
    // The tables in reverse, so that no object is put back before its folder is (nothing depends on it here,
    // but a cut leaves the later tables done first).
    for (qsizetype i = tables().size() - 1; i >= 0; --i) {
        const QString t = tables()[i];
        const QString name = ident(t), added = ident(newCopy(t)), kept = ident(oldCopy(t));
        QStringList on, onKept;
        for (const QString &k : keys.value(t)) {
            on << name + u'.' + ident(k) + QStringLiteral(" = ") + added + u'.' + ident(k);
            onKept << name + u'.' + ident(k) + QStringLiteral(" = ") + kept + u'.' + ident(k);
        }
        if (on.isEmpty())
            return false;
        // Each statement can run again: the added rows go, the replaced rows go and come back as they were.
        if (!master.exec(QStringLiteral("DELETE ") + name + QStringLiteral(" FROM ") + name + QStringLiteral(" JOIN ") +
                         added + QStringLiteral(" ON ") + on.join(QStringLiteral(" AND "))) ||
            !master.exec(QStringLiteral("DELETE ") + name + QStringLiteral(" FROM ") + name + QStringLiteral(" JOIN ") +
                         kept + QStringLiteral(" ON ") + onKept.join(QStringLiteral(" AND "))) ||
            !master.exec(QStringLiteral("INSERT INTO ") + name + QStringLiteral(" SELECT * FROM ") + kept))
            return false;
    }
    return finish(master);
}

bool finish(Connection &master)
{
    return master.exec(QStringLiteral("update task_properties set s1=NULL,s2=NULL where ") + recordCondition());
}

bool open(Connection &master)
{
    return master.queryInt(QStringLiteral("select count(*) from task_properties where ") + openRecord()) > 0;
}

void drop(Connection &master)
{
    for (const QString &t : journalTables())
        master.exec(QStringLiteral("DROP TABLE IF EXISTS ") + ident(t));
}

namespace {
// A run under way has its stamp in the mark; an ended one leaves the row without it (an update, as the run's own).
QString slaveMark()
{
    return QStringLiteral("objgr=1000 and objid=") + QString::number(RecordIds::kSyncRunOfSlave) +
           QStringLiteral(" and s1 is not null");
}
const char *const kSlaveLock = "concat('vantrel_sync.', md5(database()))"; // a name of at most 64 characters
} // namespace

bool takeSlave(Connection &slave)
{
    return slave.queryInt(QStringLiteral("select get_lock(") + QLatin1String(kSlaveLock) + QStringLiteral(", 0)")) == 1;
}

void releaseSlave(Connection &slave)
{
    slave.exec(QStringLiteral("do release_lock(") + QLatin1String(kSlaveLock) + u')');
}

bool markSlave(Connection &slave, const QString &stamp, const QString &master)
{
    return slave.exec(SqlText::sql(u"insert into task_properties (objgr,objid,s1,s2,s3) values (1000,%1,%2,%3,NULL) "
                                   u"on duplicate key update s1=%2, s2=%3",
                                   {RecordIds::kSyncRunOfSlave, stamp, master}));
}

void unmarkSlave(Connection &slave)
{
    slave.exec(QStringLiteral("update task_properties set s1=NULL, s2=NULL where ") + slaveMark());
}

CutRun repairAsSlave(Connection &slave, const Connection::Params &slaveParams)
{
    CutRun r;
    QStringList stamp, master;
    if (!slave.queryColumn(QStringLiteral("select s1 from task_properties where ") + slaveMark(), stamp) ||
        stamp.isEmpty())
        return r;
    if (!takeSlave(slave))
        return r; // a run under way
    slave.queryColumn(QStringLiteral("select s2 from task_properties where ") + slaveMark(), master);
    r.found = true;
    r.stamp = stamp.value(0);
    r.slave = slaveParams.database;
    Connection::Params p = slaveParams;
    p.database = master.value(0);
    Connection m;
    if (p.database.isEmpty() || !m.open(p)) {
        r.failed = true;
        releaseSlave(slave);
        return r;
    }
    const CutRun inMaster = repair(m);
    if (inMaster.failed) {
        r.failed = true;
        releaseSlave(slave);
        return r;
    }
    // Without a record in the master the run's merge was kept there (only the copy back was cut).
    r.completed = !inMaster.found || inMaster.completed;
    for (const DbSync::CopyEntry &e : DbSync::copyList())
        slave.exec(QStringLiteral("DROP TABLE IF EXISTS ") + ident(DbTransfer::TableCopy::stagingName(e.table)));
    slave.exec(QStringLiteral("DROP TABLE IF EXISTS ") +
               ident(DbTransfer::TableCopy::stagingName(QStringLiteral("task_properties"))));
    unmarkSlave(slave);
    releaseSlave(slave);
    return r;
}

CutRun repair(Connection &master, int lockWaitSeconds)
{
    CutRun r;
    if (!readRecord(master, r.stamp, r.slave)) {
        // Nothing cut off; a journal left by a run that ended is dropped.
        if (journalThere(master))
            drop(master);
        return r;
    }
    r.found = true;
    Keys keys;
    QString error;
    const bool journal = journalThere(master);
    // Without its journal (made before the record) nothing of the run is known: the record alone goes.
    if (journal && (!readKeys(master, keys, error) || !lockAll(master, lockWaitSeconds))) {
        r.failed = true;
        return r;
    }
    // The master holds the run's own record of a completed merge: it was kept for good, only the record is left.
    QStringList base;
    master.queryColumn(QStringLiteral("select s1 from task_properties where objgr=1000 and objid=") + QString::number(RecordIds::kSyncLastRun), base);
    r.completed = base.value(0) == r.stamp;
    bool ok;
    if (r.completed || !journal)
        ok = finish(master);
    else
        ok = undo(master, keys);
    master.exec(QStringLiteral("UNLOCK TABLES"));
    if (!ok) {
        r.failed = true;
        return r;
    }
    drop(master);
    return r;
}

} // namespace SyncJournal
