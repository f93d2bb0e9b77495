// A team on one network database: N member processes (default 10: the administrator and users of three rights
// groups) make random edits through the program's own functions for a given time, each writing what it
// committed to a log: objects added, copied, moved, dropped beside another, deleted with their subtrees, their
// names and plan dates edited on the card with the roll-up the card runs, subtrees' dates shifted, folders
// added, moved and deleted, imports; each member's background pass runs every 20-40 s on a connection and a
// thread of its own, as the window's timer runs it. The administrator packs and synchronises now and then and
// takes a member's rights on his group's folder away for a few seconds. Each command is called as the window
// calls it: with the ids, paths and rights its window read at the selection, and the card's and the tree's
// roll-ups by the object's id. At the end the database is checked against
// the logs: lost, duplicated, misplaced objects, live objects in deleted folders or under deleted parents,
// committed deletes and name edits undone, parents whose plan dates differ from their children's, writes
// taken after the member's right was removed, folders and rights a member was shown that it may not see,
// writes that failed without telling why, repairs told with no kill, members that got stuck, and tables left
// without their name.
//
//   bench_team [--members N] [--seconds S] [--port P] [--user U] [--password W] [--no-pack] [--no-sync] [--keep]
//              [--logs DIR] [--pass-apart]
//
// --logs keeps the members' logs in DIR; --pass-apart runs each member's background passes in processes of their
// own, off the member's database thread (the window runs them on a thread beside its own statements).
//
// The server is the one the tests use (VANTREL_TEST_NET_PORT, 3306 by default) on 127.0.0.1; without one the
// bench says so and measures nothing. Figures only, never asserted.
#include "BackgroundPass.h"
#include "BenchSchema.h"
#include "BuiltinIds.h"
#include "CardRow.h"
#include "ShiftChoice.h"
#include "ClassifierImport.h"
#include "ClientConnect.h"
#include "DbHooks.h"
#include "DbSession.h"
#include "DbSync.h"
#include "DbTransfer.h"
#include "FolderEdit.h"
#include "DateShift.h"
#include "Dbsqlwork2unit.h"
#include "FolderTreeRows.h"
#include "PlanDates.h"
#include "RepairNotice.h"
#include "RollUp.h"
#include "SqlText.h"
#include "TableLock.h"
#include "TreeEdit.h"
#include "TreeEditLevel.h"
#include "TskPack.h"
#include "UserRights.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <limits>
#include <map>

using SqlText::sql;

namespace {

constexpr int kGroups = 3;
const QString kRoot = QStringLiteral("00001.00002.");

struct Args {
    int members = 10;
    int seconds = 60;
    unsigned port = 3306;
    QString user = QStringLiteral("vantrel_test"), password = QStringLiteral("vantrel_test");
    int member = -1; // a member process: its number
    QString database, logDir;
    bool keep = false;
    bool pack = true, sync = true;
    // The members' background passes in processes of their own instead of on a thread beside the member's
    // statements (as the window runs them); --pass: such a process, one pass for member `member`.
    bool passApart = false, passProcess = false;
};

Args parse(const QStringList &a)
{
    Args r;
    if (qEnvironmentVariableIsSet("VANTREL_TEST_NET_PORT"))
        r.port = qEnvironmentVariableIntValue("VANTREL_TEST_NET_PORT");
    for (int i = 1; i < a.size(); ++i) {
        const QString k = a[i], v = a.value(i + 1);
        const auto take = [&] { ++i; return v; };
        if (k == u"--members")
            r.members = qBound(1, take().toInt(), 50);
        else if (k == u"--seconds")
            r.seconds = qMax(1, take().toInt());
        else if (k == u"--port")
            r.port = take().toUInt();
        else if (k == u"--user")
            r.user = take();
        else if (k == u"--password")
            r.password = take();
        else if (k == u"--member")
            r.member = take().toInt();
        else if (k == u"--database")
            r.database = take();
        else if (k == u"--logs")
            r.logDir = take();
        else if (k == u"--keep")
            r.keep = true;
        else if (k == u"--no-pack")
            r.pack = false;
        else if (k == u"--no-sync")
            r.sync = false;
        else if (k == u"--pass-apart")
            r.passApart = true;
        else if (k == u"--pass")
            r.passProcess = true;
        // Google Benchmark's arguments from scripts/bench.sh are left alone.
    }
    return r;
}

std::unique_ptr<DbSession> open(const Args &a, const QString &db)
{
    ClientConnect::setDefaultPort(a.port);
    auto s = std::make_unique<DbSession>();
    s->HostName = QStringLiteral("127.0.0.1");
    s->DBUser = a.user;
    s->DBPwd = a.password;
    s->DBName = db;
    if (!s->Open())
        return nullptr;
    return s;
}

QString groupTag(int g) { return QStringLiteral("g%1").arg(g); }
int groupOf(int uid) { return (uid - 1) % kGroups; }

QStringList column(DbSession &s, const QString &statement)
{
    QStringList out;
    TMySQLQuery q(s.DBConnection);
    q.SQL << statement;
    if (!s.OpenQuery(q))
        return out;
    q.Field.Index = 0;
    for (; !q.Eof; q.Next())
        out << q.Field.AsString();
    return out;
}

std::vector<QStringList> rows(DbSession &s, const QString &statement, int columns)
{
    std::vector<QStringList> out;
    TMySQLQuery q(s.DBConnection);
    q.SQL << statement;
    if (!s.OpenQuery(q))
        return out;
    for (; !q.Eof; q.Next()) {
        QStringList r;
        for (int c = 0; c < columns; ++c) {
            q.Field.Index = c;
            r << q.Field.AsString();
        }
        out.push_back(r);
    }
    return out;
}

// ---- the database of the run ----

bool makeFixture(DbSession &s)
{
    const QDateTime now = QDateTime::currentDateTime();
    const UserRights::Scope admin{0, 1, 0};
    int serial = 0;
    const auto folder = [&](const QString &path, const QString &name) {
        const QString id = FolderEdit::newFolderId(now, ++serial);
        s.Exec(sql(u"insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,"
                   u"tfexpanded,tflastmodifyed,tfdeleted,tflevel,tfstatusid) values (0,%1,%2,"
                   u"(select typeid from task_types where objgr=0 and typegroup=1 limit 1),%3,'-','-',0,1,%4,0,%5,'')",
                   {id, path, name, FolderEdit::stamp(now), int(path.size() / 6)}));
        return id;
    };
    QList<QString> tops;
    for (int g = 0; g <= kGroups; ++g) {
        const QString tag = g < kGroups ? groupTag(g) : QStringLiteral("shared");
        const QString top = kRoot + QStringLiteral("%1.").arg(g + 1, 5, 10, QLatin1Char('0'));
        tops << folder(top, tag);
        for (int k = 1; k <= 3; ++k) {
            const QString sub = top + QStringLiteral("%1.").arg(k, 5, 10, QLatin1Char('0'));
            const QString id = folder(sub, tag + QStringLiteral(" s%1").arg(k));
            TUserScope scope;
            TreeEdit::NewObject o;
            for (int n = 0; n < 5; ++n) {
                o.name = QStringLiteral("seed");
                if (!TreeEdit::addObject(s, scope, id, sub, QString(), TreeEdit::AddPlace::FolderRoot, o,
                                         now.addMSecs(n * 10 + k * 100 + g * 1000))
                         .added)
                    return false;
            }
        }
    }
    // Users 1..9 of user group 1: all rights on their rights group's folder, the view right on the shared one.
    for (int uid = 1; uid <= 9; ++uid) {
        s.Exec(sql(u"insert into task_users (grid,uid,ulogin,uname,udeleted) values (1,%1,%2,%2,0)",
                   {uid, QStringLiteral("member%1").arg(uid)}));
        if (!UserRights::grantFolderRights(s, admin, tops[groupOf(uid)], uid, UserRights::All, FolderEdit::stamp(now)) ||
            !UserRights::grantFolderRights(s, admin, tops[kGroups], uid, UserRights::View, FolderEdit::stamp(now)))
            return false;
    }
    return true;
}

// ---- one member ----

struct Counts {
    long long ops = 0, refused = 0, failed = 0, rightsChecks = 0, rightsBad = 0;
    long long packs = 0, packsFailed = 0, syncs = 0, syncsFailed = 0, vanished = 0;
    long long passes = 0, shifts = 0, cardEdits = 0, dateEdits = 0, drops = 0, subtreeDeletes = 0, rightsChanges = 0;
    long long noRight = 0;
};

qint64 msNow() { return QDateTime::currentMSecsSinceEpoch(); }

class Member {
public:
    Member(DbSession &s, const Args &a, QTextStream &log) : m_s(s), m_a(a), m_log(log), m_rnd(quint32(a.member * 7919 + 17))
    {
        m_scope.objgr = 0;
        m_scope.grid = 1;
        m_scope.currentUid = a.member;
    }

