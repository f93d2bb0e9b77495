// Two members of a team on the test network server: member A's window read its folder and object, then member
// B changed them, then A's command ran. Each command of the tree, the level, the drop, the folder's edits and the
// delete against each change: it acts on the object where it is now or refuses with the message, leaves every
// parent's plan as its children give it, and writes nothing in another member's objects. Then two members'
// roll-ups of one parent, and the roll-up of a copy, a move or a replicate left to the repair.
#include "CardRow.h"
#include "ShiftChoice.h"
#include "DateShift.h"
#include "FolderEdit.h"
#include "KillDb.h"
#include "KillHelper.h"
#include "RepairNotice.h"
#include "FolderFixture.h"
#include "RollUp.h"
#include "SqlText.h"
#include "TeamDb.h"
#include "TestEnv.h"
#include "TreeEdit.h"
#include "TreeEditLevel.h"
#include "TreePaths.h"
#include "TskOperation.h"
#include "UserRights.h"

#include <QTemporaryDir>
#include "Tmysqlqueryunit.h"
#include <gtest/gtest.h>

#include <array>
#include <csignal>

using SqlText::quoted;

namespace {

const QString kRoot = "00001.00002.";
const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 7, 9));

enum class Cmd { Delete, Up, Down, Sort, Renumber, AddAfter, DropBefore, DropAfter, Paste, Replicate, FolderEdit, Shift };
enum class Change { None, Deleted, MovedAway, Renumbered, ChildAdded, RightRemoved };

const char *name(Cmd c)
{
    static const char *const n[] = {"delete", "up", "down", "sort", "renumber", "add after", "drop before",
                                    "drop after", "paste", "replicate", "folder edit", "date shift"};
    return n[int(c)];
}
const char *name(Change c)
{
    static const char *const n[] = {"no change", "deleted", "moved away", "renumbered", "child added",
                                    "right removed"};
    return n[int(c)];
}

// Folder x: parents A (00001.) and B (00002.); A holds a1, chosen and a3 (with a gap before it), B holds b1. Every
// leaf is dated, every parent spans its children. Folder y takes moves; folder o is another member's.
struct Tree {
    QString x, y, o;
    QString A, B, a1, chosen, a3, b1;
    QStringList others; // the objects of folder o
};

void setDates(DbSession &s, const QString &id, const QString &b, const QString &e)
{
    ASSERT_TRUE(s.Exec(SqlText::sql(u"update task_tasks set tskpdateb=%1, tskpdatee=%2 where tskid=%3", {b, e, id})));
}

Tree makeTree(DbSession &s, int n)
{
    Tree t;
    t.x = FolderFixture::addFolder(s, 0, kRoot + TreePaths::segment(3 * n + 1));
    t.y = FolderFixture::addFolder(s, 0, kRoot + TreePaths::segment(3 * n + 2));
    t.o = FolderFixture::addFolder(s, 0, kRoot + TreePaths::segment(3 * n + 3));
    t.A = FolderFixture::addObject(s, 0, t.x, "00001.");
    t.a1 = FolderFixture::addObject(s, 0, t.x, "00001.00001.");
    t.chosen = FolderFixture::addObject(s, 0, t.x, "00001.00002.");
    t.a3 = FolderFixture::addObject(s, 0, t.x, "00001.00005.");
    t.B = FolderFixture::addObject(s, 0, t.x, "00002.");
    t.b1 = FolderFixture::addObject(s, 0, t.x, "00002.00001.");
    const QString oParent = FolderFixture::addObject(s, 0, t.o, "00001.");
    t.others << oParent << FolderFixture::addObject(s, 0, t.o, "00001.00001.");
    FolderFixture::addObject(s, 0, t.y, "00001.");
    for (const auto &[id, nm] : {std::pair{t.A, "A"}, std::pair{t.a1, "c1"}, std::pair{t.chosen, "b-chosen"},
                                 std::pair{t.a3, "a3"}, std::pair{t.B, "B"}, std::pair{t.b1, "b1"}})
        s.ExecSQL(SqlText::sql(u"update task_tasks set tskname=%1 where tskid=%2", {QString(nm), id}));
    s.ExecSQL(SqlText::sql(u"update task_tasks set tskhaschildren=1 where tskid in (%1,%2,%3)", {t.A, t.B, oParent}));
    setDates(s, t.a1, "2024-01-05", "2024-01-08");
    setDates(s, t.chosen, "2024-01-01", "2024-01-31");
    setDates(s, t.a3, "2024-01-10", "2024-01-12");
    setDates(s, t.A, "2024-01-01", "2024-01-31");
    setDates(s, t.b1, "2024-02-10", "2024-02-20");
    setDates(s, t.B, "2024-02-10", "2024-02-20");
    setDates(s, t.others[1], "2023-05-01", "2023-05-02");
    setDates(s, t.others[0], "2023-05-01", "2023-05-02");
    // A status that the roll-up counts (a task without one counts for nothing).
    s.ExecSQL(SqlText::sql(u"update task_tasks set tskstatusid='' where tfid in (%1,%2,%3)", {t.x, t.y, t.o}));
    return t;
}

