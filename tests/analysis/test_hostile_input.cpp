// What a user with an account or a crafted file tried: chart statements that write, conditions that ask about
// other tables, read files or stall the server, and searches across folders the user may not see. Each case
// is refused or confined, and the tables, the users' rows and the files are as they were afterwards.
#include "AnalysisFixture.h"
#include "BuiltinIds.h"
#include "QtPrint.h"
#include "ChartDefinition.h"
#include "Dbsqlwork2unit.h"
#include "EmbeddedServer.h"
#include "FilterExpr.h"
#include "FolderTreeRows.h"
#include "PickerFolders.h"
#include "PickerListQuery.h"
#include "PickerSearch.h"
#include "ProgramDir.h"
#include "QuietQuery.h"
#include "StatementLimit.h"
#include "TextSearch.h"
#include "Tmysqlqueryunit.h"
#include "TskListQuery.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

using namespace AnalysisFixture;

namespace {

constexpr int kUser = 5; // a user with rights on folder A only
const QString kPathA = QStringLiteral("00001.00002.00001.");
const QString kPathB = QStringLiteral("00001.00002.00002.");
const QString kOutside = QStringLiteral("/tmp/vantrel_hostile_probe.txt");

class HostileInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(kOutside);
        folderB = FolderFixture::addFolder(*f.db, 0, kPathB);
        addTask(*f.db, f.folder, {.id = "20261201000000000001", .path = "00001.", .name = "in A"});
        addTask(*f.db, folderB, {.id = "20261201000000000002", .path = "00001.", .name = "in B"});
        ASSERT_TRUE(f.db->Exec(SqlText::sql(
            u"insert into task_fupermission (objgr,tfid,grid,uid,bv,bc,bd,be,bp,fulastmodifyed,fudeleted) values "
            u"(0,%1,0,%2,1,1,1,1,1,'20261201000000',0)",
            {f.folder, kUser})));
        ASSERT_TRUE(f.db->Exec("insert into task_users (grid,uid,ulogin,upwd,uname,udeleted) values "
                               "(0,5,'user','secret-hash','User',0)"));
        before = snapshot();
        chart = std::make_unique<TMySQLDB>(QString(), "root", QString(), f.db->DBName);
        ASSERT_TRUE(chart->Connect());
    }
    void TearDown() override
    {
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(QFile::exists(kOutside));
        StatementLimit::setSeconds(30);
    }
    // Every row count and every user's row, as one text.
    QString snapshot()
    {
        std::vector<QStringList> rows;
        QString s;
        for (const char *t : {"task_tasks", "task_folders", "task_users", "task_fupermission", "task_tupermission"}) {
            EXPECT_TRUE(QuietQuery::select(f.db->DBConnection, QStringLiteral("select count(*) from ") + t, &rows));
            s += QLatin1String(t) + u'=' + rows.at(0).value(0) + u' ';
        }
        EXPECT_TRUE(QuietQuery::select(f.db->DBConnection,
                                       "select concat_ws('/',grid,uid,ulogin,upwd,uname,udeleted) from task_users "
                                       "order by uid", &rows));
        for (const QStringList &r : rows)
            s += r.value(0) + u';';
        return s;
    }
    QStringList names(const QString &sql)
    {
        if (sql.isEmpty())
            return {"no statement"};
        TMySQLQuery q(f.db->DBConnection);
        q.SQL << sql;
        if (!f.db->OpenQuery(q))
            return {"failed"};
        QStringList n;
        for (; !q.Eof; q.Next())
            n << q.FieldByName("tskname").AsString();
        return n;
    }
    TskListQuery::TInputs searchInputs(int uid, const QString &expression)
    {
        TskListQuery::TInputs in;
        in.scope.currentUid = uid;
        in.tfid = QLatin1String(BuiltinIds::kSearchResultsFolders[0]);
        in.tfpath = QStringLiteral("00001.00003.");
        in.today = QDate(2026, 12, 15);
        in.universalSearchMode = 1;
        in.universalSearchExpr = expression;
        TUserScope scope;
        scope.currentUid = uid;
        in.userTaskFolders = FolderTree::userTaskFolders(*f.db, scope);
        return in;
    }
    Db f;
    QString folderB;
    QString before;
    std::unique_ptr<TMySQLDB> chart;
};

} // namespace

