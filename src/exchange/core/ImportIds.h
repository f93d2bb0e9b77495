#pragma once
// Record ids of one import kept apart: ids made in one quick run repeat once the running counter passes its
// last four digits within one hundredth of a second; and another user's add, copy or import in the same second
// may have stored the same id.
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>

namespace ImportIds {

// The id, or when it is taken already the next one above it that is free (its first sixteen digits, the time
// to the hundredth, counted up); the result is added to taken. An id that is not all digits is kept as it is.
QString unique(const QString &id, QSet<QString> &taken);

// The stored ids of a group that begin with a second's stamp (yyyymmddhhnnss); ok false when the read failed.
using StoredOfSecond = std::function<QSet<QString>(const QString &second, bool *ok)>;

// Ids unique within the import and against the stored ids, each second's stored ids read once. Asked under the
// import's lock of task_tasks, so that no other user stores one between the check and the insert.
class AgainstTable {
public:
    explicit AgainstTable(StoredOfSecond stored) : m_stored(std::move(stored)) {}
    // As unique(), also past the stored ids (only past this import's own when they could not be read).
    QString unique(const QString &id);

private:
    bool taken(const QString &id, bool *ok);
    StoredOfSecond m_stored;
    QSet<QString> m_taken;
    QHash<QString, QSet<QString>> m_seconds;
};

} // namespace ImportIds
