/*
 * Turns catalog entries into the forms that other code looks up or stores: tables indexed by
 * percent or sort number, packed status lines, and filters over a list of ids. The filter
 * functions work on parallel lists, where position i is one entry's id, caption and chosen flag.
 * composeFilter() writes the line that restoreFilter() reads back, and typeCondition() makes SQL
 * from the same choice.
 */
#include "CatalogTables.h"

#include "DbSession.h"
#include "SqlText.h"

#include <QRegularExpression>

int CatalogTables::progressPercent(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('?')))
        return -1;
    const int pc = name.indexOf(QLatin1Char('%'));
    if (pc < 0)
        return -1;
    bool ok = false;
    // Everything before the first percent sign must be a number: "50 % done" gives 50 and "about
    // 50%" gives -1. A number out of range is clamped, so "150%" counts as 100 and fits the table.
    const int n = name.left(pc).trimmed().toInt(&ok);
    if (!ok)
        return -1;
    return std::clamp(n, 0, 100);
}

std::array<QString, 101> CatalogTables::progressTable(const QList<TTypeEntry> &results)
{
    std::array<QString, 101> t;
    for (const TTypeEntry &e : results)
        if (const int n = progressPercent(e.name); n >= 0)
            t[size_t(n)] = e.id;
    return t;
}

QList<TTypeEntry> CatalogTables::taskResults(DbSession &db) { return CatalogStore::liveEntries(db, 0, 5); }

QString CatalogTables::statusLine(const TTypeEntry &e)
{
    // Nothing separates id and name, so the line can be taken apart again only if the id has
    // exactly 20 characters.
    return QString::number(e.iconC) + QLatin1Char('|') + e.id + e.name;
}

CatalogTables::TStatusLine CatalogTables::parseStatusLine(const QString &line)
{
    TStatusLine s;
    const int bar = line.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return s;
    s.icon = line.left(bar).toInt();
    s.id = line.mid(bar + 1, 20);
    // The name starts 21 characters after the bar's position: the bar itself and the 20 of the id.
    s.name = line.mid(bar + 21);
    return s;
}

QStringList CatalogTables::statusLines(DbSession &db, int objgr)
{
    QStringList out;
    for (const TTypeEntry &e : CatalogStore::liveEntries(db, objgr, 4))
        out << statusLine(e);
    return out;
}

std::array<QString, 100> CatalogTables::priorityTable(const QList<TTypeEntry> &priorities)
{
    std::array<QString, 100> t;
    // Sort numbers outside 0 to 99 have no slot and are left out.
    for (const TTypeEntry &e : priorities)
        if (e.sortOrder >= 0 && e.sortOrder < 100)
            t[size_t(e.sortOrder)] = e.id;
    return t;
}

void CatalogTables::boundNextActions(const QList<TTypeEntry> &actions, QString &ids, QString &names)
{
    ids.clear();
    names.clear();
    for (const TTypeEntry &e : actions)
        if (!e.potTypeId.isNull()) {
            // Each id ends with a comma and each name is quoted and ends with three bars, the last
            // one included, so both texts hold the entries in the same order.
            ids += e.id + QLatin1Char(',');
            names += QLatin1Char('\'') + e.name + QStringLiteral("'|||");
        }
}

bool CatalogTables::restoreFilter(const QString &line, const QStringList &ids, const QStringList &captions,
                                  const QString &prefix, const QString &allText, QList<bool> &chosen, QString &hint)
{
    chosen.clear();
    hint = prefix + QLatin1Char(' ');
    bool any = false;
    for (int i = 0; i < ids.size(); ++i) {
        // The comma in front ties the match to the start of an id, as composeFilter() writes them.
        // An empty id is excluded because the comma alone would match.
        const bool on = !ids[i].isEmpty() && line.contains(QLatin1Char(',') + ids[i]);
        chosen << on;
        if (on) {
            // value(i) gives an empty caption when the list is shorter than ids, where an index
            // would be out of range.
            hint += captions.value(i) + QStringLiteral(", ");
            any = true;
        }
    }
    if (any)
        hint.chop(2);
    else
        hint += allText;
    return any;
}

bool CatalogTables::composeFilter(const QStringList &ids, const QStringList &captions, const QList<bool> &chosen,
                                  const QString &prefix, const QString &allText, QString &line, QString &hint)
{
    line.clear();
    hint = prefix + QLatin1Char(' ');
    bool any = false;
    for (int i = 0; i < ids.size() && i < chosen.size(); ++i)
        if (chosen[i]) {
            hint += captions.value(i) + QStringLiteral(", ");
            line += QLatin1Char(',') + ids[i];
            any = true;
        }
    if (any)
        hint.chop(2);
    else
        hint += allText;
    return any;
}

QString CatalogTables::typeCondition(const QStringList &ids, const QList<bool> &chosen, const QString &column)
{
    QStringList terms;
    for (int i = 0; i < ids.size() && i < chosen.size(); ++i)
        if (chosen[i])
            terms << SqlText::sql(u"%1=%2", {SqlText::raw(column), ids[i]});
    // No choice means no restriction, hence the empty text. The parentheses are needed because
    // "and" binds tighter than "or"; without them the second term would escape the conditions
    // before it.
    return terms.isEmpty() ? QString() : QStringLiteral(" and (") + terms.join(QStringLiteral(" or ")) + QLatin1Char(')');
}
