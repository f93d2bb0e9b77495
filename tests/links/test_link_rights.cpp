// The card's link and history tabs as a user with rights on some folders only: a linked or linking object of a
// folder he may not view is not named; the administrator sees every one.
#include "LinkStore.h"
#include "ShellFixture.h"
#include "SqlText.h"

#include <gtest/gtest.h>

using SqlText::sql;

namespace {
const QString kTaskType = "20051101000200000001";    // task
const QString kContactType = "20000525020707192001"; // contact
const QString kStatus = "20020707232105570001";

void addObject(DbSession &db, int objgr, const QString &tfid, const QString &tfpath, const QString &tskid,
               const QString &path, const QString &name)
{
    ASSERT_TRUE(db.Exec(sql(u"insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskstatusid,tskname,"
                            u"tskdeleted,tsklevel) values (%1,%2,%3,%4,%5,%6,%7,%8,0,1)",
                            {objgr, tfid, tskid, path, tfpath, objgr == 0 ? kTaskType : kContactType, kStatus, name})));
}

void addLink(DbSession &db, int objgr, const QString &tfid, const QString &tskid, int pobjgr, const QString &ptfid,
             const QString &ptskid)
{
    ASSERT_TRUE(db.Exec(sql(u"insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values "
                            u"(%1,%2,%3,%4,%5,%6,0)",
                            {objgr, tfid, tskid, pobjgr, ptfid, ptskid})));
}

TEST(LinkRights, LinkAndHistoryTabsNameOnlyObjectsOfFoldersTheUserMayView)
{
    auto db = ShellFixture::schemaSession();
    // Tasks: folder T (the user's) with the current task and a linking task, folder S (secret) with another.
    const QString t = "20261217000000000001", s = "20261217000000000002";
    ShellFixture::addFolder(*db, 0, t, "00001.00002.00001.");
    ShellFixture::addFolder(*db, 0, s, "00001.00002.00002.");
    // Contacts: folder A (the user's) with its subfolder A1, folder B (secret).
    const QString a = "20261217000000000011", a1 = "20261217000000000012", b = "20261217000000000013";
    ShellFixture::addFolder(*db, 1, a, "00001.00002.00001.");
    ShellFixture::addFolder(*db, 1, a1, "00001.00002.00001.00001.");
    ShellFixture::addFolder(*db, 1, b, "00001.00002.00002.");
    const QString task = "20261217000000000101", mine = "20261217000000000102", secret = "20261217000000000103";
    addObject(*db, 0, t, "00001.00002.00001.", task, "00001.", "current task");
    addObject(*db, 0, t, "00001.00002.00001.", mine, "00002.", "task in T");
    addObject(*db, 0, s, "00001.00002.00002.", secret, "00001.", "secret task in S");
    const QString ca = "20261217000000000111", ca1 = "20261217000000000112", cb = "20261217000000000113";
    addObject(*db, 1, a, "00001.00002.00001.", ca, "00001.", "contact in A");
    addObject(*db, 1, a1, "00001.00002.00001.00001.", ca1, "00001.", "contact in A1");
    addObject(*db, 1, b, "00001.00002.00002.", cb, "00001.", "secret contact in B");
    addLink(*db, 0, t, task, 1, a, ca);
    addLink(*db, 0, t, task, 1, a1, ca1);
    addLink(*db, 0, t, task, 1, b, cb);
    // Tasks linking to the contact in A besides the current one: one in T, one in S.
    addLink(*db, 0, t, mine, 1, a, ca);
    addLink(*db, 0, s, secret, 1, a, ca);
    // User 1 holds rows on T and A (the view right alone: any live row counts); user 2 only a removed row on A;
    // user 3 a row on the tasks folder S and none on contacts.
    ShellFixture::addRights(*db, 0, t, 1);
    ShellFixture::addRights(*db, 1, a, 1, 1);
    ShellFixture::addRights(*db, 1, a, 2, 31, 1);
    ShellFixture::addRights(*db, 0, s, 3);

    auto links = [&](int uid) {
        LinkStore::TLinkQuery q;
        q.objgr = 0;
        q.tfid = t;
        q.tskid = task;
        q.target = 1;
        q.uid = uid;
        QStringList names;
        for (const LinkStore::TLinkRow &r : LinkStore::linkRows(*db, q, QString()))
            names << r.caption;
        return names;
    };
    auto history = [&](int uid) {
        LinkStore::THistoryQuery q;
        q.group = 0;
        q.objgr = 1;
        q.tfid = a;
        q.tskid = ca;
        q.uid = uid;
        QStringList names;
        for (const LinkStore::THistoryRow &r : LinkStore::historyRows(*db, q))
            names << r.cells[0];
        return names;
    };
    struct Case {
        int uid;
        QStringList links, history;
    };
    const Case cases[] = {
        {0, {"contact in A (f 00001.00002.00001.)", "contact in A1 (f 00001.00002.00001.00001.)",
             "secret contact in B (f 00001.00002.00002.)"},
         {"1. current task", "2. task in T", "1. secret task in S"}},
        {1, {"contact in A (f 00001.00002.00001.)", "contact in A1 (f 00001.00002.00001.00001.)"}, {"1. current task", "2. task in T"}},
        {2, {}, {}},
        {3, {}, {"1. secret task in S"}},
        {-1, {}, {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(links(c.uid), c.links) << "uid " << c.uid;
        EXPECT_EQ(history(c.uid), c.history) << "uid " << c.uid;
    }
}

} // namespace