    void run()
    {
        QElapsedTimer t;
        t.start();
        qint64 nextPack = m_a.pack ? 15000 : std::numeric_limits<qint64>::max(), nextSync = m_a.sync ? 40000 : std::numeric_limits<qint64>::max();
        qint64 nextPass = 20000 + pick(20000);
        while (t.elapsed() < qint64(m_a.seconds) * 1000) {
            // The window's timer: a pass on the second connection unless one still runs.
            if (t.elapsed() >= nextPass) {
                startPass();
                nextPass = t.elapsed() + 20000 + pick(20000);
            }
            if (m_a.member == 0) {
                if (t.elapsed() >= nextPack) {
                    pack();
                    nextPack += 30000;
                } else if (t.elapsed() >= nextSync) {
                    sync();
                    nextSync += 60000;
                } else {
                    adminStep();
                }
            } else {
                userStep();
            }
        }
        if (m_taken.uid > 0) {
            const qint64 backAt = msNow();
            setWriteRights(m_taken.tfid, m_taken.uid, true);
            note(QStringLiteral("G %1 %2 %3 %4").arg(m_taken.uid).arg(m_taken.tfid).arg(m_taken.from).arg(backAt));
        }
    }
    // A repair the program tells the user (there is no kill in the run: each is one too many).
    void told(const RepairNotice::Entry &e)
    {
        note(QStringLiteral("K %1 %2 %3").arg(e.what).arg(e.completed ? 1 : 0).arg(e.detail));
    }
    const Counts &counts() const { return m_c; }
    // The last pass is waited for; the second connection closes with the member.
    void endPass()
    {
        if (m_passProcess) {
            m_passProcess->waitForFinished(120000);
            m_passProcess.reset();
        }
        if (m_pass) {
            m_passStop = true;
            m_pass->wait();
            m_pass.reset();
        }
    }

private:
    QString tag() const { return groupTag(groupOf(m_a.member)); }
    int pick(int n) { return n > 0 ? int(m_rnd.bounded(quint32(n))) : 0; }
    void note(const QString &line)
    {
        const QMutexLocker lock(&m_logMutex);
        m_log << line << '\n';
        m_log.flush();
    }
    // A user's pause between the selection (where the window reads the object, its path and the user's right)
    // and the command's write.
    void think() { QThread::msleep(50 + pick(200)); }
    // The user's right on the folder as the window reads it at the selection; a command it lacks is not offered.
    bool mayAt(const QString &tfid, int right)
    {
        if ((UserRights::currentUserFolderRightsOf(m_s, m_scope, tfid) & right) == right)
            return true;
        ++m_c.noRight;
        return false;
    }
    // A committed write into the folder, with the times its command started and ended (checked against the rights
    // changes).
    void wrote(qint64 started, const QString &tfid, const char *what)
    {
        note(QStringLiteral("A %1 %2 ").arg(started).arg(tfid) + QLatin1String(what) + QStringLiteral(" %1").arg(msNow()));
    }
    RollUp::TSettings rollUpSettings() const
    {
        RollUp::TSettings r;
        r.objgr = 0;
        r.uid = m_a.member;
        return r;
    }

    void startPass()
    {
        if (m_a.passApart) {
            // One pass in a process of its own; one still running is left to end.
            // (No event loop here: the process's end is seen by a wait that does not wait.)
            if (m_passProcess && !m_passProcess->waitForFinished(0) && m_passProcess->state() != QProcess::NotRunning)
                return;
            m_passProcess = std::make_unique<QProcess>();
            m_passProcess->setProcessChannelMode(QProcess::ForwardedChannels);
            m_passProcess->start(QCoreApplication::applicationFilePath(),
                                 {"--pass", "--member", QString::number(m_a.member), "--database", m_a.database, "--logs",
                                  m_a.logDir, "--port", QString::number(m_a.port), "--user", m_a.user, "--password",
                                  m_a.password});
            ++m_c.passes;
            return;
        }
        if (m_passBusy)
            return;
        if (!m_second) {
            m_second = std::make_unique<TMySQLDB>(QStringLiteral("127.0.0.1"), m_a.user, m_a.password, m_a.database);
            if (!m_second->Connect()) {
                note(QStringLiteral("W pass connection"));
                m_second.reset();
                return;
            }
        }
        if (m_pass) {
            m_pass->wait();
            m_pass.reset();
        }
        m_passBusy = true;
        m_passStop = false;
        BackgroundPass::TContext ctx;
        ctx.autoBeginId = QLatin1String(BuiltinIds::kStatusAutoBegin);
        ctx.handBeginId = QLatin1String(BuiltinIds::kStatusHandBegin);
        ctx.grid = m_scope.grid;
        ctx.stop = &m_passStop;
        m_pass = std::make_unique<TTicketShowThread>(*m_second, std::move(ctx), &m_passBusy);
        m_pass->start(QThread::LowPriority);
        ++m_c.passes;
    }
    // The outcome of a write: done, refused with a message, or failed without one.
    void outcome(bool done, bool told, const char *what)
    {
        ++m_c.ops;
        if (!done)
            ++(told ? m_c.refused : m_c.failed);
        if (!done && !told)
            note(QStringLiteral("W ") + QLatin1String(what));
    }

    // The member's folders as its window read them: (id, path), subfolders of the group's top folder.
    std::vector<QStringList> myFolders()
    {
        return rows(m_s, sql(u"select tfid, tfpath from task_folders where objgr=0 and tfdeleted=0 and tfname like %1 "
                             u"and tflevel>3",
                             {tag() + QStringLiteral(" %")}),
                    2);
    }
    // Objects of level 1 without children in the folder: (id, path).
    std::vector<QStringList> objectsOf(const QString &tfid)
    {
        return rows(m_s, sql(u"select tskid, tskpath from task_tasks where objgr=0 and tfid=%1 and tskdeleted=0 and "
                             u"tsklevel=1 and tskhaschildren=0 limit 20",
                             {tfid}),
                    2);
    }

    // Live objects of any level in the folder: (id, path, has children).
    std::vector<QStringList> anyObjectsOf(const QString &tfid, bool leavesOnly = false)
    {
        return rows(m_s, sql(u"select tskid, tskpath, tskhaschildren from task_tasks where objgr=0 and tfid=%1 and "
                             u"tskdeleted=0%2 order by rand() limit 20",
                             {tfid, SqlText::raw(leavesOnly ? QStringLiteral(" and tskhaschildren=0") : QString())}),
                    3);
    }

