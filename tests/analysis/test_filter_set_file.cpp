// Analysis filter-set lines taken apart, the built-in sets and their files written only when missing.
#include "AnalysisFixture.h"
#include "FilterSetFile.h"
#include "Win1251.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using FilterSetFile::TParse;

// Passed to builtins() and load() as the source of titles, so the Russian titles spelled out below
// must match the language entries from 2600 on.
QString title(int k) { return AnalysisFixture::lang(2600 + k); }

// The columns follow the order of the checks, not of the line: in "1|T|5|1|1|1|2||" the 5 is icon,
// the next 1 keepEmpty and the 2 objgr. The two numbers between keepEmpty and objgr have no column
// here, though leaving one empty still makes the line malformed.
struct LineCase {
    const char *line;
    TParse expected;
    int icon, keepEmpty, objgr, tree, subtree;
    const char *order, *condition;
};

} // namespace

TEST(FilterSetLine, FieldsAreTakenApartFromTheLeft)
{
    // Signs are accepted ("-5", "+1") but a leading blank is not, and 99999999999 fails because it
    // does not fit an int. An empty required number is malformed, while an empty optional one
    // reads as 0. The last optional field counts even without its closing "|": "a=1|1" gives tree
    // 1, as "a=1|1|" does.
    const LineCase cases[] = {
        {"1|T|317|0|1|1|0|tskpdatee,tskpdateb|tskstatusid=stDone", TParse::Used, 317, 0, 0, 0, 0, "tskpdatee,tskpdateb",
         "tskstatusid=stDone"},
        {"1|T|5|1|1|1|2||", TParse::Used, 5, 1, 2, 0, 0, "", ""},
        {"1|T|5|1|1|1|0||-", TParse::Used, 5, 1, 0, 0, 0, "", "-"},
        // The optional fields, each closed by its own "|"; absent ones are 0.
        {"1|T|5|0|1|1|0||a=1|1|", TParse::Used, 5, 0, 0, 1, 0, "", "a=1"},
        {"1|T|5|0|1|1|0||a=1|1|1|", TParse::Used, 5, 0, 0, 1, 1, "", "a=1"},
        {"1|T|5|0|1|1|0||a=1|1", TParse::Used, 5, 0, 0, 1, 0, "", "a=1"},
        {"1|T|-5|0|+1|1|0||a=1||", TParse::Used, -5, 0, 0, 0, 0, "", "a=1"},
        // Not "1" exactly: not read further.
        {"0|T|5|0|1|1|0||a=1", TParse::Hidden, 0, 0, 0, 0, 0, "", ""},
        {" 1|T|5|0|1|1|0||a=1", TParse::Hidden, 0, 0, 0, 0, 0, "", ""},
        {"", TParse::Hidden, 0, 0, 0, 0, 0, "", ""},
        {"1", TParse::Hidden, 0, 0, 0, 0, 0, "", ""},
        // A visible line whose number field is no integer, or that lacks a field.
        {"1|T|x|0|1|1|0||a=1", TParse::Malformed, 0, 0, 0, 0, 0, "", ""},
        {"1|T| 5|0|1|1|0||a=1", TParse::Malformed, 0, 0, 0, 0, 0, "", ""},
        {"1|T|5|0|1||0||a=1", TParse::Malformed, 0, 0, 0, 0, 0, "", ""},
        {"1|T|5|0|1|1|99999999999||a=1", TParse::Malformed, 0, 0, 0, 0, 0, "", ""},
        {"1|T|5|0|1|1|0||a=1|yes|", TParse::Malformed, 0, 0, 0, 0, 0, "", ""},
        {"1|T|5|0|1|1|0||a=1|1|z|", TParse::Malformed, 0, 0, 0, 0, 0, "", ""},
        {"1|T|5|0|1|1|0", TParse::Malformed, 0, 0, 0, 0, 0, "", ""},
    };
    for (const LineCase &c : cases) {
        // The checks below compare single fields, so without this trace a failure would not tell
        // which line it came from.
        SCOPED_TRACE(c.line);
        // A fresh record for each case, so that no value of the line before can satisfy a check.
        FilterSetFile::TLine l;
        QString why;
        EXPECT_EQ(FilterSetFile::parse(QString::fromUtf8(c.line), l, &why), c.expected);
        // A reason is demanded just for malformed lines; what a hidden line leaves in it is not
        // checked.
        if (c.expected == TParse::Malformed) {
            EXPECT_FALSE(why.isEmpty());
        }
        // For hidden and malformed lines the zeros and empty texts in the table are fillers:
        // nothing is promised about the record after such a result.
        if (c.expected != TParse::Used)
            continue;
        EXPECT_EQ(l.title, "T");
        EXPECT_EQ(l.icon, c.icon);
        EXPECT_EQ(l.keepEmpty, c.keepEmpty);
        EXPECT_EQ(l.objgr, c.objgr);
        EXPECT_EQ(l.order, QString::fromUtf8(c.order));
        EXPECT_EQ(l.condition, QString::fromUtf8(c.condition));
        EXPECT_EQ(l.tree, c.tree);
        EXPECT_EQ(l.subtree, c.subtree);
    }
}

