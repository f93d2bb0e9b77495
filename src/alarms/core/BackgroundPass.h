#pragma once
// The background pass: tasks in auto start whose planned begin has come are started or cancelled by their
// parent's and predecessors' statuses, and tasks in execution past their planned end whose sub-tasks are all
// finished get end alarms. Every statement goes through one connection of its own (the second connection);
// nothing is shown and nothing traced.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <functional>
#include <vector>

class TMySQLDB;

namespace BackgroundPass {

// Status ids of tasks that the pass sets or compares.
inline constexpr const char *kExecution = "20020707232105570001";
inline constexpr const char *kPostponed = "20020707232107600003";
inline constexpr const char *kCancelled = "20020707232107410004";

// The values the pass reads; fixed for the length of a pass.
struct TContext {
    QString autoBeginId, handBeginId;
    int grid = 0;
    // The current moment (null: the local clock); called on the pass's thread.
    std::function<QDateTime()> clock;
    // Set: the pass ends after the task it is on and sends no further statement.
    const std::atomic<bool> *stop = nullptr;
    // Called once the start-or-cancel job holds its work lines, before it looks at the first (tests).
    std::function<void()> candidatesRead;
};

// What one pass did, for the callers that measure or test it.
struct TReport {
    int candidates = 0, started = 0, cancelled = 0, endCandidates = 0, endAlarmed = 0, alarmsWritten = 0;
    // Alarm rows the server refused even alone (the pass tries them again).
    int alarmsRefused = 0;
};

} // namespace BackgroundPass

// One pass on its own thread. The busy flag is cleared when the pass ends, by whatever way it ends.
class TTicketShowThread : public QThread {
public:
    TTicketShowThread(TMySQLDB &db, BackgroundPass::TContext context, std::atomic<bool> *busy = nullptr);

    // One pass on the calling thread.
    void Execute();
    const BackgroundPass::TReport &report() const { return m_report; }

    // Statements on the pass's connection. ExecSQL answers the rows changed, -1 when the statement failed or
    // was not sent; QueryInt -1 when it failed, gave no row or NULL; QueryString empty then.
    long long ExecSQL(const QString &sql);
    int QueryInt(const QString &sql);
    QString QueryString(const QString &sql);
    // Every row of a select, its first columns cells as texts (NULL cells as empty texts, nulls[] true).
    struct TRow {
        QStringList cells;
        std::vector<bool> nulls;
    };
    bool Select(const QString &sql, int columns, std::vector<TRow> &rows);
    // The first column of every row.
    bool Column(const QString &sql, QStringList &out);

    void StartOrCancelTsk(const QString &tfid, const QString &tskid, const QString &caption, bool start);
    void AddTskEndAlarms(const QString &tfid, const QString &tskid, const QString &caption);

protected:
    void run() override;

private:
    struct TWorkLine {
        QString tfid, tskid, path, caption;
        bool noDate = false;
    };
    bool stopped() const;
    QDateTime passMoment() const;
    QString today(QString *now) const;
    struct TMove {
        TWorkLine line;
        bool start = true; // else cancelled
    };
    struct TAlarmTask {
        QString tfid, tskid, message;
    };
    struct PassLock;
    std::vector<TWorkLine> workLines(const QString &sql);
    void startOrCancelJob();
    void endAlarmJob();
    bool decideAll(const std::vector<TWorkLine> &lines, std::vector<TMove> &moves);
    void writeMoves(const std::vector<TMove> &moves, const QDateTime &moment);
    void repairInterrupted();
    bool writeAlarmRows(const std::vector<TAlarmTask> &tasks, int event, const QDateTime &moment, bool onlyMissing);
    long long send(const QString &sql, bool evenStopped);

    TMySQLDB &m_db;
    BackgroundPass::TContext m_ctx;
    std::atomic<bool> *m_busy;
    BackgroundPass::TReport m_report;
};
