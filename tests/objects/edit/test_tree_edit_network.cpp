// Two copies of the program adding objects to one level at once, over the network server on 127.0.0.1 that
// scripts/test.sh starts. The second copy is this test program again, running only the helper test.
#include "Dbsqlwork2unit.h"
#include "FolderFixture.h"
#include "SqlText.h"
#include "FolderEdit.h"
#include "TeamDb.h"
#include "TestEnv.h"
#include "TreeEdit.h"
#include "TreePaths.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace {
const char *kHelperDb = "VANTREL_TREE_ADD_DB";
const int kAdds = 60;
const QString kF = "00001.00002.00001.";

std::unique_ptr<DbSession> networkSession(const QString &db) { return TestEnv::networkSession(db); }

// Adds after, before, at the end and as children of the level's first objects, in turn.
void addMany(DbSession &s, int uid)
{
    TUserScope scope;
    scope.currentUid = uid;
    scope.settingsUserId = QString("%1").arg(uid, 4, 10, QChar('0'));
    const QString f = s.QueryString("select tfid from task_folders where objgr=0 and tfpath='" + kF + "'");
    FolderFixture::grantAll(s, uid, f);
    const TreeEdit::AddPlace places[] = {TreeEdit::AddPlace::After, TreeEdit::AddPlace::Before,
                                         TreeEdit::AddPlace::LevelEnd, TreeEdit::AddPlace::Child};
    for (int i = 0; i < kAdds; ++i) {
        TreeEdit::NewObject o;
        o.name = QString("u%1 %2").arg(uid).arg(i);
        const QString ref = QString("0000%1.").arg(1 + i % 3);
        const TreeEdit::AddResult r =
            TreeEdit::addObject(s, scope, f, kF, ref, places[i % 4], o, QDateTime::currentDateTime());
        ASSERT_TRUE(r.added) << i;
    }
}
} // namespace

TEST(NetworkTreeAddHelper, Adds)
{
    if (!qEnvironmentVariableIsSet(kHelperDb))
        GTEST_SKIP() << "runs as the second copy only";
    auto s = networkSession(qEnvironmentVariable(kHelperDb));
    ASSERT_TRUE(s);
    printf("helper ready\n");
    fflush(stdout);
    addMany(*s, 2);
}

TEST(NetworkTreeAdd, TwoProcessesAddAtOnceWithDistinctPaths)
{
    if (qEnvironmentVariableIsSet(kHelperDb))
        GTEST_SKIP();
    auto server = networkSession("mysql");
    if (!server) {
        if (qEnvironmentVariableIsSet("VANTREL_TEST_NETWORK"))
            FAIL() << "no network server on port " << TestEnv::networkPort();
        GTEST_SKIP() << "no network server";
    }
    const QString db = QString("vantrel_treeadd_%1").arg(QCoreApplication::applicationPid());
    server->Exec("DROP DATABASE IF EXISTS " + db);
    server->Exec("CREATE DATABASE " + db + " DEFAULT CHARACTER SET utf8mb4");
    auto s = networkSession(db);
    ASSERT_TRUE(s);
    ASSERT_TRUE(FolderFixture::loadSchema(*s));
    const QString f = FolderFixture::addFolder(*s, 0, kF);
    for (const char *p : {"00001.", "00002.", "00003."})
        FolderFixture::addObject(*s, 0, f, p);

    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kHelperDb, db);
    helper.setProcessEnvironment(env);
    helper.setProcessChannelMode(QProcess::MergedChannels);
    helper.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=NetworkTreeAddHelper.Adds"});
    ASSERT_TRUE(helper.waitForStarted());
    QByteArray early;
    while (!early.contains("helper ready") && helper.state() == QProcess::Running)
        if (helper.waitForReadyRead(60000))
            early += helper.readAll();
    ASSERT_TRUE(early.contains("helper ready")) << early.toStdString();
    addMany(*s, 1);
    ASSERT_TRUE(helper.waitForFinished(300000));
    const QString out = QString::fromUtf8(early + helper.readAll());
    EXPECT_EQ(helper.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();

    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks"), 3 + 2 * kAdds);
    EXPECT_EQ(s->QueryInt("select count(distinct tskpath) from task_tasks"), 3 + 2 * kAdds);
    EXPECT_EQ(s->QueryInt("select count(distinct tskid) from task_tasks"), 3 + 2 * kAdds);
    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where tsktfpath<>'" + kF + "' or tfid<>'" + f +
                          "' or tskrootpath<>concat('.', left(tskpath, length(tskpath)-6))"),
              0);
    // Live siblings of the top level are numbered without holes.
    const int top = s->QueryInt("select count(*) from task_tasks where tsklevel=1");
    EXPECT_EQ(s->QueryString("select max(tskpath) from task_tasks where tsklevel=1"),
              QString("%1.").arg(top, 5, 10, QChar('0')));
    EXPECT_EQ(s->QueryInt("select count(*) from task_properties where objgr=1000 and objid>=200"), 0);
    s->Close();
    server->Exec("DROP DATabase IF EXISTS " + db);
}

