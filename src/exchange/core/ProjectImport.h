#pragma once
// New tasks from an MS Project 2002 CSV file: the whole file is checked first (outline numbers, levels,
// priorities, predecessor references), then one task per row is written at the path of its outline number,
// with its status, result and priority, and its plain predecessors as links: one locked, recorded run whose
// rows turn live together at its end.
#include "OutlookImport.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class DbSession;

namespace ProjectImport {

// The columns of the file by their place in the names of line 1227.
enum TProjectCsvColumn {
    pcOutlineNumber = 0, pcOutlineLevel = 1, pcName = 2, pcStart = 3, pcFinish = 4, pcPercentComplete = 5,
    pcPriority = 6, pcPredecessors = 7, pcNotes = 10, pcDuration = 11, pcCost = 12
};
constexpr int kColumns = 13;

// The fields of a row at ";": a field that begins with a double quote runs to the first double quote followed
// by ";", doubled quotes inside made single. ok false when such a field is never closed.
QStringList splitRow(const QString &line, bool *ok = nullptr);

enum class Refusal {
    None,
    Columns,        // fewer than two lines, or the outline number, level or name column missing
    UnclosedQuote,
    OutlineNumber,  // not whole numbers of 1 to 99999 joined by points, or more than 30 levels
    Level,          // not a whole number equal to the outline number's depth
    Duplicate,      // the outline number stands on an earlier row too
    Priority,       // not a whole number
    Predecessor,    // a plain predecessor naming its own row
    Empty,          // no row with an outline number
};

struct Row {
    int line = 0;   // the line of the file, the header being 0
    int number = 0; // the row among the kept rows, from 1: the number predecessors name it by
    std::array<QString, kColumns> values;
    QString path;
    int level = 0;
    std::vector<int> predecessors; // the kept rows named as plain predecessors, each once
};

struct Plan {
    Refusal refusal = Refusal::None;
    int refusalLine = 0;  // the line of the file (1-based for the user)
    QString refusalValue;
    std::vector<Row> rows;
    int dataLines = 0;       // lines after the header
    int noOutlineNumber = 0; // rows dropped for an empty outline number
    int otherReferences = 0; // references of another link type or form
    int outOfRange = 0;      // plain references to row 0 or past the last kept row: no link
    int lowestPriority = 999999999, highestPriority = -1;
};

// Checks and reads the lines of a file by the column names of line 1227 and the link code of line 1231.
Plan read(const QStringList &lines, const QString &columnNames, const QString &linkCode);

// The column message: line 1229 with "%fd%" as ";", the first three names, line 1230 and line 1227.
QString columnMessage(const QString &line1229, const QString &line1230, const QString &line1227);

struct Summary : OutlookImport::Summary {
    int links = 0;
    int linksFailed = 0;
    int referencesNotTaken = 0; // other link types or forms, and rows dropped for no outline number
    int outOfRange = 0;
    int textsCut = 0;           // names and notes cut to their column's length
    bool notWritten = false;    // the tables could not be locked or the run recorded: nothing was written
    bool leftForRepair = false; // the rows could not all turn live now: the repair at the next start does it
};

// The priority entry of a value: the file's highest number gives the first entry, its lowest the last.
QString priorityOf(const QStringList &priorityIds, const QString &fallback, long long value, long long lowest,
                   long long highest);
// Status and result of a percent cell ("57%").
OutlookImport::StatusResult statusOfPercent(const OutlookWords::Catalogs &c, const QString &defaultStatus,
                                            const QString &defaultResult, const QString &cell);

// Writes the rows of a checked plan into the target folder (tasks, group 0), a folder of the import's own: a
// run cut short is undone by flagging it.
Summary write(DbSession &db, const Plan &plan, const OutlookImport::Target &to, const OutlookImport::Options &o);

} // namespace ProjectImport