    // The card's name field: the object as selected, its new name written by its id.
    void editName(const QString &tfid)
    {
        const std::vector<QStringList> objects = anyObjectsOf(tfid);
        if (objects.empty() || !mayAt(tfid, UserRights::Edit))
            return;
        const QStringList &o = objects[size_t(pick(int(objects.size())))];
        const QString name = QStringLiteral("e%1.%2").arg(m_a.member).arg(++m_edits);
        // The card's row as it read it, its values checked by the write.
        CardRow::TRow base;
        base.tskid = o[0];
        if (!CardRow::readStored(m_s, 0, o[0], base))
            return;
        think();
        const qint64 before = msNow();
        const CardRow::TWrite w = CardRow::writeChecked(m_s, m_scope, 0, o[0],
                                                        QStringLiteral("tskname=") + SqlText::quoted(name), &base,
                                                        RollUp::stampNow())
                                      .outcome;
        ++m_c.cardEdits;
        if (w == CardRow::TWrite::Written) {
            note(QStringLiteral("N %1 %2 %3 %4").arg(before).arg(msNow()).arg(o[0], name));
            wrote(before, tfid, "card");
        }
        // An object another member deleted, changed or took the right on meanwhile is told so by the card (which
        // keeps the other's value).
        outcome(w == CardRow::TWrite::Written, w != CardRow::TWrite::Failed, "card edit");
    }

    // The card's plan dates of a leaf, then the roll-ups the card runs on the path it holds; now and then the
    // status in auto start from today, for the background pass to start.
    void editDates(const QString &tfid)
    {
        const std::vector<QStringList> objects = anyObjectsOf(tfid, true);
        if (objects.empty() || !mayAt(tfid, UserRights::Edit))
            return;
        const QStringList &o = objects[size_t(pick(int(objects.size())))];
        const QDate today = QDate::currentDate();
        const QDate b = pick(4) == 0 ? today : today.addDays(pick(60) - 20), e = b.addDays(pick(20));
        QString assignments = PlanDates::assign("tskpdateb", PlanDates::dateValue(b)) + u',' +
                              PlanDates::assign("tskpdatee", PlanDates::dateValue(e));
        if (b == today)
            assignments += u',' + PlanDates::assign("tskstatusid", QLatin1String(BuiltinIds::kStatusAutoBegin));
        CardRow::TRow base;
        base.tskid = o[0];
        if (!CardRow::readStored(m_s, 0, o[0], base))
            return;
        think();
        const qint64 before = msNow();
        // Through the card frame, then the card's roll-ups by the object's id.
        const CardRow::TWrite w =
            CardRow::writeChecked(m_s, m_scope, 0, o[0], assignments, &base, RollUp::stampNow()).outcome;
        ++m_c.dateEdits;
        if (w == CardRow::TWrite::Written) {
            RollUp::rollUpPDBOf(m_s, rollUpSettings(), o[0]);
            RollUp::rollUpPDEOf(m_s, rollUpSettings(), o[0]);
            if (b == today)
                RollUp::rollUpStartStatusOf(m_s, rollUpSettings(), o[0]);
            wrote(before, tfid, "dates");
        }
        outcome(w == CardRow::TWrite::Written, w != CardRow::TWrite::Failed, "dates");
    }

    // A shift of a subtree's dates by working days, and the roll-up of its ancestors the command runs after it.
    void shiftDates(const QString &tfid)
    {
        const std::vector<QStringList> objects = anyObjectsOf(tfid);
        if (objects.empty() || !mayAt(tfid, UserRights::Edit))
            return;
        const QStringList &o = objects[size_t(pick(int(objects.size())))];
        static const TWorkCalendar cal = [] {
            TWorkCalendar c;
            c.ParseCalendar();
            return c;
        }();
        think();
        const qint64 before = msNow();
        // The object by its id with the edit right, under the shift's lock; the ancestors by its id after it.
        const DateShift::Chosen chosen = CardRow::shiftChoice(m_s, m_scope, 0, tfid, o[0], UserRights::Edit);
        const DateShift::Result r = DateShift::shiftObject(
            m_s, cal, 0, chosen, pick(11) - 5, m_a.member, RollUp::stampNow(),
            [&](const DateShift::Written &w) { DateShift::rollUpWritten(m_s, rollUpSettings(), w.tfid, w.tskpath, w); });
        ++m_c.shifts;
        if (r.gone || r.noRight || r.busy) {
            outcome(false, true, "shift");
            return;
        }
        RollUp::rollUpObjectAncestors(m_s, rollUpSettings(), o[0]);
        outcome(true, false, "shift");
        if (r.leaves > 0)
            wrote(before, tfid, "shift");
    }

    // A drop before or after an object, as the window does it: the move into the target's level, the gap
    // beside the target where it is now, the moved subtree re-pathed into it.
    void dropBeside(const QString &tfid, const QString &tfpath, const QString &toTfid, const QString &toTfpath)
    {
        const std::vector<QStringList> sources = objectsOf(tfid), targets = anyObjectsOf(toTfid);
        if (sources.empty() || targets.empty() || !mayAt(tfid, UserRights::Delete) || !mayAt(toTfid, UserRights::Create))
            return;
        const QStringList &src = sources[size_t(pick(int(sources.size())))];
        const QStringList &dst = targets[size_t(pick(int(targets.size())))];
        if (src[0] == dst[0] || (tfid == toTfid && dst[1].startsWith(src[1])))
            return;
        const int where = pick(2);
        think();
        const qint64 before = msNow();
        const QDateTime now = QDateTime::currentDateTime();
        // Before or after the target is one locked step with the move, the parents rolled up where they are now.
        const RollUp::TSettings settings = rollUpSettings();
        const TreeEdit::CopyResult r =
            TreeEdit::moveSubtree(m_s, m_scope, tfid, src[1], toTfid, dst[1], toTfpath, TreeEdit::tpInLevel, m_seq, now,
                                  src[0], dst[0], {where, &settings});
        ++m_c.drops;
        if (!r.complete) {
            if (!r.refusal.shown() && r.rows == 0) {
                ++m_c.ops;
                ++m_c.vanished;
                return;
            }
            outcome(false, r.refusal.shown(), "drop");
            return;
        }
        note(QStringLiteral("L ") + r.newId + u' ' + toTfid);
        goneWith(tfid, src[0]);
        wrote(before, tfid, "drop");
        outcome(true, false, "drop");
        (void)tfpath;
    }

    // The delete command as the window gives it: whether the object has children is asked at the selection;
    // what the delete took is logged from the rows it flagged.
    void deleteWithSubtree(const QString &tfid, const QString &tfpath)
    {
        const std::vector<QStringList> objects = anyObjectsOf(tfid);
        if (objects.empty() || !mayAt(tfid, UserRights::Delete))
            return;
        const QStringList &o = objects[size_t(pick(int(objects.size())))];
        const bool subtree = TreeEdit::hasLiveChildren(m_s, 0, tfpath, o[1]);
        think();
        const qint64 before = msNow();
        const RollUp::TSettings settings = rollUpSettings();
        const TreeEdit::DeleteResult r = TreeEdit::deleteObject(m_s, m_scope, tfid, tfpath, o[0], o[1], subtree,
                                                                QDateTime::currentDateTime(), &settings);
        if (subtree)
            ++m_c.subtreeDeletes;
        if (!r.refusal.shown()) {
            goneWith(tfid, o[0]);
            wrote(before, tfid, "delete");
        }
        outcome(!r.refusal.shown(), r.refusal.shown(), "delete");
    }

    // A committed delete or move of the object: it and the rows flagged under it since are logged deleted (a
    // child another member added meanwhile went with it).
    void goneWith(const QString &tfid, const QString &tskid)
    {
        note(QStringLiteral("D ") + tskid);
        const QString path =
            column(m_s, sql(u"select tskpath from task_tasks where objgr=0 and tfid=%1 and tskid=%2", {tfid, tskid})).value(0);
        if (!path.isEmpty())
            for (const QString &id : column(m_s, sql(u"select tskid from task_tasks where objgr=0 and tfid=%1 and "
                                                     u"tskdeleted<>0 and tskpath like %2",
                                                     {tfid, path + u'%'})))
                if (id != tskid)
                    note(QStringLiteral("D ") + id);
    }

