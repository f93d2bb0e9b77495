// The core of the navigation aids: the folder history, the quick-folder file and the text search expressions.
#include "FolderHistory.h"
#include "ProgramDir.h"
#include "QuickFolders.h"
#include "QuickSearch.h"
#include "TextSearch.h"
#include "Win1251.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A history of its own, as the main window keeps it.
struct History {
    // The empty braces zero the group array; without them the groups of unused entries would be
    // indeterminate.
    FolderHistory::TGroups gr{};
    FolderHistory::TTexts tfid, caption;
    // The position is one-based: 0 stands for an empty history, and entry pos lies at index pos -
    // 1 of the arrays. After four visits pos is 4 and the entry shown is at index 3.
    int count = 0, pos = 0;
    // recordVisit works on this object through the bundle: the tests read the new count and pos
    // straight from the fields here. The bundle is therefore made anew for each call and must not
    // outlive the object.
    FolderHistory::THistory ref() { return {gr, tfid, caption, count, pos}; }
    // The caption is the id with a "c" in front, so a caption that has drifted away from its id
    // shows up at once: "D" is kept with "cD". The result says whether an entry was added.
    bool visit(int g, const QString &id) { return FolderHistory::recordVisit(ref(), g, id, QString("c") + id); }
    // Oldest entry first, as group:id. The loop stops at count, so whatever lies in the arrays
    // beyond it has no influence on a comparison.
    QStringList ids() const
    {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << QString::number(gr[size_t(i)]) + ":" + tfid[size_t(i)];
        return out;
    }
};

// Twenty digits: sixteen fixed ones and n padded with zeros to four, so id(7) is
// 20050101000000000007. Above 9999 the id would grow past twenty digits and the parser of the
// quick-folder file would refuse it.
QString id(int n) { return QString("2005010100000000%1").arg(n, 4, 10, QChar('0')); }

} // namespace

TEST(FolderHistoryCore, VisitsAppendDropTheOldestAndMoveThePosition)
{
    History h;
    // A, B, C; back twice (a history move records nothing, only moves the position); then D.
    EXPECT_TRUE(h.visit(0, "A"));
    EXPECT_TRUE(h.visit(0, "B"));
    EXPECT_TRUE(h.visit(0, "C"));
    // Set by hand in place of two back moves, from entry 3 to entry 1. The visit to D has to go
    // after C and must not cut off B and C.
    h.pos = 1;
    EXPECT_TRUE(h.visit(0, "D"));
    EXPECT_EQ(h.ids(), (QStringList{"0:A", "0:B", "0:C", "0:D"}));
    EXPECT_EQ(h.pos, 4);
    // The lists hold one-based entry numbers, the nearest first: from position 4 they run 3, 2, 1.
    EXPECT_EQ(FolderHistory::backEntries(h.pos), (QList<int>{3, 2, 1}));
    EXPECT_TRUE(FolderHistory::forwardEntries(h.pos, h.count).isEmpty());
    EXPECT_EQ(h.caption[3], "cD");

    // The same folder again adds nothing; the same id in another group is another folder.
    EXPECT_FALSE(h.visit(0, "D"));
    EXPECT_TRUE(h.visit(1, "D"));
    EXPECT_EQ(h.count, 5);

    // Back to entry 2, then the folder of the last entry chosen in the tree: no entry, and the position is the
    // last entry again, the folder shown.
    h.pos = 2;
    // The false result means only that no entry was added. The position has still moved, from 2 to
    // 5, so a caller has to refresh its menus in this case too.
    EXPECT_FALSE(h.visit(1, "D"));
    EXPECT_EQ(h.pos, 5);

    // The 21st entry drops the oldest; the count and position stay at 20.
    History full;
    // The groups vary with i so that the three arrays are seen to shift together. After 21 visits
    // id(1) is gone, id(2) is at index 0, and index 19 holds id(21) with group 21 % 5 = 1.
    for (int i = 1; i <= 21; ++i)
        full.visit(i % 5, id(i));
    EXPECT_EQ(full.count, 20);
    EXPECT_EQ(full.pos, 20);
    EXPECT_EQ(full.tfid[0], id(2));
    EXPECT_EQ(full.tfid[19], id(21));
    EXPECT_EQ(full.caption[0], "c" + id(2));
    EXPECT_EQ(full.gr[19], 21 % 5);
}

