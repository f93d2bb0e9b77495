#pragma once
// The record of a running file import and its repair. An import writes its rows flagged deleted into the
// folder made for it, under the lock of the tables it writes; once every row is in, the record says the rows
// are turning live and they turn live together, a table a statement, the folder's objects last. A repair (at
// the next start, or before the next import of the kind) completes a run that had begun turning live and
// undoes one that had not: its rows stay flagged and its folder is flagged with them. Every step may run again
// after it was cut short itself.
#include "DiskSpace.h"
#include "ImportIds.h"
#include "OutlookImport.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class DbSession;

namespace ImportRecord {

struct Kind {
    int objid = 0;          // of the record's row: task_properties objgr 1000
    QString name;           // in the repair's trace line
    QStringList dependents; // task_plink, task_alarms: rows of the folder's objects written flagged as well
    int notice = -1;        // the language line naming it in the start's box of repairs
};
const Kind &projectImport();
const Kind &classifierImport();
const Kind &outlookImport(); // the MS Outlook tasks and calendar imports
// Every kind, in the order the repair at start takes them.
QList<const Kind *> kinds();

// The tables an import of the kind writes, the record's own included: the lock its run and its repair hold.
QStringList tables(const Kind &k);

struct Fields {
    bool live = false; // the rows are turning live (set before those statements)
    int objgr = 0;
    QString tfid, tfpath; // the import's folder
    QString stamp;
};

bool write(DbSession &db, const Kind &k, const Fields &f);
bool markLive(DbSession &db, const Kind &k, Fields &f);
bool drop(DbSession &db, const Kind &k);
// found false without a record; false when the read failed. An unreadable record leaves tfid empty.
bool read(DbSession &db, const Kind &k, Fields &f, bool *found);
// The flagged rows of the folder turn live, the dependents before the objects.
bool finish(DbSession &db, const Kind &k, const Fields &f);
// The folder is flagged; its rows stay flagged.
bool undo(DbSession &db, const Fields &f);

// Completes or undoes the kind's record under the caller's lock: 1 when one was repaired, 0 without one, -1
// when one is there and could not be repaired. The trace says which import was completed or undone.
int repairLocked(DbSession &db, const Kind &k);
// Every kind's record, each under its lock, as the start-up runs it; the records repaired.
int repairInterrupted(DbSession &db);

// One import's run under the caller's lock of tables(k).
class Run {
public:
    enum class End { Finished, Undone, Left };
    Run(DbSession &db, const Kind &k, const OutlookImport::Target &to, const QString &stamp);
    // Repairs a record the kind left, then writes this run's; false when nothing may be written. From here to
    // the end the disk of the embedded server is watched.
    bool begin();
    // The rows turn live and the record goes. Undone: the record could not be marked, and the run was undone;
    // Left: a later step failed, and the repair at the next start completes it. A disk that filled undoes it.
    End end();
    // The disk was full before the run or became so during it.
    bool diskFull() const { return m_diskFull; }

private:
    DbSession &m_db;
    const Kind &m_kind;
    Fields m_f;
    std::unique_ptr<DiskSpace::TWatch> m_watch;
    bool m_diskFull = false;
};

// The statement head of new task rows, and one row of the target folder at path written open, with its children
// mark, flagged deleted unless told otherwise.
extern const QString kTaskInsert;
QString taskTuple(const OutlookImport::Target &to, const QString &id, const QString &path,
                  const OutlookImport::TaskValues &v, const QString &stamp, bool hasChildren, bool flagged = true);

// The largest statement sent at once: a quarter of the server's packet (a character may take four bytes), at
// most 4 MB.
int statementBudget(DbSession &db);

// Rows of one table sent many a statement, within the statement budget. After a refused statement the rows it
// stored (stored answers which of the keys are in) are kept and the others are sent one by one; the keys of
// those refused as well are failed().
class Inserts {
public:
    using Stored = std::function<QSet<QString>(const QStringList &keys)>;
    Inserts(DbSession &db, QString head, Stored stored);
    void add(const QString &key, const QString &tuple);
    void flush();
    int written() const { return m_written; }
    const QSet<QString> &failed() const { return m_failed; }

private:
    DbSession &m_db;
    QString m_head;
    Stored m_stored;
    int m_budget;
    QStringList m_keys, m_tuples;
    qsizetype m_size = 0;
    int m_written = 0;
    QSet<QString> m_failed;
};

// The key of a task row for Inserts: its id and path (an id made twice by a broken counter is not the row).
QString taskKey(const QString &id, const QString &path);
// Which of the task keys the folder holds.
Inserts::Stored storedTasks(DbSession &db, int objgr, const QString &tfid);
// The stored task ids of the group that begin with a second's stamp, for ImportIds::AgainstTable.
ImportIds::StoredOfSecond storedIds(DbSession &db, int objgr);

// Marks each row that is the parent of a later one (paths[k] is the outline path of row k, rowOfPath the row of
// each path): a parent is marked by the first of its children in the file and takes that child's stamp.
void markParents(const std::vector<QString> &paths, const QHash<QString, size_t> &rowOfPath,
                 std::vector<char> &marked, std::vector<QString> &stamps);
// The first cells of a read, one per row.
QStringList column(DbSession &db, const QString &statement);

} // namespace ImportRecord
