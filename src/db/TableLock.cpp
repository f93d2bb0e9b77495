#include "TableLock.h"

#include "DbSession.h"

TableLock::TableLock(DbSession &db, const QStringList &tables) : m_db(db)
{
    QStringList parts;
    for (const QString &t : tables)
        parts << t + QStringLiteral(" WRITE");
    m_locked = m_db.Exec(QStringLiteral("LOCK TABLES ") + parts.join(QStringLiteral(", ")));
}

TableLock::~TableLock()
{
    try {
        release();
    } catch (...) {
        // A connection lost meanwhile has released the lock with it.
    }
}

void TableLock::release()
{
    if (!m_locked)
        return;
    m_locked = false;
    if (m_db.DBConnected)
        m_db.Exec(QStringLiteral("UNLOCK TABLES"));
}