// Parents whose plan differs from what their live children give (begin the earliest, end the latest, no end
// when a child has none), in the folders given.
QStringList wrongParents(DbSession &s, const QStringList &folders)
{
    using Rows = QList<QStringList>;
    const Rows rows = [&] {
        Rows r;
        TMySQLQuery q(s.DBConnection);
        q.SQL << SqlText::sql(
            u"select p.tskname c0, p.tskpath c1, ifnull(p.tskpdateb,'') c2, ifnull(p.tskpdatee,'') c3, "
            u"ifnull(min(c.tskpdateb),'') c4, if(sum(c.tskpdatee is null)>0, '', max(c.tskpdatee)) c5 from task_tasks p "
            u"join task_tasks c on c.objgr=p.objgr and c.tfid=p.tfid and c.tskdeleted=0 and c.tsklevel=p.tsklevel+1 "
            u"and c.tskpath like concat(p.tskpath, '%') where p.objgr=0 and p.tskdeleted=0 and p.tfid in (%1) "
            u"group by p.tskid, p.tskname, p.tskpath, p.tskpdateb, p.tskpdatee",
            {SqlText::raw(SqlText::quotedList(folders))});
        s.OpenQuery(q);
        for (; !q.Eof; q.Next()) {
            QStringList row;
            for (int i = 0; i < 6; ++i)
                row << q.FieldByName(QStringLiteral("c") + QString::number(i)).AsString();
            r << row;
        }
        return r;
    }();
    QStringList wrong;
    for (const QStringList &r : rows)
        if (r[2] != r[4] || r[3] != r[5])
            wrong << r.join(' ');
    return wrong;
}

// Every row of the folders given, as text: what "nothing written" compares.
QString snapshot(DbSession &s, const QStringList &folders)
{
    return s.QueryString(SqlText::sql(
        u"select group_concat(concat_ws('|', tfid, tskid, tskpath, tskdeleted, tsklastmodifyed, ifnull(tskpdateb,''), "
        u"ifnull(tskpdatee,''), ifnull(tskname,'')) order by tfid, tskid separator ';') from task_tasks where objgr=0 "
        u"and tfid in (%1)",
        {SqlText::raw(SqlText::quotedList(folders))}));
}

QString folderRow(DbSession &s, const QString &tfid)
{
    return s.QueryString("select concat_ws('|', tfpath, tfname, tfdeleted, tflastmodifyed) from task_folders where tfid=" +
                         quoted(tfid));
}

QString pathOf(DbSession &s, const QString &id)
{
    return s.QueryString("select tskpath from task_tasks where tskid=" + quoted(id));
}

int liveNamed(DbSession &s, const QString &tfid, const QString &nm)
{
    return s.QueryInt(SqlText::sql(u"select count(*) from task_tasks where tfid=%1 and tskname=%2 and tskdeleted=0",
                                   {tfid, nm}));
}

