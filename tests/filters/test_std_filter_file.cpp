// The standard folder filter files: the lenient reading of a line, the built-in set written for a missing file and
// kept for an existing one, blank lines skipped with a trace, a line without a bar an entry without a name, and
// names and conditions that hold the field separator or a line break.
#include "ProgramDir.h"
#include "QtPrint.h"
#include "StdFilterFile.h"
#include "Win1251.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace StdFilters;

namespace {

QString builtinName(int k) { return QString("Builtin %1").arg(k); }

class StdFilterFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int g = 0; g < 5; ++g)
            QFile::remove(filePath(g));
    }
    void TearDown() override { SetUp(); }
    QByteArray bytes(int g)
    {
        QFile f(filePath(g));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void put(int g, const QByteArray &data)
    {
        QFile f(filePath(g));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QStringList traced;
    std::function<void(const QString &)> trace = [this](const QString &t) { traced << t; };
};

} // namespace

TEST_F(StdFilterFileTest, LinesReadLeniently)
{
    struct Case {
        const char *line;
        const char *name;
        int locked, mask;
        const char *condition;
    };
    const Case cases[] = {
        {"Overdue|0|65535|tskpdatee<dateCurrent", "Overdue", 0, 65535, "tskpdatee<dateCurrent"},
        {"X|0|1|tskname like '%a|b%' OR tskname='|'", "X", 0, 1, "tskname like '%a|b%' OR tskname='|'"},
        {"Locked| 1x|  -3|c", "Locked", 1, -3, "c"},
        {"Empty|||", "Empty", 0, 0, ""},
        {"Words|yes|no|c", "Words", 0, 0, "c"},
        // A number counts only when a bar follows it; otherwise it stays in the condition.
        {"Short|5", "Short", 0, 0, "5"},
        {"Two|1|c", "Two", 1, 0, "c"},
        {"no bars at all", "", 0, 0, "no bars at all"},
    };
    for (const Case &c : cases) {
        const TFilter f = parse(QString::fromUtf8(c.line));
        EXPECT_EQ(f.name, QString::fromUtf8(c.name)) << c.line;
        EXPECT_EQ(f.locked, c.locked) << c.line;
        EXPECT_EQ(f.mask, c.mask) << c.line;
        EXPECT_EQ(f.condition, QString::fromUtf8(c.condition)) << c.line;
    }
    // The line of a filter reads back as the filter, a condition with bars and line breaks included.
    const TFilter f{"Bars", 1, 3, "tskname like '%|%'\r\nAND tskname<>'a|b'"};
    const TFilter back = parse(line(f));
    EXPECT_EQ(back.name, "Bars");
    EXPECT_EQ(back.locked, 1);
    EXPECT_EQ(back.mask, 3);
    EXPECT_EQ(back.condition, "tskname like '%|%'  AND tskname<>'a|b'");
    EXPECT_TRUE(nameRefused("a|b"));
    // A line break would split the filter's line: the next line would come back as another filter.
    EXPECT_TRUE(nameRefused("a\nb"));
    EXPECT_TRUE(nameRefused("a\rb"));
    EXPECT_FALSE(nameRefused("Просроченные: вчера"));
}

TEST_F(StdFilterFileTest, MissingFilesGetTheBuiltinSetAndExistingOnesStay)
{
    // No file: each group's built-in set is written in CR LF lines and read back.
    const int counts[5] = {4, 3, 1, 1, 1};
    for (int g = 0; g < 5; ++g) {
        const QStringList lines = load(g, builtinName, trace);
        ASSERT_EQ(lines.size(), counts[g]) << g;
        QStringList read;
        ASSERT_TRUE(Win1251::readLines(filePath(g), read));
        EXPECT_EQ(read, lines);
        EXPECT_TRUE(bytes(g).endsWith("\r\n"));
        for (const QString &l : lines) {
            const TFilter f = parse(l);
            EXPECT_EQ(f.locked, 0);
            EXPECT_EQ(f.mask, 65535);
        }
    }
    EXPECT_EQ(load(0, builtinName, trace).first(),
              "Builtin 0|0|65535|tskstatusid=stExecution AND tskpdatee IS NOT NULL AND tskpdatee<dateCurrent");
    EXPECT_EQ(load(1, builtinName, trace).last(), "Builtin 6|0|65535|tsktypeid='20020808213357040003'");
    EXPECT_EQ(load(4, builtinName, trace).first(), "Builtin 9|0|65535|tsktypeid='20020829135147310001'");

    // An existing empty file stays empty; a file of any line ends keeps its lines and is not rewritten.
    put(2, "");
    EXPECT_TRUE(load(2, builtinName, trace).isEmpty());
    EXPECT_EQ(bytes(2), "");
    put(3, "A|0|1|x=1\rB|1|2|y=2\nC|0|4|z=3");
    EXPECT_EQ(load(3, builtinName, trace), (QStringList{"A|0|1|x=1", "B|1|2|y=2", "C|0|4|z=3"}));
    EXPECT_EQ(bytes(3), "A|0|1|x=1\rB|1|2|y=2\nC|0|4|z=3");
    EXPECT_TRUE(traced.isEmpty()) << traced.join('\n').toStdString();
}

TEST_F(StdFilterFileTest, BlankLinesAreSkippedWithATraceAndALineWithoutABarHasNoName)
{
    put(0, "First|0|65535|a=1\r\n\r\n   \r\nnothing here\r\n\xcf\xf0\xee|0|8|b=2\r\n");
    const QStringList lines = load(0, builtinName, trace);
    EXPECT_EQ(lines, (QStringList{"First|0|65535|a=1", "nothing here", QString::fromUtf8("Про|0|8|b=2")}));
    ASSERT_EQ(traced.size(), 2) << traced.join('\n').toStdString();
    EXPECT_TRUE(traced[1].contains("line 3")) << traced[1].toStdString();
    const TFilter bare = parse(lines[1]);
    EXPECT_EQ(bare.name, "");
    EXPECT_EQ(bare.condition, "nothing here");

    // Written through a temporary file and a rename: a write leaves no other file beside it.
    ASSERT_TRUE(write(filePath(1), {"Только|0|65535|tskname='Ё'"}));
    EXPECT_EQ(bytes(1), QByteArray("\xd2\xee\xeb\xfc\xea\xee|0|65535|tskname='\xa8'\r\n"));
    EXPECT_EQ(QDir(ProgramDir::path()).entryList({"vantrel_1.sff*"}), QStringList{"vantrel_1.sff"});
    ASSERT_TRUE(write(filePath(1), {}));
    EXPECT_EQ(bytes(1), "");
    EXPECT_FALSE(write(ProgramDir::file("no such folder/vantrel_1.sff"), {"a|0|0|"}));
}
