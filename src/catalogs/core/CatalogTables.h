#pragma once
// Tables derived from catalogs: the progress table of task results, the status lines of the alarms page,
// the priorities by sort order, the next actions bound to a type, and the state of a type or status filter.
#include "CatalogStore.h"

#include <QStringList>
#include <array>

class DbSession;

namespace CatalogTables {

// The percentage a result name stands for (0..100), or -1 when the name names none: empty, starting with "?",
// without "%" or without a whole number before its first "%".
int progressPercent(const QString &name);
// Entry n: the id of the last result (by sort order) whose name gives n.
std::array<QString, 101> progressTable(const QList<TTypeEntry> &results);
// The task results of group 0 as the progress table reads them.
QList<TTypeEntry> taskResults(DbSession &db);

// A status line: the closed icon, "|", the id, the name.
QString statusLine(const TTypeEntry &e);
struct TStatusLine {
    int icon = 0;
    QString id, name;
};
TStatusLine parseStatusLine(const QString &line);
// The status lines of object group g.
QStringList statusLines(DbSession &db, int objgr);

// Entry n: the id of the priority of sort order n (0..99); a later entry of the same order replaces one before.
std::array<QString, 100> priorityTable(const QList<TTypeEntry> &priorities);

// The bound next actions: their ids each followed by ",", and "'name'|||" for each.
void boundNextActions(const QList<TTypeEntry> &actions, QString &ids, QString &names);

// A filter's state from its line: which of the ids are chosen, and the hint of its button. Answers whether
// any entry is chosen.
bool restoreFilter(const QString &line, const QStringList &ids, const QStringList &captions, const QString &prefix,
                   const QString &allText, QList<bool> &chosen, QString &hint);
// The line and hint of the chosen entries (in menu order); answers whether any is chosen.
bool composeFilter(const QStringList &ids, const QStringList &captions, const QList<bool> &chosen,
                   const QString &prefix, const QString &allText, QString &line, QString &hint);

// The type condition of a list under a type filter: " and (<column>='id' or ...)" over the chosen ids, empty
// when none is chosen. column is program-made ("tsktypeid", "ttsk.tsktypeid").
QString typeCondition(const QStringList &ids, const QList<bool> &chosen, const QString &column);

} // namespace CatalogTables
