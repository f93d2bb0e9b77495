// Two copies of the program moving folders of one database at once, over the network server on 127.0.0.1
// that scripts/test.sh starts. The second copy is this test program again, running only the helper test.
#include "AnalysisQuery.h"
#include "ClientConnect.h"
#include "Dbsqlwork2unit.h"
#include "FolderEdit.h"
#include "FolderFixture.h"
#include "FolderTreeRows.h"
#include "TeamDb.h"
#include "Tmysqlqueryunit.h"
#include "TskListQuery.h"
#include "UserRights.h"
#include "SqlText.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mysql.h>
#include <thread>

namespace {
const char *kHelperDb = "VANTREL_FOLDER_MOVE_DB";
const char *kHelperSeed = "VANTREL_FOLDER_MOVE_SEED";
const int kSiblings = 6;
const int kMoves = 100;

QString user() { return TestEnv::networkUser(); }
QString password() { return TestEnv::networkPassword(); }
std::unique_ptr<DbSession> networkSession(const QString &db) { return TestEnv::networkSession(db); }

// Moves folders of the level in an order of its own: each move picks a folder and a direction.
void moveAtRandom(DbSession &s, const QStringList &ids, quint32 seed)
{
    QRandomGenerator rnd(seed);
    for (int i = 0; i < kMoves; ++i) {
        const QString id = ids[int(rnd.bounded(quint32(ids.size())))];
        const FolderEdit::MoveOutcome o = FolderEdit::moveFolder(s, 0, id, rnd.bounded(2) == 0, QDateTime::currentDateTime());
        ASSERT_NE(o, FolderEdit::MoveOutcome::Failed) << i;
    }
}

QStringList siblingIds(DbSession &s)
{
    QStringList ids;
    for (int n = 1; n <= kSiblings; ++n)
        ids << s.QueryString(QString("select tfid from task_folders where objgr=0 and tfname='top %1'").arg(n));
    return ids;
}
} // namespace

// Run only as the second copy.
TEST(NetworkFolderMoveHelper, Moves)
{
    if (!qEnvironmentVariableIsSet(kHelperDb))
        GTEST_SKIP() << "runs as the second copy only";
    auto s = networkSession(qEnvironmentVariable(kHelperDb));
    ASSERT_TRUE(s);
    const QStringList ids = siblingIds(*s);
    // The first copy starts its moves when it reads this line.
    printf("helper ready\n");
    fflush(stdout);
    moveAtRandom(*s, ids, quint32(qEnvironmentVariableIntValue(kHelperSeed)));
}

