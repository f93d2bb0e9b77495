// The expression editor's items without a window: the split of stored texts, the rows with their descriptions,
// edit states and order errors read with the program's English lines, the items made from the builder's choices,
// and the row commands.
#include "QtPrint.h"
#include "QueryItems.h"
#include "Win1251.h"

#include <gtest/gtest.h>

using namespace QueryItems;

namespace {

const QStringList &english()
{
    static const QStringList lines = [] {
        QStringList l;
        Win1251::readLines(QStringLiteral(VANTREL_BIN_DIR "/vantrel.eng"), l);
        return l;
    }();
    return lines;
}

QString L(int n) { return english().value(n); }

QStringList split(const QString &text)
{
    QStringList rows;
    for (const QString &r : rowsOf(splitQuery(text)))
        rows << r.trimmed();
    return rows;
}

const QString kExec = "20020707232105570001", kDone = "20020707232106980002";
const QString kF1 = "20020714175428900101", kF2 = "20020714175428900102";

TContext context(int objgr = 0)
{
    TContext c;
    for (int n : variableLineNumbers(objgr))
        c.variables << L(n);
    for (int n = kJoinFirst; n < kJoinFirst + 5; ++n)
        c.joins << L(n);
    c.lang = [](int n) { return L(n); };
    c.showJoinNames = true;
    c.catalogs[1] = {{"Project", "20051101000100000001", 7}};
    c.catalogs[4] = {{"Execution", kExec, 3}, {"Done", kDone, 4}};
    c.folders = {{"Alpha", kF1 + "00001.00002.00001."}, {"Beta", kF2 + "00001.00002.00001.00001."}};
    c.execution = kExec;
    c.done = kDone;
    return c;
}

} // namespace

TEST(QueryItemsSplit, ItemsOfStoredTexts)
{
    struct Case {
        const char *text;
        QStringList rows;
    };
    const Case cases[] = {
        // The built-in filter of today's tasks.
        {"tskstatusid=stExecution AND (tskpdateb IS NULL OR tskpdateb<=dateCurrent) AND (tskpdatee IS NULL OR "
         "tskpdatee>=dateCurrent)",
         {"tskstatusid=stExecution", "AND", "(", "tskpdateb IS NULL", "OR", "tskpdateb<=dateCurrent", ")", "AND", "(",
          "tskpdatee IS NULL", "OR", "tskpdatee>=dateCurrent", ")"}},
        // Keywords in any letter case become the upper-case rows; none at the very start of the text.
        {"tskname='a' and tsklevel=1 or not tskhaschildren=0 and tskpdateb is not null",
         {"tskname='a'", "AND", "tsklevel=1", "OR", "NOT", "tskhaschildren=0", "AND", "tskpdateb IS NOT NULL"}},
        {"and tskname='a'", {"and tskname='a'"}},
        // Words that begin with and, or, not are no keywords, in columns and in bare values alike.
        {"order_no=1 AND notes=2 OR orbit>3 AND android<4 AND island IS NULL",
         {"order_no=1", "AND", "notes=2", "OR", "orbit>3", "AND", "android<4", "AND", "island IS NULL"}},
        // "IS NOT NULLABLE" is no "IS NOT NULL": only its NOT is a keyword.
        {"x=1 AND nothing=2 AND ornament IS NOT NULLABLE",
         {"x=1", "AND", "nothing=2", "AND", "ornament IS", "NOT", "NULLABLE"}},
        // Quoted values stay whole, keywords and brackets inside them included; an escaped quote does not close.
        {"tskname='a and (b) or not c' AND tskcomment like '%is null%'",
         {"tskname='a and (b) or not c'", "AND", "tskcomment like '%is null%'"}},
        {"tskname='it\\'s and' AND tskname='O''Brien or'", {"tskname='it\\'s and'", "AND", "tskname='O''Brien or'"}},
        {"tskname='abc AND x=1", {"tskname='abc AND x=1"}},
        // Nested and unbalanced brackets each stand on a line; blanks and line breaks before items are skipped.
        {"((a=1 OR b=2) AND c=3)", {"(", "(", "a=1", "OR", "b=2", ")", "AND", "c=3", ")"}},
        {"(a=1 OR (b=2)", {"(", "a=1", "OR", "(", "b=2", ")"}},
        {"  tskname='x'\r\nAND\ntsklevel=1  ", {"tskname='x'", "AND", "tsklevel=1"}},
        {"(tskname='a')AND(NOT tsklevel=1)", {"(", "tskname='a'", ")", "AND", "(", "NOT", "tsklevel=1", ")"}},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(split(text), c.rows) << c.text;
        // The stored form of the items splits into the same items again.
        EXPECT_EQ(split(stored(splitQuery(text))), c.rows) << c.text;
    }
}