// ---- two members of a team: one writes into the folder it selected, the other moved or deleted it first ----

namespace {
const QString kRoot = "00001.00002.";

struct TeamFolders {
    QString x, y, src; // x is the member's selected folder, y its sibling, src the source of copies and moves
};

TeamFolders teamFolders(DbSession &s)
{
    // The members' rights on every folder of the group.
    FolderFixture::grantAll(s, 1);
    FolderFixture::grantAll(s, 2);
    TeamFolders f{FolderFixture::addFolder(s, 0, kRoot + "00001."), FolderFixture::addFolder(s, 0, kRoot + "00002."),
                  FolderFixture::addFolder(s, 0, kRoot + "00003.")};
    FolderFixture::addObject(s, 0, f.x, "00001.");
    FolderFixture::addObject(s, 0, f.y, "00001.");
    FolderFixture::addObject(s, 0, f.src, "00001.");
    FolderFixture::addObject(s, 0, f.src, "00002.");
    return f;
}

int count(DbSession &s, const QString &where)
{
    return s.QueryInt("select count(*) from task_tasks where objgr=0 and " + where);
}

enum class Write { AddAtRoot, AddAfter, Copy, Move };

// The member's write into folder x with the path its window read before the other member's change.
TreeEdit::Message writeInto(DbSession &s, Write w, const QString &x, const QString &windowPath,
                            const QString &src, int &seq)
{
    TUserScope scope;
    scope.currentUid = 1;
    const QDateTime now = QDateTime::currentDateTime();
    TreeEdit::NewObject o;
    o.name = "new";
    switch (w) {
    case Write::AddAtRoot:
    case Write::AddAfter: {
        const bool root = w == Write::AddAtRoot;
        const TreeEdit::AddResult r = TreeEdit::addObject(s, scope, x, windowPath, root ? QString() : "00001.",
                                                          root ? TreeEdit::AddPlace::FolderRoot : TreeEdit::AddPlace::After,
                                                          o, now);
        return r.added ? TreeEdit::Message{} : r.refusal.shown() ? r.refusal : TreeEdit::Message{0, 0};
    }
    case Write::Copy:
    case Write::Move: {
        const TreeEdit::CopyResult r =
            w == Write::Copy ? TreeEdit::copySubtree(s, scope, src, "00001.", x, QString(), windowPath,
                                                     TreeEdit::tpFolderRoot, 0, seq, now)
                             : TreeEdit::moveSubtree(s, scope, src, "00002.", x, QString(), windowPath,
                                                     TreeEdit::tpFolderRoot, seq, now);
        return r.complete ? TreeEdit::Message{} : r.refusal.shown() ? r.refusal : TreeEdit::Message{0, 0};
    }
    }
    return {0, 0};
}
} // namespace

TEST(TeamWrites, WritesIntoAFolderAnotherMemberMovedGoUnderItsPathNow)
{
    TeamDb db;
    TEAM_DB_OR_LEAVE(db, "teammoved");
    auto a = db.member(), b = db.member();
    ASSERT_TRUE(a && b);
    const TeamFolders f = teamFolders(*a);
    // A selected x at its first place; B then moves it below y, which takes that path.
    ASSERT_EQ(FolderEdit::moveFolder(*b, 0, f.x, false, QDateTime::currentDateTime()), FolderEdit::MoveOutcome::Moved);
    ASSERT_EQ(a->QueryString("select tfpath from task_folders where tfid=" + SqlText::quoted(f.x)), kRoot + "00002.");
    int seq = 1;
    for (Write w : {Write::AddAtRoot, Write::AddAfter, Write::Copy, Write::Move})
        EXPECT_FALSE(writeInto(*a, w, f.x, kRoot + "00001.", f.src, seq).shown()) << int(w);
    EXPECT_EQ(count(*a, "tskdeleted=0 and tfid=" + SqlText::quoted(f.x)), 5);
    EXPECT_EQ(count(*a, "tskdeleted=0 and tsktfpath='" + kRoot + "00002.' and tfid<>" + SqlText::quoted(f.x)), 0);
    EXPECT_EQ(count(*a, "tskdeleted=0 and tsktfpath='" + kRoot + "00001.'"), 1); // y's own object alone
    EXPECT_TRUE(FolderFixture::misplacedObjects(*a, 0).isEmpty());
    EXPECT_EQ(a->QueryInt("select count(*) from (select tsktfpath, tskpath from task_tasks where tskdeleted=0 group by "
                          "tsktfpath, tskpath having count(*)>1) d"),
              0);
}

