#pragma once
// The standard folder filters of an object group: the file vantrel_<g>.sff beside the program, one filter a line
// as name|locked|mask|condition, with the built-in set written when the file is missing.
#include <QString>
#include <QStringList>
#include <functional>

namespace StdFilters {

// Bits of the mask: the other list filters that stay usable while the filter is chosen.
enum MaskBit : int { kStatusBit = 1, kTypeBit = 2, kPerformerBit = 4, kWorkPeriodBit = 8 };
constexpr int kAllBits = 65535;

struct TFilter {
    QString name;
    int locked = 0;
    int mask = 0;
    QString condition;
};

// A line read leniently: a number field counts only when a "|" follows it, and reads its leading blanks, sign and
// digits (0 for none); the condition is what remains and may hold "|".
TFilter parse(const QString &line);
// The line of a filter; line breaks of the condition become blanks.
QString line(const TFilter &f);
// The leading integer of a field as the line's numbers are read.
int leadingInt(const QString &field);
// False for a blank line; a line without any "|" is a filter with an empty name and the line as condition.
bool readable(const QString &line);
// True when a name cannot stand in a line (it holds the field separator or a line break).
bool nameRefused(const QString &name);

// vantrel_<group>.sff in the program folder.
QString filePath(int group);

// The built-in lines of a group (locked 0, mask 65535), their names from names(k) for the k-th built-in filter
// of all groups (0 to 9, in group order).
QStringList builtins(int group, const std::function<QString(int)> &names);
constexpr int kBuiltinCount = 10;

// The readable lines of a file; false when it cannot be opened. Each skipped line is traced.
bool read(const QString &path, QStringList &lines, const std::function<void(const QString &)> &trace);
// The lines written through a temporary file and a rename; false when the file could not be written.
bool write(const QString &path, const QStringList &lines);

// The group's filters: read from its file, or the built-in set written when the file is missing.
QStringList load(int group, const std::function<QString(int)> &names, const std::function<void(const QString &)> &trace);

} // namespace StdFilters
