#pragma once
// A database with the program's schema and seed rows for the shell tests.
#include "DbSession.h"

#include <QString>
#include <memory>

namespace ShellFixture {

// A session on a new database holding the tables and seed rows of src/db/schema/db.sql.
std::unique_ptr<DbSession> schemaSession();

// A live folder of group objgr (a folder type of the group, the given status) with the given id.
void addFolder(DbSession &db, int objgr, const QString &id, const QString &path, const QString &status = QString(),
               int expanded = 0, int deleted = 0);
// A rights row of user uid (group 0) on folder tfid, with all five bits as given.
void addRights(DbSession &db, int objgr, const QString &tfid, int uid, int bits = 31, int deleted = 0);

} // namespace ShellFixture
