#include "LangFile.h"

#include <gtest/gtest.h>

using namespace LangFile;

TEST(LangFile, ChoosesRussianForEveryIdButOne)
{
    EXPECT_EQ(fileName(0), "vantrel.rus");
    EXPECT_EQ(fileName(1), "vantrel.eng");
    EXPECT_EQ(fileName(5), "vantrel.rus");
    EXPECT_EQ(fileName(-1), "vantrel.rus");
}

TEST(LangFile, ProgramNameIsTheFirstAlternativeWithoutItsLabel)
{
    struct Case {
        const char *line, *name;
    };
    for (const Case &c : {Case{"Program: Name A|Product: Name B", "Name A"},
                          Case{"Program: Vantrel|", "Vantrel"},
                          Case{"Program: Vantrel", ""},          // no "|": nothing before it
                          Case{"NoColon|x: y", "oColon"},        // no ":": only the first character goes
                          Case{"a:b|c", "" /* colon, then the character after it */}})
        EXPECT_EQ(programName(QString::fromUtf8(c.line)), QString::fromUtf8(c.name)) << c.line;
}

TEST(LangFile, PrepareSetsTheNameAndReplacesEveryExactPlaceholder)
{
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << QStringLiteral("line %1").arg(i);
    lines[260] = QStringLiteral("Program: Name A|Product: Name B");
    lines[10] = QStringLiteral("%ProgramName% and %ProgramName%");
    lines[11] = QStringLiteral("%programname% stays");
    lines[12] = QStringLiteral("%ProgramName");
    EXPECT_EQ(prepare(lines), "Name A");
    EXPECT_EQ(lines.size(), 300);
    EXPECT_EQ(lines[260], "Name A");
    EXPECT_EQ(lines[10], "'Name A' and 'Name A'");
    EXPECT_EQ(lines[11], "%programname% stays");
    EXPECT_EQ(lines[12], "%ProgramName");
    EXPECT_EQ(lines[13], "line 13");
}

TEST(LangFile, ValueKindsKeepTheOrderOfTheLineAndNumberFormatsByOrder)
{
    const TValueKinds k = parseValueKinds(QStringLiteral("3-Counter,0-Text,4-Integer,"),
                                          QStringLiteral("4-7-Decimal,4-0-Binary,0-0-Plain,"));
    EXPECT_EQ(k.names, QStringList({"3-Counter", "0-Text", "4-Integer"}));
    EXPECT_EQ(k.formats[3], QStringList({"Counter"}));
    EXPECT_EQ(k.formats[0], QStringList({"Text", "Plain"}));
    EXPECT_EQ(k.formats[4], QStringList({"Integer", "Decimal", "Binary"}));
    EXPECT_TRUE(k.created[3]);
    EXPECT_FALSE(k.created[1]);
    EXPECT_TRUE(k.formats[1].isEmpty());
    EXPECT_TRUE(k.skipped.isEmpty());
}

TEST(LangFile, MalformedValueItemsAreSkipped)
{
    const TValueKinds k = parseValueKinds(QStringLiteral("0-Text,x-Bad,13-Outside,-NoNumber,Plain,1-Memo,2-NoComma"),
                                          QStringLiteral("0-0-Plain,5-0-NoKind,0-NoSecondDash,1-0-Memo,0-1-Tail"));
    EXPECT_EQ(k.names, QStringList({"0-Text", "1-Memo"}));
    EXPECT_EQ(k.formats[0], QStringList({"Text", "Plain"}));
    EXPECT_EQ(k.formats[1], QStringList({"Memo", "Memo"}));
    EXPECT_FALSE(k.created[2]);
    EXPECT_EQ(k.skipped, QStringList({"x-Bad", "13-Outside", "-NoNumber", "Plain", "2-NoComma", "5-0-NoKind",
                                      "0-NoSecondDash", "0-1-Tail"}));
}

TEST(LangFile, ComposedTexts)
{
    EXPECT_EQ(withKey("Minimise", "Alt+M"), "Minimise (Alt+M)");
    EXPECT_EQ(withKey("Minimise", ""), "Minimise ()");
    EXPECT_EQ(fillTwo("go %1, store %2 (%1)", "A ... B", "C ... D"), "go A ... B, store C ... D (A ... B)");
    EXPECT_EQ(beforeParen("Quick folders (go %1)"), "Quick folders ");
    EXPECT_EQ(beforeParen("Quick folders"), "");
}
