// View options of a user over task_settings: the row copied from the group's defaults, the panes and the last
// folder read and written.
#include "DbSession.h"
#include "ShellFixture.h"
#include "ViewOptions.h"

#include <gtest/gtest.h>

TEST(ViewOptions, NewUserGetsTheDefaultsAndKeepsHisOwnChanges)
{
    auto db = ShellFixture::schemaSession();
    TUserScope user{1, 0, 7};
    user.settingsUserId = "0007";
    auto rows = [&] { return db->QueryInt("select count(*) from task_settings where userid='0007'"); };

    ASSERT_EQ(rows(), 0);
    EXPECT_FALSE(ViewOptions::readPanes(*db, user).found);
    ViewOptions::ensureUserRow(*db, user);
    ViewOptions::ensureUserRow(*db, user); // a second call adds nothing
    EXPECT_EQ(rows(), 1);
    ViewOptions::PaneOptions o = ViewOptions::readPanes(*db, user);
    ASSERT_TRUE(o.found);
    EXPECT_EQ(o.lastFolder, "20051101010000000003"); // the default of group 1
    EXPECT_TRUE(o.folderProperties);
    EXPECT_TRUE(o.objectProperties);
    EXPECT_EQ(db->QueryString("select astype1 from task_settings where objgr=1 and userid='0007'"),
              "20000525020707192001");

    ASSERT_TRUE(ViewOptions::setLastFolder(*db, user, "20240101000000000001"));
    ASSERT_TRUE(ViewOptions::setFolderPropertiesShown(*db, user, false));
    ASSERT_TRUE(ViewOptions::setObjectPropertiesShown(*db, user, true));
    o = ViewOptions::readPanes(*db, user);
    EXPECT_EQ(o.lastFolder, "20240101000000000001");
    EXPECT_FALSE(o.folderProperties);
    EXPECT_TRUE(o.objectProperties);

    // Another user's and another group's rows stay as they were; a missing pane value reads as open.
    const TUserScope admin{1, 0, 0};
    EXPECT_EQ(ViewOptions::readPanes(*db, admin).lastFolder, "20051101010000000003");
    EXPECT_TRUE(ViewOptions::readPanes(*db, admin).folderProperties);
    db->ExecSQL("update task_settings set bTFShowProperties=NULL where userid='0007'");
    EXPECT_TRUE(ViewOptions::readPanes(*db, user).folderProperties);

    // A value is pasted as a value.
    ASSERT_TRUE(ViewOptions::setLastFolder(*db, user, "x' or '1'='1"));
    EXPECT_EQ(ViewOptions::readPanes(*db, admin).lastFolder, "20051101010000000003");
}