TEST(QueryItemsRows, DescriptionsAndEditStates)
{
    ASSERT_FALSE(L(968).isEmpty()) << "the English language file is missing";
    struct Case {
        const char *item;
        const char *caption;
        const char *state; // nullptr: no variable matched (kind 0)
    };
    const Case cases[] = {
        {"tskname='abc'", "Name='abc' (Equal)", "0-string-0-abc"},
        {"tskname='O\\'Brien-x'", "Name='O'Brien-x' (Equal)", "0-string-0-O'Brien-x"},
        {"tskname like '%abc%'", "Name='abc' (Contains)", "0-string-2-abc"},
        {"tskname like 'abc%'", "Name='abc' (Begins with)", "0-string-1-abc"},
        {"tskname LIKE '%abc'", "Name='abc' (Ends with)", "0-string-3-abc"},
        {"tskstatusid=stExecution", "Status='Execution'", "11-type-0-0"},
        {"tskstatusid<>'20020707232106980002'", "Status<>'Done'", "11-type-1-1"},
        {"tskstatusid='19990101000000000000'", "Status=", "11-type-0"},
        {"tft.typeiconc=7", "Folder type='Project'", "8-type-0-0"},
        {"tskpdateb<=dateCurrent", "Start date (plan)<='Today'", "14-date-5-0"},
        {"tskpdatee>'2026-12-15'", "Finish date (plan)>'15.12.2026'", "16-date-6-4-15.12.2026"},
        {"tskpdateb IS NULL", "Start date (plan) (Not set)", "14-date-0"},
        {"tskpdateb IS NOT NULL", "Start date (plan) (Set)", "14-date-1"},
        {"tskptimeb>='093000'", "Start time (plan)>='09:30'", "15-time-4-1-09:30"},
        {"tskptimeb<CURTIME()", "Start time (plan)<'Current time'", "15-time-7-0"},
        {"tsktfpath like '00001.00002.00001.%'", "Folder='Alpha' (In the folder or below)", "6-fpath-1-0"},
        {"tsktfpath='00001.00002.00001.00001.'", "Folder='Beta' (In the folder)", "6-fpath-0-1"},
        {"ttsk.tfid<>'20020714175428900102'", "Folder (this one only)<>'Beta'", "7-tfid-1-1"},
        {"ttsk.tfid='20020714175428909999'", "Folder (this one only)='20020714175428909999'", "7-tfid-0"},
        {"tsklevel>=2", "Level>=2", "26-integer-2-2"},
        {"tskpcost<12.5", "Cost (plan)<12.5", "24-double-5-12.5"},
        {"LastLevelTasks", "Objects without sub-objects", "33-"},
        {"CurrentUserAndSubusersTaskOnly", "Objects of me and my subordinates", "36-"},
        // A left-hand side is a variable only when it is the variable's whole column.
        {"name='x'", "name='x'", nullptr},
        {"tsk=1 AND", "tsk=1 AND", nullptr},
        {"tskname like '%a=b%'", "Name='a=b' (Contains)", "0-string-2-a=b"},
    };
    const TContext c = context();
    for (const Case &k : cases) {
        const TList list = describe(QString::fromUtf8(k.item), c);
        ASSERT_EQ(list.rows.size(), 1) << k.item;
        const TRow &r = list.rows[0];
        EXPECT_EQ(r.caption, QString::fromUtf8(k.caption)) << k.item;
        EXPECT_EQ(r.kind, k.state ? TRowKind::Expression : TRowKind::Unknown) << k.item;
        EXPECT_EQ(r.state, k.state ? QString::fromUtf8(k.state) : QString()) << k.item;
    }
    // Join rows: the operator's caption while the names are shown, a blank otherwise; no image for kind 0.
    TContext hidden = c;
    hidden.showJoinNames = false;
    EXPECT_EQ(describe("or", c).rows[0].caption, "Or");
    EXPECT_EQ(describe("or", c).rows[0].state, "1");
    EXPECT_EQ(describe("or", hidden).rows[0].caption, " ");
    EXPECT_EQ(describe("x=1", c).rows[0].kind, TRowKind::Unknown);
    // Another group's lines: the contacts' captions, the same columns.
    EXPECT_EQ(describe("tskfdateb IS NULL", context(1)).rows[0].caption, "Birthday (Not set)");
}

