#pragma once
// Recalculation of the task network: setting a task's plan begin or end moves its subtasks without
// predecessors and, recursively, the tasks that follow it through predecessor links (finish-to-start), in
// whole working days of each folder's work calendar; then the plan dates roll up to the parents.
#include "CalendarResolve.h"
#include "DateValue.h"
#include "RollUp.h"
#include "WorkTime.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class DbSession;
class TWorkCalendar;
namespace TaskStore {
class TStore;
struct TRow;
}

namespace TaskNet {

// The calendars of the run. Working-day tests use the calendar made current last: the caller's folder at the
// start, then the folder of the task last scheduled by working hours.
class TCalendars {
public:
    virtual ~TCalendars() = default;
    virtual const TWorkCalendar &makeCurrent(const QString &tfid) = 0;
    virtual const TWorkCalendar &current() = 0;
};

// The effective calendars of the folders through the one-entry cache into a holder, as the window keeps them.
class TFolderCalendars : public TCalendars {
public:
    TFolderCalendars(DbSession &db, CalendarResolve::Cache cache, TWorkCalendar &holder);
    const TWorkCalendar &makeCurrent(const QString &tfid) override;
    const TWorkCalendar &current() override { return m_holder; }

private:
    DbSession &m_db;
    CalendarResolve::Cache m_cache;
    TWorkCalendar &m_holder;
};

// A task as the recursion passes it on: folder, id, path, plan hours, subtasks flag and status.
struct TTask {
    QString tfid, tskid, path;
    double hours = 0;
    int hasChildren = 0;
    QString statusId;
};

// What a run met beside its work.
struct TReport {
    // The tasks of the first predecessor cycle met ("tfid/tskid", in chain order); the run did not move them
    // again where the cycle closed.
    QStringList cycle;
    // The first refused working-time step and its folder; the task of that step kept its dates.
    WorkTime::Outcome refusal = WorkTime::Outcome::Done;
    QString refusedTfid;
    // Visits cut short by the bound on one run.
    bool cutShort = false;
    // A read of the run failed: it wrote nothing.
    bool readFailed = false;
};

class TRun {
public:
    // today is the local date the run compares begins and ends with.
    TRun(DbSession &db, const RollUp::TSettings &settings, TCalendars &calendars, TDateTime today);
    ~TRun();

    // The task's new plan begin (fromBegin) or plan end is date; answers true when the list is to be rebuilt
    // (the task has subtasks, it has followers, or a roll-up wrote an ancestor).
    bool recalcTskNet(const TTask &task, bool fromBegin, TDateTime date);
    // The plan end of task beginning on begin; with subtasks it schedules them first. Empty when it has
    // none: a parent whose counted subtasks have no plan end, or a refused working-time step.
    std::optional<TDateTime> calcTskPDE(const TTask &task, TDateTime begin);
    // Moves follower task from the proposed begin and its own followers after it. The three work through one
    // list of pending steps, so a chain of any length needs no deeper call stack.
    void recalcFollowerTsk(const TTask &task, TDateTime begin);

    const TReport &report() const { return m_report; }
    // Bound on the task visits of one run (a network where many chains meet moves a task once per chain).
    int maxVisits = 200000;
    // Off only where a figure compares the write without its record.
    bool recordedWrite = true;
    // Statements the run's rows took so far (reads and batched writes), for the figures.
    int statements() const { return m_statements; }

private:
    struct Frame;
    struct StoreScope;
    bool enter(Frame &f);
    void leave(Frame &f);
    // The frame task's row in the store; nullptr when none was read.
    TaskStore::TRow *rowOf(Frame &f);
    // The same, made to carry writes by id when none was read.
    TaskStore::TRow &writableRow(Frame &f);
    void run(Frame first);
    bool step(Frame &f, std::optional<Frame> &call);
    bool netStep(Frame &f, std::optional<Frame> &call);
    bool endStep(Frame &f, std::optional<Frame> &call);
    bool followerStep(Frame &f, std::optional<Frame> &call);
    std::optional<TDateTime> leafEnd(const TTask &task, TDateTime begin);
    std::optional<TDateTime> workDayOnOrAfter(TDateTime day);
    void refuse(WorkTime::Outcome outcome, const QString &tfid);
    // The start-status rule: true when the begin's write also sets auto start.
    bool statusRule(const TTask &task, TDateTime begin);
    void writeBegin(Frame &f, TDateTime begin, bool autoBegin);
    void writeEnd(Frame &f, std::optional<TDateTime> end);
    void endAlarmRule(const TTask &task, std::optional<TDateTime> begin, TDateTime end);
    // The followers of the frame's task into its list.
    void followers(Frame &f);

    DbSession &m_db;
    RollUp::TSettings m_settings;
    TCalendars &m_calendars;
    double m_today;
    TReport m_report;
    std::vector<const TTask *> m_chain;  // the tasks of the frames entered, outermost first
    std::vector<char> m_onChainRows;     // by the number of the row in the store
    QSet<QString> m_onChain;             // keys of tasks entered without a row
    int m_visits = 0;
    QString m_currentTfid; // the folder whose calendar is current
    std::unique_ptr<TaskStore::TStore> m_store; // the rows of the outermost call
    int m_depth = 0;
    int m_statements = 0;
    bool m_netAnswer = false;                 // the answer of the last network step that ended
    std::optional<TDateTime> m_endAnswer;     // the answer of the last plan end step that ended
};

// The date of a task as its column holds it.
QString sqlDate(TDateTime d);

// Names of the tasks of a cycle ("tfid/tskid" keys) in their order, for the message.
QStringList taskNames(DbSession &db, const QStringList &keys);

} // namespace TaskNet
