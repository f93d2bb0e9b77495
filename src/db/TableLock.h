#pragma once
// LOCK TABLES ... WRITE on a session for the life of the object; UNLOCK TABLES when it ends. While the lock
// is held the session may use only the locked tables, and every other connection waits for them.
#include <QStringList>

class DbSession;

class TableLock {
public:
    TableLock(DbSession &db, const QStringList &tables);
    ~TableLock();
    TableLock(const TableLock &) = delete;
    TableLock &operator=(const TableLock &) = delete;

    bool locked() const { return m_locked; }
    explicit operator bool() const { return m_locked; }
    void release();

private:
    DbSession &m_db;
    bool m_locked = false;
};