TEST(NetworkFolderMove, TwoProcessesMoveAtOnce)
{
    if (qEnvironmentVariableIsSet(kHelperDb))
        GTEST_SKIP();
    ClientConnect::setDefaultPort(TestEnv::networkPort());
    TMySQLDB server("127.0.0.1", user(), password(), QString());
    if (!server.ConnectServer()) {
        if (qEnvironmentVariableIsSet("VANTREL_TEST_NETWORK"))
            FAIL() << "no server on 127.0.0.1:" << TestEnv::networkPort();
        GTEST_SKIP() << "no server on 127.0.0.1:" << TestEnv::networkPort();
    }
    const QString db = QString("vantrel_folders_%1").arg(QCoreApplication::applicationPid());
    server.ExecSQL("DROP DATABASE IF EXISTS " + db);
    server.ExecSQL("CREATE DATABASE " + db + " DEFAULT CHARACTER SET utf8mb4");
    auto s = networkSession(db);
    ASSERT_TRUE(s);
    ASSERT_TRUE(FolderFixture::loadSchema(*s));

    // Six folders of one level, deleted ones between, each with a subtree and objects.
    const QString r = "00001.00002.";
    for (int n = 1; n <= kSiblings; ++n) {
        const QString p = r + QString("%1.").arg(2 * n, 5, 10, QChar('0'));
        const QString top = FolderFixture::addFolder(*s, 0, p);
        s->ExecSQL(QString("update task_folders set tfname='top %1' where tfid=%2").arg(n).arg(SqlText::quoted(top)));
        FolderFixture::addFolder(*s, 0, r + QString("%1.").arg(2 * n + 1, 5, 10, QChar('0')), 1);
        for (int k = 1; k <= 3; ++k) {
            const QString sub = FolderFixture::addFolder(*s, 0, p + QString("%1.").arg(k, 5, 10, QChar('0')));
            FolderFixture::addFolder(*s, 0, p + QString("%1.00001.").arg(k, 5, 10, QChar('0')));
            for (int o = 1; o <= 4; ++o)
                FolderFixture::addObject(*s, 0, sub, QString("%1.").arg(o, 5, 10, QChar('0')));
        }
        FolderFixture::addObject(*s, 0, top, "00001.");
    }
    // Who lies under whom, by id, and the places of the level.
    const auto before = FolderFixture::folderPaths(*s, 0);
    auto parents = [](const QMap<QString, QString> &paths) {
        QMap<QString, QString> byPath, parent;
        for (auto it = paths.begin(); it != paths.end(); ++it)
            byPath[*it] = it.key();
        for (auto it = paths.begin(); it != paths.end(); ++it)
            parent[it.key()] = byPath.value(it->left(it->size() - 6));
        return parent;
    };
    auto places = [](const QMap<QString, QString> &paths) {
        QStringList v = paths.values();
        v.sort();
        return v;
    };

    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kHelperDb, db);
    env.insert(kHelperSeed, "7");
    helper.setProcessEnvironment(env);
    helper.setProcessChannelMode(QProcess::MergedChannels);
    helper.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=NetworkFolderMoveHelper.Moves"});
    ASSERT_TRUE(helper.waitForStarted());
    QByteArray early;
    while (!early.contains("helper ready") && helper.state() == QProcess::Running)
        if (helper.waitForReadyRead(60000))
            early += helper.readAll();
    ASSERT_TRUE(early.contains("helper ready")) << early.toStdString();
    moveAtRandom(*s, siblingIds(*s), 11);
    ASSERT_TRUE(helper.waitForFinished(300000));
    const QString out = QString::fromUtf8(early + helper.readAll());
    EXPECT_EQ(helper.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();

    const auto after = FolderFixture::folderPaths(*s, 0);
    EXPECT_EQ(parents(after), parents(before));
    EXPECT_EQ(places(after), places(before));
    EXPECT_TRUE(FolderFixture::misplacedObjects(*s, 0).isEmpty());
    EXPECT_EQ(FolderFixture::parkedRows(*s, 0), 0);
    EXPECT_TRUE(FolderFixture::duplicatePaths(*s, 0).isEmpty());
    EXPECT_EQ(s->QueryInt("select count(*) from task_properties where objid>=100"), 0);
    s->Close();
    server.ExecSQL("DROP DATABASE IF EXISTS " + db);
}

// ---- a member's tree and rights while another member moves folders ----

