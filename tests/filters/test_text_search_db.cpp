// Text search conditions run on the embedded server: terms with quotes, backslashes and percent signs stay
// inside their literals and find what they say; the id lists of the side tables.
#include "DbSession.h"
#include "Mainunit.h"
#include "ShellFixture.h"
#include "SqlText.h"
#include "TestEnv.h"
#include "TextSearch.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

const char *const kNames[] = {"O'Brien report", "C:\\dir\\file.txt", "50% done", "500 items", "plain task",
                              "say \"hi\" twice", "Жук и паук"};

QString tskId(int n) { return QString("2006010100000000%1").arg(n, 4, 10, QChar('0')); }

class TextSearchDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        db = ShellFixture::schemaSession();
        for (int i = 0; i < int(std::size(kNames)); ++i)
            ASSERT_TRUE(db->Exec(QString("insert into task_tasks (objgr,tfid,tskid,tskpath,tskname,tskdeleted) values "
                                         "(0,'20020714175428900002',%1,'00001.',%2,0)")
                                     .arg(SqlText::quoted(tskId(i)), SqlText::quoted(QString::fromUtf8(kNames[i])))));
    }
    // The names the condition of the expression finds, in id order; "error" when the statement fails.
    QStringList found(const QString &expression)
    {
        const TextSearch::TWhere w = TextSearch::makeWhere(expression, "tskname", false, true);
        if (w.condition.isEmpty())
            return {"no condition"};
        const int errors = TestEnv::trace().filter("DB Query error").size();
        const QString names = db->QueryString(
            "select group_concat(tskname order by tskid separator '|') from task_tasks where objgr=0 and " +
            w.condition);
        if (TestEnv::trace().filter("DB Query error").size() != errors)
            return {"error"};
        return names.isEmpty() ? QStringList() : names.split('|');
    }
    std::unique_ptr<DbSession> db;
};

} // namespace

TEST_F(TextSearchDbTest, TermsFindTheirOwnTextAndNothingElse)
{
    TestEnv::trace().clear();
    EXPECT_EQ(found("O'Brien"), QStringList{"O'Brien report"});
    EXPECT_EQ(found("C:\\dir\\"), QStringList{"C:\\dir\\file.txt"});
    EXPECT_EQ(found("say \"hi\""), QStringList{"say \"hi\" twice"});
    // The percent sign is LIKE's wildcard, as the search language says.
    EXPECT_EQ(found("50%"), (QStringList{"50% done", "500 items"}));
    EXPECT_EQ(found("Жук"), QStringList{QString::fromUtf8("Жук и паук")});
    // A term that tries to close the literal is just text that matches nothing.
    EXPECT_EQ(found("x' or '1'='1"), QStringList{});
    EXPECT_EQ(found("x' or tskname like '%"), QStringList{});
    EXPECT_EQ(found("x\\' or 1=1 -- "), QStringList{});
    EXPECT_EQ(found("plain|O'B"), (QStringList{"O'Brien report", "plain task"}));
    EXPECT_EQ(found("p&~plain"), QStringList{});
    EXPECT_TRUE(TestEnv::trace().filter("DB Query error").isEmpty()) << TestEnv::trace().join("\n").toStdString();
}

