#include "RepairNotice.h"

#include <QMutex>
#include <utility>

namespace {
QMutex g_mutex;
QList<RepairNotice::Entry> g_entries;
} // namespace

namespace RepairNotice {

void add(int what, bool completed, const QString &detail)
{
    QMutexLocker lock(&g_mutex);
    g_entries.append(Entry{what, completed, detail});
}

QList<Entry> take()
{
    QMutexLocker lock(&g_mutex);
    return std::exchange(g_entries, {});
}

} // namespace RepairNotice
