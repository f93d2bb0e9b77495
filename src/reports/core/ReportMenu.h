#pragma once
// The reports menu without widgets: the entries of a report folder tree in menu order with their group marks,
// the usage counter file and the entries of the most-used menu it gives, and the report style list.
#include <QString>
#include <QStringList>
#include <vector>

enum TReportKind { rkNone = 0, rkTemplate = 1, rkFolder = 2, rkChart = 3, rkAnalysis = 4 };

namespace ReportMenu {

// Images of ctrlImageList by kind.
int kindImage(int kind);
// The kind of a report file by its extension (any case): template, chart, analysis; rkNone for any other.
int fileKind(const QString &name);
// The number a name leads with, as a text-to-long conversion reads it from the start of the text before its
// first point (leading blanks and a sign allowed); 0 when no digit leads.
long leadingNumber(const QString &name);

struct TEntry {
    int kind = rkNone;
    QString caption;     // a folder's full name; a file's name less its last five characters
    QString path;        // full path (the button's hint); a folder's ends in "/"
    bool beginGroup = false;
    std::vector<TEntry> children; // a folder's entries
};

// The entries of a folder in menu order, sub-folders filled in full. A missing folder gives none; the tree is
// followed at most maxDepth folders deep (a link that loops back ends there).
std::vector<TEntry> folderEntries(const QString &folder, int maxDepth = 32);

// The most-used menu of the usage lines: the first 20 lines, those of report files only, with one group mark
// before the middle line of a list of 8 or more.
std::vector<TEntry> topEntries(const QStringList &usageLines);

// "vantrel_<group>.trl" beside the program.
QString usageFile(int group);
// Counts one use of path in the lines: the line of that path (exactly) gets its counter one lower, never below
// 0; a path not yet there is added at 99999999. A line of the path whose counter is not a number is repaired
// (counted as new). The lines are then sorted. Answers true when a damaged line was repaired.
bool countUse(QStringList &lines, const QString &path);
// Reads, counts and writes the usage file of a group (through a temporary file); false when it cannot be
// written.
bool countUseInFile(const QString &file, const QString &path, bool *repaired = nullptr);

// The locale's case-insensitive order of the menu keys and the usage lines.
void sortCaseInsensitive(QStringList &lines);

struct TStyle {
    QString path, caption;
};
// The styles of the lines of repstylus.ini over the style folder (ending in "/"): the file name before the first
// "|", the caption after it. A line whose file lies outside the style folder gives no style. No line at all (or
// none left) gives the single standard style "st.css" with the given caption, marked by defaulted.
std::vector<TStyle> styles(const QStringList &lines, const QString &styleFolder, const QString &standardCaption,
                           bool *defaulted = nullptr);
// True when the path lies inside the folder once both are resolved ("." and ".." and links); the folder itself
// counts as inside.
bool isInsideFolder(const QString &path, const QString &folder);

} // namespace ReportMenu