TEST_F(TextSearchDbTest, MainWindowConditionsAndIdListsOfSideTables)
{
    TFormMain w;
    TestEnv::resetBoxes();
    w.Session = std::move(db);
    w.LangStrings = TestEnv::numberedTexts();
    w.CurrentObjectGR = 0;
    w.QuickSearchMaskStart = true;
    w.QuickSearchMaskEnd = true;
    w.ExecSQL("insert into task_notes (objgr,tskid,tsknotetext) values (0,'" + tskId(1) + "','a note about 100% it''s'),"
              "(0,'" + tskId(2) + "','another note'),(1,'" + tskId(3) + "','a note of a contact')");

    EXPECT_EQ(w.MakeTextSearchWhere("note", "tsknotetext"), "(tsknotetext like '%note%')");
    EXPECT_EQ(w.MakeTskIDInList("task_notes", w.MakeTextSearchWhere("note", "tsknotetext")),
              "tskid IN ('" + tskId(1) + "','" + tskId(2) + "','-')");
    EXPECT_EQ(w.MakeTskIDInList("task_notes", w.MakeTextSearchWhere("it's", "tsknotetext")),
              "tskid IN ('" + tskId(1) + "','-')");
    EXPECT_EQ(w.MakeTskIDInList("task_notes", w.MakeTextSearchWhere("nothing like it", "tsknotetext")), "");

    // A pattern with "%" inside its words looks at the first characters of each note: told where a note is longer.
    w.RzStatusPane1->clear();
    EXPECT_EQ(w.MakeTskIDInList("task_notes", w.MakeTextSearchWhere("note%it", "tsknotetext")),
              "tskid IN ('" + tskId(1) + "','-')");
    EXPECT_EQ(w.RzStatusPane1->text(), "");
    w.ExecSQL("insert into task_notes (objgr,tskid,tsknotetext) values (0,'" + tskId(4) + "',repeat('a',400000))");
    EXPECT_EQ(w.MakeTskIDInList("task_notes", w.MakeTextSearchWhere("note%it", "tsknotetext")),
              "tskid IN ('" + tskId(1) + "','-')");
    EXPECT_EQ(w.RzStatusPane1->text(), "L2085");

    // A failing statement gives an empty list and no trace entry.
    TestEnv::trace().clear();
    EXPECT_EQ(w.MakeTskIDInList("task_no_such_table", "(x like 'a%')"), "");
    EXPECT_TRUE(TestEnv::trace().isEmpty()) << TestEnv::trace().join("\n").toStdString();

    // Faults go to the status pane, which keeps the last one.
    w.RzStatusPane1->clear();
    EXPECT_EQ(w.MakeTextSearchWhere("a&", "tskname"), "");
    EXPECT_EQ(w.RzStatusPane1->text(), "L194");
    EXPECT_EQ(w.MakeTextSearchWhere("(a", "tskname"), "");
    EXPECT_EQ(w.RzStatusPane1->text(), "L187");
    w.RzStatusPane1->setText("kept");
    EXPECT_EQ(w.MakeTextSearchWhere("   ", "tskname"), "");
    EXPECT_EQ(w.RzStatusPane1->text(), "kept");
}

// Search texts holding "%1" and friends reach the statement once, in the condition and in the id lists.
TEST_F(TextSearchDbTest, PercentNumbersInTheSearchTextStayAsTyped)
{
    TFormMain w;
    TestEnv::resetBoxes();
    w.Session = std::move(db);
    w.LangStrings = TestEnv::numberedTexts();
    w.CurrentObjectGR = 0;
    w.QuickSearchMaskStart = true;
    w.QuickSearchMaskEnd = true;
    const QStringList texts{"Plan 50%1", "x %4 y", "%9", "%%", "50%", "trail%"};
    for (int i = 0; i < texts.size(); ++i)
        w.ExecSQL(SqlText::sql(u"insert into task_notes (objgr,tskid,tsknotetext) values (0,%1,%2)",
                               {tskId(100 + i), "note " + texts[i] + " end"}));
    TestEnv::trace().clear();
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        const QString where = w.MakeTextSearchWhere(texts[i], "tsknotetext");
        ASSERT_FALSE(where.isEmpty());
        EXPECT_TRUE(w.MakeTskIDInList("task_notes", where).contains(tskId(100 + i)));
    }
    EXPECT_TRUE(TestEnv::trace().filter("DB Query error").isEmpty()) << TestEnv::trace().join("\n").toStdString();
}

