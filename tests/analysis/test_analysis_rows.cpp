// The analysis list from a filter set: group headers, task rows with their cells, the indicator groups and
// conclusion texts of tasks in each status for the analysis date, in a point and a comma locale.
#include "AnalysisFixture.h"
#include "AnalysisIndicators.h"
#include "AnalysisRows.h"
#include "LocaleProvider.h"
#include "TextSearch.h"
#include "WorkCalendar.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace AnalysisFixture;

namespace {

// The plans below are offsets from this day: -10 is 28 February and 9 is 19 March.
const QDate kDay(2026, 3, 10); // a Tuesday, a working day of the default calendar
const QString kCrLf = "\r\n";

DeadlineAnalysis::TTexts texts() { return DeadlineAnalysis::textsFrom(lang, 1460); }

// Builds one line of a conclusion. The unit follows the value without a space, so "20" and "д" end
// the line as "20д" and a line break.
QString line(const char *prefix, const QString &value, const QString &unit = QString())
{
    return ": - " + QString::fromUtf8(prefix) + " " + value + unit + kCrLf;
}
// The verdict closes a conclusion as two lines, a heading and the sentence. The spaces around the
// heading are part of the compared text.
QString verdict(const char *v) { return QString(" Заключение:  ") + kCrLf + ": " + QString::fromUtf8(v) + kCrLf; }

// Inputs of a task created nine days before the analysis day, with no planned dates. Tests add the
// dates they need, so whatever is left out counts as not set.
AnalysisIndicators::TInputs task(const QString &status, const QString &result = "0%")
{
    AnalysisIndicators::TInputs in;
    in.statusId = status;
    in.execution = kExecution;
    in.autoBegin = kAutoBegin;
    in.handBegin = kHandBegin;
    in.date = kDay;
    in.created = QDate(2026, 3, 1);
    in.resultName = result;
    // Taken from the result's name, so the text shown and the number used for comparisons cannot
    // disagree.
    in.percent = DeadlineAnalysis::percentOfResultName(result);
    return in;
}
// Both offsets are in days from the analysis day, and negative ones lie in the past. The two flags
// must be set too, since they are what marks the dates as given.
void planned(AnalysisIndicators::TInputs &in, int begin, int end)
{
    in.hasPlanBegin = in.hasPlanEnd = true;
    in.planBegin = kDay.addDays(begin);
    in.planEnd = kDay.addDays(end);
}
// Joins the fields of an indicator group so that one comparison covers them all. A group has six
// fields, so an empty one reads as five bars.
QString g(const AnalysisIndicators::TGroup &grp) { return QStringList(grp.begin(), grp.end()).join(u'|'); }

} // namespace

