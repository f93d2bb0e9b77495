#pragma once
// Analysis filter sets: text files of one group per line, "visible|title|icon|keepEmpty|n|n|objgr|order|condition",
// optionally followed by "|tree|" and "subtree|"; the built-in sets written when a file is missing.
#include <QString>
#include <QStringList>
#include <functional>

namespace FilterSetFile {

struct TLine {
    QString title;
    int icon = 0;
    int keepEmpty = 0;
    int field4 = 0, field5 = 0; // read, no effect
    int objgr = 0;
    QString order;
    QString condition;
    int tree = 0;
    int subtree = 0;
};

enum class TParse {
    Used,      // a visible line, every field read
    Hidden,    // field 0 is not exactly "1": not read further
    Malformed, // a visible line with a field missing or a number field that is no integer
};

// Takes a line apart. On Malformed, why names the field.
TParse parse(const QString &text, TLine &line, QString *why = nullptr);

// The sets the analysis reads: the calendar sets for days before today, today and after today, and the set
// of an analysis file (an .oadf report or the desktop set).
enum class TSet { CalendarBefore, CalendarToday, CalendarAfter, File };

// The built-in lines of a set; title(k) gives the k-th built-in title (0 .. kTitleCount - 1).
QStringList builtins(TSet set, const std::function<QString(int)> &title);
constexpr int kTitleCount = 16;

// vantrel_<n>.sfl (n 0..2) and vantrel_desktop.sfld in the program folder.
QString calendarSetPath(int n);
QString desktopSetPath();

// The lines of the set's file; when the file is missing the built-in lines, written into it. A file that
// cannot be read gives no lines, one that cannot be written is still used from memory; both are traced.
struct TLoad {
    QStringList lines;
    bool created = false;
    bool ok = true; // false when the file could not be read or written
};
TLoad load(const QString &path, TSet set, const std::function<QString(int)> &title,
           const std::function<void(const QString &)> &trace);

// The window's caption in file mode: the file's name less its last five characters and the date text in
// parentheses.
QString caption(const QString &filterSetFile, const QString &dateText);

} // namespace FilterSetFile