TEST(QueryItemsRows, OrderErrorsAndIndents)
{
    const TContext c = context();
    auto row = [](int n, int line) { return "Row: " + QString::number(n) + ", " + L(line); };
    auto brackets = [](int open, int close) {
        return L(kBracketCount) + QString(" (%1<>%2)").arg(open).arg(close);
    };
    struct Case {
        const char *items;
        QStringList errors;
    };
    const Case cases[] = {
        {"tskname='a'\nAND\n(\ntsklevel=1\nOR\nNOT\ntsklevel=2\n)", {}},
        {"AND\ntskname='a'", {row(1, 1196)}},
        {"tskname='a'\ntsklevel=1", {row(2, 1194)}},
        {"(\ntskname='a'\n)\ntsklevel=1", {row(4, 1195)}},
        {"tskname='a'\nAND\nOR\ntsklevel=1", {row(3, 1197)}},
        {"(\ntskname='a'\nAND\n)", {row(4, 1198)}},
        {"NOT\nAND\ntsklevel=1", {row(2, 1199)}},
        {"(\nNOT\n)", {row(3, 1200)}},
        {"(\nOR\ntsklevel=1\n)", {row(2, 1201)}},
        {"tskname='a'\nAND\n(\n)", {row(4, 1202)}},
        {"(\ntskname='a'\n)\nNOT\ntsklevel=1", {row(4, 1203)}},
        {"(\ntskname='a'\n)\n(\ntsklevel=1\n)", {row(4, 1204)}},
        // An error row still counts as the row before the next one; the bracket count is one error at the end.
        {"AND\nOR\n(\n(\n(\ntskname='a'\n)\n)", {row(1, 1196), row(2, 1197), brackets(3, 2)}},
        // A row that matches nothing takes no part in the checks; a list may end with a join operator.
        {"tskname='a'\nfoo=1\nAND\ntsklevel=1\nAND", {}},
    };
    for (const Case &k : cases)
        EXPECT_EQ(describe(QString::fromUtf8(k.items), c).errors, k.errors) << k.items;

    const TList built = describe(splitQuery("tskstatusid=stExecution AND (tskpdateb IS NULL OR tskpdateb<=dateCurrent)"), c);
    QList<int> indents;
    for (const TRow &r : built.rows)
        indents << r.indent;
    EXPECT_EQ(indents, (QList<int>{0, 0, 0, 1, 1, 1, 0}));
    EXPECT_TRUE(built.errors.isEmpty());
    EXPECT_TRUE(describe("  ", c).empty);
}

