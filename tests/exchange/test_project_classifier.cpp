// Reading MS Project 2002 CSV files and classifier text files before anything is written: fields, the checks
// that refuse a whole file, priorities and percentages, comment blocks and codes; and the ids of one import.
#include "ClassifierImport.h"
#include "ImportIds.h"
#include "ProjectImport.h"
#include "Win1251.h"

#include <gtest/gtest.h>

namespace {

using ProjectImport::Refusal;

// A semicolon list of the column names handed to the reader. The order matters: the first three
// are the ones columnMessage reports as required.
const QString kNames = QStringLiteral("Outline Number;Outline Level;Name;Start;Finish;% Complete;Priority;Predecessors;"
                                      "Resource Names;Work;Notes;Duration;Cost");
// The cells below write only "FS" after a row number, so the code in front of the blank is what a
// link has to match, not this whole text.
const QString kLinkCode = QStringLiteral("FS (finish-to-start)");
const QString kHeader = QStringLiteral("Outline Number;Outline Level;Name;Predecessors;Priority");

ProjectImport::Plan plan(const QStringList &rows, const QString &header = kHeader)
{
    return ProjectImport::read(QStringList{header} + rows, kNames, kLinkCode);
}

TEST(ProjectFile, FieldsSplitAtSemicolonsOutsideQuotes)
{
    struct Case {
        const char *line;
        QStringList fields;
        bool closed;
    };
    // An empty line still gives one empty field. Inside quotes a doubled quote stands for one
    // quote and a semicolon is plain text, so in the last case the open quote takes the rest of
    // the line into its field.
    const Case cases[] = {
        {"a;b;;c", {"a", "b", "", "c"}, true},
        {"", {""}, true},
        {"\"x;y\";z", {"x;y", "z"}, true},
        {"\"say \"\"hi\"\"\";2", {"say \"hi\"", "2"}, true},
        {"\"\";1", {"", "1"}, true},
        {"1;\"open;2", {"1", "open;2"}, false},
    };
    for (const Case &c : cases) {
        bool closed = true;
        EXPECT_EQ(ProjectImport::splitRow(QString::fromUtf8(c.line), &closed), c.fields) << c.line;
        EXPECT_EQ(closed, c.closed) << c.line;
    }
}

TEST(ProjectFile, MalformedFilesAreRefusedWithTheirLine)
{
    QStringList deep;
    // Builds an outline number of 31 parts. Its row also gives level 31, so the level check would
    // agree and only the depth can be the reason for the refusal.
    for (int i = 0; i < 31; ++i)
        deep << "1";
    struct Case {
        QStringList rows;
        Refusal refusal;
        int line;
        const char *value;
    };
    // A header with no data line is refused as Columns, while data lines that all lack an outline
    // number give Empty. 100000 does not fit the five digits a path part has. "1.1" has two parts,
    // so level 3 contradicts it. The two Predecessor cases are rows that name themselves: "1" in
    // the first row, "2FS" in the second.
    const Case cases[] = {
        {{}, Refusal::Columns, 0, ""},
        {{";;", ";;"}, Refusal::Empty, 0, ""},
        {{"1;1;A", "1.x;2;B"}, Refusal::OutlineNumber, 3, "1.x"},
        {{"0;1;A"}, Refusal::OutlineNumber, 2, "0"},
        {{"1;1;A", "1..2;3;B"}, Refusal::OutlineNumber, 3, "1..2"},
        {{"100000;1;A"}, Refusal::OutlineNumber, 2, "100000"},
        {{deep.join('.') + ";31;A"}, Refusal::OutlineNumber, 2, ""},
        {{"1;1;A", "1.1;3;B"}, Refusal::Level, 3, "3"},
        {{"1;one;A"}, Refusal::Level, 2, "one"},
        {{"1"}, Refusal::Level, 2, ""},
        {{"1;1;A", "2;1;B", "1;1;C"}, Refusal::Duplicate, 4, "1"},
        {{"1;1;A;;high"}, Refusal::Priority, 2, "high"},
        {{"1;1;A;;5.5"}, Refusal::Priority, 2, "5.5"},
        {{"1;1;A;\"1\"", "2;1;B"}, Refusal::Predecessor, 2, "1"},
        {{"1;1;A", "2;1;B;\"2FS\""}, Refusal::Predecessor, 3, "2FS"},
        {{"1;1;A", "2;1;\"open;1"}, Refusal::UnclosedQuote, 3, ""},
    };
    for (const Case &c : cases) {
        const ProjectImport::Plan p = plan(c.rows);
        EXPECT_EQ(p.refusal, c.refusal) << c.rows.join('|').toStdString();
        EXPECT_EQ(p.refusalLine, c.line) << c.rows.join('|').toStdString();
        // An empty value in the table means the refused text is not compared, as for the 31-part
        // number.
        if (*c.value)
            EXPECT_EQ(p.refusalValue, QString::fromUtf8(c.value));
        EXPECT_TRUE(p.rows.empty()) << "a refused file keeps no row";
    }
}

TEST(ProjectFile, HeaderNamesAreMatchedExactlyInAnyOrder)
{
    // Level and number trade places here and an unknown column stands between: the last cell, 2,
    // is the outline number and gives the path "00002.". Values are looked up by column constant,
    // not by position in the file.
    const ProjectImport::Plan moved = plan({"Task;x;1;2"}, "Name;Extra;Outline Level;Outline Number");
    ASSERT_EQ(moved.refusal, Refusal::None);
    ASSERT_EQ(moved.rows.size(), 1u);
    EXPECT_EQ(moved.rows[0].values[ProjectImport::pcName], "Task");
    EXPECT_EQ(moved.rows[0].path, "00002.");
    EXPECT_EQ(plan({"1;1;A"}, "outline number;Outline Level;Name").refusal, Refusal::Columns);
    // A file written in UTF-8 read as Windows-1251: the names do not match.
    const QString utf8Header = Win1251::decode(QStringLiteral("Номер структуры;Уровень структуры;Название").toUtf8());
    // The expected names are the same text as the header before decoding, so the wrong encoding is
    // the only difference.
    EXPECT_EQ(ProjectImport::read({utf8Header, "1;1;A"},
                                  QStringLiteral("Номер структуры;Уровень структуры;Название"), kLinkCode)
                  .refusal,
              Refusal::Columns);
}

TEST(ProjectFile, PredecessorsNameTheKeptRowsAndSkipOtherLinkTypes)
{
    // Predecessor cells are quoted because their own separator is also the column separator. Kept
    // rows are numbered A=1, B=2, C=3, D=4. In B's cell "1" links to A, "4FS+2d" links to D, and
    // the second "1" adds nothing.
    const ProjectImport::Plan p = plan({
        "1;1;A",
        ";;dropped",
        "2;1;B;\"1;4FS+2d;1;4SS; 1;FS\"",
        "2.1;2;C;\"2\"",
        "3;1;D;\"3;5\"",
    });
    ASSERT_EQ(p.refusal, Refusal::None);
    EXPECT_EQ(p.dataLines, 5);
    EXPECT_EQ(p.noOutlineNumber, 1);
    ASSERT_EQ(p.rows.size(), 4u);
    // This line number leaves the header out, so B is the third data line. refusalLine counts the
    // header, so the two differ by one for the same row.
    EXPECT_EQ(p.rows[1].line, 3);
    EXPECT_EQ(p.rows[1].number, 2);
    EXPECT_EQ(p.rows[1].predecessors, std::vector<int>({1, 4})) << "each row once; 4 is D, the dropped line not counted";
    EXPECT_EQ(p.otherReferences, 3) << "4SS, a blank before the number, the code alone";
    EXPECT_EQ(p.rows[2].path, "00002.00001.");
    EXPECT_EQ(p.rows[2].predecessors, std::vector<int>({2}));
    EXPECT_EQ(p.rows[3].predecessors, std::vector<int>({3}));
    EXPECT_EQ(p.outOfRange, 1) << "5 is a line of the file but past the four kept rows";
    // A row naming its own kept number is refused, though the file's line number differs.
    const ProjectImport::Plan self = plan({";;dropped", "1;1;A", "2;1;B;2"});
    // B is the second kept row and names 2, itself. Were the dropped line counted, 2 would mean A
    // and the file would pass.
    EXPECT_EQ(self.refusal, Refusal::Predecessor);
    EXPECT_EQ(self.refusalLine, 4);
}

TEST(ProjectFile, ReferencesToRowZeroOrPastTheLastMakeNoLinkAndTheFileIsRead)
{
    // A names the later row B, and 3 is out of range only because two rows are kept, so references
    // can be judged only once the number of kept rows is known.
    const ProjectImport::Plan p = plan({"1;1;A;\"0;3;99999999999;2\"", "2;1;B;00"});
    ASSERT_EQ(p.refusal, Refusal::None);
    ASSERT_EQ(p.rows.size(), 2u);
    EXPECT_EQ(p.rows[0].predecessors, std::vector<int>({2}));
    EXPECT_TRUE(p.rows[1].predecessors.empty());
    EXPECT_EQ(p.outOfRange, 4) << "0, 3 past the last of two rows, a number no int holds, 00";
}

TEST(ProjectFile, HugeRowsAreReadWhole)
{
    // The second row has about a million empty cells beyond the five header columns; they must
    // neither refuse the file nor disturb the first row.
    const QString name(2'000'000, QChar(u'x'));
    const ProjectImport::Plan p = plan({"1;1;\"" + name + "\"", "2;1;" + QString(1'000'000, QChar(u';'))});
    ASSERT_EQ(p.refusal, Refusal::None);
    EXPECT_EQ(p.rows[0].values[ProjectImport::pcName].size(), name.size());
}

TEST(ProjectFile, PrioritiesSpreadOverTheCatalogHighestFirst)
{
    const QStringList three{"P1", "P2", "P3"}, five{"P1", "P2", "P3", "P4", "P5"};
    struct Case {
        const QStringList *ids;
        long long value, lowest, highest;
        const char *expected;
    };
    // The expected ids fit the distance from the highest value, scaled to the catalog's steps and
    // rounded up. For 999 of 0 to 1000 with five ids, 1 * 4 / 1000 rounds up to step 1, P2, so P1
    // is left to the highest value itself. When lowest equals highest there is no spread and the
    // default "D" is returned.
    const Case cases[] = {
        {&three, 1000, 0, 1000, "P1"}, {&three, 500, 0, 1000, "P2"}, {&three, 0, 0, 1000, "P3"},
        {&five, 999, 0, 1000, "P2"},   {&five, 500, 500, 500, "D"},  {&three, 7, 0, 10, "P2"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProjectImport::priorityOf(*c.ids, "D", c.value, c.lowest, c.highest), c.expected) << c.value;
    // A catalog of one id has no steps to spread over, so the default is returned even with a real
    // range.
    EXPECT_EQ(ProjectImport::priorityOf({"P1"}, "D", 5, 0, 10), "D");
}

TEST(ProjectFile, PercentagesGiveStatusAndNearestResult)
{
    OutlookWords::Catalogs c;
    c.statusAutoBegin = "auto";
    c.statusExecution = "run";
    c.statusDone = "done";
    c.completeResultId = "full";
    c.results = {{"r25", "25%"}, {"r50", "50%"}, {"r75", "75%"}, {"r100", "100%"}};
    struct Case {
        const char *cell, *status, *result;
    };
    // An empty cell keeps the status and result passed in. 100% takes completeResultId, not the
    // catalog's "100%" entry. 70% gives r50 although 75 is closer: a result counts only once its
    // percentage is reached. Text that is no plain percentage, even "50 %" with a blank, is
    // handled like 0%.
    const Case cases[] = {
        {"", "S", "R"},       {"0%", "auto", "R"},   {"100%", "done", "full"}, {"50%", "run", "r50"},
        {"60%", "run", "r50"}, {"70%", "run", "r50"}, {"50 %", "auto", "R"},    {"abc", "auto", "R"},
    };
    for (const Case &k : cases) {
        const OutlookImport::StatusResult r = ProjectImport::statusOfPercent(c, "S", "R", k.cell);
        EXPECT_EQ(r.status, k.status) << k.cell;
        EXPECT_EQ(r.result, k.result) << k.cell;
    }
}

TEST(ProjectFile, ColumnMessageNamesTheRequiredAndKnownColumns)
{
    // The placeholder %fd% becomes the separator. The required names are joined with a blank after
    // each semicolon, while the known names appear as passed.
    EXPECT_EQ(ProjectImport::columnMessage("Split by \"%fd%\". Required:", "Known:", kNames),
              "Split by \";\". Required: Outline Number; Outline Level; Name. Known: " + kNames);
}

const QString kTitle = QStringLiteral("§  классификатор:Goods:2006");

TEST(ClassifierFile, TitleLineNamesTheClassifier)
{
    struct Case {
        const char *line;
        const char *name; // null: refused
    };
    // The name is what stands between the first colon and the second, blanks included, and the
    // second colon must be there. Text after it is ignored. The prefix must match exactly, with
    // its two blanks and small letter, and a name of blanks alone is refused.
    const Case cases[] = {
        {"§  классификатор:Goods:2006", "Goods"},
        {"§  классификатор: Goods and services :", " Goods and services "},
        {"§  классификатор:Goods", nullptr},
        {"§  Классификатор:Goods:", nullptr},
        {"§ классификатор:Goods:", nullptr},
        {"§  классификатор:  :", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        const auto name = ClassifierImport::titleName(QString::fromUtf8(c.line));
        EXPECT_EQ(name.has_value(), c.name != nullptr) << c.line;
        if (name && c.name)
            EXPECT_EQ(*name, QString::fromUtf8(c.name));
    }
    // A title with no line after it is refused as Title; Empty needs further lines, none of which
    // holds a coded entry.
    EXPECT_EQ(ClassifierImport::read({kTitle}).refusal, ClassifierImport::Refusal::Title);
    EXPECT_EQ(ClassifierImport::read({"Goods", "1 A"}).refusal, ClassifierImport::Refusal::Title);
    EXPECT_EQ(ClassifierImport::read({kTitle, "text only", ""}).refusal, ClassifierImport::Refusal::Empty);
    // The title of a UTF-8 file read as Windows-1251 does not match.
    EXPECT_EQ(ClassifierImport::read({Win1251::decode(kTitle.toUtf8()), "1 A"}).refusal, ClassifierImport::Refusal::Title);
}

TEST(ClassifierFile, CodedLinesCommentsDuplicatesAndBadCodes)
{
    // The list mixes good entries with near misses. "A1 Letter first" and "12345", which has no
    // name, are passed over without counting as bad codes. "(* loose *)" follows the bad code 0.1,
    // and its text must not end up on the entry kept before it.
    const ClassifierImport::Plan p = ClassifierImport::read({
        kTitle,
        "1 Food; drinks",
        "* Комментарий",
        QStringLiteral("(* first\x03second *)"),
        "1.1 Bread",
        "1.1. Rolls",
        "2.5 Orphan  with blanks",
        "* Комментарий ",
        "(* not a comment *)",
        "A1 Letter first",
        "",
        "12345",
        "1a Mixed",
        "1..2 Gap",
        "0.1 Zero",
        "* Комментарий",
        "(* loose *)",
        "3 No closing",
        "* Комментарий",
        "(* never closed",
        "4 Last",
        "* Комментарий",
    });
    ASSERT_EQ(p.refusal, ClassifierImport::Refusal::None);
    EXPECT_EQ(p.name, "Goods");
    // The title is not counted; the empty line and the comment lines are.
    EXPECT_EQ(p.linesRead, 21);
    ASSERT_EQ(p.entries.size(), 5u);
    const auto e = [&](int i) { return p.entries[size_t(i)]; };
    // Codes are stored with a closing dot, which is why "1.1" and "1.1." collide; the first one
    // stays, with its name Bread.
    EXPECT_EQ(e(0).code, "1.");
    EXPECT_EQ(e(0).path, "00001.");
    EXPECT_EQ(e(0).name, "Food; drinks") << "a ';' in a name loses nothing";
    // The \x03 character in a comment line stands for a line break and is turned into CR LF.
    EXPECT_EQ(e(0).comment, "first\r\nsecond");
    EXPECT_EQ(e(1).path, "00001.00001.");
    EXPECT_EQ(e(1).name, "Bread");
    // An entry is kept even when its parent code, here 2, is not in the file.
    EXPECT_EQ(e(2).path, "00002.00005.");
    EXPECT_EQ(e(2).name, "Orphan  with blanks");
    EXPECT_TRUE(e(2).comment.isEmpty()) << "a marker with a trailing blank is no marker";
    EXPECT_EQ(e(3).code, "3.");
    EXPECT_TRUE(e(3).comment.isEmpty()) << "a comment line without its end";
    EXPECT_EQ(e(4).name, "Last");
    EXPECT_TRUE(e(4).comment.isEmpty()) << "a marker on the last line";
    EXPECT_EQ(p.duplicates, 1) << "1.1. repeats 1.1";
    EXPECT_EQ(p.badCodes, 3) << "1a, 1..2 and 0.1";
}

TEST(ImportIdsTest, RepeatedIdsMoveToTheNextFreeHundredth)
{
    QSet<QString> taken;
    EXPECT_EQ(ImportIds::unique("20061215223059990001", taken), "20061215223059990001");
    // The last four digits stay as they are and the number in front of them goes up by one:
    // ...5999 becomes ...6000. It is a plain count with no carry into minutes, so seconds can read
    // 60. The third call finds that one taken too and moves on to ...6001.
    EXPECT_EQ(ImportIds::unique("20061215223059990001", taken), "20061215223060000001");
    EXPECT_EQ(ImportIds::unique("20061215223059990001", taken), "20061215223060010001");
    // Another ending makes another id, so this one is still free and comes back unchanged.
    EXPECT_EQ(ImportIds::unique("20061215223059990002", taken), "20061215223059990002");
    EXPECT_EQ(ImportIds::unique("ID1", taken), "ID1");
    // Each call adds the id it returns to the set; without that the repeats above would not be
    // noticed.
    EXPECT_EQ(taken.size(), 5);
}

} // namespace