// B's change between A's read and A's command; for the folder's own edit, the folder is what B deletes or moves.
void change(DbSession &b, Change c, const Tree &t, bool folder)
{
    TUserScope admin;
    const QDateTime now = QDateTime::currentDateTime();
    int seq = 500;
    TreeEdit::NewObject o;
    o.name = "inserted";
    switch (c) {
    case Change::None:
        return;
    case Change::Deleted:
        if (folder) {
            ASSERT_EQ(FolderEdit::deleteFolder(b, admin, t.x, 0, [](int) { return true; }, now),
                      FolderEdit::DeleteOutcome::Deleted);
            return;
        }
        ASSERT_FALSE(TreeEdit::deleteObject(b, admin, t.x, QString(), t.chosen, "00001.00002.", false, now).refusal.shown());
        return;
    case Change::MovedAway:
        if (folder) {
            ASSERT_EQ(FolderEdit::moveFolder(b, 0, t.x, false, now), FolderEdit::MoveOutcome::Moved);
            return;
        }
        ASSERT_TRUE(TreeEdit::moveSubtree(b, admin, t.x, "00001.00002.", t.y, QString(), QString(), TreeEdit::tpFolderRoot,
                                          seq, now, t.chosen)
                        .complete);
        return;
    case Change::Renumbered:
        // An object before A: A, B and their subtrees move one number on.
        ASSERT_TRUE(TreeEdit::addObject(b, admin, t.x, QString(), "00001.", TreeEdit::AddPlace::Before, o, now, t.A).added);
        return;
    case Change::ChildAdded: {
        const TreeEdit::AddResult r =
            TreeEdit::addObject(b, admin, t.x, QString(), "00001.00002.", TreeEdit::AddPlace::Child, o, now, t.chosen);
        ASSERT_TRUE(r.added);
        setDates(b, r.id, "2024-01-01", "2024-01-31");
        b.ExecSQL("update task_tasks set tskhaschildren=1 where tskid=" + quoted(t.chosen));
        return;
    }
    case Change::RightRemoved:
        ASSERT_TRUE(UserRights::deleteFolderRow(b, admin, t.x, 1, "20240101000000"));
        return;
    }
}

struct Outcome {
    int refusal = -1; // the message's line, -1 none
};

// A's command with what its window read before B's change: the ids, and the paths where a parameter still is one.
Outcome command(DbSession &a, Cmd c, const Tree &t, const RollUp::TSettings &settings)
{
    TUserScope scope;
    scope.currentUid = 1;
    const QDateTime now = QDateTime::currentDateTime();
    int seq = 100;
    const auto copied = [](const TreeEdit::CopyResult &r) { return Outcome{r.refusal.shown() ? r.refusal.text : r.complete ? -1 : 0}; };
    const auto level = [](const TreeEdit::LevelResult &r) { return Outcome{r.refusal.shown() ? r.refusal.text : r.done ? -1 : 0}; };
    switch (c) {
    case Cmd::Delete: {
        const TreeEdit::DeleteResult r =
            TreeEdit::deleteObject(a, scope, t.x, QString(), t.chosen, "00001.00002.", false, now, &settings);
        return {r.refusal.shown() ? r.refusal.text : -1};
    }
    case Cmd::Up:
        return level(TreeEdit::moveInLevel(a, scope, t.x, t.chosen, true, now));
    case Cmd::Down:
        return level(TreeEdit::moveInLevel(a, scope, t.x, t.chosen, false, now));
    case Cmd::Sort:
        return level(TreeEdit::sortLevel(a, scope, t.x, t.chosen, TreeEdit::tlsNameDown, now));
    case Cmd::Renumber:
        return level(TreeEdit::renumberLevel(a, scope, t.x, t.chosen, now));
    case Cmd::AddAfter: {
        TreeEdit::NewObject o;
        o.name = "added";
        const TreeEdit::AddResult r =
            TreeEdit::addObject(a, scope, t.x, QString(), "00001.00002.", TreeEdit::AddPlace::After, o, now, t.chosen);
        return {r.refusal.shown() ? r.refusal.text : r.added ? -1 : 0};
    }
    case Cmd::DropBefore:
    case Cmd::DropAfter:
        return copied(TreeEdit::moveSubtree(a, scope, t.x, "00001.00002.", t.x, "00002.00001.", QString(), TreeEdit::tpInLevel,
                                            seq, now, t.chosen, t.b1, {c == Cmd::DropBefore ? 0 : 1, &settings}));
    case Cmd::Paste:
        return copied(TreeEdit::copySubtree(a, scope, t.x, "00001.00002.", t.x, "00002.", QString(), TreeEdit::tpChild, 0,
                                            seq, now, t.chosen, t.B, {-1, &settings}));
    case Cmd::Replicate:
        return copied(TreeEdit::replicateSubtree(a, scope, t.x, "00001.00002.", QString(), {1, 2}, seq, now, t.chosen,
                                                 {-1, &settings}));
    case Cmd::Shift: {
        // As the window's shift: the object and the edit right by id under the shift's lock, the ancestors after.
        static const TWorkCalendar cal = [] {
            TWorkCalendar k;
            k.ParseCalendar();
            return k;
        }();
        const DateShift::Chosen chosen = CardRow::shiftChoice(a, scope, 0, t.x, t.chosen, UserRights::Edit);
        const DateShift::Result r = DateShift::shiftObject(a, cal, 0, chosen, 3, 1, "20240305140709", [&](const DateShift::Written &w) {
            DateShift::rollUpWritten(a, settings, w.tfid, w.tskpath, w);
        });
        if (r.gone)
            return {1862};
        if (r.noRight)
            return {2041};
        RollUp::rollUpObjectAncestors(a, settings, t.chosen);
        return {r.leaves > 0 ? -1 : 0};
    }
    case Cmd::FolderEdit: {
        const FolderEdit::ColumnWrite w = FolderEdit::setFolderColumn(a, scope, t.x, "tfname", "renamed", "20240305140709");
        return {w == FolderEdit::ColumnWrite::Written      ? -1
                : w == FolderEdit::ColumnWrite::FolderGone ? 1851
                : w == FolderEdit::ColumnWrite::RightGone  ? 2041
                                                           : 0};
    }
    }
    return {0};
}