    void userStep()
    {
        const std::vector<QStringList> folders = myFolders();
        if (folders.empty()) {
            addFolder(QString());
            return;
        }
        const QStringList &f = folders[size_t(pick(int(folders.size())))];
        const QStringList &g = folders[size_t(pick(int(folders.size())))];
        const int dice = pick(100);
        if (dice >= 22 && dice < 36 && (!mayAt(f[0], dice >= 29 ? UserRights::Delete : UserRights::View) ||
                                        !mayAt(g[0], UserRights::Create)))
            return;
        if (dice < 22 && !mayAt(f[0], UserRights::Create))
            return;
        if (dice < 36)
            think();
        const qint64 started = msNow();
        const QDateTime now = QDateTime::currentDateTime();
        if (dice < 22) {
            // An object at the folder's end, or after one of its objects.
            const std::vector<QStringList> objects = objectsOf(f[0]);
            TreeEdit::NewObject o;
            o.name = QStringLiteral("m%1").arg(m_a.member);
            o.statusId = QLatin1String(BackgroundPass::kExecution);
            // At the folder's end, after a level-1 object, or as the last child of an object of any level.
            const int place = objects.empty() ? 0 : pick(3);
            const std::vector<QStringList> parents = place == 2 ? anyObjectsOf(f[0]) : std::vector<QStringList>{};
            const QStringList ref = place == 1 ? objects[size_t(pick(int(objects.size())))]
                                    : place == 2 && !parents.empty() ? parents[size_t(pick(int(parents.size())))]
                                                                     : QStringList{QString(), QString()};
            const TreeEdit::AddPlace where = ref[0].isEmpty() ? TreeEdit::AddPlace::FolderRoot
                                             : place == 1   ? TreeEdit::AddPlace::After
                                                            : TreeEdit::AddPlace::Child;
            const TreeEdit::AddResult r = TreeEdit::addObject(m_s, m_scope, f[0], f[1], ref[1], where, o, now, ref[0]);
            if (r.added) {
                note(QStringLiteral("L ") + r.id + u' ' + f[0]);
                wrote(started, f[0], "add");
            }
            outcome(r.added, r.refusal.shown(), "add");
        } else if (dice < 36) {
            const std::vector<QStringList> objects = objectsOf(f[0]);
            if (objects.empty())
                return;
            const QStringList &o = objects[size_t(pick(int(objects.size())))];
            const bool move = dice >= 29;
            const RollUp::TSettings settings = rollUpSettings();
            const TreeEdit::CopyResult r =
                move ? TreeEdit::moveSubtree(m_s, m_scope, f[0], o[1], g[0], QString(), g[1], TreeEdit::tpFolderRoot, m_seq, now,
                                             o[0], QString(), {-1, &settings})
                     : TreeEdit::copySubtree(m_s, m_scope, f[0], o[1], g[0], QString(), g[1], TreeEdit::tpFolderRoot, 0,
                                             m_seq, now, o[0], QString(), {-1, &settings});
            if (r.complete) {
                note(QStringLiteral("L ") + r.newId + u' ' + g[0]);
                wrote(started, g[0], move ? "move" : "copy");
                if (move)
                    goneWith(f[0], o[0]);
            }
            // A source another member moved or deleted meanwhile copies nothing: counted apart.
            if (!r.complete && !r.refusal.shown() && r.rows == 0) {
                ++m_c.ops;
                ++m_c.vanished;
                return;
            }
            outcome(r.complete, r.refusal.shown(), move ? "move" : "copy");
        } else if (dice < 42) {
            deleteWithSubtree(f[0], f[1]);
        } else if (dice < 46) {
            if (mayAt(f[0], UserRights::Create))
                addFolder(f[0]);
        } else if (dice < 52) {
            const FolderEdit::MoveOutcome r = FolderEdit::moveFolder(m_s, 0, f[0], pick(2) == 0, now);
            outcome(r == FolderEdit::MoveOutcome::Moved, r != FolderEdit::MoveOutcome::Failed, "folder move");
        } else if (dice < 54) {
            // A subfolder below the group's first level goes with its objects.
            if (f[1].size() <= 24 || !mayAt(f[0], UserRights::Delete))
                return;
            const FolderEdit::DeleteOutcome r =
                FolderEdit::deleteFolder(m_s, m_scope, f[0], 0, [](int) { return true; }, now);
            if (r == FolderEdit::DeleteOutcome::Deleted)
                note(QStringLiteral("X ") + f[0]);
            outcome(r == FolderEdit::DeleteOutcome::Deleted,
                    r != FolderEdit::DeleteOutcome::Failed && r != FolderEdit::DeleteOutcome::CutShort, "folder delete");
        } else if (dice < 58) {
            if (mayAt(f[0], UserRights::Create))
                importInto(f[0]);
        } else if (dice < 66) {
            editName(f[0]);
        } else if (dice < 72) {
            editDates(f[0]);
        } else if (dice < 75) {
            shiftDates(f[0]);
        } else if (dice < 80) {
            dropBeside(f[0], f[1], g[0], g[1]);
        } else {
            checkRights();
        }
    }

    void addFolder(const QString &parent)
    {
        QString p = parent;
        if (p.isEmpty())
            p = column(m_s, sql(u"select tfid from task_folders where objgr=0 and tfdeleted=0 and tfname=%1", {tag()})).value(0);
        const FolderEdit::NewFolder nf{column(m_s, QStringLiteral("select tftypeid from task_folders where objgr=0 and "
                                                                    "tflevel=3 limit 1"))
                                           .value(0),
                                       QString(), tag() + QStringLiteral(" n%1").arg(m_a.member)};
        const FolderEdit::AddResult r = FolderEdit::addSubfolder(m_s, 0, p, nf, QDateTime::currentDateTime());
        if (r.outcome == FolderEdit::AddOutcome::Added)
            note(QStringLiteral("F ") + r.id + u' ' + p);
        const bool told = FolderEdit::addMessage(r.outcome, true).text >= 0 || r.outcome == FolderEdit::AddOutcome::Ignored;
        outcome(r.outcome == FolderEdit::AddOutcome::Added, told && r.outcome != FolderEdit::AddOutcome::Failed,
                "folder add");
    }

    // A classifier import of three rows, with ids as the program makes them, into a subfolder of the folder made
    // for it, as the window imports.
    void importInto(const QString &parent)
    {
        const FolderEdit::NewFolder nf{column(m_s, QStringLiteral("select tftypeid from task_folders where objgr=0 and "
                                                                    "tflevel=3 limit 1"))
                                           .value(0),
                                       QString(), tag() + QStringLiteral(" i%1").arg(m_a.member)};
        const FolderEdit::AddResult made = FolderEdit::addSubfolder(m_s, 0, parent, nf, QDateTime::currentDateTime());
        if (made.outcome != FolderEdit::AddOutcome::Added)
            return;
        note(QStringLiteral("F ") + made.id + u' ' + parent);
        const QString tfid = made.id;
        const std::vector<QStringList> f = rows(m_s, sql(u"select tfid, tfpath from task_folders where objgr=0 and tfid=%1", {tfid}), 2);
        if (f.empty())
            return;
        ClassifierImport::Plan p;
        const qint64 started = msNow();
        const int base = 90000 + pick(9000);
        for (int k = 0; k < 3; ++k)
            p.entries.push_back({k, QStringLiteral("%1.").arg(k + 1), QStringLiteral("%1.").arg(base + k, 5, 10, QLatin1Char('0')),
                                 QStringLiteral("imp%1").arg(m_a.member), QStringLiteral("-")});
        OutlookImport::Target to;
        to.objgr = 0;
        to.tfid = tfid;
        to.tfpath = f[0][1];
        to.uid = m_a.member;
        to.defaults = {QString(), QString(), QString(), QString(), QString(), QString()};
        OutlookImport::Options o;
        o.makeId = [](int n) { return TreeEdit::makeTskId(n); };
        const ClassifierImport::Summary s = ClassifierImport::write(m_s, p, to, o);
        if (s.written > 0 && !s.notWritten)
            for (const QStringList &r : rows(m_s, sql(u"select tskid, tfid from task_tasks where objgr=0 and tfid=%1 and "
                                                     u"tskdeleted=0 and tskpath in (%2,%3,%4)",
                                                     {tfid, p.entries[0].path, p.entries[1].path, p.entries[2].path}),
                                         2))
                note(QStringLiteral("L ") + r[0] + u' ' + r[1]);
        if (s.written > 0)
            wrote(started, tfid, "import");
        outcome(s.written == 3, s.notWritten, "import");
    }