namespace {
const QString kRoot = "00001.00002.";
const QString kMine = kRoot + "00001.", kOthers = kRoot + "00002.";

// The member (uid 5 of user group 1) may view his folder and its subfolder; the other folder beside it, with two
// subfolders, is another group's and he holds no row on it, only on one of its subfolders (all rights) to show
// where a path handed over would take him.
struct TeamTree {
    QString mine, mineSub, others, othersSub1, othersSub2;
};

TeamTree teamTree(DbSession &s)
{
    TeamTree t{FolderFixture::addFolder(s, 0, kMine), FolderFixture::addFolder(s, 0, kMine + "00001."),
               FolderFixture::addFolder(s, 0, kOthers), FolderFixture::addFolder(s, 0, kOthers + "00001."),
               FolderFixture::addFolder(s, 0, kOthers + "00002.")};
    const UserRights::Scope admin{0, 1, 0};
    EXPECT_TRUE(UserRights::grantFolderRights(s, admin, t.mine, 5, UserRights::View, "20260101000000"));
    return t;
}

UserRights::Scope member() { return {0, 1, 5}; }

// A statement on a connection of its own, made on the calling thread.
struct RawConnection {
    MYSQL *h = nullptr;
    explicit RawConnection(const QString &db)
    {
        h = ClientConnect::openHere("127.0.0.1", TestEnv::networkUser(), TestEnv::networkPassword(),
                                    TestEnv::networkPort());
        if (h && mysql_select_db(h, db.toUtf8().constData()) != 0) {
            mysql_close(h);
            h = nullptr;
        }
    }
    ~RawConnection()
    {
        if (h)
            mysql_close(h);
    }
    bool exec(const QString &sql) { return h && mysql_real_query(h, sql.toUtf8().constData(), sql.toUtf8().size()) == 0; }
    int number(const QString &sql)
    {
        if (!exec(sql))
            return -1;
        MYSQL_RES *r = mysql_store_result(h);
        MYSQL_ROW row = r ? mysql_fetch_row(r) : nullptr;
        const int n = row && row[0] ? atoi(row[0]) : -1;
        if (r)
            mysql_free_result(r);
        return n;
    }
};

// The other member's move of the two folders, as the tables see it: both subtrees swap paths in one statement,
// their objects in a second. (No table lock: a reader that waits for another table holds the folders' metadata
// lock, which a lock of the tables would wait for.)
bool swapMineAndOthers(RawConnection &c)
{
    const QString a = kMine, b = kOthers;
    const QString swap = QString("case when %1 like '%2%' then concat('%3', substring(%1, %4)) when %1 like '%3%' then "
                                 "concat('%2', substring(%1, %4)) else %1 end")
                             .arg("%1", a, b, QString::number(a.size() + 1));
    return c.exec("update task_folders set tfpath=" + QString(swap).arg("tfpath") +
                  " where objgr=0 and (tfpath like '" + a + "%' or tfpath like '" + b + "%')") &&
           c.exec("update task_tasks set tsktfpath=" + QString(swap).arg("tsktfpath") +
                  " where objgr=0 and (tsktfpath like '" + a + "%' or tsktfpath like '" + b + "%')");
}
// The swap made by another member, on a connection and thread of its own.
bool swapFromAnotherMember(const QString &database)
{
    bool moved = false;
    std::thread([&] {
        mysql_thread_init();
        {
            RawConnection other(database);
            moved = swapMineAndOthers(other);
        }
        mysql_thread_end();
    }).join();
    return moved;
}

// An object in each of the member's two folders and in two of the other group's: the member's own, sorted.
QStringList ownAndOthersObjects(DbSession &a, const TeamTree &t)
{
    QStringList own{FolderFixture::addObject(a, 0, t.mine, "00001."), FolderFixture::addObject(a, 0, t.mineSub, "00001.")};
    const QStringList others{FolderFixture::addObject(a, 0, t.others, "00001."),
                             FolderFixture::addObject(a, 0, t.othersSub2, "00001.")};
    if (own.contains(QString()) || others.contains(QString()))
        return {};
    own.sort();
    return own;
}
} // namespace