// Back runs from pos - 1 down to 1 and forward from pos + 1 up to count, so the entry shown is in
// neither list: position 2 of 3 gives back 1 and forward 3. Position 0, the empty history, gives
// two empty lists.
TEST(FolderHistoryCore, MenusOfferTheEntriesAroundThePosition)
{
    struct Case {
        int pos, count;
        QList<int> back, forward;
    } cases[] = {
        {0, 0, {}, {}},
        {1, 1, {}, {}},
        {1, 3, {}, {2, 3}},
        {2, 3, {1}, {3}},
        {3, 3, {2, 1}, {}},
        {20, 20, {19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FolderHistory::backEntries(c.pos), c.back) << c.pos << "/" << c.count;
        EXPECT_EQ(FolderHistory::forwardEntries(c.pos, c.count), c.forward) << c.pos << "/" << c.count;
    }
}

// A line is one group digit, twenty digits of id and the rest as caption, which may be missing.
// When one part is bad the whole slot falls back to group 9 and the empty id; no half-read slot
// gets through.
TEST(QuickFoldersCore, LinesOfTheFileAndTheirDamage)
{
    const QString good = id(7);
    struct Case {
        QString line;
        int group;
        QString tfid, caption;
        // Needed beside the group, because a slot that was saved empty also reads as group 9 but
        // is no damage.
        bool damaged;
    } cases[] = {
        {"1" + good + "Contacts :: Clients", 1, good, "Contacts :: Clients", false},
        {"4" + good, 4, good, "", false},
        {"9" + QuickFolders::kEmptyID + "old caption", 9, QuickFolders::kEmptyID, "(empty)", false},
        {"", 9, QuickFolders::kEmptyID, "(empty)", true},
        {"X" + good + "caption", 9, QuickFolders::kEmptyID, "(empty)", true},
        {"7" + good + "caption", 9, QuickFolders::kEmptyID, "(empty)", true},
        {"0" + good.left(12), 9, QuickFolders::kEmptyID, "(empty)", true},
        // Ids reach a statement later: anything but twenty digits is refused here.
        {"0200501010000000'or'x", 9, QuickFolders::kEmptyID, "(empty)", true},
        {"0ABCDEFGHIJ0123456789caption", 9, QuickFolders::kEmptyID, "(empty)", true},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so that a flag set by one line cannot pass for the result of the
        // next.
        bool damaged = false;
        const QuickFolders::TSlot s = QuickFolders::parseLine(c.line, "(empty)", &damaged);
        EXPECT_EQ(s.group, c.group) << c.line.toStdString();
        EXPECT_EQ(s.tfid, c.tfid) << c.line.toStdString();
        // An empty slot takes its caption from the argument and not from the line: "old caption"
        // in the third case becomes "(empty)".
        EXPECT_EQ(s.caption, c.caption) << c.line.toStdString();
        EXPECT_EQ(damaged, c.damaged) << c.line.toStdString();
    }
}

TEST(QuickFoldersCore, FileRoundTripDamagedFileAndLabels)
{
    const QString path = ProgramDir::file("core_test.sfg");
    // Removed first so that load meets a missing file: it returns false and still leaves each slot
    // in its empty state.
    QFile::remove(path);
    QuickFolders::TSlots quick;
    EXPECT_FALSE(QuickFolders::load(path, "(empty)", quick));
    for (const QuickFolders::TSlot &s : quick)
        EXPECT_TRUE(s.empty());

    quick[0] = {2, id(1), "Objects :: Мои документы"};
    // Written as it is, the line break in this caption would split the slot over two lines of the
    // file. Saving turns the CR LF pair into a single space.
    quick[9] = {0, id(2), "Tasks :: two\r\nlines"};
    ASSERT_TRUE(QuickFolders::save(path, quick));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    // Ten lines ended by CR LF in the 8-bit code page; slot 9 is the tenth line, its caption on one line.
    EXPECT_EQ(bytes.count("\r\n"), 10);
    const QStringList lines = Win1251::splitLines(Win1251::decode(bytes));
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], "2" + id(1) + QString::fromUtf8("Objects :: Мои документы"));
    EXPECT_EQ(lines[1], "9" + QuickFolders::kEmptyID + "(empty)");
    EXPECT_EQ(lines[9], "0" + id(2) + "Tasks :: two lines");

    QuickFolders::TSlots back;
    ASSERT_TRUE(QuickFolders::load(path, "(empty)", back));
    EXPECT_EQ(back[0].caption, QString::fromUtf8("Objects :: Мои документы"));
    EXPECT_EQ(back[9].group, 0);
    EXPECT_TRUE(back[5].empty());
    EXPECT_EQ(back[5].caption, "(empty)");

    // A damaged file: short, garbage and over-long; only the first ten lines count.
    QStringList damagedFile{"3" + id(3) + "Org", "garbage", "5" + id(4) + "five"};
    // Three lines and nine more make twelve, two too many. The tenth line is the one added with i
    // = 6, which is why slot 9 must hold id(16).
    for (int i = 0; i < 9; ++i)
        damagedFile << "1" + id(10 + i) + "c";
    ASSERT_TRUE(Win1251::writeLines(path, damagedFile));
    QList<int> damaged;
    ASSERT_TRUE(QuickFolders::load(path, "(empty)", back, &damaged));
    EXPECT_EQ(damaged, (QList<int>{2, 3}));
    EXPECT_EQ(back[0].group, 3);
    EXPECT_TRUE(back[1].empty());
    EXPECT_TRUE(back[2].empty());
    EXPECT_EQ(back[9].tfid, id(16));
    QFile::remove(path);

    // Slots follow the digit keys 1 to 9 and then 0: slot k is labelled (k + 1) % 10, so slot 9
    // gets 0. slotOfDigit is the way back, and gives -1 for a number that is no digit.
    EXPECT_EQ(QuickFolders::label(0, "A"), "1 A");
    EXPECT_EQ(QuickFolders::label(8, "A"), "9 A");
    EXPECT_EQ(QuickFolders::label(9, "A"), "0 A");
    EXPECT_EQ(QuickFolders::slotOfDigit(1), 0);
    EXPECT_EQ(QuickFolders::slotOfDigit(9), 8);
    EXPECT_EQ(QuickFolders::slotOfDigit(0), 9);
    EXPECT_EQ(QuickFolders::slotOfDigit(10), -1);
}