// The message A's command must give after the change; -1 when it must act.
int expectedRefusal(Cmd c, Change ch)
{
    if (ch == Change::RightRemoved)
        return 2041;
    if (c == Cmd::FolderEdit)
        return ch == Change::Deleted ? 1851 : -1; // a folder moved is renamed where it is now
    if (ch == Change::Deleted || ch == Change::MovedAway)
        return 1862;
    if (ch == Change::ChildAdded && c == Cmd::Delete)
        return 2040;
    return -1;
}

// That the command acted on the chosen object where it is now (paths read before the command: chosenAt, b1At).
void expectActed(DbSession &a, Cmd c, const Tree &t, const QString &chosenAt, const QString &b1At)
{
    const QString parent = TreePaths::parentPath(chosenAt);
    const int number = TreePaths::segmentNumber(chosenAt, chosenAt.size() / 6 - 1);
    switch (c) {
    case Cmd::Delete:
        EXPECT_EQ(a.QueryInt("select tskdeleted from task_tasks where tskid=" + quoted(t.chosen)), 1);
        EXPECT_EQ(a.QueryInt("select count(*) from task_tasks where tskdeleted=1 and tfid=" + quoted(t.x)), 1);
        break;
    case Cmd::Up:
        EXPECT_EQ(pathOf(a, t.chosen), parent + TreePaths::segment(number - 1));
        EXPECT_EQ(pathOf(a, t.a1), chosenAt);
        break;
    case Cmd::Down:
        EXPECT_EQ(pathOf(a, t.chosen), parent + "00005.");
        EXPECT_EQ(pathOf(a, t.a3), chosenAt);
        break;
    case Cmd::Sort: // names a3, b-chosen, c1
        EXPECT_EQ(pathOf(a, t.a3), parent + "00001.");
        EXPECT_EQ(pathOf(a, t.chosen), parent + "00002.");
        EXPECT_EQ(pathOf(a, t.a1), parent + "00003.");
        break;
    case Cmd::Renumber:
        EXPECT_EQ(pathOf(a, t.chosen), chosenAt);
        EXPECT_EQ(pathOf(a, t.a3), parent + "00003.");
        break;
    case Cmd::AddAfter:
        EXPECT_EQ(a.QueryString("select tskpath from task_tasks where tskname='added' and tfid=" + quoted(t.x)),
                  parent + TreePaths::segment(number + 1));
        break;
    case Cmd::DropBefore:
    case Cmd::DropAfter: {
        const QString moved = a.QueryString("select tskpath from task_tasks where tskdeleted=0 and tskname='b-chosen' and "
                                            "tfid=" + quoted(t.x));
        const QString b1Now = pathOf(a, t.b1);
        EXPECT_EQ(TreePaths::parentPath(moved), TreePaths::parentPath(b1At));
        const int m = TreePaths::segmentNumber(moved, moved.size() / 6 - 1);
        const int b = TreePaths::segmentNumber(b1Now, b1Now.size() / 6 - 1);
        EXPECT_EQ(m, c == Cmd::DropBefore ? b - 1 : b + 1);
        EXPECT_EQ(a.QueryInt("select tskdeleted from task_tasks where tskid=" + quoted(t.chosen)), 1);
        break;
    }
    case Cmd::Paste:
        EXPECT_EQ(a.QueryInt("select count(*) from task_tasks where tskdeleted=0 and tskname='b-chosen' and tskpath like " +
                             quoted(TreePaths::parentPath(b1At) + "%") + " and tfid=" + quoted(t.x)),
                  1);
        break;
    case Cmd::Replicate:
        EXPECT_EQ(a.QueryInt("select count(*) from task_tasks where tskdeleted=0 and tskname='b-chosen' and tskpath like " +
                             quoted(parent + "_%") + " and tsklevel=" + QString::number(parent.size() / 6 + 1) +
                             " and tfid=" + quoted(t.x)),
                  3);
        break;
    case Cmd::FolderEdit:
        EXPECT_EQ(a.QueryString("select tfname from task_folders where tfid=" + quoted(t.x)), "renamed");
        break;
    case Cmd::Shift:
        // The chosen object's subtree moved on, its siblings kept their dates.
        EXPECT_EQ(a.QueryInt("select count(*) from task_tasks where tskdeleted=0 and tskpdateb<='2024-01-01' and "
                             "tskpath like " + quoted(chosenAt + "%") + " and tfid=" + quoted(t.x)),
                  0);
        EXPECT_EQ(a.QueryString("select concat(tskpdateb, ' ', tskpdatee) from task_tasks where tskid=" + quoted(t.a1)),
                  "2024-01-05 2024-01-08");
        EXPECT_EQ(a.QueryString("select concat(tskpdateb, ' ', tskpdatee) from task_tasks where tskid=" + quoted(t.a3)),
                  "2024-01-10 2024-01-12");
        break;
    }
}

} // namespace

