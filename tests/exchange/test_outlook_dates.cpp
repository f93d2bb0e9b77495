// The dates the program writes into the MS Outlook files come back as they were under every locale it runs
// with, and the date reader of the imports reads the forms those locales write; the proposed file name of an
// export stays a plain name whatever the folder is called.
#include "DateText.h"
#include "DbSession.h"
#include "FolderFixture.h"
#include "ImportParsers.h"
#include "LocaleProvider.h"
#include "OutlookCsv.h"
#include "OutlookExport.h"
#include "OutlookImport.h"
#include "SqlText.h"
#include "StatementLimit.h"
#include "Tmysqlqueryunit.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

struct LocaleCase {
    const char *name;
    QLocale locale;
};
const LocaleCase kLocales[] = {
    {"C", QLocale::c()},
    {"English", QLocale(QLocale::English, QLocale::UnitedStates)},
    {"British", QLocale(QLocale::English, QLocale::UnitedKingdom)},
    {"Russian", QLocale(QLocale::Russian, QLocale::Russia)},
};

struct LocaleScope {
    explicit LocaleScope(const QLocale &l) { LocaleProvider::setLocale(l); }
    ~LocaleScope() { LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
};

// Each date as the tasks export writes it, read back by the imports' reader, under each locale.
TEST(OutlookDates, WrittenDatesReadBackUnderEveryLocale)
{
    const QDate dates[] = {QDate(2026, 12, 17), QDate(1999, 1, 5), QDate(2000, 2, 29), QDate(2101, 10, 31),
                           QDate(1899, 12, 30)};
    for (const LocaleCase &l : kLocales) {
        const LocaleScope scope(l.locale);
        for (const QDate &d : dates) {
            const QString written = OutlookExport::shortDate(d.toString(QStringLiteral("yyyy-MM-dd")));
            const auto back = ImportParsers::readDate(written);
            ASSERT_TRUE(back.has_value()) << l.name << ": " << written.toStdString();
            EXPECT_EQ(*back, d) << l.name << ": " << written.toStdString();
        }
    }
}

// The forms a date cell of an MS Project or MS Outlook file takes under each locale: the short form, with a
// time after it or a weekday before it, and day, month name and year as words.
TEST(OutlookDates, TheReaderTakesEachLocalesForms)
{
    const QDate d(2026, 12, 24);
    struct Case {
        int locale; // in kLocales
        const char *text;
    };
    const Case cases[] = {
        {0, "24 Dec 2026"},   {0, "Thu 24 Dec 2026 08:00"}, {0, "24 December 2026"}, {0, "December 24 2026"},
        {1, "12/24/26"},      {1, "12/24/2026 8:00 AM"},    {1, "24 Dec 2026"},      {1, "Thu 12/24/2026"},
        {2, "24/12/2026"},    {2, "24 Dec 2026"},
        {3, "24.12.2026"},    {3, "24.12.26 08:00"},        {3, "24 декабря 2026 г."}, {3, "24 декабрь 2026"},
        {3, "24 Dec 2026"},
    };
    for (const Case &c : cases) {
        const LocaleScope scope(kLocales[c.locale].locale);
        const auto back = ImportParsers::readDate(QString::fromUtf8(c.text));
        ASSERT_TRUE(back.has_value()) << kLocales[c.locale].name << ": " << c.text;
        EXPECT_EQ(*back, d) << kLocales[c.locale].name << ": " << c.text;
    }
}

// A file saved by a spreadsheet with two-digit years (06/15/50): each such date is placed by the 50-year rule and
// counted in the import's summary, a date with its whole year is not.
TEST(OutlookDates, TwoDigitYearsArePlacedAndCounted)
{
    const LocaleScope scope(QLocale(QLocale::English, QLocale::UnitedStates));
    const int yy = QDate::currentDate().year() % 100;
    bool two = false;
    EXPECT_EQ(ImportParsers::readDate("06/15/50", &two), QDate(TwoDigitYear(50, 6, 15), 6, 15));
    EXPECT_TRUE(two);
    for (const char *whole : {"06/15/2050", "15 Jun 2050", "", "no date"}) {
        two = true;
        ImportParsers::readDate(whole, &two);
        EXPECT_FALSE(two) << whole;
    }
    EXPECT_TRUE((ImportParsers::readDate("Thu 06/15/50 8:00 AM", &two), two));
    EXPECT_TRUE((ImportParsers::readDate("15 Jun 50", &two), two));

    auto db = FolderFixture::newSchemaSession();
    ASSERT_TRUE(db);
    const QString header = "\"Subject\",\"Start\",\"Due\",\"Flag\",\"RDate\",\"RTime\",\"Done\"";
    const QString thisYear = QString("%1").arg(yy, 2, 10, QChar('0'));
    const QStringList lines = {header,
                               "\"two digits\",\"06/15/50\",\"06/20/50\",\"\",\"\",\"\",\"\"",
                               "\"this year\",\"01/02/" + thisYear + "\",\"01/03/" + QString::number(QDate::currentDate().year()) +
                                   "\",\"\",\"\",\"\",\"\"",
                               "\"whole years\",\"01/02/1999\",\"01/03/2001\",\"\",\"\",\"\",\"\""};
    const OutlookCsv::Table t = OutlookCsv::read(lines, header);
    OutlookImport::Options io;
    io.makeId = [](int i) { return QStringLiteral("Y%1").arg(i, 19, 10, QLatin1Char('0')); };
    OutlookImport::Target to;
    to.tfid = QStringLiteral("Y0000000000000000000");
    to.tfpath = QStringLiteral("00001.00002.00009.");
    to.defaults = {QString(), "T", "P", "S", "R", "N"};
    FolderFixture::addFolder(*db, 0, to.tfpath, 0, to.tfid);
    const OutlookImport::Summary s = OutlookImport::importTasks(*db, t, to, io);
    EXPECT_EQ(s.written, 3);
    EXPECT_EQ(s.badDates, 0);
    EXPECT_EQ(s.twoDigitYears, 3);
    const int y50 = TwoDigitYear(50, 6, 15);
    const int now = QDate::currentDate().year();
    EXPECT_EQ(db->QueryString("select group_concat(tskpdateb, ',', tskpdatee order by tskpath separator ';') from "
                              "task_tasks where tfid='" + to.tfid + "'"),
              QString("%1-06-15,%1-06-20;%2-01-02,%2-01-03;1999-01-02,2001-01-03").arg(y50).arg(now));
}

// Tasks exported from a folder and imported again keep their dates, under each locale.
TEST(OutlookDates, TasksRoundTripKeepsTheirDates)
{
    auto db = FolderFixture::newSchemaSession();
    ASSERT_TRUE(db);
    const QString tfid = FolderFixture::addFolder(*db, 0, QStringLiteral("00001.00002.00003."));
    const QString dates[][3] = {{"2026-12-17", "2026-12-24", "2026-12-20"},
                                {"1999-01-05", "2000-02-29", "2001-03-01"},
                                {"2101-10-31", "2102-01-01", "2101-11-01"}};
    int n = 0;
    for (const auto &d : dates) {
        ++n;
        ASSERT_TRUE(db->Exec(SqlText::sql(
            u"insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tskstatusid,tskresultid,tskpdateb,"
            u"tskpdatee,tskfdatee,tsklevel,tskdeleted,tskhaschildren,tskexpanded) values (0,%1,%2,%3,"
            u"'00001.00002.00003.',%4,'DONE','R',%5,%6,%7,1,0,0,1)",
            {tfid, QStringLiteral("D%1").arg(n, 19, 10, QLatin1Char('0')), QStringLiteral("0000%1.").arg(n),
             QStringLiteral("t%1").arg(n), d[0], d[1], d[2]})));
    }
    const QString list = "select t.*, f.tfname, r.typename as trtypename from task_tasks t join task_folders f on "
                         "f.objgr=t.objgr and f.tfid=t.tfid left join task_types r on r.objgr=t.objgr and "
                         "r.typeid=t.tskresultid where t.objgr=0 and t.tfid='" + tfid +
                         "' and t.tskdeleted=0 order by t.tsktfpath, t.tskpath";
    int k = 0;
    for (const LocaleCase &l : kLocales) {
        const LocaleScope scope(l.locale);
        OutlookExport::Options eo;
        eo.header = QStringLiteral("\"Subject\",\"Start\",\"Due\",\"Flag\",\"RDate\",\"RTime\",\"Done\"");
        eo.catalogs.statusDone = QStringLiteral("DONE");
        OutlookExport::Result r;
        const QStringList lines = OutlookExport::taskLines(*db, list, eo, r);
        ASSERT_EQ(r.rows, 3) << l.name;
        const OutlookCsv::Table t = OutlookCsv::read(lines, eo.header);
        OutlookImport::Options io;
        io.makeId = [&k](int i) { return QStringLiteral("B%1").arg(++k * 10 + i, 19, 10, QLatin1Char('0')); };
        OutlookImport::Target to;
        to.tfid = QStringLiteral("L%1").arg(k, 19, 10, QLatin1Char('0'));
        to.tfpath = QStringLiteral("00001.00002.00003.00001.");
        to.defaults = {QString(), "T", "P", "S", "R", "N"};
        FolderFixture::addFolder(*db, 0, to.tfpath, 0, to.tfid); // an import writes only into a live folder
        const OutlookImport::Summary s = OutlookImport::importTasks(*db, t, to, io);
        EXPECT_EQ(s.written, 3) << l.name;
        EXPECT_EQ(s.badDates, 0) << l.name << "\n" << lines.join('\n').toStdString();
        TMySQLQuery q(db->DBConnection);
        q.SQL << "select concat_ws(',', tskpdateb, tskpdatee, tskfdatee) from task_tasks where tfid='" + to.tfid +
                     "' order by tskpath";
        db->OpenQuery(q);
        q.Field.Index = 0;
        for (const auto &d : dates) {
            ASSERT_FALSE(q.Eof) << l.name;
            EXPECT_EQ(q.Field.AsString(), QStringList({d[0], d[1], d[2]}).join(',')) << l.name;
            q.Next();
        }
    }
    // The export runs the list's statement under the time limit: a stopped one writes no rows and says it failed.
    StatementLimit::setSeconds(0.3);
    OutlookExport::Options eo;
    eo.header = QStringLiteral("\"Subject\"");
    OutlookExport::Result r;
    QElapsedTimer clock;
    clock.start();
    const QStringList lines = OutlookExport::taskLines(*db, QString(list).replace("t.tskdeleted=0", "sleep(5)=0"), eo, r);
    StatementLimit::setSeconds(30);
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_TRUE(r.queryFailed);
    EXPECT_EQ(r.rows, 0);
    EXPECT_EQ(lines, QStringList{eo.header});
}

TEST(OutlookDates, TheProposedFileNameStaysAName)
{
    struct Case {
        const char *folder, *expected;
    };
    const Case cases[] = {
        {"Clients", "Tasks Clients 2026.csv"},
        {"../../etc/cron.d/x", "Tasks ____etc_cron.d_x 2026.csv"},
        {"a\\b", "Tasks a_b 2026.csv"},
        {"...", "Tasks _. 2026.csv"},
        {"v1.2", "Tasks v1.2 2026.csv"},
    };
    for (const Case &c : cases) {
        const QString name = OutlookExport::proposedFileName(QStringLiteral("Tasks %Folder% %TimeStamp%"),
                                                             QString::fromUtf8(c.folder), QStringLiteral("2026"));
        EXPECT_EQ(name, QString::fromUtf8(c.expected)) << c.folder;
        EXPECT_FALSE(name.contains(u'/') || name.contains(u'\\') || name.contains(QLatin1String(".."))) << c.folder;
    }
}

} // namespace
