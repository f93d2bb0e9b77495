/*
 * Keeps the visited folders in fixed arrays filled from the front and lists the entry numbers on
 * either side of a position. THistory holds references, so a copy passed by value still changes
 * the caller's arrays and counters.
 */
#include "FolderHistory.h"

namespace FolderHistory {

bool recordVisit(THistory h, int group, const QString &tfid, const QString &caption)
{
    const int last = h.count - 1;
    // Only the last entry is compared: visiting A, B and A again records three entries.
    if (h.count > 0 && h.gr[size_t(last)] == group && h.tfid[size_t(last)] == tfid) {
        h.pos = h.count;
        return false;
    }
    if (h.count >= kMaxEntries) {
        // Moves each entry down one index, which drops the oldest and frees index 19.
        for (int i = 1; i < kMaxEntries; ++i) {
            h.gr[size_t(i - 1)] = h.gr[size_t(i)];
            h.tfid[size_t(i - 1)] = h.tfid[size_t(i)];
            h.caption[size_t(i - 1)] = h.caption[size_t(i)];
        }
        h.count = kMaxEntries;
    } else {
        ++h.count;
    }
    const size_t at = size_t(h.count - 1);
    h.gr[at] = group;
    h.tfid[at] = tfid;
    h.caption[at] = caption;
    h.pos = h.count;
    return true;
}

QList<int> backEntries(int pos)
{
    QList<int> out;
    // Position 3 gives 2, 1.
    for (int e = pos - 1; e >= 1; --e)
        out << e;
    return out;
}

QList<int> forwardEntries(int pos, int count)
{
    QList<int> out;
    for (int e = pos + 1; e <= count && e <= kMaxEntries; ++e)
        out << e;
    return out;
}

} // namespace FolderHistory