// The length of a plan counts both end days, and the share of it gone counts the analysis day.
// From -10 to 9 that is 20 days, with 11 of them gone, hence 55%. The conclusion still says 10
// days passed, because that line counts the difference only.
TEST(AnalysisIndicators, TaskInExecutionWithBothPlannedDates)
{
    auto in = task(kExecution, "60%");
    planned(in, -10, 9);
    auto a = AnalysisIndicators::analyse(in, texts());
    EXPECT_EQ(g(a.group1), "0|20д|32768|12639424|55%|55");
    EXPECT_EQ(g(a.group2), "0|9д|32768|12639424|60%|60");
    EXPECT_EQ(a.conclusion, line("плановая длительность задачи", "20", "д") + line("с плановой даты начала прошло", "10", "д") +
                                line("процент прохождения планового срока", "55", "%") +
                                line("процент выполнения задачи", "60%") + line("до плановой даты окончания осталось", "9", "д"));
    // 50% is below the share of the term gone (1000 / 19): the progress bar warns.
    in = task(kExecution, "50%");
    // Same plan as before with a lower result. The 60% above stays over the 52.6% that 1000 / 19
    // gives, so only this case warns.
    planned(in, -10, 9);
    a = AnalysisIndicators::analyse(in, texts());
    EXPECT_EQ(g(a.group2), "0|9д|835262|65535|50%|50");
    EXPECT_TRUE(a.conclusion.endsWith(": - процент прохождения планового срока превышает процент фактического выполнения задачи!" +
                                      kCrLf + verdict("Выполнение задачи может быть просрочено!")));

    // After the planned end: the overrun share, a red bar of 10000 / P and the verdict.
    in = task(kExecution, "50%");
    // Ten planned days with 21 counted since the begin give 210%, and 10000 / 210 is cut to a bar
    // of 47.
    planned(in, -20, -11);
    a = AnalysisIndicators::analyse(in, texts());
    EXPECT_EQ(g(a.group1), "128|10д|128|255|210%|47");
    EXPECT_EQ(g(a.group2), "128|-11д|128|255|50%|50");
    EXPECT_EQ(a.conclusion, line("плановая длительность задачи", "10", "д") + line("с плановой даты начала прошло", "20", "д") +
                                line("процент превышения планового срока", "210", "%") + line("процент выполнения задачи", "50%") +
                                line("после плановой даты окончания прошло", "11", "д") + ":  " + kCrLf +
                                verdict("Выполнение задачи просрочено!"));
    // A plan of one day with 11 counted gives 1100%. The text stops at ">999%", but the bar still
    // uses the full value: 10000 / 1100 is 9.
    planned(in, -10, -10);
    EXPECT_EQ(g(AnalysisIndicators::analyse(in, texts()).group1), "128|1д|128|255|>999%|9");

    // Before its planned begin no time has passed (the days are not counted without sign).
    in = task(kExecution);
    // The share is 10% although no day has passed, since the analysis day counts as one of the
    // ten.
    planned(in, 5, 14);
    a = AnalysisIndicators::analyse(in, texts());
    EXPECT_EQ(g(a.group1), "0|10д|32768|12639424|10%|10");
    EXPECT_EQ(g(a.group2), "0|14д|9373479|15780518|0%|0");
    EXPECT_TRUE(a.conclusion.contains(line("с плановой даты начала прошло", "0", "д")));
    EXPECT_TRUE(a.conclusion.contains(line("до плановой даты окончания осталось", "14", "д")));
}

// A question mark stands on the side where a date is missing: in front for the begin, behind for
// the end, and on both sides when neither is planned.
TEST(AnalysisIndicators, TaskInExecutionWithMissingDates)
{
    // The length is projected from the progress so far. Ten counted days at 50% make 20 possible
    // days, and 20 less the 9 passed leaves 11.
    auto in = task(kExecution, "50%");
    auto a = AnalysisIndicators::analyse(in, texts());
    EXPECT_EQ(g(a.group1), "0|?10?д|3684408|12632256|?100?%|100");
    EXPECT_EQ(g(a.group2), "0|?|32768|12639424|50%|50");
    EXPECT_EQ(a.conclusion, line("возможная длительность задачи", "20", "д") + line("с даты создания задачи прошло", "9", "д") +
                                line("процент выполнения задачи", "50%") +
                                line("возможное число дней до окончания задачи", "11", "д") +
                                verdict("Плановые сроки не заданы!"));
    in = task(kExecution, "0%");
    // With 0% done there is nothing to project from, so the two lines with a possible length and a
    // possible rest are left out.
    EXPECT_EQ(AnalysisIndicators::analyse(in, texts()).conclusion,
              line("с даты создания задачи прошло", "9", "д") + line("процент выполнения задачи", "0%") +
                  verdict("Плановые сроки не заданы!"));

    in = task(kExecution, "25%");
    // Four counted days since the planned begin at 25% make 16 possible days, of which 13 remain
    // after the 3 passed.
    in.hasPlanBegin = true;
    in.planBegin = kDay.addDays(-3);
    a = AnalysisIndicators::analyse(in, texts());
    EXPECT_EQ(g(a.group1), "0|4?д|3684408|12632256|100?%|100");
    EXPECT_EQ(a.conclusion, line("возможная длительность задачи", "16", "д") + line("с плановой даты начала прошло", "3", "д") +
                                line("процент выполнения задачи", "25%") +
                                line("возможное число дней до окончания задачи", "13", "д") +
                                verdict("Плановая дата окончания не задана!"));

    // A planned end only: the creation date stands for the begin; the remaining work decides the warning.
    in = task(kExecution, "0%");
    // From 1 March to 20 March are 20 days with both ends counted. Ten of them are gone, which
    // gives the 50% expected below.
    in.hasPlanEnd = true;
    in.planEnd = QDate(2026, 3, 20);
    in.planHours = 80;
    QDate askedFrom;
    // Starts at a value that is no number of hours, so the check below also shows that the
    // callback was really called.
    double askedHours = -1;
    // Stands in for the calendar: it notes what it was asked and answers 23 March, three days
    // after the planned end, which brings the warning. The work still to do is counted from the
    // analysis day, and at 0% it is all 80 hours.
    in.addWorkHours = [&](const QDate &from, double hours) {
        askedFrom = from;
        askedHours = hours;
        return QDate(2026, 3, 23);
    };
    a = AnalysisIndicators::analyse(in, texts());
    EXPECT_EQ(g(a.group1), "0|?20д|3684408|12632256|?50%|50");
    EXPECT_EQ(g(a.group2), "0|10д|835262|65535|0%|0");
    EXPECT_EQ(askedFrom, kDay);
    EXPECT_DOUBLE_EQ(askedHours, 80);
    EXPECT_TRUE(a.conclusion.startsWith(line("длительность задачи с момента создания до планового окончания", "20", "д") +
                                        line("с даты создания задачи прошло", "9", "д")));
    EXPECT_TRUE(a.conclusion.endsWith(verdict("Исходя из имеющихся данных задача может быть просрочена!")));

    // An id without a date prefix: what needs the creation date shows "?".
    in = task(kExecution, "0%");
    // The creation date is read from the first eight characters of the id as year, month and day.
    // With a letter there the date is invalid, and the analysis has to cope with that.
    in.created = AnalysisIndicators::createdOf("X0260301000000000001");
    EXPECT_FALSE(in.created.isValid());
    a = AnalysisIndicators::analyse(in, texts());
    EXPECT_EQ(g(a.group1), "0|???д|3684408|12632256|?100?%|100");
    EXPECT_TRUE(a.conclusion.startsWith(line("с даты создания задачи прошло", "?", "д")));
    EXPECT_EQ(AnalysisIndicators::createdOf("20260301000000000001"), QDate(2026, 3, 1));
}

