// A team on one network database: N member processes (default 10: the administrator and users of three rights
// groups) make random edits through the program's own functions for a given time, each writing what it
// committed to a log; the administrator packs and synchronises now and then. At the end the database is
// checked against the logs: lost, duplicated, misplaced objects, live objects in deleted folders, folders and
// rights a member was shown that it may not see, writes that failed without telling why, members that got
// stuck, and tables left without their name.
//
//   bench_team [--members N] [--seconds S] [--port P] [--user U] [--password W] [--no-pack] [--no-sync] [--keep]
//
// The server is the one the tests use (VANTREL_TEST_NET_PORT, 3306 by default) on 127.0.0.1; without one the
// bench says so and measures nothing. Figures only, never asserted.
#include "BenchSchema.h"
#include "ClassifierImport.h"
#include "ClientConnect.h"
#include "DbHooks.h"
#include "DbSession.h"
#include "DbSync.h"
#include "DbTransfer.h"
#include "FolderEdit.h"
#include "FolderTreeRows.h"
#include "SqlText.h"
#include "TreeEdit.h"
#include "TskPack.h"
#include "UserRights.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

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
};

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
        while (t.elapsed() < qint64(m_a.seconds) * 1000) {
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
    }
    const Counts &counts() const { return m_c; }

private:
    QString tag() const { return groupTag(groupOf(m_a.member)); }
    int pick(int n) { return n > 0 ? int(m_rnd.bounded(quint32(n))) : 0; }
    void note(const QString &line)
    {
        m_log << line << '\n';
        m_log.flush();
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
        const QDateTime now = QDateTime::currentDateTime();
        if (dice < 30) {
            // An object at the folder's end, or after one of its objects.
            const std::vector<QStringList> objects = objectsOf(f[0]);
            TreeEdit::NewObject o;
            o.name = QStringLiteral("m%1").arg(m_a.member);
            const bool after = !objects.empty() && pick(2) == 0;
            const QStringList ref = after ? objects[size_t(pick(int(objects.size())))] : QStringList{QString(), QString()};
            const TreeEdit::AddResult r =
                TreeEdit::addObject(m_s, m_scope, f[0], f[1], ref[1],
                                    after ? TreeEdit::AddPlace::After : TreeEdit::AddPlace::FolderRoot, o, now, ref[0]);
            if (r.added)
                note(QStringLiteral("L ") + r.id + u' ' + f[0]);
            outcome(r.added, r.refusal.shown(), "add");
        } else if (dice < 50) {
            const std::vector<QStringList> objects = objectsOf(f[0]);
            if (objects.empty())
                return;
            const QStringList &o = objects[size_t(pick(int(objects.size())))];
            const bool move = dice >= 40;
            const TreeEdit::CopyResult r =
                move ? TreeEdit::moveSubtree(m_s, m_scope, f[0], o[1], g[0], QString(), g[1], TreeEdit::tpFolderRoot, m_seq, now,
                                             o[0])
                     : TreeEdit::copySubtree(m_s, m_scope, f[0], o[1], g[0], QString(), g[1], TreeEdit::tpFolderRoot, 0,
                                             m_seq, now, o[0]);
            if (r.complete) {
                note(QStringLiteral("L ") + r.newId + u' ' + g[0]);
                if (move)
                    note(QStringLiteral("D ") + o[0]);
            }
            // A source another member moved or deleted meanwhile copies nothing: counted apart.
            if (!r.complete && !r.refusal.shown() && r.rows == 0) {
                ++m_c.ops;
                ++m_c.vanished;
                return;
            }
            outcome(r.complete, r.refusal.shown(), move ? "move" : "copy");
        } else if (dice < 58) {
            const std::vector<QStringList> objects = objectsOf(f[0]);
            if (objects.empty())
                return;
            const QStringList &o = objects[size_t(pick(int(objects.size())))];
            const TreeEdit::DeleteResult r = TreeEdit::deleteObject(m_s, m_scope, f[0], f[1], o[0], o[1], false, now);
            if (!r.refusal.shown())
                note(QStringLiteral("D ") + o[0]);
            outcome(!r.refusal.shown(), r.refusal.shown(), "delete");
        } else if (dice < 64) {
            addFolder(f[0]);
        } else if (dice < 74) {
            const FolderEdit::MoveOutcome r = FolderEdit::moveFolder(m_s, 0, f[0], pick(2) == 0, now);
            outcome(r == FolderEdit::MoveOutcome::Moved, r != FolderEdit::MoveOutcome::Failed, "folder move");
        } else if (dice < 77) {
            // A subfolder below the group's first level goes with its objects.
            if (f[1].size() <= 24)
                return;
            const FolderEdit::DeleteOutcome r =
                FolderEdit::deleteFolder(m_s, m_scope, f[0], 0, [](int) { return true; }, now);
            if (r == FolderEdit::DeleteOutcome::Deleted)
                note(QStringLiteral("X ") + f[0]);
            outcome(r == FolderEdit::DeleteOutcome::Deleted,
                    r != FolderEdit::DeleteOutcome::Failed && r != FolderEdit::DeleteOutcome::CutShort, "folder delete");
        } else if (dice < 82) {
            importInto(f[0]);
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

    // A classifier import of three rows into the folder, with ids as the program makes them.
    void importInto(const QString &tfid)
    {
        const std::vector<QStringList> f = rows(m_s, sql(u"select tfid, tfpath from task_folders where objgr=0 and tfid=%1", {tfid}), 2);
        if (f.empty())
            return;
        ClassifierImport::Plan p;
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
                note(QStringLiteral("R withheld ") + id + u' ' + QString::number(bits));
            }
        }
    }

    // The administrator moves the groups' top folders among each other and reads the whole tree.
    void adminStep()
    {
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

    DbSession &m_s;
    const Args &m_a;
    QTextStream &m_log;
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
    m.run();
    const Counts &c = m.counts();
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
        const DbTransfer::Result r = opened ? DbTransfer::copyDatabase(m, c) : DbTransfer::Result();
        if (!opened || !r.ok())
            printf("bench_team: the copy to synchronise with could not be made (%s); the syncs will fail\n",
                   qPrintable(opened ? r.describe() : m.lastError() + c.lastError()));
    }
    const QString tablesOf = sql(u"select table_name from information_schema.tables where table_schema=%1", {db});
    const QStringList tablesBefore = column(*server, tablesOf);

    QTemporaryDir logs;
    std::vector<std::unique_ptr<QProcess>> members;
    for (int k = 0; k < a.members; ++k) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {"--member", QString::number(k), "--database", db, "--logs", logs.path(), "--seconds",
                  QString::number(a.seconds), "--port", QString::number(a.port), "--user", a.user, "--password",
                  a.password, a.pack ? QString() : QStringLiteral("--no-pack"),
                  a.sync ? QString() : QStringLiteral("--no-sync")});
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
    QStringList shown, traces, syncFailures;
    int traced = 0;
    for (int k = 0; k < a.members; ++k) {
        QFile f(QDir(logs.path()).filePath(QStringLiteral("member-%1.log").arg(k)));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &raw : f.readAll().split('\n')) {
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
            } else if (w.size() >= 2 && w[0] == u"R" && shown.size() < 5) {
                shown << QString::fromUtf8(raw);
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
    for (const QStringList &r : rows(*s, QStringLiteral("select t.tskid, t.tskdeleted, ifnull(f.tfdeleted, 1) from task_tasks t "
                                                        "left join task_folders f on f.objgr=t.objgr and f.tfid=t.tfid "
                                                        "where t.objgr=0"),
                                     3))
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
    if (inDeleted > 0)
        for (const QStringList &r : rows(*s, QStringLiteral("select t.tskid, t.tsklastmodifyed, t.tsklmuid, t.tskname, "
                                                            "ifnull(f.tflastmodifyed, '-') from task_tasks t left join "
                                                            "task_folders f on f.objgr=t.objgr and f.tfid=t.tfid where "
                                                            "t.objgr=0 and t.tskdeleted=0 and (f.tfid is null or "
                                                            "f.tfdeleted<>0) limit 3"),
                                         5))
            printf("      %s\n", qPrintable(r.join(u' ')));
    printf("  rights checks, wrong seen  %lld, %lld\n", total.rightsChecks, total.rightsBad);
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
    const int rc = a.member >= 0 ? runMember(a) : runTeam(a);
    EmbeddedServer::stop();
    return rc;
}
