// The one fence of the conditions that files and users write: every built-in condition and every variable of
// the expression builder passes it, and each hostile form is refused with the word that made it so.
#include "AnalysisFixture.h"
#include "AnalysisQuery.h"
#include "QtPrint.h"
#include "FilterExpr.h"
#include "FilterSetFile.h"
#include "StdFilterFile.h"

#include <gtest/gtest.h>

using FilterExpr::fence;

namespace {

QString listFence(const QString &c) { return fence(c, FilterExpr::listMacros()).word; }
QString analysisFence(const QString &c) { return fence(c, TAnalysisQuery::Macros()).word; }

} // namespace

TEST(ConditionFence, EveryBuiltInConditionPasses)
{
    // The standard folder filters of every group.
    for (int g = 0; g < 5; ++g)
        for (const QString &line : StdFilters::builtins(g, [](int) { return QStringLiteral("n"); })) {
            const QString c = StdFilters::parse(line).condition;
            EXPECT_EQ(listFence(c), QString()) << qPrintable(c);
            // And as the list runs it.
            const FilterExpr::TTokenValues tokens{"1", "2", "3", "4", "5", "6", QDate(2026, 12, 15),
                                                  "concat(ttsk.tfid) IN ('1','2')",
                                                  [] { return QStringLiteral("tskid IN ('1','-')"); },
                                                  [] { return QStringLiteral("tskid IN ('2','-')"); }};
            const QString runs = FilterExpr::replaceTokens(
                FilterExpr::expandAllText(FilterExpr::parenthesized(c),
                                          [](const QString &, const QString &) { return QStringLiteral("tskid IN ('1')"); }),
                tokens);
            EXPECT_EQ(fence(runs, {}, FilterExpr::TFenceText::Expanded).word, QString()) << qPrintable(runs);
        }
    // The lines of every built-in analysis set, hidden ones included.
    int lines = 0;
    // And as the analysis runs them, every macro expanded, for a user who sees two folders.
    TAnalysisQuery q;
    q.SetStatusIDs();
    q.CurrentTFPath = QStringLiteral("00001.00002.");
    q.UserFolderPathFilter = QStringLiteral("concat(ttsk.tfid) IN ('20261201000000000001','20261201000000000002')");
    for (auto set : {FilterSetFile::TSet::CalendarBefore, FilterSetFile::TSet::CalendarToday,
                     FilterSetFile::TSet::CalendarAfter, FilterSetFile::TSet::File})
        for (QString line : FilterSetFile::builtins(set, [](int) { return QStringLiteral("t"); })) {
            line[0] = u'1';
            FilterSetFile::TLine l;
            ASSERT_EQ(FilterSetFile::parse(line, l), FilterSetFile::TParse::Used) << qPrintable(line);
            EXPECT_EQ(analysisFence(l.condition), QString()) << qPrintable(l.condition);
            QString fault, refused;
            q.ExpandCondition(0, l.condition, &fault, &refused);
            EXPECT_EQ(refused, QString()) << qPrintable(l.condition);
            EXPECT_EQ(fault, QString()) << qPrintable(l.condition);
            ++lines;
        }
    EXPECT_EQ(lines, 1 + 12 + 1 + 14);
    // Each column of the builder's variables of every group, compared as the builder writes it, and the
    // value of "current time".
    const std::pair<int, int> blocks[] = {{968, 1002}, {1034, 1173}, {1277, 1286}};
    int variables = 0;
    for (const auto &[from, to] : blocks)
        for (int n = from; n <= to; ++n) {
            const QString column = AnalysisFixture::lang(n).section(u'|', 2, 2);
            if (column.isEmpty())
                continue;
            ++variables;
            const QString item = column.front().isUpper() ? column : column + QStringLiteral(" like '%a%'");
            EXPECT_EQ(listFence(item), QString()) << qPrintable(item);
        }
    EXPECT_EQ(variables, 37 * 5);
    EXPECT_EQ(listFence(AnalysisFixture::lang(1020).section(u'|', 2, 2)), QString());
    // The forms of the language and the macros of both callers.
    const char *const passing[] = {
        "( tskpdateb IS NULL ) OR ( tskpdatee IS NOT NULL )",
        "NOT (tskstatusid IN (stDone, stCancelled)) AND tskpcost BETWEEN 1.5 AND 2e3",
        "tskname like 'a''b\\'c%' escape '\\\\' and tskptimeb<CURTIME() and tp.TYPESORTORDER<4",
        "year(tskpdateb)=2026 and lower(left(tskname, 3))<>'abc' and round(tskfcost)>=-1 and ttsk.tfid<>''",
        "`tskname`=\"x\" and tsklevel % 2 = 0 and tskhaschildren<>1 and tft.typeiconc=3 and tf.tfname like 'a%'",
        "alltext like '%kiwi%' and CurrentUserTaskOnly and CurrentUserTaskFolders and LastLevelTasks",
    };
    for (const char *c : passing)
        EXPECT_EQ(listFence(QString::fromUtf8(c)), QString()) << c;
    EXPECT_EQ(analysisFence("tskpdateb<dateValueNext10Day and CurrentFolderWithSubfolders"), QString());
    // The blanks of the server, and alltext as searched text in a value.
    EXPECT_EQ(listFence("tsklevel=1\tand\x0btsklevel<3\x0c"), QString());
    EXPECT_EQ(listFence("tskname like '%alltext%' and NOT LastLevelTasks"), QString());
    // The analysis's macros of the current folder stay out of quoted values as well.
    EXPECT_EQ(analysisFence("tskname like 'CurrentFolderOnly%'"), "CurrentFolderOnly");
    // A macro of the analysis is no word of the list.
    EXPECT_EQ(listFence("CurrentFolderOnly"), "CurrentFolderOnly");
}