// The set of today is compared word for word, and the file set mostly by slices of it. A line
// inserted into or moved within today's list therefore shifts the indexes used further down too.
TEST(FilterSetBuiltins, SetsHoldTheirLinesInOrder)
{
    // Begins with a blank because it is appended straight to the end of a condition. The single
    // line of the before and after sets goes without it.
    const QString notTemplate = " AND tftypeid<>'20040608232041750009'";
    const QStringList before = FilterSetFile::builtins(FilterSetFile::TSet::CalendarBefore, title);
    EXPECT_EQ(before, QStringList{QString::fromUtf8("1|Все задачи за дату|571|0|1|1|0||(tskpdateb IS NOT NULL and "
                                                    "tskpdateb<=dateValue) and (tskpdatee IS NOT NULL and "
                                                    "tskpdatee>=dateValue)")});
    EXPECT_EQ(FilterSetFile::builtins(FilterSetFile::TSet::CalendarAfter, title), before);

    const QStringList today = FilterSetFile::builtins(FilterSetFile::TSet::CalendarToday, title);
    // Neighbouring lines must not share a task: overdue takes an end before dateCurrent and
    // today's line an end from dateCurrent on; tomorrow's takes dateTomorrow itself and the 10-day
    // line starts after it. The lines at indexes 7 and 8 start with "0", so they are in the set
    // but hidden.
    const QStringList expected = {
        "1|Проекты :: Выполняемые :: Все|317|0|1|1|0|tskpdatee,tp.typesortorder,tskpdateb|tsktypeid='20020811140543850004' AND tskstatusid=stExecution" + notTemplate,
        "1|Проекты :: Планируемые :: Все|317|0|1|1|0||tsktypeid='20020811140543850004' AND (tskstatusid=stNotBegin OR tskstatusid=stHandBegin)" + notTemplate,
        "1|Проекты :: Отложенные :: Все|317|0|1|1|0||tsktypeid='20020811140543850004' AND tskstatusid=stRemitted" + notTemplate,
        "1|Операции :: Выполняемые :: Просроченные|318|0|1|1|0||tsktypeid<>'20020811140543850004' AND tskstatusid=stExecution AND tskpdatee IS NOT NULL AND tskpdatee<dateCurrent AND LastLevelTasks" + notTemplate,
        "1|Операции :: Выполняемые :: Сегодняшние|396|0|1|1|0||tsktypeid<>'20020811140543850004' AND tskstatusid=stExecution and (tskpdateb IS NOT NULL and tskpdateb<=dateCurrent) and (tskpdatee IS NOT NULL and tskpdatee>=dateCurrent) AND LastLevelTasks" + notTemplate,
        "1|Операции :: Планируемые :: Завтрашние|319|0|1|1|0||tsktypeid<>'20020811140543850004' AND (tskstatusid=stNotBegin OR tskstatusid=stHandBegin) AND tskpdateb IS NOT NULL AND tskpdateb=dateTomorrow AND LastLevelTasks" + notTemplate,
        "1|Операции :: Планируемые :: 10 дней|319|0|1|1|0||tsktypeid<>'20020811140543850004' AND (tskstatusid=stNotBegin OR tskstatusid=stHandBegin) AND tskpdateb IS NOT NULL AND tskpdateb>dateTomorrow AND tskpdateb<dateNext10Day AND LastLevelTasks" + notTemplate,
        "0|Операции :: Планируемые :: Без сроков|319|0|1|1|0||tsktypeid<>'20020811140543850004' AND (tskstatusid=stNotBegin OR tskstatusid=stHandBegin) AND tskpdateb IS NULL AND tskpdatee IS NULL AND LastLevelTasks" + notTemplate,
        "0|Операции :: Отложенные :: Все|319|0|1|1|0||tsktypeid<>'20020811140543850004' AND tskstatusid=stRemitted AND LastLevelTasks" + notTemplate,
        "1|Пакеты работ :: Выполняемые :: Все|316|0|1|1|0||tsktypeid<>'20020811140543850004' AND tskstatusid=stExecution AND tskhaschildren=1" + notTemplate,
        "1|Пакеты работ :: Планируемые :: 30 дней|316|0|1|1|0||tsktypeid<>'20020811140543850004' AND (tskstatusid=stNotBegin OR tskstatusid=stHandBegin) AND (tskpdateb<dateNext30Day OR (tskpdateb IS NOT NULL and tskpdateb<=dateCurrent AND tskpdatee IS NULL)) AND tskhaschildren=1" + notTemplate,
        "1|Пакеты работ :: Отложенные :: Все|316|0|1|1|0||tsktypeid<>'20020811140543850004' AND tskstatusid=stRemitted AND tskhaschildren=1" + notTemplate,
    };
    EXPECT_EQ(today, expected);

    const QStringList file = FilterSetFile::builtins(FilterSetFile::TSet::File, title);
    // Stops the test here on a wrong size, since the indexes below reach 13. The 14 lines are 5
    // shared, 1 new, 2 shared, 2 new, 1 shared and 3 shared but hidden.
    ASSERT_EQ(file.size(), 14);
    EXPECT_EQ(file.mid(0, 5), today.mid(0, 5));
    // The line the file set adds: planned operations that begin today. It pushes tomorrow's and
    // the 10-day line from 5 and 6 to 6 and 7.
    EXPECT_EQ(file[5], "1|Операции :: Планируемые :: Сегодняшние|319|0|1|1|0||tsktypeid<>'20020811140543850004' AND (tskstatusid=stNotBegin OR tskstatusid=stHandBegin) AND tskpdateb IS NOT NULL AND tskpdateb=dateCurrent AND LastLevelTasks" + notTemplate);
    EXPECT_EQ(file.mid(6, 2), today.mid(5, 2));
    EXPECT_EQ(file[8], "1|Операции :: Планируемые :: Без сроков :: Высокоприоритетные|319|0|1|1|0|tp.typesortorder|tsktypeid<>'20020811140543850004' AND (tskstatusid=stNotBegin OR tskstatusid=stHandBegin) AND tskpdateb IS NULL AND tskpdatee IS NULL AND LastLevelTasks AND tp.TYPESORTORDER<4" + notTemplate);
    EXPECT_EQ(file[9], "0|Операции :: Планируемые :: Без сроков :: Остальные|319|0|1|1|0|tp.typesortorder|tsktypeid<>'20020811140543850004' AND (tskstatusid=stNotBegin OR tskstatusid=stHandBegin) AND tskpdateb IS NULL AND tskpdatee IS NULL AND LastLevelTasks AND tp.TYPESORTORDER>3" + notTemplate);
    EXPECT_EQ(file[10], today[8]);
    // The three work package lines, 9 to 11 of today's set, come last with their first character
    // turned from "1" to "0": same text, but hidden.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(file[11 + i], u'0' + today[9 + i].mid(1));

    // Every built-in line is read back as written; a title can hold no field separator.
    for (const QString &l : today + file + before) {
        FilterSetFile::TLine line;
        // Not compared with Used, because the lines that start with "0" rightly come back as
        // Hidden.
        EXPECT_NE(FilterSetFile::parse(l, line), TParse::Malformed) << l.toStdString();
    }
    // If the "|" of the title were kept, "b" would land in the icon field and the line would be
    // malformed. Reading 571 as the icon shows that the later fields have not shifted.
    const QStringList odd = FilterSetFile::builtins(FilterSetFile::TSet::CalendarBefore, [](int) { return QString("a|b"); });
    FilterSetFile::TLine line;
    ASSERT_EQ(FilterSetFile::parse(odd[0], line), TParse::Used);
    EXPECT_EQ(line.title, "ab");
    EXPECT_EQ(line.icon, 571);
}

