#pragma once
// New tasks from MS Outlook 2002 tasks and calendar files: one task at the first level of the import's folder
// per row with a subject, and an alarm for a row whose reminder is on.
#include "ColumnLimit.h"
#include "OutlookCsv.h"
#include "OutlookWords.h"
#include "SqlText.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <functional>

class DbSession;

namespace OutlookImport {

// The most objects one import makes: the largest number a path segment holds.
constexpr int kMaxRows = 99999;

struct Target {
    int objgr = 0;
    QString tfid, tfpath;
    int uid = 0, grid = 0;
    std::array<QString, 10> defaults; // the user's default catalog entries by type group - 1
};

struct Options {
    OutlookWords::Words words;
    OutlookWords::Catalogs catalogs;
    QChar decimalSeparator = u'.';
    std::function<QString(int)> makeId; // the record id of the n-th object
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    int batchRows = 500; // new tasks sent in one statement by the file imports
};

struct Summary {
    int rowsRead = 0;
    int written = 0;
    int noSubject = 0;
    int badDates = 0;      // non-empty dates that could not be read, written as NULL
    int badTimes = 0;      // non-empty times that could not be read, written as NULL
    int alarms = 0;
    int remindersDropped = 0; // reminders on without a readable date or time
    int failed = 0;        // rows whose task could not be written
    int textsCut = 0;      // texts longer than their column, stored cut to its length
    int twoDigitYears = 0; // dates read whose year had two digits, placed within 50 years of today
    bool stoppedAtLimit = false;
    bool folderGone = false; // the import's folder was deleted by another user meanwhile: nothing was written
};


// The lengths of the text columns a new or updated task takes from a file.
struct TextLimits {
    ColumnLimit::Limit name, comment, alarmMessage;
    static TextLimits read(DbSession &db);
};

// The status and result of a completion percentage and a status word.
struct StatusResult {
    QString status, result;
};
StatusResult statusOf(const OutlookWords::Words &w, const OutlookWords::Catalogs &c, const QString &defaultStatus,
                      const QString &defaultResult, bool hasFraction, int percent, const QString &statusWord);
// The result entry nearest to percent, walking the list as given; empty when none is taken.
QString nearestResult(const std::vector<std::pair<QString, QString>> &results, int percent);

// The values of a new task, as they go into its statement.
struct TaskValues {
    QString name, comment, priority, status, result;
    SqlText::Arg pdateb = SqlText::raw(QStringLiteral("NULL")), ptimeb = SqlText::raw(QStringLiteral("NULL"));
    SqlText::Arg pdatee = SqlText::raw(QStringLiteral("NULL")), ptimee = SqlText::raw(QStringLiteral("NULL"));
    SqlText::Arg fdatee = SqlText::raw(QStringLiteral("NULL"));
    double pduration = 0, fduration = 0, pcost = 0;
};
// Cuts the name and comment to their columns, counting each text cut.
void cutTexts(TaskValues &v, const TextLimits &l, Summary &s);

// One task_tasks row of the target folder at path, its level that of the path.
bool insertTask(DbSession &db, const Target &to, const QString &id, const QString &path, const TaskValues &v,
                const QString &stamp);
// Marks the live object at parentPath of the target folder as having children and open.
bool markParent(DbSession &db, const Target &to, const QString &parentPath, const QString &stamp);
// The values of a row of a tasks file (name left empty).
TaskValues tasksFileValues(const OutlookCsv::Row &row, const Target &to, const Options &o, Summary &s);
// Writes the n-th task of the target folder with its alarm when the row's reminder is on; false when the task
// row could not be written.
bool writeTask(DbSession &db, const Target &to, const Options &o, const OutlookCsv::Row &row, int n,
               const TaskValues &v, bool calendar, Summary &s);

// A row of a file that becomes a new task.
struct NewRow {
    const OutlookCsv::Row *row = nullptr;
    QString id;
    TaskValues v;
    QString stamp;
};
// Writes the rows as the next first-level tasks of the target folder (numbered after the s.written before
// them), with their alarms, a batch per statement. The caller holds the locks of task_tasks and task_alarms.
void writeRows(DbSession &db, const Target &to, const Options &o, bool calendar, const std::vector<NewRow> &rows,
               const TextLimits &limits, Summary &s);

// Writes the rows of a tasks file (columns by the names of line 1242) into the target folder.
// The import's folder read by its id under the import's lock of task_folders: to.tfpath becomes its path now
// (another user may have moved it). False when it is deleted or gone (*gone) or the read failed.
bool targetNow(DbSession &db, Target &to, bool *gone);

Summary importTasks(DbSession &db, const OutlookCsv::Table &t, const Target &to, const Options &o);
// Writes the rows of a calendar file (columns by the names of line 1252).
Summary importCalendar(DbSession &db, const OutlookCsv::Table &t, const Target &to, const Options &o);

} // namespace OutlookImport
