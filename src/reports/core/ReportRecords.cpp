/*
 * Fills and searches the attribute records and sums of a report; rows must arrive ordered by type
 * id within a group, as add compares each row only with the one before it.
 */
#include "ReportRecords.h"

void TRepAttrList::clear()
{
    m_records.clear();
    m_byName.clear();
    m_lastTypeId.clear();
    m_haveLast = false;
}

const TRepAttrRecord *TRepAttrList::find(const QString &typeName) const
{
    const auto it = m_byName.constFind(typeName);
    // The pointer holds only until the next add or clear, which may move or destroy the records.
    return it == m_byName.constEnd() ? nullptr : &m_records[size_t(*it)];
}

void TRepAttrList::add(const QString &typeId, const QString &typeName, const QString &iconText, const QString &value,
                       bool newGroup)
{
    if (newGroup)
        m_haveLast = false;
    if (m_haveLast && typeId == m_lastTypeId && !m_records.empty()) {
        m_records.back().Values << value;
        return;
    }
    TRepAttrRecord r;
    r.TypeName = typeName;
    r.Level = typeName.startsWith(QLatin1String(" - ")) ? 2 : 1;
    r.IconText = iconText;
    r.Values << value;
    m_records.push_back(std::move(r));
    // A name repeated under another type id gets its own record, but find keeps returning the
    // first.
    if (!m_byName.contains(typeName))
        m_byName.insert(typeName, int(m_records.size() - 1));
    m_lastTypeId = typeId;
    m_haveLast = true;
}

void TRepSumList::clear()
{
    m_keys.clear();
    m_totals.clear();
}

bool TRepSumList::add(const QString &key, const QString &typeName, double value)
{
    if (m_keys.contains(key))
        return false;
    m_keys.insert(key);
    // The value as two decimals, as the sums are written.
    const double rounded = QString::number(value, 'f', 2).toDouble();
    // Rounding comes before summing: 0.333 three times totals 0.99, not 1.00.
    m_totals[typeName] += rounded;
    return true;
}