TEST(TeamCommands, EachCommandAgainstEachChangeActsWhereTheObjectIsNowOrRefuses)
{
    TeamDb db;
    TEAM_DB_OR_LEAVE(db, "teamcmds");
    auto a = db.member(), b = db.member();
    ASSERT_TRUE(a && b);
    const std::array<QString, 101> progress{};
    const std::array<QString, 100> priorities{};
    RollUp::TSettings settings;
    settings.uid = 1;
    settings.progressResultIds = &progress;
    settings.priorityIds = &priorities;
    const Cmd cmds[] = {Cmd::Delete,   Cmd::Up,        Cmd::Down,  Cmd::Sort,      Cmd::Renumber,  Cmd::AddAfter,
                        Cmd::DropBefore, Cmd::DropAfter, Cmd::Paste, Cmd::Replicate, Cmd::FolderEdit, Cmd::Shift};
    const Change changes[] = {Change::None,       Change::Deleted,    Change::MovedAway,
                              Change::Renumbered, Change::ChildAdded, Change::RightRemoved};
    int n = 0;
    for (Cmd c : cmds)
        for (Change ch : changes) {
            SCOPED_TRACE(std::string(name(c)) + " after " + name(ch));
            const Tree t = makeTree(*a, n++);
            ASSERT_TRUE(UserRights::grantFolderRights(*a, TUserScope{}, t.x, 1, UserRights::All, "20240101000000"));
            change(*b, ch, t, c == Cmd::FolderEdit);
            // What another member's window may see: folder o, and after a refusal every row.
            const QString others = snapshot(*a, {t.o});
            const QString before = snapshot(*a, {t.x, t.y}), folderBefore = folderRow(*a, t.x);
            const QString chosenAt = pathOf(*a, t.chosen), b1At = pathOf(*a, t.b1);
            const QStringList wrongBefore = wrongParents(*a, {t.x, t.y});
            const Outcome r = command(*a, c, t, settings);
            const int expected = expectedRefusal(c, ch);
            EXPECT_EQ(r.refusal, expected);
            if (expected >= 0) {
                EXPECT_EQ(snapshot(*a, {t.x, t.y}), before);
                EXPECT_EQ(folderRow(*a, t.x), folderBefore);
            } else {
                expectActed(*a, c, t, chosenAt, b1At);
            }
            EXPECT_EQ(snapshot(*a, {t.o}), others);
            // The parents as their children give them: the add, which writes no dates, leaves A's end for the card.
            if (c != Cmd::AddAfter || expected >= 0) {
                EXPECT_EQ(wrongParents(*a, {t.x, t.y}), expected >= 0 ? wrongBefore : QStringList());
            }
            EXPECT_TRUE(FolderFixture::misplacedObjects(*a, 0).isEmpty());
            EXPECT_EQ(a->QueryInt("select count(*) from task_properties where objgr=1000 and objid between 300 and 304"), 0);
        }
}