TEST_F(HostileInput, ChartStatementsReadOnly)
{
    struct Case {
        const char *definition;
        Charts::TFault fault;
        const char *word;
    };
    const Case cases[] = {
        {"0|1||t||0|update task_users set upwd='x' where uid=0", Charts::TFault::NotOneSelect, "update"},
        {"0|1||t||0|select 1, 'a' into outfile '/tmp/vantrel_hostile_probe.txt'", Charts::TFault::NotOneSelect, "into"},
        {"0|1||t||0|select 1, 'a' into dumpfile 'x'", Charts::TFault::NotOneSelect, "into"},
        {"5|1|a,b|t||0|select 1, 2, 'a'|delete from task_tasks", Charts::TFault::NotOneSelect, "delete"},
        {"0|1||t||0|select 1, 'a'; delete from task_tasks", Charts::TFault::NotOneSelect, ";"},
        {"0|1||t||0|select 1, 'a' /*!50000 into outfile 'x' */", Charts::TFault::NotOneSelect, "/*"},
        {"0|1||t||0|drop table task_users", Charts::TFault::NotOneSelect, "drop"},
        {"0|1||t||0|select count(*), 'n' from task_tasks where tskname<>'; into'", Charts::TFault::None, ""},
        // A number ends at its last digit, as the server reads it: the word glued to it is INTO.
        {"0|1||t||0|select 1, 2.0into @a", Charts::TFault::NotOneSelect, "into"},
        {"0|1||t||0|select 1e1into @a", Charts::TFault::NotOneSelect, "into"},
        {"0|1||t||0|select 1, 0x41into @a", Charts::TFault::NotOneSelect, "into"},
        {"0|1||t||0|select 1, 'a' from task_tasks where tsklevel=1into @a", Charts::TFault::NotOneSelect, "into"},
        {"0|1||t||0|select count(*), @p:=tskname from task_tasks", Charts::TFault::NotOneSelect, ":="},
        {"0|1||t||0|select count(*), @p  :=  'x' from task_tasks", Charts::TFault::NotOneSelect, ":="},
        {"0|1||t||0|select count(*), 'a:=b' from task_tasks where tskname<>'x'", Charts::TFault::None, ""},
        // The tables of users, rights and properties, and the server's own schemas.
        {"0|1||t||0|select 1, concat(ulogin,':',upwd) from task_users", Charts::TFault::RefusedTable, "task_users"},
        {"0|1||t||0|select 1, s3 from vantrel.task_properties", Charts::TFault::RefusedTable, "task_properties"},
        {"0|1||t||0|select count(*), 'r' from `task_fupermission`", Charts::TFault::RefusedTable, "task_fupermission"},
        {"0|1||t||0|select 1, tskname from task_tasks where tskid in (select tskid from task_tupermission)",
         Charts::TFault::RefusedTable, "task_tupermission"},
        {"0|1||t||0|select 1, user from mysql.user", Charts::TFault::RefusedTable, "mysql"},
        {"0|1||t||0|select 1, table_name from information_schema.tables", Charts::TFault::RefusedTable,
         "information_schema"},
        {"5|1|a,b|t||0|select 1, 2, 'a'|select 1, 2, upwd from task_users", Charts::TFault::RefusedTable, "task_users"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.definition);
        Charts::TDefinition def;
        Charts::TChartData data;
        EXPECT_EQ(Charts::load(*chart, c.definition, f.folder, "F", u'.', def, data), c.fault);
        EXPECT_EQ(data.refusedWord, QString::fromUtf8(c.word));
        if (c.fault == Charts::TFault::None) {
            ASSERT_EQ(data.series[0].size(), 1u);
            EXPECT_EQ(data.series[0][0].y, 2);
        }
    }
    // Nothing refused ran: the variables a refused INTO or := would have set are still unset.
    std::vector<QStringList> vars;
    ASSERT_TRUE(QuietQuery::select(chart->Handle, "select @a is null and @p is null", &vars));
    EXPECT_EQ(vars.at(0).value(0), "1");
    // The connection itself reads only: the server refuses writes and table changes on the Aria tables.
    for (const char *write : {"update task_users set upwd='x' where uid=0", "delete from task_tasks",
                              "insert into task_users (uid) values (77)", "drop table task_tasks",
                              "create table probe (x int)"}) {
        TMySQLResult rows;
        QString error;
        EXPECT_FALSE(Charts::select(*chart, write, rows, &error)) << write;
        EXPECT_EQ(StatementLimit::lastErrno(chart->Handle), 1792u) << write << ": " << error.toStdString();
    }
}