// Before the start, the first group compares the wait since creation with the planned begin, and
// the second group stays empty.
TEST(AnalysisIndicators, TasksNotBegunAndOtherStatuses)
{
    // Planned for 5 March, four days after creation, while nine days have passed. The begin is
    // five days late, and 400 / 9 gives the bar of 44.
    auto in = task(kAutoBegin);
    in.hasPlanBegin = true;
    in.planBegin = QDate(2026, 3, 5);
    auto a = AnalysisIndicators::analyse(in, texts());
    EXPECT_EQ(g(a.group1), "128|-5д|128|255|9д|44");
    EXPECT_EQ(g(a.group2), "|||||");
    EXPECT_EQ(a.conclusion, line("с момента создания задачи прошло", "9", "д") + line("с момента ожидавшегося старта прошло", "5", "д") +
                                verdict("Плановый срок начала задачи просрочен!"));

    // Twenty days lie between creation and the planned begin, and nine of them are gone, hence
    // 45%. Here the end days are not counted in addition.
    in.planBegin = QDate(2026, 3, 21);
    a = AnalysisIndicators::analyse(in, texts());
    EXPECT_EQ(g(a.group1), "0|11д|9373479|15780518|9д|45");
    EXPECT_EQ(a.conclusion, line("с момента создания задачи прошло", "9", "д") + line("до начала задачи осталось", "11", "д") +
                                line("процент прохождения срока с момента создания до начала", "45", "%"));
    // Planned to begin on the day it was created: no share of a wait.
    in.created = in.planBegin;
    // The wait has a length of zero here, so the share must be 0 and not a division by it. The
    // creation date also lies after the analysis day, and the days since then show 0 instead of a
    // negative number.
    EXPECT_EQ(g(AnalysisIndicators::analyse(in, texts()).group1), "0|11д|9373479|15780518|0д|0");

    in = task(kHandBegin);
    a = AnalysisIndicators::analyse(in, texts());
    EXPECT_EQ(g(a.group1), "0|0?д|3684408|12632256|9д|100");
    EXPECT_EQ(a.conclusion, line("с момента создания задачи прошло", "9", "д") + verdict("Плановый срок начала задачи не задан!"));
    in.created = QDate();
    // An unknown creation date changes only the count of days since then to "?". The other fields
    // stay as they were.
    EXPECT_EQ(g(AnalysisIndicators::analyse(in, texts()).group1), "0|0?д|3684408|12632256|?д|100");

    // These statuses give no indicators even when both planned dates are set, which is why the
    // dates are filled in here.
    for (const QString &status : {kDone, kRemitted, QString("20020707232107410004")}) {
        in = task(status);
        planned(in, -10, 9);
        a = AnalysisIndicators::analyse(in, texts());
        EXPECT_EQ(g(a.group1) + g(a.group2), "|||||" "|||||");
        EXPECT_TRUE(a.conclusion.isEmpty());
    }
}

