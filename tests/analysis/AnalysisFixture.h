/*
 * Sets up what an analysis test reads and what it compares with. Db first creates the schema
 * session and a folder, then connects a TAnalysisQuery to the same database by name. Tests insert
 * rows through the session and select them through the query, so both sides have to see one
 * database. The ids below are the catalog keys these rows refer to, and lang supplies the expected
 * wording from the source tree.
 */
#pragma once
// Databases of analysis fixtures: the schema with its catalogs, folders and tasks built row by row, the
// analysis connection opened on the same database, and the program's own language texts.
#include "AnalysisQuery.h"
#include "DbSession.h"
#include "FolderFixture.h"
#include "SqlText.h"
#include "TestEnv.h"

#include <QFile>
#include <QHash>
#include <gtest/gtest.h>
#include <memory>

namespace AnalysisFixture {

// Seeded catalog entries of the tasks group.
inline const QString kTask = QStringLiteral("20051101000200000001");
inline const QString kProject = QStringLiteral("20020811140543850004");
inline const QString kNormal = QStringLiteral("20020707221114800004");
inline const QString kExecution = QStringLiteral("20020707232105570001");
inline const QString kDone = QStringLiteral("20020707232106980002");
inline const QString kRemitted = QStringLiteral("20020707232107600003");
inline const QString kAutoBegin = QStringLiteral("19970525020707191997");
inline const QString kHandBegin = QStringLiteral("20040608231957330007");
inline const QString kResult0 = QStringLiteral("20020707232340300001");   // 0%
inline const QString kResult50 = QStringLiteral("20020707232758700010");  // 50%
inline const QString kResult60 = QStringLiteral("20020707232804100011");  // 60%
inline const QString kNoAction = QStringLiteral("20020707233414110001");

// The Russian column of the language table, by line number.
inline QString lang(int line)
{
    // Read once, on the first call. A file that cannot be opened leaves the table empty, so each
    // lookup then gives an empty string instead of an error.
    static const QHash<int, QString> texts = [] {
        QHash<int, QString> t;
        QFile f(QStringLiteral(VANTREL_SOURCE_DIR "/lang/texts.tsv"));
        if (f.open(QIODevice::ReadOnly))
            for (const QString &l : QString::fromUtf8(f.readAll()).split(u'\n')) {
                const QStringList c = l.split(u'\t');
                bool ok = false;
                const int n = c.value(0).toInt(&ok);
                // Lines whose first column is no number are passed over, and the size check has to
                // come before c[2] is read.
                if (ok && c.size() > 2)
                    t.insert(n, c[2]);
            }
        return t;
    }();
    return texts.value(line);
}

// Tests fill this with designated initializers, which must follow the order of declaration, so
// moving a field breaks their calls.
struct Task {
    QString id;
    // Each level takes six characters, five digits and a point. addTask divides by that:
    // "00001.00002." has 12 characters, hence level 2.
    QString path = QStringLiteral("00001.");
    QString name = QStringLiteral("task");
    QString type = kTask;
    QString priority = kNormal;
    QString status = kExecution;
    QString result = kResult0;
    // This id needs a row in the catalog, as the group statement joins it and drops a task without
    // one.
    QString action = kNoAction;
    QString pdateb, pdatee; // empty: NULL
    double pduration = 0;
    int punit = 1;
    double pcost = 0;
    int hasChildren = 0;
    int deleted = 0;
    QString comment = QStringLiteral("-");
};

// The row is selected from task_folders, which supplies its folder path. If no folder matches
// objgr and tfid, the statement inserts nothing and still succeeds. A failed ASSERT leaves only
// this helper, not the calling test.
inline void addTask(DbSession &db, const QString &tfid, const Task &t, int objgr = 0)
{
    // NULL has to stay a bare keyword, so the value is passed as raw SQL and a real date must be
    // quoted here.
    auto date = [](const QString &d) { return d.isEmpty() ? QStringLiteral("NULL") : SqlText::quoted(d); };
    ASSERT_TRUE(db.Exec(SqlText::sql(
        u"insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,tskstatusid,tskname,"
        u"tskcomment,tskresultid,tskresult,tsknextactionid,tsknextaction,tskpdateb,tskpdatee,tskpduration,"
        u"tskpdurunitsid,tskpcost,tskhaschildren,tskdeleted,tsklevel,tsklastmodifyed) select %1,%2,%3,%4,tfpath,%5,"
        u"%6,%7,%8,%9,%10,'',%11,'',%12,%13,%14,%15,%16,%17,%18,%19,'20050101000000' from task_folders where "
        u"objgr=%1 and tfid=%2",
        {objgr, tfid, t.id, t.path, t.type, t.priority, t.status, t.name, t.comment, t.result, t.action, SqlText::raw(date(t.pdateb)), SqlText::raw(date(t.pdatee)),
         t.pduration, t.punit, t.pcost, t.hasChildren, t.deleted, int(t.path.size() / 6)})));
}

// A schema database with one ordinary folder of the tasks group, and the analysis connection on it.
struct Db {
    // Declared before query, so it is destroyed after it.
    std::unique_ptr<DbSession> db;
    TAnalysisQuery query;
    QString folder;
    Db()
    {
        db = FolderFixture::newSchemaSession();
        folder = FolderFixture::addFolder(*db, 0, QStringLiteral("00001.00002.00001."));
        query.SetStatusIDs();
        // An ASSERT cannot be used in a constructor, so a failed connection is recorded and the
        // test still runs on.
        EXPECT_TRUE(query.Connect(QString(), QStringLiteral("root"), QString(), db->DBName));
    }
};

} // namespace AnalysisFixture