TEST_F(HostileInput, ConditionsFencedAndFilesConfined)
{
    const char *const conditions[][2] = {
        {"exists(select 1 from task_users where uid=0 and upwd like 'x%')", "exists"},
        {"tskname=load_file('/etc/hostname')", "load_file"},
        {"sleep(3)=0", "sleep"},
        {"benchmark(50000000, md5('a'))=0", "benchmark"},
        {"tskname<>@@datadir", "@"},
    };
    for (const auto &c : conditions) {
        SCOPED_TRACE(c[0]);
        // The object list: the universal search, a filter folder, a standard filter.
        TskListQuery::TInputs in = searchInputs(0, QString::fromUtf8(c[0]));
        TskListQuery::TServices none;
        TskListQuery::TBuild b = TskListQuery::build(in, {}, none);
        EXPECT_TRUE(b.sql.isEmpty());
        EXPECT_EQ(b.refusedWord, QString::fromUtf8(c[1]));
        in.tfpath = "00001.00001.00001.";
        in.folderFilter = QString::fromUtf8(c[0]);
        b = TskListQuery::build(in, {}, none);
        EXPECT_EQ(b.refusedWord, QString::fromUtf8(c[1]));
        EXPECT_EQ(b.source, TskListQuery::TSource::FolderFilter);
        // The analysis.
        const TAnalysisStatement st = f.query.Statement(0, QString::fromUtf8(c[0]), QString());
        EXPECT_TRUE(st.sql.isEmpty());
        EXPECT_EQ(st.refusedWord, QString::fromUtf8(c[1]));
    }

    // Any statement of the embedded server reaches files only in the program's own folder.
    const QString folder = EmbeddedServer::fileFolder(ProgramDir::path());
    std::vector<QStringList> rows;
    ASSERT_TRUE(QuietQuery::select(f.db->DBConnection, "select load_file('/etc/hostname'), @@secure_file_priv", &rows));
    EXPECT_EQ(rows.at(0).value(0), QString());
    EXPECT_EQ(rows.at(0).value(1), folder);
    EXPECT_FALSE(QuietQuery::select(f.db->DBConnection, "select 'x' into outfile '" + kOutside + "'", &rows));
    EXPECT_FALSE(QuietQuery::select(f.db->DBConnection, "select 'x' into dumpfile '" + kOutside + "'", &rows));
    // Inside it the server's file statements still work.
    const QString written = folder + "written.txt";
    QFile::remove(written);
    EXPECT_TRUE(QuietQuery::select(f.db->DBConnection, "select 'x' into dumpfile '" + written + "'", &rows));
    QFile w(written);
    ASSERT_TRUE(w.open(QIODevice::ReadOnly));
    EXPECT_EQ(w.readAll(), "x");
    w.close();
    EXPECT_TRUE(QFile::remove(written));
}

TEST_F(HostileInput, StatementsStoppedAtTheirTimeLimit)
{
    StatementLimit::setSeconds(0.3);
    // The analysis connection, and the main connection as the object list runs its statement.
    QElapsedTimer clock;
    clock.start();
    TMySQLResult rows;
    QString error;
    bool stopped = false;
    EXPECT_FALSE(f.query.Select("select tskname from task_tasks where sleep(5)=0", rows, &error, &stopped));
    EXPECT_TRUE(stopped) << error.toStdString();
    EXPECT_LT(clock.elapsed(), 3000);
    // A function that gives up when stopped returns a row without an error: still stopped, no rows.
    clock.restart();
    EXPECT_FALSE(f.query.Select("select benchmark(30000000, md5('a'))", rows, &error, &stopped));
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(rows.rows.empty());
    EXPECT_LT(clock.elapsed(), 3000);
    clock.restart();
    {
        const StatementLimit::TWatch watch(f.db->DBConnection, true);
        TMySQLResult r;
        EXPECT_FALSE(QuietQuery::store(f.db->DBConnection,
                                       StatementLimit::limited("select tskname from task_tasks where sleep(5)=0"), r,
                                       &error));
        EXPECT_TRUE(watch.stopped(StatementLimit::lastErrno(f.db->DBConnection)));
    }
    EXPECT_LT(clock.elapsed(), 3000);
    // A statement within its limit runs, and the connection serves the next one.
    EXPECT_TRUE(f.query.Select("select 1", rows, &error, &stopped));
    EXPECT_FALSE(stopped);
    EXPECT_EQ(names("select tskname from task_tasks order by tskname"), (QStringList{"in A", "in B"}));
}