    // The member's tree shows only its group's and the shared folders; its rights on another group's folder are
    // none, on its own all.
    void checkRights()
    {
        const FolderTree::TTreeLoad t = FolderTree::load(m_s, m_scope, QString());
        ++m_c.rightsChecks;
        for (const QList<FolderTree::TFolderRow> &subtree : t.subtrees)
            for (const FolderTree::TFolderRow &r : subtree)
                if (!r.tfpath.startsWith(FolderTree::kSearchResults) && !r.tfname.startsWith(tag()) &&
                    !r.tfname.startsWith(QStringLiteral("shared"))) {
                    ++m_c.rightsBad;
                    note(QStringLiteral("R shown ") + r.tfid + u' ' + r.tfname);
                }
        const int other = (groupOf(m_a.member) + 1 + pick(kGroups - 1)) % kGroups;
        const QStringList theirs = column(m_s, sql(u"select tfid from task_folders where objgr=0 and tfdeleted=0 and tfname "
                                                   u"like %1 limit 10",
                                                   {groupTag(other) + u'%'}));
        const QStringList mine = column(m_s, sql(u"select tfid from task_folders where objgr=0 and tfdeleted=0 and tfname "
                                                 u"like %1 limit 10",
                                                 {tag() + u'%'}));
        if (!theirs.isEmpty()) {
            const QString id = theirs[pick(int(theirs.size()))];
            const int bits = UserRights::currentUserFolderRightsOf(m_s, m_scope, id);
            // A folder deleted and packed meanwhile gives none either.
            if (bits != 0) {
                ++m_c.rightsBad;
                note(QStringLiteral("R granted ") + id + u' ' + QString::number(bits));
            }
        }
        if (!mine.isEmpty()) {
            const QString id = mine[pick(int(mine.size()))];
            const int bits = UserRights::currentUserFolderRightsOf(m_s, m_scope, id);
            // A folder deleted meanwhile takes its rows with it.
            const bool gone = column(m_s, sql(u"select count(*) from task_folders where objgr=0 and tfdeleted=0 and "
                                              u"tfid=%1",
                                              {id}))
                                  .value(0) == u"0";
            if (bits != UserRights::All && !gone) {
                ++m_c.rightsBad;
                note(QStringLiteral("R withheld ") + id + u' ' + QString::number(bits) + u' ' + QString::number(msNow()));
            }
        }
    }

    // The rights of the users window on a member's row: create, delete, edit and permissions off or on.
    bool setWriteRights(const QString &tfid, int uid, bool on)
    {
        bool ok = true;
        for (int bit : {int(UserRights::Create), int(UserRights::Delete), int(UserRights::Edit), int(UserRights::Permissions)})
            ok = UserRights::setFolderRight(m_s, m_admin, tfid, uid, bit, on, RollUp::stampNow()) && ok;
        return ok;
    }

    // The administrator moves the groups' top folders among each other and reads the whole tree.
    void adminStep()
    {
        // A member's rights on his group's folder: down to viewing for 4-8 s, then all again.
        if (m_taken.uid > 0 && msNow() >= m_taken.until) {
            // The window ends when the first right comes back: a write after it may meet the edit right again.
            const qint64 backAt = msNow();
            const bool back = setWriteRights(m_taken.tfid, m_taken.uid, true);
            note(QStringLiteral("G %1 %2 %3 %4").arg(m_taken.uid).arg(m_taken.tfid).arg(m_taken.from).arg(backAt));
            outcome(back, false, "rights back");
            m_taken = {};
            ++m_c.rightsChanges;
            return;
        }
        if (m_taken.uid == 0 && m_a.members > 1 && pick(8) == 0) {
            const int uid = 1 + pick(qMin(9, m_a.members - 1));
            const QString top = column(m_s, sql(u"select tfid from task_folders where objgr=0 and tfdeleted=0 and tfname=%1",
                                                {groupTag(groupOf(uid))}))
                                    .value(0);
            if (!top.isEmpty() && setWriteRights(top, uid, false)) {
                m_taken = {uid, top, msNow(), msNow() + 4000 + pick(4000)};
                ++m_c.rightsChanges;
            }
            ++m_c.ops;
            return;
        }
        const QStringList tops = column(m_s, sql(u"select tfid from task_folders where objgr=0 and tfdeleted=0 and "
                                                 u"tflevel=3 and tfpath like %1",
                                                 {kRoot + u'%'}));
        if (!tops.isEmpty() && pick(3) == 0) {
            const FolderEdit::MoveOutcome r =
                FolderEdit::moveFolder(m_s, 0, tops[pick(int(tops.size()))], pick(2) == 0, QDateTime::currentDateTime());
            outcome(r == FolderEdit::MoveOutcome::Moved, r != FolderEdit::MoveOutcome::Failed, "folder move");
        } else {
            FolderTree::load(m_s, m_scope, QString());
            ++m_c.ops;
        }
    }

    void pack()
    {
        TskPack::Pass pass;
        bool ok = true;
        for (const TskPack::Table &t : TskPack::kTables)
            ok = pass.rebuild(m_s, t) && ok;
        ++m_c.packs;
        if (!ok)
            ++m_c.packsFailed;
        note(QStringLiteral("P ") + (ok ? QStringLiteral("ok") : QStringLiteral("failed")));
    }