TEST(TeamWrites, WritesIntoAFolderAnotherMemberDeletedAreRefusedAndWriteNothing)
{
    TeamDb db;
    TEAM_DB_OR_LEAVE(db, "teamdeleted");
    auto a = db.member(), b = db.member();
    ASSERT_TRUE(a && b);
    const TeamFolders f = teamFolders(*a);
    TUserScope scope;
    scope.currentUid = 2;
    ASSERT_EQ(FolderEdit::deleteFolder(*b, scope, f.x, 0, [](int) { return true; }, QDateTime::currentDateTime()),
              FolderEdit::DeleteOutcome::Deleted);
    const int live = count(*a, "tskdeleted=0"), all = count(*a, "1");
    int seq = 1;
    for (Write w : {Write::AddAtRoot, Write::AddAfter, Write::Copy, Write::Move}) {
        const TreeEdit::Message m = writeInto(*a, w, f.x, kRoot + "00001.", f.src, seq);
        EXPECT_EQ(m.text, TreeEdit::kFolderGone.text) << int(w);
        EXPECT_EQ(m.text, 1851);
        EXPECT_EQ(count(*a, "tskdeleted=0"), live) << int(w);
        EXPECT_EQ(count(*a, "1"), all) << int(w);
    }
    EXPECT_EQ(count(*a, "tskdeleted=0 and tfid=" + SqlText::quoted(f.src)), 2); // the move's source stays
}

// ---- two members: one deletes, copies or moves the object it selected, the other renumbered its level first ----

namespace {
enum class Act { Delete, Copy, Move };

// Member a acts on the object id it selected at the window's path, into folder to for a copy or a move.
TreeEdit::Message actOn(DbSession &a, Act act, const QString &x, const QString &id, const QString &windowPath,
                        const QString &to, int &seq)
{
    TUserScope scope;
    scope.currentUid = 1;
    const QDateTime now = QDateTime::currentDateTime();
    if (act == Act::Delete)
        return TreeEdit::deleteObject(a, scope, x, kRoot + "00001.", id, windowPath, false, now).refusal;
    const TreeEdit::CopyResult r =
        act == Act::Copy ? TreeEdit::copySubtree(a, scope, x, windowPath, to, QString(), QString(), TreeEdit::tpFolderRoot,
                                                 0, seq, now, id)
                         : TreeEdit::moveSubtree(a, scope, x, windowPath, to, QString(), QString(), TreeEdit::tpFolderRoot,
                                                 seq, now, id);
    return r.complete ? TreeEdit::Message{} : r.refusal.shown() ? r.refusal : TreeEdit::Message{0, 0};
}

// Writes that place their rows beside or under the object the member selected, their reference.
enum class Ref { AddAfter, AddChild, CopyChild, CopyInLevel, MoveChild, MoveInLevel, Replicate };
const Ref kRefs[] = {Ref::AddAfter,    Ref::AddChild,    Ref::CopyChild, Ref::CopyInLevel,
                     Ref::MoveChild, Ref::MoveInLevel, Ref::Replicate};
struct RefWrite {
    bool done = false;
    QString path; // the new object's, or the first copy's
    TreeEdit::Message refusal;
};

// Member a writes by the reference object id it selected at the window's path in folder x; a copy or a move
// takes the object srcId at srcPath of folder src.
RefWrite writeBy(DbSession &a, Ref w, const QString &x, const QString &id, const QString &windowPath,
                 const QString &src, const QString &srcPath, const QString &srcId, int &seq)
{
    TUserScope scope;
    scope.currentUid = 1;
    const QDateTime now = QDateTime::currentDateTime();
    if (w == Ref::AddAfter || w == Ref::AddChild) {
        TreeEdit::NewObject o;
        o.name = "new";
        const TreeEdit::AddResult r = TreeEdit::addObject(
            a, scope, x, QString(), windowPath, w == Ref::AddAfter ? TreeEdit::AddPlace::After : TreeEdit::AddPlace::Child,
            o, now, id);
        return {r.added, r.path, r.refusal};
    }
    const int placement = w == Ref::CopyChild || w == Ref::MoveChild ? TreeEdit::tpChild : TreeEdit::tpInLevel;
    const TreeEdit::CopyResult r =
        w == Ref::Replicate ? TreeEdit::replicateSubtree(a, scope, x, windowPath, QString(), {1, 2}, seq, now, id)
        : w == Ref::CopyChild || w == Ref::CopyInLevel
            ? TreeEdit::copySubtree(a, scope, src, srcPath, x, windowPath, QString(), placement, 0, seq, now, srcId, id)
            : TreeEdit::moveSubtree(a, scope, src, srcPath, x, windowPath, QString(), placement, seq, now, srcId, id);
    return {r.complete, r.newPath, r.refusal};
}
} // namespace