// Two members (two processes, as a team runs) each move their own child's dates and roll up the one parent, over
// and over: the parent ends spanning the children as they are, never as one member read them before the other
// wrote.
namespace {
const char *const kMemberVar = "VANTREL_ROLLUP_MEMBER";
} // namespace

TEST(TeamCommandsMemberHelper, Run)
{
    const QStringList arg = qEnvironmentVariable(kMemberVar).split(' ');
    if (arg.size() != 3)
        GTEST_SKIP() << "run by the roll-up test";
    auto db = TestEnv::networkSession(arg[0]);
    ASSERT_TRUE(db);
    const std::array<QString, 101> progress{};
    RollUp::TSettings s;
    s.progressResultIds = &progress;
    const int offset = arg[2].toInt();
    for (int i = 0; i < 40; ++i) {
        const QDate d = QDate(2024, 1, 1).addDays((i * 7 + offset) % 40);
        ASSERT_TRUE(db->Exec(SqlText::sql(u"update task_tasks set tskpdateb=%1, tskpdatee=%2 where tskid=%3",
                                          {d.toString(Qt::ISODate), d.addDays(offset).toString(Qt::ISODate), arg[1]})));
        RollUp::rollUpObjectAncestors(*db, s, arg[1]);
    }
    KillDb::say("member done");
}

TEST(TeamCommands, TwoMembersRollUpsOfOneParentDoNotInterleave)
{
    TeamDb db;
    TEAM_DB_OR_LEAVE(db, "teamrollups");
    auto check = db.member();
    ASSERT_TRUE(check);
    const QString x = FolderFixture::addFolder(*check, 0, kRoot + "00001.");
    const QString parent = FolderFixture::addObject(*check, 0, x, "00001.");
    const QString ca = FolderFixture::addObject(*check, 0, x, "00001.00001.");
    const QString cb = FolderFixture::addObject(*check, 0, x, "00001.00002.");
    check->ExecSQL("update task_tasks set tskhaschildren=1 where tskid=" + quoted(parent));
    setDates(*check, ca, "2024-01-01", "2024-01-02");
    setDates(*check, cb, "2024-01-01", "2024-01-02");
    check->ExecSQL("update task_tasks set tskstatusid='' where tfid=" + quoted(x));
    QTemporaryDir da, dbDir;
    KillHelper a, b;
    a.startHelper(da.path(), "TeamCommandsMemberHelper.Run", {{kMemberVar, db.name() + " " + ca + " 3"}});
    b.startHelper(dbDir.path(), "TeamCommandsMemberHelper.Run", {{kMemberVar, db.name() + " " + cb + " 11"}});
    ASSERT_TRUE(a.waitFor("member done", 240000)) << a.ending() << a.out.toStdString();
    ASSERT_TRUE(b.waitFor("member done", 240000)) << b.ending() << b.out.toStdString();
    a.p.waitForFinished(30000);
    b.p.waitForFinished(30000);
    EXPECT_EQ(wrongParents(*check, {x}), QStringList());
}

// ---- another member's repair while an operation still runs its roll-up ----