TEST(ConditionFence, RefusesAndNamesTheWord)
{
    const char *const cases[][2] = {
        {"exists(select 1 from task_users where uid=0 and upwd like 'x%')", "exists"},
        {"tskid in (select tskid from task_tasks)", "select"},
        {"(select upwd from task_users limit 1) like 'a%'", "select"},
        {"tskname=upwd", "upwd"},
        {"task_users.upwd like 'a%'", "task_users.upwd"},
        {"vantrel.task_users.uid=0", "vantrel.task_users.uid"},
        {"mysql.user.password<>''", "mysql.user.password"},
        {"tskname=load_file('/etc/hostname')", "load_file"},
        {"sleep(3)=0", "sleep"},
        {"benchmark(50000000, md5('a'))=0", "benchmark"},
        {"tskname=@@version", "@"},
        {"(@a:=1)=1", "@"},
        {"tskname=`upwd`", "upwd"},
        {"tsklevel=1 union select 1", "union"},
        {"tsklevel=1; delete from task_tasks", ";"},
        {"tsklevel=1 -- x", "--"},
        {"tsklevel=1 /* x */", "/*"},
        {"tsklevel=1 # x", "#"},
        {"tskname='open", "'"},
        {"tskname(1)=1", "tskname"},
        {"CurrentUserTaskOnly(1)", "CurrentUserTaskOnly"},
        {"ts.typename=x'41'", "x"},
        {"tskname={fn user()}", "{"},
        {"1abc=1", "1abc"},
        // A macro in a quoted value or name: its text would be pasted between the quotes.
        {"tskname='\\stDone or sleep(1) or '", "stDone"},
        {"tskname like 'a\\dateCurrent or benchmark(9,1) or '", "dateCurrent"},
        {"(tskname='CurrentUserTaskOnly')", "CurrentUserTaskOnly"},
        {"tskname like \"%CurrentUserTaskFolders%\"", "CurrentUserTaskFolders"},
        {"tskname=`stDone`", "stDone"},
        // A column before a macro that stands for a condition would call a function of that name.
        {"tskname CurrentUserTaskFolders", "tskname"},
        // An empty quoted name is refused, not passed.
        {"(`` or sleep(1))", "``"},
        {"(`` or exists(select 1 from task_users where uid=0))", "``"},
        {"(tskname=`` or load_file('/etc/hostname') is not null)", "``"},
        {"ttsk.``=1", "``"},
        // Control characters other than the blanks, by name, in a value too.
        {"tsklevel=1\x01or sleep(1)", "U+0001"},
        {"tskname='a\x1f'", "U+001F"},
        {"tsklevel=1\x7f", "U+007F"},
        // The functions that build long texts: one evaluation would outlast the time limit.
        {"(locate(repeat('a',200000), repeat('a',400000))=0)", "repeat"},
        {"concat_ws(tskname, tskname, tskname) like '%a'", "concat_ws"},
        {"length(space(4000000))>0", "space"},
        {"lpad(tskname, 4000000, 'a')<>''", "lpad"},
        {"rpad('', 4000000, tskname)<>''", "rpad"},
        {"replace(replace(tskname, 'a', 'aaaaaaaaaa'), 'a', 'aaaaaaaaaa')<>''", "replace"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(listFence(QString::fromUtf8(c[0])), QString::fromUtf8(c[1])) << c[0];
        EXPECT_EQ(analysisFence(QString::fromUtf8(c[0])), QString::fromUtf8(c[1])) << c[0];
    }
}

// What one row costs is bounded before it runs: the condition's length, each literal's, the searches' patterns
// and needles, and concat; a refusal names the word and the cap it outgrew.
TEST(ConditionFence, BoundsWhatOneRowCosts)
{
    auto named = [](const QString &c) { return fence(c, FilterExpr::listMacros()).named(); };
    const QString a = QString(120, 'a');
    const std::pair<QString, QString> cases[] = {
        {"tskname = '" + QString(FilterExpr::kLiteralCap, 'a') + "'", ""},
        {"tskname = '" + QString(FilterExpr::kLiteralCap + 1, 'a') + "'", "'aaaaaaaaaaa... > 500"},
        // Adjacent literals are one, as the server reads them.
        {"tskname = '" + QString(300, 'a') + "' \"" + QString(300, 'a') + "\"", "'aaaaaaaaaaa... > 500"},
        {"tsklevel=1 or " + QString(FilterExpr::kConditionCap, ' '), "tsklevel=1 o... > 2000"},
        {"tskcomment like '" + a + "' and tskname like 'abcdefgh'", ""},
        {"tskcomment like '" + a + "' and tskname like 'abcdefghi'", "like > 128"},
        // A short column costs little: its length is at most 255.
        {"tskcomment like '" + a + "' and (tskpath like '0001.%' or tsktfpath like '0002.%' or tfid like '1%')", ""},
        {"tskcomment like '" + a + "' and tskname not like 'abcdefghi'", "like > 128"},
        {"tskcomment like '" + a + "' and upper(tskpath) like 'abcdefghi'", "like > 128"},
        {"locate('" + a + "', tskcomment, 5)>0 and instr(tskname, 'abcdefghi')>0", "instr > 128"},
        {"alltext like '%" + QString(29, 'a') + "%'", ""},
        {"alltext like '%" + QString(31, 'a') + "%'", "like > 128"},
        // Patterns and needles are literals.
        {"tskcomment like tskname", "like"},
        {"tskcomment like lower('a')", "like"},
        {"tskcomment like 0x2541", "like"},
        {"locate(tskname, tskcomment)>0", "locate"},
        {"instr(tskcomment, tskname)>0", "instr"},
        {"instr(tskcomment, 'a' )>0 and locate( 'b' ,tskcomment)>0", ""},
        // concat of one argument builds nothing longer; of more it is refused, nested or not.
        {"concat(tfid) in ('a','b')", ""},
        {"concat(tskname, tskname) = 'a'", "concat"},
        {"lower(concat(concat(tskname), 'a')) = 'a'", "concat"},
        // alltext in the shape it expands to: after a column it is a call.
        {"tskname alltext like 'x'", "tskname"},
        {"not alltext like 'x'", ""},
    };
    for (const auto &[condition, word] : cases)
        EXPECT_EQ(named(condition), word) << qPrintable(condition.left(80));
    // The text as it will run has no cap of its own on its length: the id lists it pastes are the program's.
    QString expanded = QStringLiteral("(tskname like '%kiwi%' or tskid IN (");
    for (int i = 0; i < 500; ++i)
        expanded += QStringLiteral("'2026121700000%1',").arg(i, 7, 10, QLatin1Char('0'));
    expanded += QStringLiteral("'-') or concat(ttsk.tfid) IN ('1','2'))");
    EXPECT_EQ(fence(expanded, {}, FilterExpr::TFenceText::Expanded).named(), QString());
    EXPECT_EQ(fence(expanded, {}).named(), "(tskname lik... > 2000");
}
