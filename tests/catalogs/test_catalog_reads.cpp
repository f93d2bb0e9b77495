// Catalog reads: the live entries of a type group in their order, and type names.
#include "BuiltinIds.h"
#include "CatalogReads.h"
#include "DbSession.h"
#include "ShellFixture.h"

#include <gtest/gtest.h>

TEST(CatalogReads, LiveEntriesInTheirOrderAndNames)
{
    auto db = ShellFixture::schemaSession();
    const QList<CatalogReads::TypeEntry> folders = CatalogReads::liveTypes(*db, 0, CatalogReads::FolderTypes);
    QStringList ids;
    for (const auto &e : folders)
        ids << e.id;
    ASSERT_GE(ids.size(), 3);
    EXPECT_EQ(ids.mid(0, 3), QStringList({"20051101000100000001", "20051101000100000002", "20010113020707192001"}));
    EXPECT_EQ(folders[0].name, QString::fromUtf8("Папка"));
    EXPECT_EQ(folders[0].iconC, 643);
    EXPECT_EQ(folders[0].iconO, 646);

    // A deleted entry and the entries of another group are left out.
    db->ExecSQL("update task_types set typedeleted=1 where typeid='20051101000100000002'");
    const QList<CatalogReads::TypeEntry> live = CatalogReads::liveTypes(*db, 0, CatalogReads::FolderTypes);
    for (const auto &e : live)
        EXPECT_NE(e.id, "20051101000100000002");
    EXPECT_EQ(live.size(), folders.size() - 1);

    // The built-in statuses of every group have their names; a missing or hostile id has none.
    for (int g = 0; g < 5; ++g)
        EXPECT_FALSE(CatalogReads::typeName(*db, g, CatalogReads::ObjectStatuses, BuiltinIds::kGroupStatuses[g].execution)
                         .isEmpty())
            << g;
    EXPECT_TRUE(CatalogReads::typeName(*db, 0, CatalogReads::ObjectStatuses, "x' or '1'='1").isEmpty());
    EXPECT_TRUE(CatalogReads::typeName(*db, 1, CatalogReads::ObjectStatuses, BuiltinIds::kGroupStatuses[0].execution)
                    .isEmpty());
}
