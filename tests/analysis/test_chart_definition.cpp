// Chart definitions without a window: the seven fields and the refused ones, the title and statement macros,
// the points and percentages of fixture rows on the embedded server, short rows and NULL cells, a failed
// statement.
#include "ChartDefinition.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "QtPrint.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

using namespace Charts;

namespace {

class ChartData : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = TestEnv::newSession(&name);
        ASSERT_TRUE(session && session->DBConnected);
        ASSERT_TRUE(session->Exec("create table pts (v varchar(20), w varchar(20), l varchar(20), n int)"));
        ASSERT_TRUE(session->Exec("insert into pts values ('30','5','A',1),('10','7.5','B',2),(NULL,'x','C',3)"));
        db = std::make_unique<TMySQLDB>(QString(), QStringLiteral("root"), QString(), name);
        ASSERT_TRUE(db->Connect());
    }
    TFault open(const QString &text)
    {
        return load(*db, text, QStringLiteral("F0000000000000000001"), QStringLiteral("Folder"), u',', def, data);
    }
    QString name;
    std::unique_ptr<DbSession> session;
    std::unique_ptr<TMySQLDB> db;
    TDefinition def;
    TChartData data;
};

} // namespace

TEST(ChartDefinitionText, FieldsAndRefusals)
{
    TDefinition d;
    ASSERT_EQ(parse("2|60|Plan,Fact|Title%br%x|0.00|0|select a|b\r\nfrom t\r\n", d, u','), TFault::None);
    EXPECT_EQ(d.kind, 2);
    EXPECT_EQ(d.divisor, 60);
    EXPECT_EQ(d.seriesTitles, "Plan,Fact");
    EXPECT_EQ(d.valueFormat, "0.00");
    EXPECT_EQ(d.statement, "select a|b\r\nfrom t\r\n");
    // The divisor in the user's notation; a point serves too.
    ASSERT_EQ(parse("0|1,5|||||q", d, u','), TFault::None);
    EXPECT_EQ(d.divisor, 1.5);
    ASSERT_EQ(parse("0|2.5|||||q", d, u','), TFault::None);
    EXPECT_EQ(d.divisor, 2.5);
    struct Case {
        const char *text;
        TFault fault;
    };
    const Case refused[] = {{"0|1|||||", TFault::None},       {"0|1||||", TFault::Fields},
                            {"", TFault::Fields},             {"6|1|||||q", TFault::Kind},
                            {"-1|1|||||q", TFault::Kind},     {"pie|1|||||q", TFault::Kind},
                            {"0|0|||||q", TFault::Divisor},   {"0|0,0|||||q", TFault::Divisor},
                            {"0|sixty|||||q", TFault::Divisor}, {"0|1|||||x|y", TFault::None}};
    for (const Case &c : refused)
        EXPECT_EQ(parse(QString::fromUtf8(c.text), d, u','), c.fault) << c.text;

    EXPECT_EQ(seriesTitles("Plan,Fact"), std::make_pair(QString("Plan"), QString("Fact")));
    EXPECT_EQ(seriesTitles("Plan"), std::make_pair(QString(), QString("Plan")));
    EXPECT_EQ(expandTitle("Work%br%%FolderName%", "Sales %br%"), "Work\nSales %br%");
    EXPECT_EQ(splitStatements("a|b|c"), std::make_pair(QString("a"), QString("b|c")));
    EXPECT_EQ(splitStatements("abc"), std::make_pair(QString(), QString("abc")));
}

TEST(ChartDefinitionText, StatementMacros)
{
    QStringList asked;
    const auto value = [&asked](const QString &q) {
        asked << q;
        return q.contains("status") ? QStringLiteral("2026-01-02") : QStringLiteral("it's");
    };
    EXPECT_EQ(expandStatement("a='%TFID%' or b='%TFID%'", "F1", value), "a='F1' or b='F1'");
    EXPECT_TRUE(asked.isEmpty()); // no date macro: no statement
    // Each value pasted escaped and not looked at again.
    EXPECT_EQ(expandStatement("x='%PDB%' y='%APPDB%' z='%APEPDB%'", "F'1", value),
              "x='it\\'s' y='2026-01-02' z='2026-01-02'");
    ASSERT_EQ(asked.size(), 3);
    EXPECT_TRUE(asked[0].contains("tfid='F\\'1'"));
    EXPECT_TRUE(asked[2].contains("20020707232105570001"));
    EXPECT_EQ(expandStatement("%TFID%", "%PDB%", value), "%PDB%");
}