TEST(TeamRights, RightsFollowTheFolderAnotherMemberMovedNotItsOldPath)
{
    TeamDb db;
    TEAM_DB_OR_LEAVE(db, "teamrights");
    auto a = db.member();
    ASSERT_TRUE(a);
    const TeamTree t = teamTree(*a);
    const UserRights::Scope admin{0, 1, 0};
    ASSERT_TRUE(UserRights::grantFolderRights(*a, admin, t.othersSub1, 5, UserRights::All, "20260101000000"));
    const QString object = FolderFixture::addObject(*a, 0, t.mineSub, "00001.");
    ASSERT_FALSE(object.isEmpty());
    // The member's window holds his subfolder at its old path; the other member then swaps the two folders.
    const QString windowPath = kMine + "00001.";
    ASSERT_EQ(UserRights::currentUserFolderRightsOf(*a, member(), t.mineSub), UserRights::View);
    ASSERT_TRUE(swapFromAnotherMember(db.name()));
    ASSERT_EQ(a->QueryString("select tfpath from task_folders where tfid=" + SqlText::quoted(t.othersSub1)), windowPath);
    EXPECT_EQ(UserRights::currentUserFolderRightsOf(*a, member(), t.mineSub), UserRights::View);
    EXPECT_EQ(UserRights::folderRightsOf(*a, member(), t.mineSub, false).current, UserRights::View);
    EXPECT_EQ(UserRights::folderRightsOf(*a, member(), t.mineSub, false).rights[5], UserRights::View);
    EXPECT_EQ(UserRights::currentUserObjectRights(*a, member(), t.mineSub, windowPath, "00001."), UserRights::View);
    // The other group's subfolder keeps its own row.
    EXPECT_EQ(UserRights::currentUserFolderRightsOf(*a, member(), t.othersSub1), UserRights::All);
    EXPECT_EQ(UserRights::currentUserFolderRightsOf(*a, member(), t.othersSub2), 0);
}