// A chart statement, and the id lists of a text search, stop at the time limit and say so.
TEST_F(HostileInput, ChartAndIdListStatementsStoppedAtTheLimit)
{
    StatementLimit::setSeconds(0.5);
    for (const char *definition : {"0|1||t||0|select sleep(5), 'a'",
                                   "0|1||t||0|select benchmark(30000000, md5('a')), 'a'"}) {
        SCOPED_TRACE(definition);
        QElapsedTimer clock;
        clock.start();
        Charts::TDefinition def;
        Charts::TChartData data;
        EXPECT_EQ(Charts::load(*chart, definition, f.folder, "F", u'.', def, data), Charts::TFault::None);
        EXPECT_TRUE(data.stopped) << data.error.toStdString();
        EXPECT_FALSE(data.error.isEmpty());
        EXPECT_LT(clock.elapsed(), 4000);
    }
    // A chart within the limit still draws on the same connection.
    Charts::TDefinition def;
    Charts::TChartData data;
    EXPECT_EQ(Charts::load(*chart, "0|1||t||0|select count(*), 'n' from task_tasks", f.folder, "F", u'.', def, data),
              Charts::TFault::None);
    EXPECT_FALSE(data.stopped);
    ASSERT_EQ(data.series[0].size(), 1u);
    EXPECT_EQ(data.series[0][0].y, 2);

    // The id-list statements of alltext and of the searches: the list's, the picker's, and the runner they share.
    QElapsedTimer clock;
    clock.start();
    const TskListQuery::TServices services = TskListQuery::sessionServices(*f.db, 0);
    EXPECT_EQ(services.idList("task_tasks", "sleep(5)=0"), QString());
    EXPECT_LT(clock.restart(), 3000);
    EXPECT_EQ(PickerSearch::idList(*f.db, "task_tasks", 0, "sleep(5)=0"), QString());
    EXPECT_LT(clock.restart(), 3000);
    std::vector<QStringList> rows;
    bool stopped = false;
    EXPECT_FALSE(StatementLimit::select(f.db->DBConnection, true, "select tskid from task_tasks where sleep(5)=0", &rows,
                                        &stopped));
    EXPECT_TRUE(stopped);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(StatementLimit::select(f.db->DBConnection, true, "select tskname from task_tasks order by tskname", &rows,
                                       &stopped));
    EXPECT_FALSE(stopped);
    EXPECT_EQ(rows.size(), 2u);
}