// A note is searched in slices, one row each, so that the time limit can stop a search over a long one between
// them: each bounded condition finds what the whole note holds (a word across two slices, the note's end, NULL
// and empty notes, negations), and the one shape it cannot slice looks at the first characters and says how many.
TEST_F(TextSearchDbTest, NotesSearchedInSlicesFindWhatTheWholeNoteHolds)
{
    // "kiwi" from character 349,519 on: across the first two slices of a six-character pattern.
    ASSERT_TRUE(db->Exec("insert into task_notes (objgr,tskid,tsknotetext) values "
                         "(0,'" + tskId(1) + "',concat(repeat('x',349518),'kiwi',repeat('x',650471),'the end')),"
                         "(0,'" + tskId(2) + "',NULL),(0,'" + tskId(3) + "',''),"
                         "(0,'" + tskId(4) + "','a short kiwi note'),(0,'" + tskId(5) + "','Kiwi first, then THE END'),"
                         "(1,'" + tskId(6) + "','kiwi of another group')"));
    struct Case {
        const char *condition;
        bool sliced; // searched slice by slice
    };
    const Case cases[] = {
        {"(tsknotetext like '%kiwi%')", true},
        {"(tsknotetext not like '%kiwi%')", true},
        {"(not tsknotetext like '%kiwi%')", true},
        {"(tsknotetext like '%ki_i%' and tsknotetext not like '%short%')", true},
        {"(tsknotetext like '%the end')", false},
        {"(tsknotetext like 'kiwi%' or tsknotetext = '')", false},
        {"(tsknotetext like '%%')", false},
        {"(tsknotetext like '%x\\\\%%' or tsknotetext like '%\\'%')", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.condition);
        const QString condition = QString::fromUtf8(c.condition);
        EXPECT_EQ(TextSearch::idListStatement("task_notes", 0, condition).contains("substring(tsknotetext"), c.sliced);
        const QStringList whole =
            db->QueryString("select group_concat(tskid order by tskid) from task_notes where objgr=0 and " + condition)
                .split(',', Qt::SkipEmptyParts);
        bool stopped = false;
        int cut = 0;
        EXPECT_EQ(TextSearch::readIdList(*db, "task_notes", 0, condition, &stopped, &cut).toStdString(),
                  TextSearch::idList(whole).toStdString());
        EXPECT_FALSE(stopped);
        EXPECT_EQ(cut, 0);
    }
    EXPECT_EQ(TextSearch::readIdList(*db, "task_notes", 0, "(tsknotetext like '%kiwi%')").toStdString(),
              TextSearch::idList({tskId(1), tskId(4), tskId(5)}).toStdString());
    // "%" inside the words, adjacent literals, an escape clause: the first characters of each note, and the number
    // told where a note is longer.
    for (const char *shape : {"(tsknotetext like '%ki%wi%')", "(tsknotetext like '%ki' 'wi%')",
                              "(tsknotetext not like '%kiwi%' escape '!' and tsknotetext is not null)"}) {
        SCOPED_TRACE(shape);
        const int looked = TextSearch::noteCondition(shape).cut;
        EXPECT_GE(looked, 65535);
        EXPECT_LT(looked, 349522);
        int cut = 0;
        const QStringList found = QString(shape).contains("not like") ? QStringList{tskId(1), tskId(3)}
                                                                      : QStringList{tskId(4), tskId(5)};
        EXPECT_EQ(TextSearch::readIdList(*db, "task_notes", 0, shape, nullptr, &cut).toStdString(),
                  TextSearch::idList(found).toStdString());
        EXPECT_EQ(cut, looked);
    }
    const QString inner = "(tsknotetext like '%ki%wi%')";
    int cut = 0;
    EXPECT_EQ(TextSearch::readIdList(*db, "task_notes", 1, inner, nullptr, &cut).toStdString(),
              TextSearch::idList({tskId(6)}).toStdString());
    EXPECT_EQ(cut, 0);
}
