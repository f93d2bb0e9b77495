#pragma once
// The MS Outlook 2002 tasks and calendar files as the program writes them: one line per object of the object
// list's statement, the rows under collapsed parents left out as the list leaves them out.
#include "OutlookWords.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class DbSession;
class TMySQLQuery;

namespace OutlookExport {

struct Options {
    OutlookWords::Words words;
    OutlookWords::Catalogs catalogs;
    int pathAlign = 2;       // digits per level of the task number
    QString header;          // the header language line
};

struct Result {
    bool queryFailed = false; // the list statement failed: the file holds the header alone
    int rows = 0;             // object lines written
    int unencodable = 0;      // characters written as "?"
};

// The subject that names a task in both files and in the update: "01.12. Offer (3. Clients)".
QString subject(const QString &tskpath, const QString &name, const QString &tfpath, const QString &tfname, int width);
// The folder number and name: "3. Clients" (" Clients" for the top ordinary folder).
QString folderText(const QString &tfpath, const QString &tfname);

// The short date format of the locale with its year in four digits, so that a date read back stays in its
// century.
QString fileDateFormat();
// A stored date ("yyyy-mm-dd") in that form; "" for an empty value.
QString shortDate(const QString &stored);
// A stored time ("hh:mm:ss") as hours and minutes with the locale's separator and ":00" seconds.
QString shortTime(const QString &stored);
// Duration times hours per unit times 60, truncated.
long long workMinutes(double duration, double hoursPerUnit);
// A number in the general form: up to 15 significant digits, the locale's decimal separator.
QString generalNumber(double v);

// The completion fraction of a task row.
QString completeFraction(const OutlookWords::Catalogs &c, const QString &statusId, const QString &resultId,
                         const QString &resultName);
QString statusWord(const OutlookWords::Words &w, const OutlookWords::Catalogs &c, const QString &statusId);

// Leaves out the descendants of a collapsed row, as the object list does.
class CollapsedRows {
public:
    // True when the row is written.
    bool take(const QString &tskpath, const QString &tfid, bool hasChildren, bool expanded);

private:
    bool m_skipping = false;
    QString m_path, m_tfid;
};

// The lines of each file: the header, then one line per written row of the statement.
QStringList taskLines(DbSession &db, const QString &listSql, const Options &o, Result &r);
QStringList calendarLines(DbSession &db, const QString &listSql, const Options &o, Result &r);

// The linked organisational units and contacts of a task: "Petrov (1.2./3. Staff/Оргзвенья);...".
QString linksText(DbSession &db, const QString &tfid, const QString &tskid);
// The same for many tasks (folder, object) in a few statements, by "<tfid>/<tskid>"; tasks without links are
// not in it.
QHash<QString, QString> linksTexts(DbSession &db, const std::vector<std::pair<QString, QString>> &tasks);

// The file name the save dialog proposes: the language line with "%Folder%" and "%TimeStamp%" filled, and
// ".csv". A folder name is the user's text: no "/", no backslash and no ".." are left in the name, so it stays a name
// in the dialog's folder.
QString proposedFileName(const QString &line, const QString &folderName, const QString &stamp);

// Characters of the lines that Windows-1251 cannot hold.
int unencodableCharacters(const QStringList &lines);

} // namespace OutlookExport
