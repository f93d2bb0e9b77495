#include "RepairNotice.h"

#include <QMutex>
#include <utility>

namespace {
QMutex g_mutex;
QList<RepairNotice::Entry> g_entries;
std::function<void()> g_teller;
} // namespace

namespace RepairNotice {

void add(int what, bool completed, const QString &detail)
{
    std::function<void()> teller;
    {
        QMutexLocker lock(&g_mutex);
        g_entries.append(Entry{what, completed, detail});
        teller = g_teller;
    }
    if (teller)
        teller();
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
