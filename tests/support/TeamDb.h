#pragma once
// A database of its own on the test network server, with the program's schema, and sessions on it for the
// members of a team. Dropped when it goes.
#include "DbSession.h"

#include <QString>
#include <memory>

class TeamDb {
public:
    // False without a network server; failed says whether the run named one (the test fails then, else skips).
    bool open(const QString &prefix, bool *failed);
    ~TeamDb();
    // A new member's session on the database; null when it cannot be opened.
    std::unique_ptr<DbSession> member() const;
    const QString &name() const { return m_name; }

private:
    std::unique_ptr<DbSession> m_server;
    QString m_name;
};

// Opens db or leaves the test (skipped, or failed where the run names a server).
#define TEAM_DB_OR_LEAVE(db, prefix)                                                                                \
    do {                                                                                                            \
        bool failed_ = false;                                                                                       \
        if (!(db).open(prefix, &failed_)) {                                                                         \
            if (failed_)                                                                                            \
                FAIL() << "no network server on port " << TestEnv::networkPort();                                  \
            GTEST_SKIP() << "no network server";                                                                    \
        }                                                                                                           \
    } while (0)