// A deletes a subtree, or moves it, with the roll-up of its parent; while A's record still stands, B renumbers the
// level (its new object takes the path A's record names) and runs the start's repair, as a member
// starting then does. B's repair leaves A's running operation alone: nothing of B's is deleted, nothing is told.
TEST(TeamCommands, AnotherMembersRepairLeavesARunningOperationAlone)
{
    TeamDb db;
    TEAM_DB_OR_LEAVE(db, "teamturn");
    auto a = db.member(), b = db.member();
    ASSERT_TRUE(a && b);
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "delete");
        const QString x = FolderFixture::addFolder(*a, 0, kRoot + TreePaths::segment(move ? 2 : 1));
        const QString y = FolderFixture::addFolder(*a, 0, kRoot + TreePaths::segment(move ? 4 : 3));
        const QString p = FolderFixture::addObject(*a, 0, x, "00001.");
        const QString d = FolderFixture::addObject(*a, 0, x, "00001.00001.");
        const QString d1 = FolderFixture::addObject(*a, 0, x, "00001.00001.00001.");
        const QString e = FolderFixture::addObject(*a, 0, x, "00001.00002.");
        a->ExecSQL("update task_tasks set tskhaschildren=1 where tskid in (" + quoted(p) + "," + quoted(d) + ")");
        a->ExecSQL("update task_tasks set tskstatusid='' where tfid=" + quoted(x));
        const std::array<QString, 101> progress{};
        RollUp::TSettings settings;
        settings.progressResultIds = &progress;
        TUserScope scope;
        QString added;
        int repaired = -1;
        TreeEdit::Op::setBeforeRollUp([&] {
            if (repaired >= 0)
                return;
            TreeEdit::NewObject o;
            o.name = "b's";
            const TreeEdit::AddResult r = TreeEdit::addObject(*b, scope, x, QString(), "00001.00002.", TreeEdit::AddPlace::Before,
                                                              o, QDateTime::currentDateTime(), e);
            added = r.id;
            repaired = TreeEdit::repairInterruptedOperations(*b);
        });
        RepairNotice::take();
        int seq = 1;
        if (move)
            EXPECT_TRUE(TreeEdit::moveSubtree(*a, scope, x, "00001.00001.", y, QString(), QString(), TreeEdit::tpFolderRoot, seq,
                                              QDateTime::currentDateTime(), d, QString(), {-1, &settings})
                            .complete);
        else
            EXPECT_FALSE(TreeEdit::deleteObject(*a, scope, x, QString(), d, "00001.00001.", true, QDateTime::currentDateTime(),
                                                &settings)
                             .refusal.shown());
        TreeEdit::Op::setBeforeRollUp({});
        ASSERT_FALSE(added.isEmpty());
        EXPECT_EQ(repaired, 0);
        EXPECT_TRUE(RepairNotice::take().isEmpty());
        EXPECT_EQ(a->QueryInt("select tskdeleted from task_tasks where tskid=" + quoted(added)), 0);
        EXPECT_EQ(a->QueryInt("select tskdeleted from task_tasks where tskid=" + quoted(e)), 0);
        EXPECT_EQ(a->QueryInt("select count(*) from task_tasks where tskdeleted=0 and tskid in (" + quoted(d) + "," +
                              quoted(d1) + ")"),
                  0);
        EXPECT_EQ(a->QueryInt("select count(*) from task_properties where objgr=1000 and objid=300"), 0);
        if (move)
            EXPECT_EQ(a->QueryInt("select count(*) from task_tasks where tskdeleted=0 and tfid=" + quoted(y)), 2);
    }
}

// ---- a copy, a move or a replicate killed before its roll-up: the next start's repair rolls the parents up ----

namespace {
const char *const kKillRoleVar = "VANTREL_ROLLUP_KILL_ROLE";

QString liveIdAt(DbSession &s, const QString &tfid, const QString &path)
{
    return TreeEdit::liveIdAtPath(s, 0, tfid, path);
}

// The parent P (00001.) of the subtree 00001.00001. in folder F, with its child dated and P spanning it.
void rollUpFixture(DbSession &s, QString &tfid, QString &parent, QString &child)
{
    tfid = FolderFixture::addFolder(s, 0, kRoot + "00001.");
    parent = FolderFixture::addObject(s, 0, tfid, "00001.");
    child = FolderFixture::addObject(s, 0, tfid, "00001.00001.");
    s.ExecSQL("update task_tasks set tskhaschildren=1 where tskid=" + quoted(parent));
    setDates(s, child, "2024-01-01", "2024-01-05");
    setDates(s, parent, "2024-01-01", "2024-01-05");
    // A second parent Q (00002.) with its child, the target of the drop.
    const QString q = FolderFixture::addObject(s, 0, tfid, "00002.");
    const QString q1 = FolderFixture::addObject(s, 0, tfid, "00002.00001.");
    s.ExecSQL("update task_tasks set tskhaschildren=1 where tskid=" + quoted(q));
    setDates(s, q1, "2024-03-01", "2024-03-02");
    setDates(s, q, "2024-03-01", "2024-03-02");
    s.ExecSQL("update task_tasks set tskstatusid='' where tfid=" + quoted(tfid));
}
} // namespace