// ---- text search expressions ----

namespace {
// An empty condition without faults means that there is nothing to search for; an empty condition
// with faults means that the expression was refused.
struct Expr {
    const char *expression;
    const char *condition;
    QList<int> faults;
};
// Runs a table against one setting of the masks, the % added before and after a term. The
// expression goes into the failure message because the cases share these two checks.
void expectAll(const QList<Expr> &cases, bool maskStart, bool maskEnd)
{
    for (const Expr &c : cases) {
        const TextSearch::TWhere w =
            TextSearch::makeWhere(QString::fromUtf8(c.expression), "tskname", maskStart, maskEnd);
        EXPECT_EQ(w.condition, QString::fromUtf8(c.condition)) << c.expression;
        EXPECT_EQ(w.faults, c.faults) << c.expression;
    }
}
} // namespace

// Blanks next to an operator belong to the term, so "a & b" searches for 'a ' and ' b', while
// blanks alone are no expression. A typed % at the end is not doubled by the mask, and _ stays a
// wildcard. The result is wrapped in parentheses, so an "or" inside it cannot break loose when it
// is joined to other conditions.
TEST(TextSearchCore, ExpressionsWithTheDefaultMasks)
{
    expectAll({
                  {"", "", {}},
                  {"   ", "", {}},
                  {"abc", "(tskname like 'abc%')", {}},
                  {"abc%", "(tskname like 'abc%')", {}},
                  {"a&b", "(tskname like 'a%' and tskname like 'b%')", {}},
                  {"a & b", "(tskname like 'a %' and tskname like ' b%')", {}},
                  {"~a", "(tskname not like 'a%')", {}},
                  {"a|~b", "(tskname like 'a%' or tskname not like 'b%')", {}},
                  {"(a|b)&~(c)", "", {192}},
                  {"(a|b)&c", "((tskname like 'a%' or tskname like 'b%') and tskname like 'c%')", {}},
                  {"a_b", "(tskname like 'a_b%')", {}},
                  {"Жук", "(tskname like 'Жук%')", {}},
              },
              false, true);
}