// A selects "chosen" at 00002. of its folder; B then inserts an object before it (the level is renumbered and
// the new object takes 00002.): A's delete, copy or move acts on the object it chose, at its path now.
TEST(TeamWrites, ActionsOnAnObjectTakeItByIdAfterAnotherMemberRenumberedItsLevel)
{
    TeamDb db;
    TEAM_DB_OR_LEAVE(db, "teamrenumbered");
    auto a = db.member(), b = db.member();
    ASSERT_TRUE(a && b);
    const TeamFolders f = teamFolders(*a);
    TUserScope other;
    other.currentUid = 2;
    int seq = 1;
    int folder = 4;
    for (Act act : {Act::Delete, Act::Copy, Act::Move}) {
        SCOPED_TRACE(int(act));
        const QString x = FolderFixture::addFolder(*a, 0, kRoot + TreePaths::segment(folder++));
        const QString first = FolderFixture::addObject(*a, 0, x, "00001.");
        const QString chosen = FolderFixture::addObject(*a, 0, x, "00002.");
        ASSERT_TRUE(a->Exec("update task_tasks set tskname='chosen' where tskid=" + SqlText::quoted(chosen)));
        TreeEdit::NewObject o;
        o.name = "inserted";
        const TreeEdit::AddResult added = TreeEdit::addObject(*b, other, x, QString(), "00002.",
                                                              TreeEdit::AddPlace::Before, o, QDateTime::currentDateTime());
        ASSERT_TRUE(added.added);
        ASSERT_EQ(added.path, "00002.");
        const int inY = count(*a, "tskdeleted=0 and tskname='chosen' and tfid=" + SqlText::quoted(f.y));
        EXPECT_FALSE(actOn(*a, act, x, chosen, "00002.", f.y, seq).shown());
        // The inserted object and the first one are as they were; the chosen one was acted on.
        EXPECT_EQ(count(*a, "tskdeleted=0 and tskid in (" + SqlText::quoted(first) + "," + SqlText::quoted(added.id) + ")"), 2);
        EXPECT_EQ(count(*a, "tskdeleted=0 and tskid=" + SqlText::quoted(chosen)), act == Act::Copy ? 1 : 0);
        EXPECT_EQ(count(*a, "tskdeleted=0 and tskname='chosen' and tfid=" + SqlText::quoted(f.y)), inY + (act == Act::Delete ? 0 : 1));
        EXPECT_EQ(count(*a, "tskdeleted=0 and tskname='inserted' and tfid=" + SqlText::quoted(f.y)), 0);
    }
    // A selects "chosen" at 00002.00001. as the reference of an add, a paste, a drop or a replicate; B then inserts
    // an object before its parent, which takes 00002.: A's rows go beside or under the chosen one where it is now.
    for (Ref w : kRefs) {
        SCOPED_TRACE(10 + int(w));
        const QString x = FolderFixture::addFolder(*a, 0, kRoot + TreePaths::segment(folder++));
        FolderFixture::addObject(*a, 0, x, "00001.");
        FolderFixture::addObject(*a, 0, x, "00002.");
        const QString chosen = FolderFixture::addObject(*a, 0, x, "00002.00001.");
        ASSERT_TRUE(a->Exec("update task_tasks set tskname='chosen' where tskid=" + SqlText::quoted(chosen)));
        const QString source = FolderFixture::addObject(*a, 0, f.src, TreePaths::segment(10 + int(w)));
        TreeEdit::NewObject o;
        o.name = "inserted";
        ASSERT_EQ(TreeEdit::addObject(*b, other, x, QString(), "00002.", TreeEdit::AddPlace::Before, o,
                                      QDateTime::currentDateTime())
                      .path,
                  "00002.");
        const RefWrite r = writeBy(*a, w, x, chosen, "00002.00001.", f.src, TreePaths::segment(10 + int(w)), source, seq);
        ASSERT_TRUE(r.done) << r.refusal.text;
        const QString at = "00003.00001."; // the chosen object's path now
        ASSERT_EQ(a->QueryString("select tskpath from task_tasks where tskid=" + SqlText::quoted(chosen)), at);
        const bool under = w == Ref::AddChild || w == Ref::CopyChild || w == Ref::MoveChild;
        EXPECT_EQ(TreePaths::parentPath(r.path), under ? at : TreePaths::parentPath(at));
        if (w == Ref::AddAfter) {
            EXPECT_EQ(r.path, "00003.00002.");
        }
        // Nothing went under the inserted object, and the chosen one alone was replicated.
        EXPECT_EQ(count(*a, "tskpath like '00002._%' and tfid=" + SqlText::quoted(x)), 0);
        EXPECT_EQ(count(*a, "tskdeleted=0 and tskname='chosen' and tfid=" + SqlText::quoted(x)),
                  w == Ref::Replicate ? 3 : 1);
        EXPECT_TRUE(FolderFixture::misplacedObjects(*a, 0).isEmpty());
    }
    // A's move of the chosen object under the object at 00003.00001., which the renumbering made the chosen one's
    // own child: refused, since the source's delete would take the copy with it.
    const QString x = FolderFixture::addFolder(*a, 0, kRoot + TreePaths::segment(folder));
    FolderFixture::addObject(*a, 0, x, "00001.");
    const QString chosen = FolderFixture::addObject(*a, 0, x, "00002.");
    FolderFixture::addObject(*a, 0, x, "00002.00001.");
    TreeEdit::NewObject o;
    ASSERT_TRUE(TreeEdit::addObject(*b, other, x, QString(), "00002.", TreeEdit::AddPlace::Before, o,
                                    QDateTime::currentDateTime())
                    .added);
    const int live = count(*a, "tskdeleted=0"), all = count(*a, "1");
    TUserScope scope;
    scope.currentUid = 1;
    const TreeEdit::CopyResult r = TreeEdit::moveSubtree(*a, scope, x, "00002.", x, "00003.00001.", QString(),
                                                         TreeEdit::tpChild, seq, QDateTime::currentDateTime(), chosen);
    EXPECT_EQ(r.refusal.text, TreeEdit::kObjectGone.text);
    EXPECT_EQ(count(*a, "tskdeleted=0"), live);
    EXPECT_EQ(count(*a, "1"), all);
}