// Link rows planted for the user hold statement text in their object ids: a macro of the performer's objects
// inside a quoted value is refused, and outside one its ids stay values.
TEST_F(HostileInput, PlantedLinkIdsStayValues)
{
    const QString unit = FolderFixture::addFolder(*f.db, 3, QStringLiteral("00001.00002.00009."));
    ASSERT_TRUE(f.db->Exec(SqlText::sql(
        u"insert into task_ulink (objgr,tfid,tskid,grid,uid,uldeleted) values (3,%1,'20261201000000000009',0,%2,0)",
        {unit, kUser})));
    for (const char *id : {"20261201000000000001", "')or(sleep(1))or('", "x' or upwd>0x2461#"})
        ASSERT_TRUE(f.db->Exec(SqlText::sql(
            u"insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values "
            u"(0,%1,%2,3,%3,'20261201000000000009',0)",
            {f.folder, QString::fromUtf8(id), unit})));
    before = snapshot();
    TskListQuery::TServices services = TskListQuery::sessionServices(*f.db, 0);
    for (const char *expression : {"(tskname='CurrentUserTaskOnly')", "tskname like 'CurrentUserTaskOnly%'",
                                   "(tskname=\"CurrentUserAndSubusersTaskOnly\")"}) {
        SCOPED_TRACE(expression);
        TskListQuery::TInputs in = searchInputs(kUser, QString::fromUtf8(expression));
        in.scope.grid = 0;
        const TskListQuery::TBuild b = TskListQuery::build(in, {}, services);
        EXPECT_TRUE(b.sql.isEmpty());
        EXPECT_TRUE(b.refusedWord.startsWith("CurrentUser")) << b.refusedWord.toStdString();
        TAnalysisQuery q;
        q.SetStatusIDs();
        q.CurrentUID = kUser;
        ASSERT_TRUE(q.Connect(QString(), "root", QString(), f.db->DBName));
        const TAnalysisStatement st = q.Statement(0, QString::fromUtf8(expression), QString());
        EXPECT_TRUE(st.sql.isEmpty());
        EXPECT_TRUE(st.refusedWord.startsWith("CurrentUser")) << st.refusedWord.toStdString();
    }
    // Outside quotes the macro lists the one real linked object, in the list and in the analysis.
    TskListQuery::TInputs in = searchInputs(kUser, "tsklevel>=0 and CurrentUserTaskOnly");
    const TskListQuery::TBuild b = TskListQuery::build(in, {}, services);
    ASSERT_TRUE(b.refused.isEmpty()) << b.refused.toStdString();
    EXPECT_EQ(names(b.sql), QStringList{"in A"});
    TAnalysisQuery q;
    q.SetStatusIDs();
    q.CurrentUID = kUser;
    ASSERT_TRUE(q.Connect(QString(), "root", QString(), f.db->DBName));
    const TAnalysisStatement st = q.Statement(0, "tsklevel>=0 and CurrentUserTaskOnly", QString());
    ASSERT_TRUE(st.fault.isEmpty()) << st.fault.toStdString();
    EXPECT_EQ(names(st.sql), QStringList{"in A"});
}

