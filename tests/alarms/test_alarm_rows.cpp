// Alarm rows: the key of an alarm-list row and marking an alarm seen.
#include "AlarmRows.h"
#include "DbSession.h"
#include "ShellFixture.h"
#include "SqlText.h"

#include <gtest/gtest.h>

TEST(AlarmRows, KeysAndMarkingSeen)
{
    const QString tf = "20240101000000000001", tsk = "20240101000000000002";
    struct Case {
        QString text;
        bool ok;
        int objgr, number;
    } cases[] = {
        {tf + tsk + "0-3", true, 0, 3},
        {tf + tsk + "4-12", true, 4, 12},
        {tf + tsk + "4", false, 0, 0},
        {tf + tsk + "x-1", false, 0, 0},
        {tf + tsk + "1-", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case &c : cases) {
        AlarmRows::Key k;
        ASSERT_EQ(AlarmRows::parseKey(c.text, k), c.ok) << c.text.toStdString();
        if (!c.ok)
            continue;
        EXPECT_EQ(k.tfid, tf);
        EXPECT_EQ(k.tskid, tsk);
        EXPECT_EQ(k.objgr, c.objgr);
        EXPECT_EQ(k.number, c.number);
    }

    auto db = ShellFixture::schemaSession();
    for (int taid : {3, 4})
        ASSERT_TRUE(db->Exec(SqlText::sql(u"insert into task_alarms (objgr,tskid,grid,uid,taid,taviewed) values "
                                           u"(0,%1,0,0,%2,0)",
                                           {tsk, taid})));
    AlarmRows::Key k;
    ASSERT_TRUE(AlarmRows::parseKey(tf + tsk + "0-3", k));
    ASSERT_TRUE(AlarmRows::markViewed(*db, k, "20240305140709"));
    EXPECT_EQ(db->QueryString("select group_concat(concat(taid,':',taviewed,':',ifnull(talastmodifyed,'-')) order by "
                              "taid) from task_alarms"),
              "3:1:20240305140709,4:0:-");
}