TEST(QueryItemsChoices, ItemsOfTheBuilderAndTheirStatesBack)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    auto choice = [](const char *variable, int op, const QString &templ) {
        TChoice c;
        c.variableData = QString::fromUtf8(variable);
        c.hasOperator = op >= 0;
        c.operatorIndex = op;
        c.templ = templ;
        return c;
    };
    auto tmpl = [](int line) { return fields(L(line)).rest; };
    struct Case {
        TChoice c;
        const char *item;
    };
    TChoice text = choice("tskname|string", 2, tmpl(1005));
    text.editText = "it's 50%";
    TChoice emptyText = choice("tskname|string", 0, tmpl(1003));
    TChoice level = choice("tsklevel|integer", 0, tmpl(1012));
    level.editText = "two";
    TChoice cost = choice("tskpcost|double", 2, tmpl(1014));
    cost.editText = "12,5";
    TChoice pointCost = cost;
    pointCost.editText = "1.250";
    TChoice status = choice("tskstatusid|type|4", 1, tmpl(1013));
    status.valueIndex = 1;
    status.valueData = kDone;
    TChoice folderType = choice("tft.typeiconc|type|1", 0, tmpl(1012));
    folderType.valueIndex = 0;
    folderType.valueData = "20051101000100000001";
    folderType.valueImage = 7;
    TChoice noEntry = status;
    noEntry.valueIndex = -1;
    TChoice timeNotSet = choice("tskptimeb|time", 0, tmpl(1018));
    TChoice timePicked = choice("tskptimeb|time", 4, tmpl(1014));
    timePicked.valueIndex = 1;
    timePicked.time = QTime(9, 30);
    TChoice timeNow = choice("tskptimeb|time", 7, tmpl(1017));
    timeNow.valueIndex = 0;
    timeNow.valueData = fields(L(1020)).rest;
    TChoice timeNoValue = timePicked;
    timeNoValue.valueIndex = -1;
    TChoice datePicked = choice("tskpdatee|date", 7, tmpl(1017));
    datePicked.valueIndex = 4;
    datePicked.date = QDate(2026, 12, 15);
    TChoice dateToken = choice("tskpdateb|date", 2, tmpl(1012));
    dateToken.valueIndex = 1;
    dateToken.valueData = "dateTomorrow";
    TChoice below = choice("tsktfpath|fpath", 1, tmpl(1030));
    below.folderId = kF1;
    below.folderPath = "00001.00002.00001.";
    TChoice noFolder = choice("ttsk.tfid|tfid", 0, tmpl(1031));
    TChoice alone = choice("LastLevelTasks|variable", -1, QString());
    TChoice noOperator = choice("tskname|string", -1, QString());
    const Case cases[] = {
        {text, "tskname like '%it\\'s 50%%'"},
        {emptyText, ""},
        {level, "tsklevel=0"},
        {cost, "tskpcost>=12.5"},
        {pointCost, "tskpcost>=0"}, // a point is no decimal sign here, nor a group separator
        {status, "tskstatusid<>'20020707232106980002'"},
        {folderType, "tft.typeiconc=7"},
        {noEntry, ""},
        {timeNotSet, "tskptimeb IS NULL"},
        {timePicked, "tskptimeb>='093000'"},
        {timeNow, "tskptimeb<CURTIME()"},
        {timeNoValue, ""},
        {datePicked, "tskpdatee<'2026-12-15'"},
        {dateToken, "tskpdateb=dateTomorrow"},
        {below, "tsktfpath like '00001.00002.00001.%'"},
        {noFolder, ""},
        {alone, "LastLevelTasks"},
        {noOperator, ""},
    };
    for (const Case &k : cases)
        EXPECT_EQ(makeExpression(k.c, german), QString::fromUtf8(k.item)) << k.item;

    // What the builder wrote reads back as the choices it came from.
    const TContext c = context();
    EXPECT_EQ(describe(makeExpression(text, german), c).rows[0].state, "0-string-2-it's 50%");
    EXPECT_EQ(describe(makeExpression(timePicked, german), c).rows[0].state, "15-time-4-1-09:30");
    EXPECT_EQ(describe(makeExpression(datePicked, german), c).rows[0].state, "16-date-7-4-15.12.2026");
    EXPECT_EQ(describe(makeExpression(below, german), c).rows[0].state, "6-fpath-1-0");
    const TState s = parseState("0-string-2-a-b-c");
    EXPECT_EQ(s.variable, 0);
    EXPECT_EQ(s.type, "string");
    EXPECT_EQ(s.op, 2);
    EXPECT_EQ(s.rest, "a-b-c");
    // One pass: a value holding the placeholders stays as typed.
    EXPECT_EQ(fillTemplate("%v='%s'", "tskname", "%v%s"), "tskname='%v%s'");
}

TEST(QueryItemsCommands, InsertDeleteAndMove)
{
    int row = -2;
    EXPECT_EQ(insertRow("", -1, "a=1", false, row), "a=1");
    EXPECT_EQ(row, 0);
    EXPECT_EQ(insertRow("a=1\nAND\n", -1, "b=2", false, row), "a=1\nAND\nb=2");
    EXPECT_EQ(row, 2);
    EXPECT_EQ(insertRow("a=1\nAND\nb=2", 1, "NOT", false, row), "a=1\nAND\nNOT\nb=2");
    EXPECT_EQ(row, 2);
    EXPECT_EQ(insertRow("a=1\nAND\nb=2", 1, "OR", true, row), "a=1\nOR\nb=2");
    EXPECT_EQ(row, 1);
    EXPECT_EQ(deleteRow("a=1\nAND\nb=2", 2, row), "a=1\nAND");
    EXPECT_EQ(row, 1);
    EXPECT_EQ(deleteRow("a=1", 0, row), "");
    EXPECT_EQ(row, -1);
    EXPECT_EQ(moveRow("a=1\nAND\nb=2", 0, -1, row), "a=1\nAND\nb=2");
    EXPECT_EQ(row, 0);
    EXPECT_EQ(moveRow("a=1\nAND\nb=2", 2, 1, row), "a=1\nAND\nb=2");
    EXPECT_EQ(row, 2);
    EXPECT_EQ(moveRow("a=1\nAND\nb=2", 2, -1, row), "a=1\nb=2\nAND");
    EXPECT_EQ(row, 1);
}