TEST_F(HostileInput, FolderRightsLimitAnalysisSearchAndPicker)
{
    struct Case {
        int uid;
        QStringList seen;
    };
    const Case cases[] = {{kUser, {"in A"}}, {0, {"in A", "in B"}}, {9, {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.uid);
        // The analysis window.
        TAnalysisQuery q;
        q.SetStatusIDs();
        q.CurrentUID = c.uid;
        ASSERT_TRUE(q.Connect(QString(), "root", QString(), f.db->DBName));
        const TAnalysisStatement st = q.Statement(0, "tskname like 'in%'", QString());
        ASSERT_TRUE(st.fault.isEmpty()) << st.fault.toStdString();
        EXPECT_EQ(names(st.sql), c.seen);
        // The search-results folder of the list: the universal search and the quick search of every scope.
        TskListQuery::TServices services = TskListQuery::sessionServices(*f.db, 0);
        services.searchWhere = [](const QString &column) { return TextSearch::makeWhere("in", column, false, true).condition; };
        TskListQuery::TInputs in = searchInputs(c.uid, "tskname like 'in%'");
        EXPECT_EQ(names(TskListQuery::build(in, {}, services).sql), c.seen);
        in.universalSearchMode = 0;
        in.searchText = in.activeSearchText = "in";
        for (int scope : {0, 1, 2}) {
            in.quickSearchScope = scope;
            const QStringList listed = names(TskListQuery::build(in, {}, services).sql);
            for (const QString &n : listed)
                EXPECT_TRUE(c.seen.contains(n)) << scope << ' ' << n.toStdString();
            if (scope == 0)
                EXPECT_EQ(listed, c.seen);
        }
        // The link picker's search-results folder, every scope.
        const PickerFolders::TTree tree = PickerFolders::load(*f.db, 0, 0, c.uid);
        for (int scope : {0, 1, 2}) {
            PickerSearch::TInputs pin;
            pin.activeSearchText = pin.searchText = "in";
            pin.searchType = 0;
            pin.scope = scope;
            pin.uid = c.uid;
            pin.permittedPathsSQL = tree.permittedPathsSQL;
            const PickerSearch::TResult r = PickerSearch::condition(
                *f.db, pin, [](const QString &column) { return TextSearch::makeWhere("in", column, false, true).condition; },
                [](const QString &, const QString &) { return QString(); });
            PickerListQuery::TFilter pf;
            pf.selTFID = QLatin1String(BuiltinIds::kSearchResultsFolders[0]);
            pf.selTFPath = "00001.00003.";
            pf.searchCondition = r.condition;
            const QString sql = PickerListQuery::statement(*f.db, pf);
            const QStringList listed = sql.isEmpty() ? QStringList() : names(sql);
            for (const QString &n : listed)
                EXPECT_TRUE(c.seen.contains(n)) << scope << ' ' << n.toStdString();
            if (scope == 0)
                EXPECT_EQ(listed, c.seen);
        }
    }
}

// The server looks at the time limit only between rows, so one row of a condition must cost less than a second:
// over an object whose comment is 60,000 characters and whose note is 150,000, then beside a note of 16 MB (the
// longest a note holds), each shape that once held the server for minutes is refused by its word and cap, and
// each admitted one ends within the limit and a second, in the list and in the analysis; the quick search's
// words are bounded the same way. A word at the end of the realistic note is still found.
TEST_F(HostileInput, CostlyConditionsStopWithinTheLimitOrAreRefused)
{
    ASSERT_TRUE(f.db->Exec("update task_tasks set tskcomment=repeat('a',60000) where tskname='in A'"));
    ASSERT_TRUE(f.db->Exec("insert into task_notes (objgr,tskid,tsknotes,tsknotetext) values "
                           "(0,'20261201000000000001','n',concat(repeat('a',150000),' kiwi'))"));
    StatementLimit::setSeconds(2);
    const QString a120 = QString(120, 'a'), a28 = QString(28, 'a');
    struct Case {
        QString condition, refused;
        bool words = false;  // the quick search's words over every text, not a condition
        QStringList found{}; // the names listed, where given
    };
    const Case cases[] = {
        {"(concat(tskcomment,tskcomment) like concat('%',tskcomment,'b'))", "concat"},
        {"concat_ws(tskcomment,concat_ws(tskcomment,tskcomment,tskcomment),tskcomment) like '%b'", "concat_ws"},
        {"locate(tskcomment, tskcomment)>0", "locate"},
        {"instr(tskcomment, tskcomment)>0", "instr"},
        {"tskcomment like tskcomment", "like"},
        {"tskcomment like '%a' 'b'", ""},
        {"'" + QString(140000, 'a') + "' like '%" + QString(1000, 'a') + "b'", "'aaaaaaaaaaa... > 2000"},
        {"'" + QString(600, 'a') + "' like '%ab'", "'aaaaaaaaaaa... > 500"},
        {"'" + QString(490, 'a') + "' like '%" + QString(490, 'a') + "b'", ""},
        {"tskcomment like '%" + a120 + "b%'", ""},
        {"lower(tskcomment) not like '%" + a120 + "b%'", ""},
        {"locate('" + a120 + "b', tskcomment)>0 or instr(tskname, 'x')>0", ""},
        {"tskcomment like '%" + a120 + "b%' or tskresult like '%" + a120 + "b%'", "like > 128"},
        {"locate('" + a120 + "b', tskcomment)>0 and instr(tskcomment, '" + a120 + "')>0", "instr > 128"},
        {"alltext like '%" + a28 + "b%'", ""},
        {"alltext like '%" + a120 + "b%'", "like > 128"},
        // alltext in the shape it expands to: a parenthesised group, no call of a column.
        {"tskname alltext like 'x'", "tskname"},
        {"alltext like '%kiwi%'", "", false, {"in A"}},
        {"kiwi", "", true, {"in A"}},
        {a28 + "b", "", true},
        {QString(40, 'a'), "%" + QString(40, 'a') + "%", true},
        {"kiwi&pear|plum&fig&lime&date&sloe", "%date%", true},
    };
    const Case longest[] = {
        {"alltext like '%" + a28 + "b%'", ""},
        {"alltext not like '%" + a28 + "b%'", ""},
        {"alltext like '%" + a28 + "b'", ""},
        {"alltext like '%a%" + QString(26, 'a') + "b%'", ""},
        {"alltext like '%kiwi%'", ""},
        {a28 + "b", "", true},
    };
    const TskListQuery::TServices services = TskListQuery::sessionServices(*f.db, 0);
    auto run = [&](const Case &c) {
        SCOPED_TRACE(c.condition.left(100).toStdString());
        QElapsedTimer clock;
        clock.start();
        TskListQuery::TInputs in = searchInputs(0, c.words ? QString() : c.condition);
        TskListQuery::TServices svc = services;
        if (c.words) {
            in.universalSearchMode = 0;
            in.searchText = in.activeSearchText = c.condition;
            in.textSearchType = 1;
            svc.searchWhere = [&c](const QString &column) {
                return TextSearch::makeWhere(c.condition, column, true, true).condition;
            };
        }
        const TskListQuery::TBuild b = TskListQuery::build(in, {}, svc);
        std::vector<QStringList> rows;
        bool stopped = false;
        if (c.refused.isEmpty()) {
            ASSERT_TRUE(b.refused.isEmpty()) << b.refused.toStdString();
            EXPECT_TRUE(StatementLimit::select(f.db->DBConnection, true, b.sql, &rows, &stopped) || stopped);
        } else {
            EXPECT_EQ(b.refusedWord, c.refused);
            EXPECT_EQ(b.soughtCap, c.words ? FilterExpr::kSearchCap : 0);
            // What should have been refused runs here as the list would run it, so that its time is seen too.
            if (!b.sql.isEmpty())
                StatementLimit::select(f.db->DBConnection, true, b.sql, &rows, &stopped);
        }
        EXPECT_LT(clock.restart(), 3000) << "list";
        if (!c.found.isEmpty())
            EXPECT_EQ(names(b.sql), c.found);
        if (c.words)
            return;
        const TAnalysisStatement st = f.query.Statement(0, c.condition, QString());
        if (c.refused.isEmpty()) {
            ASSERT_TRUE(st.fault.isEmpty()) << st.fault.toStdString();
            TMySQLResult r;
            QString error;
            EXPECT_TRUE(f.query.Select(st.sql, r, &error, &stopped) || stopped) << error.toStdString();
        } else {
            EXPECT_EQ(st.refusedWord, c.refused);
            if (!st.sql.isEmpty()) {
                TMySQLResult r;
                QString error;
                f.query.Select(st.sql, r, &error, &stopped);
            }
        }
        EXPECT_LT(clock.elapsed(), 3000) << "analysis";
        if (!c.found.isEmpty())
            EXPECT_EQ(names(st.sql), c.found);
    };
    for (const Case &c : cases)
        run(c);
    addTask(*f.db, f.folder, {.id = "20261201000000000003", .path = "00002.", .name = "long note"});
    ASSERT_TRUE(f.db->Exec("insert into task_notes (objgr,tskid,tsknotes,tsknotetext) values "
                           "(0,'20261201000000000003','n',repeat('a',16000000))"));
    for (const Case &c : longest)
        run(c);
    ASSERT_TRUE(f.db->Exec("delete from task_tasks where tskid='20261201000000000003'"));
    ASSERT_TRUE(f.db->Exec("delete from task_notes where tskid='20261201000000000003'"));
}

// An attribute row planted under the id "dateCurrent": the id lists of alltext stay values, and the search finds
// the object whose attribute holds the word.
TEST_F(HostileInput, PlantedIdsSpellingAMacroStayValues)
{
    for (const char *id : {"20261201000000000001", "dateCurrent", "stDone' or 'x"})
        ASSERT_TRUE(f.db->Exec(SqlText::sql(u"insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrdeleted) "
                                            u"values (0,%1,1,'20261201000000000005','kiwi',0)",
                                            {QString::fromUtf8(id)})));
    const TskListQuery::TServices services = TskListQuery::sessionServices(*f.db, 0);
    const TskListQuery::TBuild b =
        TskListQuery::build(searchInputs(0, "alltext like '%kiwi%' and (tskpdateb is null or tskpdateb<>dateCurrent)"), {}, services);
    ASSERT_TRUE(b.refused.isEmpty()) << b.refused.toStdString();
    EXPECT_TRUE(b.sql.contains("'dateCurrent'")) << b.sql.toStdString();
    EXPECT_EQ(names(b.sql), QStringList{"in A"});
    const TAnalysisStatement st = f.query.Statement(0, "alltext like '%kiwi%' and tskpdateb is null", QString());
    ASSERT_TRUE(st.fault.isEmpty()) << st.fault.toStdString();
    EXPECT_EQ(names(st.sql), QStringList{"in A"});
}
