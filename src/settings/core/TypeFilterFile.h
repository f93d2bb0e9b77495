#pragma once
// The type-filter file vantrel.tfs: 60 lines, 11 type filters per object group and 5 folder-status filters.
// A line is empty (no filter) or holds "," and an id for each ticked item.
#include <QString>
#include <QStringList>

namespace TypeFilterFile {

constexpr int kLines = 60;
constexpr int kOldLines = 55;
constexpr int kSlotsPerGroup = 11;

QString fileName();

// Line of slot 0..10 of object group g; slot 0 is the object list, target group + 1 the link tabs,
// target group + 6 the history tabs.
constexpr int typeFilterLine(int group, int slot) { return kSlotsPerGroup * group + slot; }
constexpr int statusFilterLine(int group) { return kOldLines + group; }

// The 60 lines of a file's content: the older 55-line form gets five empty status lines, any other
// count is replaced by 60 empty lines.
QStringList normalize(const QStringList &lines);

bool isTicked(const QString &line, const QString &id);
QString join(const QStringList &ids);

bool save(const QString &path, const QStringList &lines);

} // namespace TypeFilterFile