TEST(TeamCommandsKillHelper, Run)
{
    const QString role = qEnvironmentVariable(kKillRoleVar);
    if (role.isEmpty())
        GTEST_SKIP() << "run by the kill test";
    auto s = role == "check" ? KillDb::open("killrollup") : KillDb::newDatabase("killrollup");
    ASSERT_TRUE(s);
    if (role == "check") {
        KillDb::say(QString("record=%1").arg(s->QueryInt("select count(*) from task_properties where objgr=1000 and "
                                                         "objid=300")));
        TreeEdit::repairInterruptedOperations(*s);
        KillDb::say(wrongParents(*s, {s->QueryString("select tfid from task_folders where tfpath='" + kRoot + "00001.'")})
                        .join(" / "));
        KillDb::say(QString("after record=%1 wrong=%2 end=%3")
                        .arg(s->QueryInt("select count(*) from task_properties where objgr=1000 and objid=300"))
                        .arg(wrongParents(*s, {s->QueryString("select tfid from task_folders where tfpath='" + kRoot +
                                                              "00001.'")})
                                 .size())
                        .arg(s->QueryString("select max(tskpdatee) from task_tasks where tsklevel=1 and tskdeleted=0")));
        return;
    }
    QString tfid, parent, child;
    rollUpFixture(*s, tfid, parent, child);
    const std::array<QString, 101> progress{};
    RollUp::TSettings settings;
    settings.progressResultIds = &progress;
    TreeEdit::Op::setBeforeRollUp([] {
        KillDb::say("before roll-up");
        std::raise(SIGKILL);
    });
    int seq = 1;
    TUserScope scope;
    const QDateTime now = QDateTime::currentDateTime();
    if (role == "replicate")
        TreeEdit::replicateSubtree(*s, scope, tfid, "00001.00001.", QString(), {3, 6}, seq, now, child, {-1, &settings});
    else if (role == "paste")
        TreeEdit::copySubtree(*s, scope, tfid, "00001.00001.", tfid, "00001.", QString(), TreeEdit::tpChild, 9, seq, now,
                              child, parent, {-1, &settings});
    else
        TreeEdit::moveSubtree(*s, scope, tfid, "00001.00001.", tfid, "00002.00001.", QString(), TreeEdit::tpInLevel, seq,
                              now, child, liveIdAt(*s, tfid, "00002.00001."), {0, &settings});
    KillDb::say("not killed");
}

TEST(TeamCommandsKill, AKillBeforeTheRollUpLeavesItToTheNextStart)
{
    for (const char *role : {"replicate", "paste", "drop"}) {
        SCOPED_TRACE(role);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        KillHelper run;
        run.startHelper(dir.path(), "TeamCommandsKillHelper.Run", {{kKillRoleVar, QString(role)}});
        ASSERT_TRUE(run.waitFor("before roll-up")) << run.ending();
        ASSERT_TRUE(run.p.waitForFinished(60000));
        EXPECT_EQ(run.p.exitStatus(), QProcess::CrashExit);
        KillHelper check;
        check.startHelper(dir.path(), "TeamCommandsKillHelper.Run", {{kKillRoleVar, QStringLiteral("check")}});
        ASSERT_TRUE(check.waitFor("after")) << check.ending();
        check.p.waitForFinished(60000);
        // The copies were in and the parent not yet rolled up when the kill came; the start completes it.
        EXPECT_EQ(check.value("record", "record"), 1);
        EXPECT_EQ(check.value("after", "record"), 0);
        EXPECT_EQ(check.value("after", "wrong"), 0) << check.out.toStdString();
    }
}