// A mask adds % only where the term does not have it already: "%abc" stays '%abc%'. A % typed by
// the user remains even where the mask is off, as in "ab%" with the end mask off.
TEST(TextSearchCore, MasksAtTheStartAndEnd)
{
    expectAll({{"abc", "(tskname like '%abc%')", {}}, {"%abc", "(tskname like '%abc%')", {}}}, true, true);
    expectAll({{"abc", "(tskname like '%abc')", {}}, {"ab%", "(tskname like '%ab%')", {}}}, true, false);
    expectAll({{"abc", "(tskname like 'abc')", {}}}, false, false);
}

// Checking goes on after a first fault, and the numbers are expected in ascending order. They add
// up: "(" has the 187 of "(a" together with the 188 and 194 of "()".
TEST(TextSearchCore, SyntaxFaultsGiveNoConditionAndTheirLines)
{
    expectAll({
                  {"(a", "", {187}},
                  {"a))", "", {187}},
                  {"a&&b", "", {189}},
                  {"a||b", "", {190}},
                  {"&a", "", {189}},
                  {"a~b", "", {191}},
                  {"~(a)", "", {192}},
                  {"a(b)", "", {192}},
                  {"(a)b", "", {193}},
                  // Ending in an operator: 188 and then 194, so the pane keeps 194.
                  {"a&", "", {188, 194}},
                  {"a|", "", {188, 194}},
                  {"a~", "", {188, 191, 194}},
                  {"()", "", {188, 194}},
                  {"(", "", {187, 188, 194}},
                  {"&", "", {188, 189, 194}},
                  {"(a&)b", "", {188, 193, 194}},
              },
              false, true);
}

// The expected texts are C++ literals themselves, so their backslashes count half: the single
// backslash of C:\dir ends up as four in the statement.
TEST(TextSearchCore, TermsAreEscapedForTheirLiteral)
{
    struct Case {
        const char *term;
        const char *literal;
    } cases[] = {
        {"O'Brien", "'O\\'Brien%'"},
        {"a' or '1'='1", "'a\\' or \\'1\\'=\\'1%'"},
        // A backslash is doubled for LIKE, then each of the two for the literal.
        {"C:\\dir", "'C:\\\\\\\\dir%'"},
        {"say \"hi\"", "'say \\\"hi\\\"%'"},
        {"50%", "'50%'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextSearch::termLiteral(QString::fromUtf8(c.term), false, true), QString::fromUtf8(c.literal))
            << c.term;
}

TEST(TextSearchCore, IdListsOfSideTables)
{
    // The grouping gives an id once, even if several of its rows in the side table match.
    EXPECT_EQ(TextSearch::idListStatement("task_notes", 2, "(tsknotetext like 'a%')"),
              "select tskid from task_notes where objgr=2 and (tsknotetext like 'a%') group by tskid");
    // No ids give an empty text and not a condition that matches nothing. A caller has to handle
    // that case itself, because an empty text restricts no statement.
    EXPECT_EQ(TextSearch::idList({}), "");
    EXPECT_EQ(TextSearch::idList({id(1), id(2)}), "tskid IN ('" + id(1) + "','" + id(2) + "','-')");
}

TEST(QuickSearchCore, SearchFoldersAndOneLineExpressions)
{
    // The group goes into two places of the id, each time as group + 1: group 3 puts 04 into the
    // fifth and sixth digits and 004 at the end. A group without a results folder gives an empty
    // id.
    EXPECT_EQ(QuickSearch::searchResultsFolderID(0), "20010114175528901001");
    EXPECT_EQ(QuickSearch::searchResultsFolderID(3), "20010414175528901004");
    EXPECT_EQ(QuickSearch::searchResultsFolderID(4), "20010514175528901005");
    EXPECT_EQ(QuickSearch::searchResultsFolderID(101), "");
    // A CR LF pair becomes one space and not two; a lone LF or CR becomes one as well.
    EXPECT_EQ(QuickSearch::oneLine("a = 1\r\nand b = 2\nor c\rx"), "a = 1 and b = 2 or c x");
}
