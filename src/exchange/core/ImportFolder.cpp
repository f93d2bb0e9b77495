#include "ImportFolder.h"
#include "RecordIds.h"

#include "DbHooks.h"
#include "DbSession.h"
#include "ImportRecord.h"
#include "RepairLines.h"
#include "RepairNotice.h"
#include "SqlText.h"
#include "TableLock.h"
#include "TreePaths.h"

#include <QStringList>

using SqlText::sql;

namespace ImportFolder {

namespace {

constexpr int kMarkId = RecordIds::kImportMarks; // task_properties objgr 1000: one line per mark
const QString kStamp = QStringLiteral("yyyyMMddHHmmss");
// A folder made more than this after its mark is not the mark's.
constexpr int kMakeSeconds = 60;

// One mark: key|objgr|parent|from|tfid|maker, maker = connection id@server start.
struct Mark {
    QString key, parent, from, tfid, maker;
    int objgr = 0;
    QString line() const
    {
        return QStringList{key, QString::number(objgr), parent, from, tfid, maker}.join(u'|');
    }
};

QString g_current; // the key of this program's mark

QList<Mark> readMarks(DbSession &db)
{
    QList<Mark> marks;
    const QString s2 = db.QueryString(sql(u"select s2 from task_properties where objgr=1000 and objid=%1", {kMarkId}));
    for (const QString &l : s2.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = l.split(u'|');
        bool ok = false;
        Mark m;
        m.objgr = f.value(1).toInt(&ok);
        if (f.size() != 6 || !ok || m.objgr < 0 || m.objgr > 4)
            continue; // unreadable: dropped with the next write
        m.key = f[0];
        m.parent = f[2];
        m.from = f[3];
        m.tfid = f[4];
        m.maker = f[5];
        marks << m;
    }
    return marks;
}

bool writeMarks(DbSession &db, const QList<Mark> &marks)
{
    if (marks.isEmpty())
        return db.Exec(sql(u"delete from task_properties where objgr=1000 and objid=%1", {kMarkId}));
    QStringList lines;
    for (const Mark &m : marks)
        lines << m.line();
    return db.Exec(sql(u"insert into task_properties (objgr,objid,s1,s2) values (1000,%1,'F',%2) on duplicate key "
                       u"update s1='F', s2=values(s2)",
                       {kMarkId, lines.join(u'\n')}));
}

// This connection as a maker: its id and the server's start (to the second, read from its uptime).
QString maker(DbSession &db)
{
    const QString id = db.QueryString(QStringLiteral("select connection_id()"));
    const QString started = db.QueryString(QStringLiteral(
        "select unix_timestamp() - variable_value from information_schema.global_status where variable_name='UPTIME'"));
    return id + u'@' + started;
}

// The maker's connection is still there (never on the embedded start).
bool alive(DbSession &db, const QString &mark, const QString &now, bool atStart)
{
    if (atStart)
        return false;
    const QString id = mark.section(u'@', 0, 0), started = mark.section(u'@', 1);
    // A server started again since (its start read a second apart at most) has none of the old connections.
    if (qAbs(started.toLongLong() - now.section(u'@', 1).toLongLong()) > 2)
        return false;
    bool ok = false;
    const qulonglong n = id.toULongLong(&ok);
    return !ok || db.QueryInt(sql(u"select count(*) from information_schema.processlist where id=%1", {n})) > 0;
}

// The folders of the mark: the one it names, or those made under its parent in the moments after it.
QStringList candidates(DbSession &db, const Mark &m)
{
    if (!m.tfid.isEmpty())
        return {m.tfid};
    const QDateTime from = QDateTime::fromString(m.from, kStamp);
    const QString parentPath =
        db.QueryString(sql(u"select tfpath from task_folders where objgr=%1 and tfid=%2", {m.objgr, m.parent}));
    if (!from.isValid() || parentPath.isEmpty())
        return {};
    return ImportRecord::column(
        db, sql(u"select tfid from task_folders where objgr=%1 and tfpath like %2 and length(tfpath)=%3 and "
                u"left(tfid, 14) between %4 and %5",
                {m.objgr, parentPath + u'%', int(parentPath.size() + TreePaths::kSegmentLength), m.from,
                 from.addSecs(kMakeSeconds).toString(kStamp)}));
}

// Flags the folder when it is live and holds nothing; true when it did.
bool flagEmpty(DbSession &db, int objgr, const QString &tfid, const QString &stamp)
{
    const QString path =
        db.QueryString(sql(u"select tfpath from task_folders where objgr=%1 and tfid=%2 and tfdeleted=0", {objgr, tfid}));
    if (path.isEmpty())
        return false;
    if (db.QueryInt(sql(u"select count(*) from task_tasks where objgr=%1 and tfid=%2", {objgr, tfid})) > 0 ||
        db.QueryInt(sql(u"select count(*) from task_folders where objgr=%1 and tfpath like %2 and tfid<>%3",
                        {objgr, path + u'%', tfid})) > 0)
        return false;
    if (!db.Exec(sql(u"update task_folders set tfdeleted=1, tflastmodifyed=%1 where objgr=%2 and tfid=%3",
                     {stamp, objgr, tfid})))
        return false;
    DbHooks::trace(QStringLiteral("Empty import folder flagged: group ") + QString::number(objgr) + QStringLiteral(", ") +
                   path);
    RepairNotice::add(RepairLines::kImportFolder, false, path);
    return true;
}

// Repairs the stale marks under the caller's lock; the marks left and the folders flagged.
QList<Mark> repairLocked(DbSession &db, bool atStart, int *flagged)
{
    const QList<Mark> marks = readMarks(db);
    if (marks.isEmpty())
        return marks;
    const QString me = maker(db), stamp = QDateTime::currentDateTime().toString(kStamp);
    QList<Mark> left;
    for (const Mark &m : marks) {
        if (alive(db, m.maker, me, atStart)) {
            left << m;
            continue;
        }
        for (const QString &tfid : candidates(db, m))
            if (flagEmpty(db, m.objgr, tfid, stamp) && flagged)
                ++*flagged;
    }
    return left;
}

const QStringList kTables{QStringLiteral("task_folders"), QStringLiteral("task_tasks"), QStringLiteral("task_properties")};

} // namespace

bool begin(DbSession &db, int objgr, const QString &parentTfid, const QDateTime &now)
{
    g_current.clear();
    TableLock lock(db, kTables);
    if (!lock)
        return false;
    QList<Mark> marks = repairLocked(db, false, nullptr);
    Mark m;
    m.objgr = objgr;
    m.parent = parentTfid;
    m.from = now.toString(kStamp);
    m.maker = maker(db);
    m.key = m.maker + u'/' + now.toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    marks << m;
    if (!writeMarks(db, marks))
        return false;
    g_current = m.key;
    return true;
}

bool name(DbSession &db, const QString &tfid)
{
    if (g_current.isEmpty())
        return false;
    TableLock lock(db, {QStringLiteral("task_properties")});
    if (!lock)
        return false;
    QList<Mark> marks = readMarks(db);
    for (Mark &m : marks)
        if (m.key == g_current)
            m.tfid = tfid;
    return writeMarks(db, marks);
}

bool end(DbSession &db)
{
    if (g_current.isEmpty())
        return true;
    TableLock lock(db, {QStringLiteral("task_properties")});
    if (!lock)
        return false;
    QList<Mark> marks = readMarks(db);
    marks.removeIf([](const Mark &m) { return m.key == g_current; });
    g_current.clear();
    return writeMarks(db, marks);
}

int repair(DbSession &db, bool atStart)
{
    TableLock lock(db, kTables);
    if (!lock)
        return 0;
    int flagged = 0;
    const QList<Mark> left = repairLocked(db, atStart, &flagged);
    if (left.size() != readMarks(db).size())
        writeMarks(db, left);
    return flagged;
}

} // namespace ImportFolder