// B deleted the object A selected: A's delete, copy or move is refused with the message and changes nothing.
TEST(TeamWrites, ActionsOnAnObjectAnotherMemberDeletedAreRefused)
{
    TeamDb db;
    TEAM_DB_OR_LEAVE(db, "teamobjectgone");
    auto a = db.member(), b = db.member();
    ASSERT_TRUE(a && b);
    const TeamFolders f = teamFolders(*a);
    const QString chosen = FolderFixture::addObject(*a, 0, f.x, "00002.");
    TUserScope other;
    other.currentUid = 2;
    ASSERT_FALSE(TreeEdit::deleteObject(*b, other, f.x, kRoot + "00001.", chosen, "00002.", false,
                                        QDateTime::currentDateTime())
                     .refusal.shown());
    // Another object takes its place meanwhile.
    FolderFixture::addObject(*b, 0, f.x, "00003.");
    ASSERT_TRUE(b->Exec("update task_tasks set tskpath='00002.' where tskpath='00003.' and tfid=" + SqlText::quoted(f.x)));
    const int live = count(*a, "tskdeleted=0"), all = count(*a, "1");
    int seq = 1;
    for (Act act : {Act::Delete, Act::Copy, Act::Move}) {
        const TreeEdit::Message m = actOn(*a, act, f.x, chosen, "00002.", f.y, seq);
        EXPECT_EQ(m.text, TreeEdit::kObjectGone.text) << int(act);
        EXPECT_EQ(m.text, 1862);
        EXPECT_EQ(count(*a, "tskdeleted=0"), live) << int(act);
        EXPECT_EQ(count(*a, "1"), all) << int(act);
    }
    // Nor is anything added, pasted, dropped or replicated beside or under it.
    for (Ref w : kRefs) {
        const RefWrite r = writeBy(*a, w, f.x, chosen, "00002.", f.src, "00001.", QString(), seq);
        EXPECT_EQ(r.refusal.text, 1862) << int(w);
        EXPECT_EQ(count(*a, "tskdeleted=0"), live) << int(w);
        EXPECT_EQ(count(*a, "1"), all) << int(w);
    }
}