namespace {

// Each test gets its own database and its own records of lock calls and trace lines. The callbacks
// from env write into these members while Fill runs, and the test reads them afterwards.
struct FillFixture : public ::testing::Test {
    void SetUp() override
    {
        // The locale is shared by the whole process and some tests switch it, so it is set before
        // each test and put back after it, even when an ASSERT ended the test early.
        LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        // Both dates are pinned, so the expected day counts do not depend on the clock.
        f.query.AnalysisDate = kDay;
        f.query.Today = kDay;
    }
    void TearDown() override { LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    // The lambdas hold a pointer to the fixture, so the result must not outlive it. Tests change
    // single callbacks on their own copy. No calendar is given here, only the last test sets one.
    TAnalysisEnv env()
    {
        TAnalysisEnv e;
        e.lang = lang;
        e.dateText = [](const QDate &d) { return d.toString("dd.MM.yyyy"); };
        e.lockUpdates = [this](bool on) { locks << on; };
        e.trace = [this](const QString &t) { traced << t; };
        return e;
    }
    // Shows the whole list in order as text, with "# " marking headers, so a missing, extra or
    // moved row appears in one comparison.
    QStringList captions(const TAnalysisRows &rows)
    {
        QStringList out;
        for (const TAnalysisRow &r : rows.Rows)
            out << (r.header ? "# " : "") + r.caption;
        return out;
    }
    Db f;
    QList<bool> locks;
    QStringList traced;
};

} // namespace

TEST_F(FillFixture, GroupsGiveHeadersAndTaskRows)
{
    // The id begins with the creation date, 1 March. The planned dates are ten days before and
    // nine days after the analysis day, the same plan as in the indicator tests.
    addTask(*f.db, f.folder, {.id = "20260301000000000031", .path = "00001.", .name = "root", .status = kExecution,
                              .result = kResult50, .pdateb = "2026-02-28", .pdatee = "2026-03-19", .pduration = 2.5,
                              .punit = 2, .pcost = 12.5, .hasChildren = 1});
    addTask(*f.db, f.folder, {.id = "20260301000000000032", .path = "00001.00002.", .name = "child", .status = kDone});
    // No row with the path "00002." exists, so this task has no parent. The child above has one,
    // but its parent is in execution and does not match stDone.
    addTask(*f.db, f.folder, {.id = "20260301000000000033", .path = "00002.00001.", .name = "stray", .status = kDone});
    TAnalysisRows rows(f.query, env());
    // Fields used here: the first switches the line on, then come name, icon and whether an empty
    // group keeps its header. The seventh is the object group and the ninth the condition. After
    // it, one field asks for the tree and the next skips rows whose parent is not in the group.
    rows.Fill({"1|Running|318|0|1|1|0||tskstatusid=stExecution",
               "1|Nothing kept|5|1|1|1|0||tskname='none'",
               "1|Nothing dropped|5|0|1|1|0||tskname='none'",
               "1|Header alone|7|0|1|1|0||-",
               "0|Hidden|5|1|1|1|0||",
               "1|Bad icon|x|1|1|1|0||",
               "",
               "1|Broken|9|0|1|1|0||no_such_column=1",
               "1|Tree|4|0|1|1|0||tskstatusid=stDone|1|1|",
               "1|Flat|4|0|1|1|0||tskstatusid=stDone"});
    // Both finished tasks lack a parent inside their group, so "Tree" ends with a header alone
    // while "Flat" lists them. A path loses its leading zeros: "00001.00002." is shown as "1.2.".
    EXPECT_EQ(captions(rows), (QStringList{"# Running", "1. root", "# Nothing kept", "# Header alone",
                                           "# Broken " + lang(2616) + " " + lang(2824).replace("%s", "no_such_column"), "# Tree", "# Flat", "1.2. child", "2.1. stray"}));
    EXPECT_EQ(locks, (QList<bool>{true, false}));
    // Three lines give no group at all: the one switched off, the one with a bad icon and the
    // empty one. Only one of them may leave a trace.
    EXPECT_EQ(traced.filter("Analysis filter-set line skipped").size(), 1);
    EXPECT_EQ(traced.filter("Analysis group failed (Broken)").size(), 1);
    // "Nothing dropped" still has its entry here although its header is not shown, so positions in
    // Groups and Rows differ: the broken group is fourth from zero in both only because a task row
    // makes up for it.
    ASSERT_EQ(rows.Groups.size(), 7u);
    EXPECT_TRUE(rows.Groups[4].failed);
    EXPECT_TRUE(rows.Groups[3].statement.isEmpty());

    const TAnalysisRow &h = rows.Rows[0];
    EXPECT_EQ(h.image, 318);
    EXPECT_EQ(h.indent, 0);
    EXPECT_EQ(h.subImages[0], 684);
    // A header carries as many cells as a task row, so a cell number is valid on each row.
    EXPECT_EQ(h.subItems, QStringList(36, QString()));
    EXPECT_TRUE(rows.Rows[4].failed);

    const TAnalysisRow &t = rows.Rows[1];
    EXPECT_EQ(t.data, "20260301000000000031");
    EXPECT_EQ(t.indent, 1);
    EXPECT_EQ(t.image, 318);
    ASSERT_EQ(t.subItems.size(), 36);
    const QStringList s = t.subItems;
    EXPECT_EQ(s[0], " ");
    EXPECT_EQ(s[1], QString("1. f 00001.00002.00001."));
    EXPECT_EQ(t.subImages[1], 643);
    EXPECT_EQ(s.mid(2, 3), (QStringList{"00001.", "Обычный", "Выполнение"}));
    // Cells 5 and 6 are the planned dates as dateText wrote them, and a date that is not set shows
    // "-".
    EXPECT_EQ(s.mid(5, 4), (QStringList{"28.02.2026", "19.03.2026", "-", "-"}));
    EXPECT_EQ(s[9], "50%");
    EXPECT_EQ(s[10], "Не определено: ");
    EXPECT_EQ(s.mid(11, 4), (QStringList{"12.50", "0.00", "2.50 дн ", "0.00 час"}));
    EXPECT_EQ(s.mid(16, 6), (QStringList{f.folder, "00001.00002.00001.", kExecution, "-", "-", " "}));
    // Cells 22 to 27 hold the first indicator group and 28 to 33 the second, followed by the
    // object group in 34 and the conclusion in 35.
    EXPECT_EQ(s.mid(22, 6).join('|'), "0|20д|32768|12639424|55%|55");
    EXPECT_EQ(s[34], "0");
    EXPECT_TRUE(s[35].startsWith(line("плановая длительность задачи", "20", "д")));
    // A line without the tree field indents every row by one.
    EXPECT_EQ(rows.Rows[7].indent, 1);
}

TEST_F(FillFixture, SubtreeThatSkipsEveryRowKeepsItsHeader)
{
    addTask(*f.db, f.folder, {.id = "20260301000000000041", .path = "00002.00001.", .status = kDone});
    TAnalysisRows rows(f.query, env());
    // Both lines ask for the tree, but only the first skips rows without a parent. Its header
    // stays although empty groups are not to be kept, because the query did find a row.
    rows.Fill({"1|Tree|4|0|1|1|0||tskstatusid=stDone|1|1|", "1|Flat tree|4|0|1|1|0||tskstatusid=stDone|1|"});
    EXPECT_EQ(captions(rows), (QStringList{"# Tree", "# Flat tree", "2.1. task"}));
    // In a tree the indent follows the depth of the path, two levels here, even though the parent
    // is missing.
    EXPECT_EQ(rows.Rows[2].indent, 2);
}

TEST_F(FillFixture, LockIsReleasedWhenTheFillStopsAndTheConnectionIsGone)
{
    // The planned begin makes Fill ask for a date text, and that is where the callback below
    // throws.
    addTask(*f.db, f.folder, {.id = "20260301000000000051", .pdateb = "2026-03-01"});
    TAnalysisEnv e = env();
    e.dateText = [](const QDate &) -> QString { throw std::runtime_error("no date text"); };
    TAnalysisRows rows(f.query, e);
    EXPECT_THROW(rows.Fill({"1|All|1|0|1|1|0||"}), std::runtime_error);
    // The release has to come on the way out of the exception as well, otherwise updates would
    // stay locked.
    EXPECT_EQ(locks, (QList<bool>{true, false}));

    // Without the analysis connection every group says it failed, keep-empty or not.
    f.query.Close();
    TAnalysisRows none(f.query, env());
    // "C" has "-" as its condition and runs no statement, so it cannot fail and its header stays
    // plain.
    none.Fill({"1|A|1|0|1|1|0||", "1|B|1|1|1|1|0||", "1|C|1|0|1|1|0||-"});
    EXPECT_EQ(captions(none), (QStringList{"# A " + lang(2616), "# B " + lang(2616), "# C"}));
}

// A pattern with "%" inside its words looks at the first characters of each note: the group's header says how
// many where a note of the group is longer, and says nothing while every note is shorter.
TEST_F(FillFixture, AGroupWhoseSearchLookedAtTheNotesFirstCharactersSaysSo)
{
    addTask(*f.db, f.folder, {.id = "20260301000000000071", .name = "noted"});
    ASSERT_TRUE(f.db->Exec("insert into task_notes (objgr,tskid,tsknotetext) values "
                           "(0,'20260301000000000071','a kiwi note')"));
    // Empty groups are kept, so the header is still there to carry the notice once the note no
    // longer matches.
    const QString group = "1|Notes|5|1|1|1|0||alltext like '%ki%wi%'";
    TAnalysisRows rows(f.query, env());
    rows.Fill({group});
    EXPECT_EQ(captions(rows), (QStringList{"# Notes", "1. noted"}));
    // The word now lies behind 400000 other characters, beyond the part that is searched, so the
    // task drops out of the group.
    ASSERT_TRUE(f.db->Exec("update task_notes set tsknotetext=concat(repeat('x',400000),' kiwi') "
                           "where tskid='20260301000000000071'"));
    // The limit is asked from the search itself, so the expected header follows it if it changes.
    const int cut = TextSearch::noteCondition("tsknotetext like '%ki%wi%'").cut;
    ASSERT_GT(cut, 0);
    TAnalysisRows cutRows(f.query, env());
    cutRows.Fill({group});
    EXPECT_EQ(captions(cutRows), (QStringList{"# Notes " + lang(2085).replace("%1", QString::number(cut))}));
}

TEST_F(FillFixture, CommaLocaleAndOtherObjectGroups)
{
    // 8.5 planned hours from the analysis day need a second working day: the work may end after the plan.
    Task t{.id = "20260301000000000061", .status = kExecution, .pdatee = "2026-03-10", .pduration = 8.5, .punit = 1,
           .pcost = 1234.5};
    addTask(*f.db, f.folder, t);
    // The rows are filled anew for each locale, as the numbers become text during Fill.
    for (bool comma : {false, true}) {
        SCOPED_TRACE(comma ? "comma" : "point");
        LocaleProvider::setLocale(comma ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale(QLocale::English, QLocale::UnitedKingdom));
        TAnalysisRows rows(f.query, env());
        rows.Fill({"1|All|1|0|1|1|0||"});
        ASSERT_EQ(rows.Rows.size(), 2u);
        const QStringList s = rows.Rows[1].subItems;
        EXPECT_EQ(s[11], comma ? "1234,50" : "1234.50");
        EXPECT_EQ(s[13], comma ? "8,50 час" : "8.50 час");
        EXPECT_EQ(s.mid(28, 6).join('|'), "0|0д|835262|65535|0%|0");
        EXPECT_TRUE(s[35].endsWith(verdict("Исходя из имеющихся данных задача может быть просрочена!")));
    }

    // A contact: durations as numbers, no indicators, no conclusion.
    const QString contacts = FolderFixture::addFolder(*f.db, 1, "00001.00002.00001.");
    // The statement joins the folder's type within the same object group, so the folder needs a
    // type from the catalog of group 1 or its contacts would not be listed.
    ASSERT_TRUE(f.db->Exec("update task_folders set tftypeid='20051101010100000001' where objgr=1"));
    // The defaults of Task belong to the tasks group. Each catalog id is replaced by one of group
    // 1, because a single missing match in the joins would drop the row.
    addTask(*f.db, contacts, {.id = "20260301000000000062", .type = "20000525020707192001", .priority = "20051101010300000002",
                              .status = "20020808220313280001", .result = "20051101010500000001",
                              .action = "20051101010600000001", .pduration = 3, .punit = 2},
            1);
    LocaleProvider::setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    TAnalysisRows rows(f.query, env());
    rows.Fill({"1|Contacts|1|0|1|1|1||"});
    ASSERT_EQ(rows.Rows.size(), 2u);
    const QStringList s = rows.Rows[1].subItems;
    // The unit is set to 2 as for the task shown in days, yet no unit is written.
    EXPECT_EQ(s[13], "3,00");
    EXPECT_EQ(s.mid(22, 12), QStringList(12, QString()));
    EXPECT_EQ(s[34], "1");
    EXPECT_TRUE(s[35].isEmpty());
}

TEST_F(FillFixture, FixtureTasksInEachStatusAndTheirFoldersCalendar)
{
    const char *const ids[] = {"20260301000000000071", "20260301000000000072", "20260301000000000073",
                               "20260301000000000074", "20260301000000000075"};
    // One task for each status, all created on 1 March by their ids, so the counts match those of
    // the indicator tests.
    addTask(*f.db, f.folder, {.id = ids[0], .path = "00001.", .status = kAutoBegin, .pdateb = "2026-03-05"});
    addTask(*f.db, f.folder, {.id = ids[1], .path = "00002.", .status = kHandBegin});
    addTask(*f.db, f.folder, {.id = ids[2], .path = "00003.", .status = kDone, .pdateb = "2026-03-01", .pdatee = "2026-03-05"});
    addTask(*f.db, f.folder, {.id = ids[3], .path = "00004.", .status = kRemitted});
    addTask(*f.db, f.folder, {.id = ids[4], .path = "00005.", .status = kExecution, .pdatee = "2026-03-10",
                              .pduration = 8.5, .punit = 1});
    // The folder's own calendar with ten-hour days: the remaining 8.5 hours fit into the analysis day.
    TWorkCalendar longDays;
    longDays.ParseCalendar();
    // Set after parsing, so nothing parsed can overwrite it.
    longDays.HoursPerDay = 10;
    QStringList asked;
    TAnalysisEnv e = env();
    // Hands out a pointer to the local calendar, which therefore has to live until Fill has
    // finished.
    e.calendarOf = [&](const QString &tfid) -> const TWorkCalendar * {
        asked << tfid;
        return &longDays;
    };
    TAnalysisRows rows(f.query, e);
    rows.Fill({"1|All|1|0|1|1|0||"});
    ASSERT_EQ(rows.Rows.size(), 6u);
    // Joins both indicator groups, twelve cells with eleven bars, so an empty second group shows
    // as six bars after the first.
    auto groups = [&](int i) { return rows.Rows[size_t(i)].subItems.mid(22, 12).join('|'); };
    EXPECT_EQ(groups(1), "128|-5д|128|255|9д|44||||||");
    EXPECT_EQ(groups(2), "0|0?д|3684408|12632256|9д|100||||||");
    EXPECT_EQ(groups(3), "|||||||||||");
    EXPECT_EQ(groups(4), "|||||||||||");
    EXPECT_TRUE(rows.Rows[3].subItems[35].isEmpty());
    EXPECT_TRUE(rows.Rows[2].subItems[35].endsWith(verdict("Плановый срок начала задачи не задан!")));
    // From the seventh field on this is the second group. The same 8.5 hours that warned with the
    // default calendar fit into a ten-hour day, so the colours and the conclusion carry no
    // warning.
    EXPECT_EQ(groups(5).section('|', 6), "0|0д|32768|12639424|0%|0");
    EXPECT_FALSE(rows.Rows[5].subItems[35].contains("Исходя из имеющихся данных"));
    // Five tasks share the folder, yet its calendar is asked for exactly once.
    EXPECT_EQ(asked, QStringList{f.folder});
}