TEST(ChartDefinitionText, NumbersAndFormats)
{
    EXPECT_EQ(cellNumber("12.5kg"), 12.5);
    EXPECT_EQ(cellNumber(" -3"), -3);
    EXPECT_EQ(cellNumber("1e3x"), 1000);
    EXPECT_EQ(cellNumber("abc"), 0);
    EXPECT_EQ(cellNumber("1,5"), 1);
    EXPECT_EQ(cellNumber(""), 0);
    EXPECT_EQ(formatValue(1.5, "0.00", u','), "1,50");
    EXPECT_EQ(formatValue(1.5, "#,##0.###"), "1.5");
    EXPECT_EQ(formatValue(1234567.25, "#,##0.00"), "1 234 567.25");
    EXPECT_EQ(formatValue(2, "0"), "2");
}

TEST_F(ChartData, PieValuesAndPercentages)
{
    ASSERT_EQ(open("0|1||Hours of %FolderName%||0|select v, l from pts where n<3 order by n"), TFault::None);
    EXPECT_TRUE(data.error.isEmpty());
    EXPECT_EQ(data.title, "Hours of Folder");
    ASSERT_EQ(data.series[0].size(), 2u);
    EXPECT_EQ(data.series[0][0].y, 30);
    EXPECT_EQ(data.series[0][1].label, "B");
    const std::vector<double> pc = percentages(data.series[0]);
    EXPECT_DOUBLE_EQ(pc[0], 75);
    EXPECT_DOUBLE_EQ(pc[1], 25);
    EXPECT_EQ(data.shortRows, 0);
    // Divisor 60: minutes become hours.
    ASSERT_EQ(open("1|60||||0|select 90, 'x'"), TFault::None);
    EXPECT_DOUBLE_EQ(data.series[0][0].y, 1.5);
}

TEST_F(ChartData, TwoSeriesShortRowsAndNulls)
{
    ASSERT_EQ(open("2|1|Plan,Fact|||0|select v, w, l from pts order by n"), TFault::None);
    EXPECT_EQ(data.seriesCount, 2);
    EXPECT_EQ(data.seriesTitle[0], "Plan");
    EXPECT_EQ(data.seriesTitle[1], "Fact");
    ASSERT_EQ(data.series[1].size(), 3u);
    EXPECT_EQ(data.series[1][1].y, 7.5);
    EXPECT_EQ(data.series[0][2].y, 0); // NULL reads as 0
    EXPECT_EQ(data.series[1][2].y, 0); // "x" is no number
    EXPECT_EQ(data.shortRows, 1);
    // A row with fewer columns than the kind reads: 0 and an empty label, counted.
    ASSERT_EQ(open("4|2||||0|select n from pts order by n"), TFault::None);
    ASSERT_EQ(data.series[0].size(), 3u);
    EXPECT_EQ(data.series[0][1].x, 2);
    EXPECT_EQ(data.series[0][1].y, 0);
    EXPECT_EQ(data.series[0][1].label, "");
    EXPECT_EQ(data.shortRows, 3);
}

TEST_F(ChartData, KindFiveAndFailures)
{
    ASSERT_EQ(open("5|1|A,B|||0|select n, n*2, l from pts|select n, 1, 'q' from pts where n=1"), TFault::None);
    EXPECT_EQ(data.series[0].size(), 3u);
    ASSERT_EQ(data.series[1].size(), 1u);
    EXPECT_EQ(data.series[0][2].y, 6);
    // Without a "|": the first statement is empty, only the second series gets points.
    ASSERT_EQ(open("5|1|A,B|||0|select n, n, l from pts"), TFault::None);
    EXPECT_TRUE(data.series[0].empty());
    EXPECT_EQ(data.series[1].size(), 3u);
    // A statement without rows is an empty chart; a failed one is reported, never drawn as empty.
    ASSERT_EQ(open("3|1||||0|select v, l from pts where n>10"), TFault::None);
    EXPECT_TRUE(data.error.isEmpty());
    EXPECT_TRUE(data.series[0].empty());
    ASSERT_EQ(open("3|1||||0|select nothing from nowhere"), TFault::None);
    EXPECT_FALSE(data.error.isEmpty());
    // %PDB% in a folder without such a task: an empty text.
    ASSERT_EQ(open("1|1||||0|select '%PDB%', 'x'"), TFault::None);
    ASSERT_EQ(data.series[0].size(), 1u);
    EXPECT_EQ(data.series[0][0].y, 0);
    // An unconnected chart reports its statements as failed.
    TMySQLDB none(QString(), "root", QString(), "no_such_database_here");
    none.Connect();
    EXPECT_EQ(load(none, "1|1||||0|select 1, 'x'", "F", "", u'.', def, data), TFault::None);
    EXPECT_FALSE(data.error.isEmpty());
}