TEST(TeamRights, ATreeLoadThatWaitsOutAMoveShowsOnlyTheMembersFolders)
{
    TeamDb db;
    TEAM_DB_OR_LEAVE(db, "teamtree");
    auto a = db.member();
    ASSERT_TRUE(a);
    const TeamTree t = teamTree(*a);
    const QStringList allowed{t.mine, t.mineSub};

    // A third connection holds the folder types, so that the load waits within its read; the other member's
    // move comes while it waits, and the load goes on once the types are free.
    std::atomic<int> step{0};
    std::atomic<bool> moved{false};
    std::thread locker([&] {
        mysql_thread_init();
        {
            RawConnection c(db.name());
            step = c.exec("lock tables task_types write") ? 1 : -1;
            while (step.load() == 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            c.exec("unlock tables");
        }
        mysql_thread_end();
    });
    while (step.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(step.load(), 1);
    FolderTree::TTreeLoad load;
    std::thread loader([&] { load = FolderTree::load(*a, {0, 1, 5}, QString()); });
    std::thread mover([&] {
        mysql_thread_init();
        {
            RawConnection watch(db.name()), other(db.name());
            // The load waits for the table lock; then the move, which needs neither the types nor the rights.
            const QString waiting = "select count(*) from information_schema.processlist where db='" + db.name() +
                                    "' and state like 'Waiting for table%lock'";
            for (int i = 0; i < 3000 && watch.number(waiting) < 1; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            other.exec("set session lock_wait_timeout=20");
            moved = swapMineAndOthers(other);
            step = 2;
        }
        mysql_thread_end();
    });
    mover.join();
    loader.join();
    locker.join();
    ASSERT_TRUE(moved);

    QStringList shown;
    for (const QList<FolderTree::TFolderRow> &subtree : load.subtrees)
        for (const FolderTree::TFolderRow &r : subtree)
            if (!r.tfpath.startsWith(FolderTree::kSearchResults))
                shown << r.tfid;
    shown.sort();
    QStringList expected = allowed;
    expected.sort();
    EXPECT_EQ(shown.join(' ').toStdString(), expected.join(' ').toStdString());
}

TEST(TeamRights, TheListOfTheMembersFoldersFollowsAMoveMadeAfterTheTreeLoaded)
{
    TeamDb db;
    TEAM_DB_OR_LEAVE(db, "teamlist");
    auto a = db.member();
    ASSERT_TRUE(a);
    const TeamTree t = teamTree(*a);
    const QStringList own = ownAndOthersObjects(*a, t);
    ASSERT_FALSE(own.isEmpty());
    const TUserScope scope{0, 1, 5};
    // The member's tree is loaded; then the other member swaps the two folders.
    const FolderTree::TTreeLoad load = FolderTree::load(*a, scope, QString());
    ASSERT_FALSE(load.roots.isEmpty());
    ASSERT_TRUE(swapFromAnotherMember(db.name()));

    // A filter folder without an expression lists every object of the folders the member may view, read as the
    // window reads them when it builds the list.
    TskListQuery::TInputs in;
    in.scope = scope;
    in.tfid = "20020718123348940002";
    in.tfpath = "00001.00001.00002.";
    in.userTaskFolders = FolderTree::userTaskFolders(*a, scope);
    TskListQuery::TArgs args;
    args.namesInCode = true;
    const TskListQuery::TBuild b = TskListQuery::build(in, args, TskListQuery::sessionServices(*a, 0));
    ASSERT_FALSE(b.sql.isEmpty()) << b.refused.toStdString();
    QStringList listed;
    TMySQLQuery q(a->DBConnection);
    q.SQL << b.sql;
    a->OpenQuery(q);
    for (; !q.Eof; q.Next())
        listed << q.FieldByName("tskid").AsString();
    q.Close();
    listed.sort();
    EXPECT_EQ(listed.join(' ').toStdString(), own.join(' ').toStdString());
}

// The analysis reads the member's folders at each run, by id: a run after another member swapped the folders
// lists the objects of the member's own folders, as the list does.
TEST(TeamRights, TheAnalysisOfTheMembersFoldersFollowsAMoveMadeAfterItRan)
{
    TeamDb db;
    TEAM_DB_OR_LEAVE(db, "teamanalysis");
    auto a = db.member();
    ASSERT_TRUE(a);
    const TeamTree t = teamTree(*a);
    const QStringList own = ownAndOthersObjects(*a, t);
    ASSERT_FALSE(own.isEmpty());
    TAnalysisQuery analysis;
    ASSERT_TRUE(analysis.Connect("127.0.0.1", TestEnv::networkUser(), TestEnv::networkPassword(), db.name()));
    analysis.CurrentGRID = 1;
    analysis.CurrentUID = 5;
    // The objects that a group's rights condition and its keyword CurrentUserTaskFolders each let through.
    const auto listed = [&] {
        QString rights;
        EXPECT_TRUE(analysis.FolderRights(0, rights));
        const QString keyword = analysis.ExpandCondition(0, "CurrentUserTaskFolders");
        QStringList out;
        for (const QString &where : {"and " + rights, keyword}) {
            TMySQLQuery q(a->DBConnection);
            q.SQL << "select tskid from task_tasks ttsk where objgr=0 and tskdeleted=0 " + where + " order by tskid";
            a->OpenQuery(q);
            QStringList ids;
            for (; !q.Eof; q.Next())
                ids << q.FieldByName("tskid").AsString();
            q.Close();
            out << ids.join(' ');
        }
        return out.join(" | ").toStdString();
    };
    const std::string expected = (own.join(' ') + " | " + own.join(' ')).toStdString();
    analysis.BeginRun();
    ASSERT_EQ(listed(), expected);

    ASSERT_TRUE(swapFromAnotherMember(db.name()));

    // The next run, in the same opening.
    analysis.BeginRun();
    EXPECT_EQ(listed(), expected);
}

TEST(TeamFolders, TwoMembersAddingFoldersInOneInstantGetAnIdEach)
{
    TeamDb db;
    TEAM_DB_OR_LEAVE(db, "teamfolderids");
    auto a = db.member(), b = db.member();
    ASSERT_TRUE(a && b);
    const QString p1 = FolderFixture::addFolder(*a, 0, kMine), p2 = FolderFixture::addFolder(*a, 0, kOthers);
    // The first subfolder of two parents in the same hundredth of a second: the same id by its making.
    const QDateTime now(QDate(2026, 12, 17), QTime(20, 15, 0, 420));
    const FolderEdit::NewFolder f{"", "", "new"};
    const FolderEdit::AddResult first = FolderEdit::addSubfolder(*a, 0, p1, f, now);
    const FolderEdit::AddResult second = FolderEdit::addSubfolder(*b, 0, p2, f, now);
    ASSERT_EQ(first.outcome, FolderEdit::AddOutcome::Added);
    ASSERT_EQ(second.outcome, FolderEdit::AddOutcome::Added);
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(second.path, kOthers + "00001.");
    EXPECT_EQ(a->QueryInt("select count(*) from task_folders where tfname='new'"), 2);
}

// The member is asked about the folder as it held then; another member adds to it before the answer.
TEST(TeamFolders, ADeleteAfterAnotherMemberAddedToTheFolderLeavesNothingLiveInADeletedFolder)
{
    TeamDb db;
    TEAM_DB_OR_LEAVE(db, "teamdelete");
    auto a = db.member(), b = db.member();
    ASSERT_TRUE(a && b);
    struct Case {
        bool withObject, withSubfolder; // what the folder holds when asked
        bool addObject, addSubfolder;   // what the other member adds meanwhile
        int question;
        FolderEdit::DeleteOutcome outcome;
    } cases[] = {
        {false, false, true, false, 1290, FolderEdit::DeleteOutcome::Changed},
        {false, false, false, true, 1290, FolderEdit::DeleteOutcome::Changed},
        {true, false, false, true, 174, FolderEdit::DeleteOutcome::Changed},
        {true, false, true, false, 174, FolderEdit::DeleteOutcome::Deleted},
        {false, true, true, true, 172, FolderEdit::DeleteOutcome::Deleted},
    };
    int n = 0;
    TUserScope scope;
    scope.currentUid = 1;
    for (const Case &c : cases) {
        const QString path = kRoot + QString("%1.").arg(++n, 5, 10, QChar('0'));
        const QString f = FolderFixture::addFolder(*a, 0, path);
        if (c.withObject)
            FolderFixture::addObject(*a, 0, f, "00001.");
        if (c.withSubfolder)
            FolderFixture::addFolder(*a, 0, path + "00001.");
        int asked = -1;
        const auto ask = [&](int line) {
            asked = line;
            if (c.addObject)
                EXPECT_FALSE(FolderFixture::addObject(*b, 0, f, "00002.").isEmpty());
            if (c.addSubfolder)
                EXPECT_EQ(FolderEdit::addSubfolder(*b, 0, f, {"", "", "meanwhile"}, QDateTime::currentDateTime()).outcome,
                          FolderEdit::AddOutcome::Added);
            return true;
        };
        EXPECT_EQ(FolderEdit::deleteFolder(*a, scope, f, 0, ask, QDateTime::currentDateTime()), c.outcome) << n;
        EXPECT_EQ(asked, c.question) << n;
        const QString under = " like '" + path + "%'";
        const int liveFolders = a->QueryInt("select count(*) from task_folders where tfdeleted=0 and tfpath" + under);
        EXPECT_EQ(liveFolders == 0, c.outcome == FolderEdit::DeleteOutcome::Deleted) << n;
        if (c.outcome == FolderEdit::DeleteOutcome::Deleted)
            EXPECT_EQ(a->QueryInt("select count(*) from task_tasks where tskdeleted=0 and tsktfpath" + under), 0) << n;
    }
    EXPECT_EQ(a->QueryInt("select count(*) from task_tasks t join task_folders f on f.objgr=t.objgr and f.tfid=t.tfid "
                          "where t.tskdeleted=0 and f.tfdeleted<>0"),
              0);
    EXPECT_EQ(a->QueryInt("select count(*) from task_folders c join task_folders p on p.objgr=c.objgr and "
                          "c.tfpath like concat(p.tfpath, '_%') where c.tfdeleted=0 and p.tfdeleted<>0"),
              0);
}
