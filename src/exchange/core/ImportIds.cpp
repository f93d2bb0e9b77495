/*
 * Hands out digit ids that repeat neither within an import nor, through AgainstTable, among the
 * ids already stored. Both unique() methods count a taken id up with countUp() until it is free,
 * then remember it; AgainstTable reads a second's stored ids on first need and keeps them.
 */
#include "ImportIds.h"

namespace ImportIds {

namespace {

constexpr int kTimeDigits = 16;

bool digitsOnly(const QString &s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return !s.isEmpty();
}

// The first kTimeDigits digits counted up by one; false when they are all nines.
bool countUp(QString &id)
{
    // A nine turns to zero and carries left, and the digits after the sixteenth stay:
    // 2024010112000019 followed by 0001 becomes 2024010112000020 followed by 0001.
    for (int i = kTimeDigits - 1; i >= 0; --i) {
        if (id[i] != u'9') {
            id[i] = QChar(id[i].unicode() + 1);
            return true;
        }
        id[i] = u'0';
    }
    return false;
}

} // namespace

QString unique(const QString &id, QSet<QString> &taken)
{
    QString r = id;
    if (r.size() > kTimeDigits && digitsOnly(r)) {
        while (taken.contains(r))
            if (!countUp(r))
                break;
    }
    taken.insert(r);
    return r;
}

bool AgainstTable::taken(const QString &id, bool *ok)
{
    if (m_taken.contains(id))
        return true;
    const QString second = id.left(14);
    auto it = m_seconds.find(second);
    if (it == m_seconds.end()) {
        bool read = false;
        QSet<QString> stored = m_stored(second, &read);
        if (!read) {
            *ok = false;
            // Nothing is cached here, so the next id of that second reads again.
            return false;
        }
        it = m_seconds.insert(second, std::move(stored));
    }
    return it->contains(id);
}

QString AgainstTable::unique(const QString &id)
{
    QString r = id;
    bool ok = true;
    if (r.size() > kTimeDigits && digitsOnly(r)) {
        while (taken(r, &ok) && ok)
            if (!countUp(r))
                break;
    }
    if (!ok) // the statement that stores it will fail as the read did
        while (m_taken.contains(r) && countUp(r)) {
        }
    m_taken.insert(r);
    return r;
}

} // namespace ImportIds
