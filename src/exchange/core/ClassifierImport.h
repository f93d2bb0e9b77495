#pragma once
// New objects from a classifier text file: a title line naming the classifier, then lines whose first word is
// a dotted code, each made an object at the level of its code, with the comment block that may follow it.
#include "OutlookImport.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class DbSession;

namespace ClassifierImport {

struct Entry {
    int line = 0; // 0-based line of the file
    QString code, path, name, comment;
};

enum class Refusal { None, Title, Empty };

struct Plan {
    Refusal refusal = Refusal::None;
    QString name;           // the classifier's name, from the title line
    std::vector<Entry> entries;
    int linesRead = 0;      // lines after the title
    int badCodes = 0;       // coded lines whose code is not digits and points, or too deep
    int duplicates = 0;     // coded lines whose code stands on an earlier line too
};

// The name of a title line "§  классификатор:Name:..."; nothing when the line has another form.
std::optional<QString> titleName(const QString &line);

// Reads the lines of a classifier file: entries in file order, each code once.
Plan read(const QStringList &lines);

struct Summary {
    int written = 0;
    int failed = 0;
    int textsCut = 0;           // names and comments cut to their column's length
    bool notWritten = false;    // the tables could not be locked or the run recorded: nothing was written
    bool folderGone = false;    // the import's folder was deleted by another user meanwhile (notWritten)
    bool leftForRepair = false; // the rows could not all turn live now: the repair at the next start does it
};

// Writes the entries into the target folder, in the target's object group, a folder of the import's own: one
// locked, recorded run whose rows turn live together at its end; a run cut short is undone by flagging the
// folder.
Summary write(DbSession &db, const Plan &plan, const OutlookImport::Target &to, const OutlookImport::Options &o);

} // namespace ClassifierImport
