/*
 * Holds the repair entries and the teller for the whole process behind one mutex: add and
 * addOutcome go through append, and take empties the list.
 */
#include "RepairNotice.h"

#include <QMutex>
#include <utility>

namespace {
QMutex g_mutex;
QList<RepairNotice::Entry> g_entries;
std::function<void()> g_teller;
} // namespace

namespace RepairNotice {

namespace {
void append(const Entry &e)
{
    // Copied under the lock and called after its release: the mutex is not recursive, so a teller
    // that calls take would otherwise deadlock.
    std::function<void()> teller;
    {
        QMutexLocker lock(&g_mutex);
        g_entries.append(e);
        teller = g_teller;
    }
    if (teller)
        teller();
}
} // namespace

void add(int what, bool completed, const QString &detail) { append(Entry{what, completed, detail}); }

void addOutcome(int what, int outcome, const QString &detail)
{
    Entry e{what, false, detail};
    e.outcome = outcome;
    append(e);
}

QList<Entry> take()
{
    QMutexLocker lock(&g_mutex);
    return std::exchange(g_entries, {});
}

void setTeller(std::function<void()> teller)
{
    QMutexLocker lock(&g_mutex);
    g_teller = std::move(teller);
}

} // namespace RepairNotice