    void sync()
    {
        const PrivateConnection::Params master{QStringLiteral("127.0.0.1"), m_a.user, m_a.password, m_a.database, m_a.port};
        PrivateConnection::Params copy = master;
        copy.database = m_a.database + QStringLiteral("_copy");
        PrivateConnection m, c;
        ++m_c.syncs;
        DbSync::Result r;
        if (m.open(master) && c.open(copy)) {
            r = DbSync::synchronize(m, c, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")));
        } else {
            r.error = DbSync::Error::Server;
            r.detail = m.lastError() + c.lastError();
        }
        if (!r.ok())
            ++m_c.syncsFailed;
        // Why a run failed, and what it left out to keep the master's deletes.
        note(QStringLiteral("S ") + (r.ok() ? QStringLiteral("ok") : QStringLiteral("failed ") + r.describe()) +
             QStringLiteral(" kept deletes %1").arg(r.keptDeletes));
    }

    struct Taken {
        int uid = 0;
        QString tfid;
        qint64 from = 0, until = 0;
    };
    DbSession &m_s;
    const Args &m_a;
    QTextStream &m_log;
    QMutex m_logMutex;
    const UserRights::Scope m_admin{0, 1, 0};
    Taken m_taken;
    int m_edits = 0;
    std::unique_ptr<TMySQLDB> m_second;
    std::unique_ptr<TTicketShowThread> m_pass;
    std::unique_ptr<QProcess> m_passProcess;
    std::atomic<bool> m_passBusy{false}, m_passStop{false};
    QRandomGenerator m_rnd;
    TUserScope m_scope;
    Counts m_c;
    int m_seq = 1;
};

int runMember(const Args &a)
{
    auto s = open(a, a.database);
    if (!s) {
        fprintf(stderr, "bench_team: member %d cannot open %s\n", a.member, qPrintable(a.database));
        return 2;
    }
    QFile f(QDir(a.logDir).filePath(QStringLiteral("member-%1.log").arg(a.member)));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fprintf(stderr, "bench_team: member %d cannot write %s\n", a.member, qPrintable(f.fileName()));
        return 2;
    }
    QTextStream log(&f);
    // The program's trace of failed statements goes to the log, one line each.
    DbHooks::setTrace([&log](const QString &text) {
        // A long statement keeps its head and its end, where the server's error is.
        const QString line = QString(text).replace(u'\n', u' ');
        log << QStringLiteral("T ") << (line.size() > 300 ? line.left(170) + QStringLiteral(" ... ") + line.right(130) : line)
            << '\n';
        log.flush();
    });
    Member m(*s, a, log);
    RepairNotice::setTeller([&m] {
        for (const RepairNotice::Entry &e : RepairNotice::take())
            m.told(e);
    });
    m.run();
    m.endPass();
    RepairNotice::setTeller({});
    for (const RepairNotice::Entry &e : RepairNotice::take())
        m.told(e);
    const Counts &c = m.counts();
    log << QStringLiteral("C %1 %2 %3 %4 %5 %6 %7 %8\n")
               .arg(c.passes)
               .arg(c.shifts)
               .arg(c.cardEdits)
               .arg(c.dateEdits)
               .arg(c.drops)
               .arg(c.subtreeDeletes)
               .arg(c.rightsChanges)
               .arg(c.noRight);
    log << QStringLiteral("E %1 %2 %3 %4 %5 %6 %7 %8 %9 %10\n")
               .arg(c.ops)
               .arg(c.refused)
               .arg(c.failed)
               .arg(c.rightsChecks)
               .arg(c.rightsBad)
               .arg(c.packs)
               .arg(c.packsFailed)
               .arg(c.syncs)
               .arg(c.syncsFailed)
               .arg(c.vanished);
    log.flush();
    s->Close();
    return 0;
}

// One background pass of a member on a connection of its own, in a process of its own; the repairs it tells go
// to the member's pass log.
int runPass(const Args &a)
{
    QFile f(QDir(a.logDir).filePath(QStringLiteral("member-%1-pass.log").arg(a.member)));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return 2;
    QTextStream log(&f);
    TMySQLDB db(QStringLiteral("127.0.0.1"), a.user, a.password, a.database);
    ClientConnect::setDefaultPort(a.port);
    if (!db.Connect()) {
        log << "W pass connection\n";
        return 0;
    }
    BackgroundPass::TContext ctx;
    ctx.autoBeginId = QLatin1String(BuiltinIds::kStatusAutoBegin);
    ctx.handBeginId = QLatin1String(BuiltinIds::kStatusHandBegin);
    ctx.grid = 1;
    TTicketShowThread pass(db, std::move(ctx));
    pass.Execute();
    for (const RepairNotice::Entry &e : RepairNotice::take())
        log << QStringLiteral("K %1 %2 %3\n").arg(e.what).arg(e.completed ? 1 : 0).arg(e.detail);
    db.Close();
    return 0;
}

// ---- the run ----

int runTeam(const Args &a)
{
    auto server = open(a, QStringLiteral("mysql"));
    if (!server) {
        printf("bench_team: no network server on 127.0.0.1:%u; nothing measured\n", a.port);
        return 0;
    }
    const QString db = QStringLiteral("vantrel_team_%1").arg(QCoreApplication::applicationPid());
    for (const QString &n : {db, db + QStringLiteral("_copy")}) {
        server->Exec(QStringLiteral("DROP DATABASE IF EXISTS ") + n);
        server->Exec(QStringLiteral("CREATE DATABASE ") + n + QStringLiteral(" DEFAULT CHARACTER SET utf8mb4"));
    }
    {
        auto s = open(a, db), copySession = open(a, db + QStringLiteral("_copy"));
        if (!s || !copySession || !BenchSchema::load(*s) || !BenchSchema::load(*copySession) || !makeFixture(*s)) {
            printf("bench_team: the database could not be made\n");
            return 1;
        }
        s->Close();
        copySession->Close();
        const PrivateConnection::Params master{QStringLiteral("127.0.0.1"), a.user, a.password, db, a.port};
        PrivateConnection::Params copy = master;
        copy.database = db + QStringLiteral("_copy");
        PrivateConnection m, c;
        const bool opened = m.open(master) && c.open(copy);
        // The copy as the window's export makes it, recorded as synchronised.
        const DbTransfer::Result r = opened ? DbTransfer::copyDatabase(m, c) : DbTransfer::Result();
        if (opened && r.ok())
            DbSync::recordCopy(m, c);
        if (!opened || !r.ok())
            printf("bench_team: the copy to synchronise with could not be made (%s); the syncs will fail\n",
                   qPrintable(opened ? r.describe() : m.lastError() + c.lastError()));
    }
    const QString tablesOf = sql(u"select table_name from information_schema.tables where table_schema=%1", {db});
    const QStringList tablesBefore = column(*server, tablesOf);

    // The members' logs: in the folder given (kept), else in a temporary one.
    QTemporaryDir tempLogs;
    struct {
        QString dir;
        QString path() const { return dir; }
    } logs{a.logDir.isEmpty() ? tempLogs.path() : a.logDir};
    QDir().mkpath(logs.path());
    std::vector<std::unique_ptr<QProcess>> members;
    for (int k = 0; k < a.members; ++k) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {"--member", QString::number(k), "--database", db, "--logs", logs.path(), "--seconds",
                  QString::number(a.seconds), "--port", QString::number(a.port), "--user", a.user, "--password",
                  a.password, a.pack ? QString() : QStringLiteral("--no-pack"),
                  a.sync ? QString() : QStringLiteral("--no-sync"), a.passApart ? QStringLiteral("--pass-apart") : QString()});
        members.push_back(std::move(p));
    }
    // A member that has not ended two minutes after its time is stuck.
    QElapsedTimer t;
    t.start();
    int stuck = 0, crashed = 0;
    for (auto &p : members) {
        const qint64 left = qMax<qint64>(1000, qint64(a.seconds + 120) * 1000 - t.elapsed());
        if (!p->waitForFinished(int(left))) {
            ++stuck;
            p->kill();
            p->waitForFinished(5000);
        } else if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
            ++crashed;
            printf("bench_team: a member ended with %d (%s)\n", p->exitCode(),
                   p->exitStatus() == QProcess::NormalExit ? "exit" : "crash");
        }
    }

    // What the members committed, by their logs.
    QSet<QString> live, gone, deletedFolders;
    QHash<QString, QString> folderOf, parentOf; // object -> folder; folder added -> its parent
    std::map<QString, int> failedBy;
    Counts total;
    QStringList shown, traces, syncFailures, repairs;
    int traced = 0, repairsTold = 0;
    struct Edit {
        qint64 before, after;
        QString name;
    };
    QHash<QString, QList<Edit>> edits;                    // object -> its committed name edits
    struct Window {
        int uid;
        qint64 from, to;
    };
    QList<Window> taken;                                  // a member's rights down to viewing
    struct Write {
        int uid;
        qint64 at, end;
        QString what;
    };
    QList<Write> writes;
    struct Withheld {
        int uid;
        qint64 at;
        QString line;
    };
    QList<Withheld> withheld;
    long long rightsBadOther = 0;
    for (int k = 0; k < a.members; ++k) {
        QFile f(QDir(logs.path()).filePath(QStringLiteral("member-%1.log").arg(k)));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QByteArray text = f.readAll();
        QFile passLog(QDir(logs.path()).filePath(QStringLiteral("member-%1-pass.log").arg(k)));
        if (passLog.open(QIODevice::ReadOnly))
            text += '\n' + passLog.readAll();
        for (const QByteArray &raw : text.split('\n')) {
            const QStringList w = QString::fromUtf8(raw).split(u' ');
            if (w.size() >= 3 && w[0] == u"L") {
                live.insert(w[1]);
                folderOf.insert(w[1], w[2]);
            } else if (w.size() >= 2 && w[0] == u"D") {
                gone.insert(w[1]);
            } else if (w.size() >= 3 && w[0] == u"F") {
                parentOf.insert(w[1], w[2]);
            } else if (w.size() >= 2 && w[0] == u"W") {
                ++failedBy[QString::fromUtf8(raw).mid(2)];
            } else if (w.size() >= 2 && w[0] == u"X") {
                deletedFolders.insert(w[1]);
            } else if (w.size() >= 11 && w[0] == u"E") {
                total.vanished += w[10].toLongLong();
                total.ops += w[1].toLongLong();
                total.refused += w[2].toLongLong();
                total.failed += w[3].toLongLong();
                total.rightsChecks += w[4].toLongLong();
                total.rightsBad += w[5].toLongLong();
                total.packs += w[6].toLongLong();
                total.packsFailed += w[7].toLongLong();
                total.syncs += w[8].toLongLong();
                total.syncsFailed += w[9].toLongLong();
            } else if (w.size() >= 2 && w[0] == u"T") {
                if (traces.size() < 12)
                    traces << QString::fromUtf8(raw).left(310);
                ++traced;
            } else if (w.size() >= 2 && w[0] == u"S" && w[1] == u"failed" && syncFailures.size() < 10) {
                syncFailures << QString::fromUtf8(raw).mid(9, 200);
            } else if (w.size() >= 5 && w[0] == u"R" && w[1] == u"withheld") {
                withheld.push_back({k, w[4].toLongLong(), QString::fromUtf8(raw)});
            } else if (w.size() >= 2 && w[0] == u"R") {
                ++rightsBadOther;
                if (shown.size() < 5)
                    shown << QString::fromUtf8(raw);
            } else if (w.size() >= 5 && w[0] == u"N") {
                edits[w[3]].push_back({w[1].toLongLong(), w[2].toLongLong(), w[4]});
            } else if (w.size() >= 4 && w[0] == u"A") {
                writes.push_back({k, w[1].toLongLong(), w.size() >= 5 ? w[4].toLongLong() : w[1].toLongLong(), w[3]});
            } else if (w.size() >= 5 && w[0] == u"G") {
                taken.push_back({w[1].toInt(), w[3].toLongLong(), w[4].toLongLong()});
            } else if (w.size() >= 3 && w[0] == u"K") {
                ++repairsTold;
                if (repairs.size() < 8)
                    repairs << QString::fromUtf8(raw);
            } else if (w.size() >= 9 && w[0] == u"C") {
                total.passes += w[1].toLongLong();
                total.shifts += w[2].toLongLong();
                total.cardEdits += w[3].toLongLong();
                total.dateEdits += w[4].toLongLong();
                total.drops += w[5].toLongLong();
                total.subtreeDeletes += w[6].toLongLong();
                total.rightsChanges += w[7].toLongLong();
                total.noRight += w[8].toLongLong();
            }
        }
    }

    auto s = open(a, db);
    if (!s) {
        printf("bench_team: the database cannot be opened for the checks\n");
        return 1;
    }
    // Every object's row as it stands, with its folder's.
    QHash<QString, QStringList> now;
    for (const QStringList &r : rows(*s, QStringLiteral("select t.tskid, t.tskdeleted, ifnull(f.tfdeleted, 1), t.tskname "
                                                        "from task_tasks t left join task_folders f on f.objgr=t.objgr "
                                                        "and f.tfid=t.tfid where t.objgr=0"),
                                     4))
        now.insert(r[0], r);
    // A folder goes with a deleted folder above it; the seeded folders are never deleted.
    const auto deletedWithAParent = [&](QString id) {
        for (int depth = 0; depth < 60 && !id.isEmpty(); ++depth) {
            if (deletedFolders.contains(id))
                return true;
            id = parentOf.value(id);
        }
        return false;
    };
    QStringList lostIds;
    int lost = 0, lostInDeletedFolders = 0;
    for (const QString &id : live) {
        if (gone.contains(id))
            continue;
        if (deletedWithAParent(folderOf.value(id))) {
            ++lostInDeletedFolders; // went with a folder another member deleted: not lost
            continue;
        }
        const auto it = now.constFind(id);
        if (it == now.constEnd() || it->at(1) != u"0") {
            ++lost;
            if (lostIds.size() < 5)
                lostIds << id + (it == now.constEnd() ? QStringLiteral(" missing") : QStringLiteral(" flagged"));
        }
    }
    // Committed deletes undone: an object logged deleted that is live again.
    int deletesUndone = 0;
    QStringList undoneIds;
    for (const QString &id : gone) {
        const auto it = now.constFind(id);
        if (it != now.constEnd() && it->at(1) == u"0") {
            ++deletesUndone;
            if (undoneIds.size() < 5)
                undoneIds << id + u' ' + it->at(3);
        }
    }
    // Committed name edits undone: the last edit of a live object (begun after every other edit of it ended)
    // is not its name.
    int editsChecked = 0, editsUndone = 0;
    QStringList undoneEdits;
    for (auto it = edits.constBegin(); it != edits.constEnd(); ++it) {
        const auto row = now.constFind(it.key());
        if (row == now.constEnd() || row->at(1) != u"0")
            continue;
        const QList<Edit> &list = it.value();
        int last = 0;
        for (int i = 1; i < list.size(); ++i)
            if (list[i].after > list[last].after)
                last = i;
        bool clear = true;
        for (int i = 0; i < list.size(); ++i)
            clear = clear && (i == last || list[i].after < list[last].before);
        if (!clear)
            continue;
        ++editsChecked;
        if (row->at(3) != list[last].name) {
            ++editsUndone;
            if (undoneEdits.size() < 5)
                undoneEdits << it.key() + QStringLiteral(" is '") + row->at(3) + QStringLiteral("', written '") +
                                   list[last].name + u'\'';
        }
    }
    // Writes begun more than 300 ms after the administrator took the member's right away and ended before he began
    // to give it back.
    int writesWithoutRight = 0;
    std::map<QString, int> withoutRightBy;
    for (const Write &w : writes)
        for (const Window &t : taken)
            if (w.uid == t.uid && w.at > t.from + 300 && w.end < t.to) {
                ++writesWithoutRight;
                ++withoutRightBy[w.what];
                break;
            }
    // A right withheld while the administrator had taken it away is what he did.
    long long rightsBad = rightsBadOther;
    for (const Withheld &h : withheld) {
        bool during = false;
        for (const Window &t : taken)
            during = during || (h.uid == t.uid && h.at > t.from - 1000 && h.at < t.to + 1000);
        if (!during) {
            ++rightsBad;
            if (shown.size() < 5)
                shown << h.line;
        }
    }
    // Parents whose plan dates are not the earliest begin and the latest end of their counted children (live,
    // with a status that is neither postponed nor cancelled), where every such child has both dates.
    const QString parentsSql = sql(
        u"select count(*) from task_tasks p join (select c.tfid, left(c.tskpath, length(c.tskpath)-6) pp, "
        u"min(c.tskpdateb) b, max(c.tskpdatee) e, sum(c.tskpdateb is null or c.tskpdatee is null) nulls from "
        u"task_tasks c where c.objgr=0 and c.tskdeleted=0 and c.tsklevel>1 and c.tskstatusid is not null and "
        u"c.tskstatusid<>%1 and c.tskstatusid<>%2 group by c.tfid, pp) k on k.tfid=p.tfid and k.pp=p.tskpath where "
        u"p.objgr=0 and p.tskdeleted=0 and k.nulls=0 and (p.tskpdateb is null or p.tskpdatee is null or "
        u"p.tskpdateb<>k.b or p.tskpdatee<>k.e)",
        {QString::fromLatin1(BackgroundPass::kPostponed), QString::fromLatin1(BackgroundPass::kCancelled)});
    const int parentsWrong = s->QueryInt(parentsSql);
    const int parentsWithDates = s->QueryInt(QString(parentsSql).replace(
        QStringLiteral(" and (p.tskpdateb is null or p.tskpdatee is null or p.tskpdateb<>k.b or p.tskpdatee<>k.e)"),
        QString()));
    const int underDeletedParent =
        s->QueryInt("select count(*) from task_tasks c left join task_tasks p on p.objgr=c.objgr and p.tfid=c.tfid and "
                    "p.tskpath=left(c.tskpath, length(c.tskpath)-6) and p.tskdeleted=0 where c.objgr=0 and "
                    "c.tskdeleted=0 and c.tsklevel>1 and p.tskid is null");
    int lostFolders = 0;
    for (auto it = parentOf.constBegin(); it != parentOf.constEnd(); ++it)
        if (!deletedWithAParent(it.key()) &&
            s->QueryInt(sql(u"select count(*) from task_folders where objgr=0 and tfdeleted=0 and tfid=%1", {it.key()})) == 0)
            ++lostFolders;
    const int duplicatedIds = s->QueryInt(
        "select count(*) from (select tskid from task_tasks where objgr=0 group by tskid having count(*)>1) d");
    const int duplicatedPlaces = s->QueryInt("select count(*) from (select tsktfpath, tskpath from task_tasks where "
                                             "objgr=0 and tskdeleted=0 group by tsktfpath, tskpath having count(*)>1) d");
    const int misplaced = s->QueryInt("select count(*) from task_tasks t join task_folders f on f.objgr=t.objgr and "
                                      "f.tfid=t.tfid where t.objgr=0 and t.tskdeleted=0 and t.tsktfpath<>f.tfpath");
    const int inDeleted = s->QueryInt("select count(*) from task_tasks t left join task_folders f on f.objgr=t.objgr "
                                      "and f.tfid=t.tfid where t.objgr=0 and t.tskdeleted=0 and (f.tfid is null or "
                                      "f.tfdeleted<>0)");
    const int folderPlaces = s->QueryInt("select count(*) from (select tfpath from task_folders where objgr=0 and "
                                         "tfdeleted=0 group by tfpath having count(*)>1) d");
    const QStringList tablesAfter = column(*server, tablesOf);
    QStringList withoutName;
    for (const QString &t : tablesBefore)
        if (!tablesAfter.contains(t))
            withoutName << t;
    const int packLeftovers = server->QueryInt(sql(u"select count(*) from information_schema.tables where "
                                                   u"table_schema=%1 and table_name like '%pack%'",
                                                   {db}));

    printf("bench_team: %d members for %d s on 127.0.0.1:%u\n", a.members, a.seconds, a.port);
    printf("  operations                 %lld (%.1f/s), refused with a message %lld\n", total.ops,
           double(total.ops) / a.seconds, total.refused);
    printf("  objects logged live        %d (of them in folders deleted later %d)\n", int(live.size() - (live & gone).size()),
           lostInDeletedFolders);
    printf("  lost objects               %d\n", lost);
    for (const QString &l : lostIds)
        printf("      %s\n", qPrintable(l));
    printf("  lost folders               %d\n", lostFolders);
    printf("  duplicated ids             %d\n", duplicatedIds);
    printf("  objects sharing a place    %d\n", duplicatedPlaces);
    printf("  folders sharing a path     %d\n", folderPlaces);
    printf("  misplaced objects          %d\n", misplaced);
    printf("  live in deleted folders    %d\n", inDeleted);
    printf("  live under deleted parents %d\n", underDeletedParent);
    printf("  committed deletes undone   %d\n", deletesUndone);
    for (const QString &l : undoneIds)
        printf("      %s\n", qPrintable(l));
    printf("  committed edits undone     %d (of %d name edits checked)\n", editsUndone, editsChecked);
    for (const QString &l : undoneEdits)
        printf("      %s\n", qPrintable(l));
    printf("  parents, plan differs      %d (of %d parents with dated children)\n", parentsWrong, parentsWithDates);
    printf("  writes after right removed %d (of %d writes, %d rights removals)\n", writesWithoutRight,
           int(writes.size()), int(taken.size()));
    for (const auto &[what, n] : withoutRightBy)
        printf("      %-22s %d\n", qPrintable(what), n);
    printf("  repairs told, no kill      %d\n", repairsTold);
    for (const QString &l : repairs)
        printf("      %s\n", qPrintable(l));
    printf("  background passes          %lld\n", total.passes);
    printf("  card edits, date edits     %lld, %lld\n", total.cardEdits, total.dateEdits);
    printf("  date shifts, drops beside  %lld, %lld\n", total.shifts, total.drops);
    printf("  subtree deletes            %lld\n", total.subtreeDeletes);
    printf("  rights changes             %lld (commands not offered for want of a right %lld)\n",
           total.rightsChanges, total.noRight);
    if (inDeleted > 0)
        for (const QStringList &r : rows(*s, QStringLiteral("select t.tskid, t.tsklastmodifyed, t.tsklmuid, t.tskname, "
                                                            "ifnull(f.tflastmodifyed, '-') from task_tasks t left join "
                                                            "task_folders f on f.objgr=t.objgr and f.tfid=t.tfid where "
                                                            "t.objgr=0 and t.tskdeleted=0 and (f.tfid is null or "
                                                            "f.tfdeleted<>0) limit 3"),
                                         5))
            printf("      %s\n", qPrintable(r.join(u' ')));
    printf("  rights checks, wrong seen  %lld, %lld\n", total.rightsChecks, rightsBad);
    for (const QString &l : shown)
        printf("      %s\n", qPrintable(l));
    printf("  failed writes, no message  %lld\n", total.failed);
    for (const auto &[what, n] : failedBy)
        printf("      %-22s %d\n", qPrintable(what), n);
    printf("  copies of a source gone    %lld\n", total.vanished);
    printf("  packs (failed)             %lld (%lld)\n", total.packs, total.packsFailed);
    printf("  syncs (failed)             %lld (%lld)\n", total.syncs, total.syncsFailed);
    for (const QString &l : syncFailures)
        printf("      %s\n", qPrintable(l));
    printf("  stuck members, crashed     %d, %d\n", stuck, crashed);
    printf("  trace lines (failed statements)  %d\n", traced);
    for (const QString &l : traces)
        printf("      %s\n", qPrintable(l));
    printf("  tables without their name  %d %s (pack leftovers %d)\n", int(withoutName.size()),
           qPrintable(withoutName.join(u' ')), packLeftovers);
    s->Close();
    if (!a.keep)
        for (const QString &n : {db, db + QStringLiteral("_copy")})
            server->Exec(QStringLiteral("DROP DATABASE IF EXISTS ") + n);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Args a = parse(app.arguments());
    // The client library is the embedded server's: it starts over a program folder of its own, never over the
    // system's data folder.
    QTemporaryDir dir;
    ProgramDir::setOverride(dir.path());
    if (!EmbeddedServer::start(ProgramDir::path(), "utf8mb4"))
        return 1;
    const int rc = a.passProcess ? runPass(a) : a.member >= 0 ? runMember(a) : runTeam(a);
    EmbeddedServer::stop();
    return rc;
}
