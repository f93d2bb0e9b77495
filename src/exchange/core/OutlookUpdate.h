#pragma once
// Tasks updated from an MS Outlook 2002 tasks file: each row finds the task its subject names by task and
// folder number; the statuses' ranks decide which side wins, and rows that name no task become new tasks.
#include "OutlookImport.h"

#include <QDate>

#include <functional>
#include <vector>

namespace OutlookUpdate {

// The parts of an Outlook task subject "01.12. Offer (3. Clients)"; ok false when the subject has another form.
struct Subject {
    bool ok = false;
    QString taskNumber, folderNumber, name, folderName;
};
Subject splitSubject(const QString &subject);
// The split as one text: task number, "|", folder number, "|", name, "%fname%", folder name; empty when the
// subject has another form.
QString parseSubject(const QString &subject);

// Ranks of the five built-in statuses in rising order; another status ranks -1 in a row and 5 in a task.
int rowRank(const OutlookWords::Catalogs &c, const QString &status);
int taskRank(const OutlookWords::Catalogs &c, const QString &status);

enum class Answer { Yes, No, YesToAll, NoToAll, Cancel };
// The values a row can change in a task, in the order a question names them.
enum class Field { Priority, Result, Name, Comment, PlanBegin, PlanEnd, PlanHours, FactHours, PlanCost, FactCost, Status };
constexpr int kFields = 11;
// The planned dates a question compares, the row's and the task's (null: none).
struct Dates {
    QDate rowBegin, taskBegin, rowEnd, taskEnd;
};
// Asked about one task: the row's name, the task's name, the values in which they differ and the planned dates.
using Ask = std::function<Answer(const QString &rowName, const QString &taskName, const std::vector<Field> &differs,
                                 const Dates &dates)>;

struct Summary : OutlookImport::Summary {
    int updated = 0;
    int noEditRight = 0;   // tasks it would change in folders where the user lacks the edit right
    bool locked = true;    // false: the tables could not be locked and nothing was written
    int unchanged = 0;     // matched rows whose values equal the task's
    int keptByStatus = 0;  // matched rows whose status ranks below the task's
    int declined = 0;      // rows the user chose not to take
    int deletedSkipped = 0;
    int keptUnread = 0;    // cells of matched rows that could not be read (dates, hours): the task keeps its value
    bool cancelled = false;
};

// The moments of a run at which a test can cut it short, as a kill would (the tables stay as they are then).
enum class Step { RecordWritten, BatchWritten, TasksWritten, NewRowsWritten, MarkedDone };
using CutAt = std::function<bool(Step)>;

// Walks the rows of a tasks file: updates matched tasks, writes the others into newTasks (numbered from 1).
// Every decision (and question) comes first; then one locked run writes its record with the old values of the
// tasks it changes, the changes a batch of rows per statement, the new tasks, and drops the record. newTasks.uid
// and grid name the user whose edit right each changed task's folder must grant.
Summary update(DbSession &db, const OutlookCsv::Table &t, const OutlookImport::Target &newTasks,
               const OutlookImport::Options &o, const Ask &ask, const CutAt &cutAt = {});

// The record of a run cut short: a run that had written all it changes is completed (the record dropped), any
// other is undone (the tasks get their old values back, its new tasks and their alarms are removed). 1 when a
// record was repaired, 0 without one, -1 when it could not be repaired or the tables not locked.
int repairInterrupted(DbSession &db);

} // namespace OutlookUpdate
