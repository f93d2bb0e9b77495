// The technical-information report: its sections from a real database, escaping, and no secrets.
#include "DbSession.h"
#include "MainWindowFixture.h"
#include "Mainunit.h"
#include "ProgramDir.h"
#include "SupportReport.h"
#include "TestEnv.h"

#include <QAction>
#include <QDesktopServices>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Qt calls a URL handler through the meta-object system, so this has to be a QObject with
// Q_OBJECT. Since the class is declared in a .cpp, the .moc include at the end of the file is
// needed as well.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // setUrlHandler finds this slot by the string "open" at run time: after a rename the test
    // would still compile, but no URL would arrive here.
    void open(const QUrl &url) { urls << url; }
};

} // namespace

TEST(SupportReport, ValuesAreEscapedAndSecretsLeftOut)
{
    auto s = TestEnv::newSession();
    ASSERT_TRUE(s);
    // The name needs escaping wherever it is printed, and the columns differ in their defaults:
    // none, empty, NULL and one with an ampersand.
    ASSERT_TRUE(s->Exec("CREATE TABLE `t<b>` (id int, note varchar(20) DEFAULT '', tag varchar(9) DEFAULT NULL, "
                        "code varchar(9) DEFAULT 'a&b')"));
    SupportReport::Input in;
    in.system << qMakePair(QString("DBName"), QString("<script>alert(1)</script>"))
              << qMakePair(QString("DBUser"), QString("root"))
              << qMakePair(QString("DBHost"), QString("db\"host'"));
    in.os << qMakePair(QString("MajorVersion"), QString("6"));
    // Three cases: a line feed inside one entry, a secret in quotes beside markup, and a secret in
    // plain text.
    in.traceLines << "first\nsecond" << "DB Query error: SELECT 'pa$$w0rd' <x>" << "token T0K3N-abc";
    in.secrets << "pa$$w0rd" << "T0K3N-abc" << "";
    const QStringList lines = SupportReport::lines(s.get(), in);
    const QString all = lines.join("\n");

    EXPECT_EQ(lines.first(), "<HTML><HEAD><TITLE>Technical information</TITLE></HEAD><BODY>");
    EXPECT_EQ(lines.last(), "</BODY></HTML>");
    EXPECT_TRUE(lines.contains("<tr><td>DBName</td><td>&lt;script&gt;alert(1)&lt;/script&gt;</td></tr>"));
    // The double quote becomes an entity while the single quote stays as it is.
    EXPECT_TRUE(lines.contains("<tr><td>DBHost</td><td>db&quot;host'</td></tr>"));
    EXPECT_TRUE(lines.contains("<H1>OS version information</H1>"));
    EXPECT_FALSE(all.contains("<script>"));
    EXPECT_FALSE(all.contains("pa$$w0rd"));
    EXPECT_FALSE(all.contains("T0K3N-abc"));

    // The table and its columns: the name escaped; empty default "&nbsp;", NULL "NULL", numbered rows.
    EXPECT_TRUE(lines.contains("<td>t&lt;b&gt;</td>"));
    EXPECT_TRUE(lines.contains("<H2>t&lt;b&gt;</H2>"));
    EXPECT_TRUE(lines.contains("<td>0. id</td>"));
    EXPECT_TRUE(lines.contains("<td>1. note</td>"));
    EXPECT_TRUE(lines.contains("<td>&nbsp;</td>"));
    EXPECT_TRUE(lines.contains("<td>NULL</td>"));
    EXPECT_TRUE(lines.contains("<td>a&amp;b</td>"));
    EXPECT_TRUE(lines.contains("<tr><td colspan=6>id,note,tag,code</td></tr>"));

    // The session log: line feeds become breaks, every line ends with one.
    EXPECT_TRUE(lines.contains("first<br>second<br>"));
    EXPECT_TRUE(lines.contains("DB Query error: SELECT '********' &lt;x&gt;<br>"));
}

TEST(SupportReport, WithoutConnectionTheTablesAreEmptyButTheReportIsWhole)
{
    SupportReport::Input in;
    in.system << qMakePair(QString("AppEdition"), QString("Vantrel"));
    const QStringList lines = SupportReport::lines(nullptr, in);
    const int list = lines.indexOf("<H1>Tables list</H1>");
    // indexOf gives -1 for a missing heading, and the lines read below would then come from the
    // start of the report, so the test stops here.
    ASSERT_GE(list, 0);
    EXPECT_EQ(lines[list + 1], "<table border=1>");
    EXPECT_EQ(lines[list + 2], "</table>");
    // With no rows in in.os the whole section is left out, heading included.
    EXPECT_FALSE(lines.contains("<H1>OS version information</H1>"));
    EXPECT_EQ(lines.last(), "</BODY></HTML>");
}

// The help menu's support report is written beside the program and shown; where no program can show it, the
// user is told where the file is.
TEST(SupportReport, TheCommandShowsTheFileOrSaysWhereItIs)
{
    auto w = MainWindowFixture::make(TestEnv::newSession());
    w->LangStrings[2770] = "not shown: %s";
    const QString path = ProgramDir::file("dbinfo.html");
    // A report left by an earlier run would satisfy the size check below even if the command wrote
    // nothing.
    QFile::remove(path);
    // Nothing on this machine opens files for the offscreen platform.
    const QByteArray searchPath = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    TestEnv::resetBoxes();
    w->N104->trigger();
    // The environment belongs to the whole process, so PATH is restored before the checks: a
    // failing ASSERT leaves the test at once.
    qputenv("PATH", searchPath);
    EXPECT_TRUE(QFileInfo(path).size() > 0);
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(TestEnv::boxes().shown[0].text, "not shown: " + path);
    EXPECT_EQ(TestEnv::boxes().shown[0].caption, "L1317");

    UrlRecorder rec;
    QDesktopServices::setUrlHandler("file", &rec, "open");
    // Drops the box of the first trigger, so that the empty list below speaks for the second one
    // alone.
    TestEnv::resetBoxes();
    w->N104->trigger();
    // The registration is global and points at the local rec, so it must end before rec is
    // destroyed.
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_TRUE(TestEnv::boxes().shown.isEmpty());
    EXPECT_EQ(rec.urls, QList<QUrl>{QUrl::fromLocalFile(path)});
}

#include "test_support_report.moc"