// The steps build on each other: the second load needs the file the first one made, and the trace
// gathers the messages of all three loads.
TEST(FilterSetFileLoad, MissingFileIsWrittenOnceAndExistingOneIsReadUnchanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("report.oadf");
    QStringList traced;
    auto trace = [&](const QString &t) { traced << t; };

    const FilterSetFile::TLoad first = FilterSetFile::load(path, FilterSetFile::TSet::File, title, trace);
    EXPECT_TRUE(first.created);
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.lines, FilterSetFile::builtins(FilterSetFile::TSet::File, title));
    QFile f(path);
    // Opened without text mode, so that line ends arrive as stored and can be compared byte for
    // byte.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Closed before the same path is written again below; an open handle can block that on
    // Windows.
    f.close();
    EXPECT_EQ(bytes, Win1251::joinLines(first.lines));
    EXPECT_TRUE(bytes.contains("\r\n"));

    // A file the user changed is read as it stands and never written again.
    ASSERT_TRUE(Win1251::writeLines(path, {"1|Mine|1|1|1|1|0||-"}));
    // The one line differs from the built-in set, so getting it back proves the file was read and
    // not replaced by the defaults.
    const FilterSetFile::TLoad again = FilterSetFile::load(path, FilterSetFile::TSet::File, title, trace);
    EXPECT_FALSE(again.created);
    EXPECT_EQ(again.lines, QStringList{"1|Mine|1|1|1|1|0||-"});

    // A file that cannot be written is reported, and the built-in set still serves this analysis.
    const QString blocked = dir.filePath("no-such-folder/vantrel_1.sfl");
    // The parent folder does not exist, so the write fails: ok turns false, yet the 12 lines of
    // today's set are still returned.
    const FilterSetFile::TLoad lost = FilterSetFile::load(blocked, FilterSetFile::TSet::CalendarToday, title, trace);
    EXPECT_FALSE(lost.ok);
    EXPECT_EQ(lost.lines.size(), 12);
    // Counted over all three loads, so this also shows that the first two reported no failed
    // write.
    EXPECT_EQ(traced.filter("not written").size(), 1);

    // The caption is the file name without folder and extension, followed by the given date text
    // in brackets, unchanged: "1.1.2027" gets no leading zeros.
    EXPECT_EQ(FilterSetFile::caption("/x/Weekly plan.oadf", "15.12.2026"), "Weekly plan (15.12.2026)");
    EXPECT_EQ(FilterSetFile::caption(FilterSetFile::desktopSetPath(), "1.1.2027"), "vantrel_desktop (1.1.2027)");
}
