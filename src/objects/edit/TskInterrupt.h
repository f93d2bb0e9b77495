#pragma once
// Interrupting a task: the status writes of break-and-start and break-and-continue. The task is completed as
// the card's done status completes it, and its copy is prepared to go on.
#include <QDateTime>
#include <QString>
#include <functional>

class DbSession;

namespace TskInterrupt {

// Gives every object of the subtree at tskpath (deleted rows included) the status, with stamp and modifier,
// and for tasks switches their alarms: done, postponed or cancelled all off; auto or manual start the plan
// begin and plan end alarms deleted and the user alarms armed again; execution the plan end alarms deleted.
void setSubtreeStatus(DbSession &db, int objgr, const QString &tfid, const QString &tskpath, const QString &statusId,
                      int uid, const QDateTime &now);

// The done status on task tskid: status, result "done", alarms off, an unset plan end and fact end set to now;
// a fact end already set is replaced only when replaceFactEnd answers true. Answers false when it refused
// (a descendant still running) and wrote nothing.
bool completeTask(DbSession &db, const QString &tfid, const QString &tskid, const QString &tskpath, int uid,
                  const QDateTime &now, const std::function<bool()> &replaceFactEnd);

// The copy's dates: break and start clears the fact dates and times, break and continue also the plan ones.
void clearCopyDates(DbSession &db, const QString &tskid, bool planToo, int uid, const QDateTime &now);

} // namespace TskInterrupt
