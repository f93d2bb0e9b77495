// Templates expanded over the ten-task fixture on the embedded server: every tag family, conditions, type
// filters, the objects loop, the linked-data loops and sums, in English and Russian, and every malformed
// construct.
#include "ReportFixture.h"
#include "ReportOutput.h"
#include "ReportText.h"
#include "SqlText.h"
#include "StatementLimit.h"
#include "TestEnv.h"
#include "TskListQuery.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace ReportFixture;

namespace {

struct TRun {
    bool ok = false;
    QStringList lines;
    TReportRefusal refusal;
};

TRun expand(TReportEngine &e, const QStringList &lines, const TReportCapture &c = captureTask1())
{
    TRun r;
    r.ok = e.Expand(lines, c, r.lines, r.refusal);
    return r;
}

QString icon(int n, const QString &alt)
{
    return QStringLiteral("<img src='/img/%1.gif' border=0 width=16 height=16 alt='%2'>").arg(n).arg(alt);
}

const QString kByType = QStringLiteral("[VANTREL_OBJECTS_CURRENT_ATTRIBUTES_BY_TYPE_(");
const QString kSubByType = QStringLiteral("[VANTREL_OBJECTS_CURRENT_SUBOBJECT_ATTRIBUTES_BY_TYPE_(");
const QString kBySum = QStringLiteral("[VANTREL_OBJECTS_CURRENT_ATTRIBUTES_BY_SUM_(");

class ReportEngineTest : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() { s_db = session().release(); }
    static void TearDownTestSuite()
    {
        delete s_db;
        s_db = nullptr;
    }
    void SetUp() override { e = engine(*s_db, GetParam()); }
    QString lang(int line) const { return langLines(GetParam())[line]; }

    static DbSession *s_db;
    std::unique_ptr<TReportEngine> e;
};
DbSession *ReportEngineTest::s_db = nullptr;

} // namespace

// One template line about the captured current object (task 1), in and out.
TEST_P(ReportEngineTest, FieldTagsOfTheCurrentObject)
{
    struct Case {
        QString in, out;
    };
    const Case cases[] = {
        {"plain <b>text</b> & more", "plain <b>text</b> & more"},
        {"<td>[VANTREL_FOLDERS_CURRENT_NAME]</td>", "<td>Plan &amp; &lt;Build&gt;</td>"},
        {"[VANTREL_FOLDERS_CURRENT_PATH]|[VANTREL_FOLDERS_CURRENT_CONTENT]|[VANTREL_FOLDERS_CURRENT_ICON_ID]",
         "1.|folder note|30"},
        {"[VANTREL_FOLDERS_CURRENT_ICON]", icon(30, "1. Plan &amp; &lt;Build&gt;")},
        {"[VANTREL_WORK_PERIOD]", " custom (01.12.2026 - 31.12.2026)"},
        {"[VANTREL_OBJECTS_CURRENT_NAME] [VANTREL_OBJECTS_CURRENT_NAME]",
         "Alpha &lt;b&gt;bold&lt;/b&gt; Alpha &lt;b&gt;bold&lt;/b&gt;"},
        {"[vantrel_objects_current_name][VANTREL_OBJECTS_CURRENT_NOSUCH]",
         "[vantrel_objects_current_name][VANTREL_OBJECTS_CURRENT_NOSUCH]"},
        {"[VANTREL_OBJECTS_CURRENT_FULLNAME]|[VANTREL_OBJECTS_CURRENT_ROOTNAME]|[VANTREL_OBJECTS_CURRENT_LEVEL]",
         "Alpha &lt;b&gt;bold&lt;/b&gt;||1"},
        {"a[VANTREL_OBJECTS_CURRENT_LEVEL_SHIFT_8]b", "ab"},
        {"[VANTREL_OBJECTS_CURRENT_TSKID] [VANTREL_OBJECTS_CURRENT_TSKPATH] [VANTREL_OBJECTS_CURRENT_TFID]",
         task(1) + " 00001. " + kFolder},
        {"[VANTREL_OBJECTS_CURRENT_EXPANDED_ICON]", icon(685, " ")},
        {"[VANTREL_OBJECTS_CURRENT_TYPE_ICON] [VANTREL_OBJECTS_CURRENT_TYPE_NAME]", icon(40, "Task") + " Task"},
        {"[VANTREL_OBJECTS_CURRENT_FOLDER_NAME_NOBR]", "Plan&nbsp;&amp;&nbsp;&lt;Build&gt;"},
        {"[VANTREL_OBJECTS_CURRENT_FOLDER_ICON]", icon(30, "1. Plan &amp; &lt;Build&gt;")},
        {"[VANTREL_OBJECTS_CURRENT_PREVACTION_ICON]", icon(70, "Result :: done well")},
        {"[VANTREL_OBJECTS_CURRENT_NEXTACTION_NAME]: [VANTREL_OBJECTS_CURRENT_NEXTACTION_CONTENT]", "Next: call back"},
        {"[VANTREL_OBJECTS_CURRENT_P_DATETIME_BEGIN]/[VANTREL_OBJECTS_CURRENT_F_DATETIME_END]", "01.12.2026, 09:30/-"},
        {"[VANTREL_OBJECTS_CURRENT_P_COST] [VANTREL_OBJECTS_CURRENT_P_DURATION]", "1234.50 8.00 час"},
        {"[VANTREL_OBJECTS_CURRENT_CONTENT]", "c &amp; d"},
        {"[VANTREL_OBJECTS_CURRENT_DOCUMENT_PLAINTEXT]", ""},
        // The attribute list of task 1: two values of one type, a level-2 type, a type of the additional group.
        {kByType + "Cost)_VALUE]", "10<br>x|y &lt;i&gt;"},
        {kByType + " - Sub)_VALUE]", "sub<br>\nline"},
        {kByType + " - Sub)_LEVEL]/" + kByType + " - Sub)_LEVEL_SHIFT_2]/" + kByType + "Cost)_LEVEL_SHIFT_8]",
         "2/&nbsp;&nbsp;/"},
        {kByType + "Extra|pipe)_ICON] " + kByType + "Extra|pipe)_TYPE]", icon(93, "Extra|pipe") + " Extra|pipe"},
        {"a" + kByType + "Missing)_VALUE]b", "ab"},
        {"a" + kSubByType + "Weight)_VALUE]b", "ab"},
        // Malformed tags stay as they are written.
        {"a" + kByType + "Cost", "a" + kByType + "Cost"},
        {"a" + kByType + "Cost)_VALUE", "a" + kByType + "Cost)_VALUE"},
        {"x " + kBySum + "Cost", "x " + kBySum + "Cost"},
        // Sums: task 1 alone so far; a type without values gives zero.
        {kBySum + "Cost)]", "10.00"},
        {"<b>" + kBySum + "Nothing)]</b>", "<b>0.00</b>"},
        // Whole-text substitutions.
        {"[VANTREL_PAGENAME_3]|[VANTREL_PAGENAME_19]", "Page 3|[VANTREL_PAGENAME_19]"},
        {"[VANTREL_MAINFIELDNAME_12]|[VANTREL_MAINFIELDNAME_13]", "Field 12:|[VANTREL_MAINFIELDNAME_13]"},
        {"<link href='[CSS_FILE]'><img src='[IMAGEBASE_PATH]1.gif'>",
         "<link href='/prog/repstylus/blue.css'><img src='/img/1.gif'>"},
    };
    for (const Case &c : cases) {
        const TRun r = expand(*e, {c.in});
        ASSERT_TRUE(r.ok) << c.in.toStdString();
        EXPECT_EQ(r.lines, QStringList{c.out}) << c.in.toStdString();
    }
}

// The objects loop over the folder: rows in list order, the rows under a collapsed parent left out, the report
// object of each row with its ancestors, dates, durations and the running sum.
TEST_P(ReportEngineTest, ObjectsLoopRows)
{
    const TRun r = expand(*e, {"[VANTREL_OBJECTS_LOOP]",
                              "[VANTREL_OBJECTS_CURRENT_PATH] [VANTREL_OBJECTS_CURRENT_NAME] "
                              "[VANTREL_OBJECTS_CURRENT_EXPANDED_ICON_ID] " + kBySum + "Cost)]",
                              "[/VANTREL_OBJECTS_LOOP]",
                              "after: [VANTREL_OBJECTS_CURRENT_NAME]"});
    ASSERT_TRUE(r.ok) << r.refusal.text.toStdString();
    const QStringList expected = {
        "1. Alpha &lt;b&gt;bold&lt;/b&gt; 684 10.00",
        "1.1. Beta | pipe 685 10.00",
        "1.2. Delta O&#39;Neil 686 30.50",
        "2. Epsilon [VANTREL_OBJECTS_CURRENT_TSKID] 686 30.50",
        "3. Task 6 686 25.50",
        "4. Task 7 686 25.50",
        "5. Task 8 686 25.50",
        "6. Task 9 686 25.50",
        "7. Task 10 686 25.50",
        "after: Task 10",
    };
    EXPECT_EQ(r.lines, expected);

    const TRun d = expand(*e, {"[VANTREL_OBJECTS_LOOP]",
                              "[VANTREL_OBJECTS_CURRENT_FULLNAME]|[VANTREL_OBJECTS_CURRENT_ROOTNAMEWPATH]|"
                              "[VANTREL_OBJECTS_CURRENT_LEVEL_SHIFT_2]|[VANTREL_OBJECTS_CURRENT_FOLDER_PATH]|"
                              "[VANTREL_OBJECTS_CURRENT_P_DATETIME_BEGIN]|[VANTREL_OBJECTS_CURRENT_F_DATETIME_BEGIN]|"
                              "[VANTREL_OBJECTS_CURRENT_STATUS_NAME]|[VANTREL_OBJECTS_CURRENT_P_COST]|"
                              "[VANTREL_OBJECTS_CURRENT_P_DURATION]|[VANTREL_OBJECTS_CURRENT_DOCUMENT_PLAINTEXT]",
                              "[/VANTREL_OBJECTS_LOOP]"});
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.lines.size(), 9);
    EXPECT_EQ(d.lines[0].toStdString(), "Alpha &lt;b&gt;bold&lt;/b&gt;|||1.|01.12.2026, 09:30|-|Open|1234.50|8 1 to 2|");
    EXPECT_EQ(d.lines[2], "Delta O&#39;Neil / Alpha &lt;b&gt;bold&lt;/b&gt;|1. Alpha &lt;b&gt;bold&lt;/b&gt;|"
                          "&nbsp;&nbsp;|1.|-|-|Open|0.00|0 1 to -1|Hello world\r\nsecond &lt;line&gt;");
    EXPECT_EQ(d.lines[4], "Task 6|||1.|-|02.11.2026|Done &#39;ok&#39;|0.00|0 1 to -1|");
}

// Type filters restrict the loop; the type check refuses a current object of another type with both name lists.
TEST_P(ReportEngineTest, TypeFilterLines)
{
    const QStringList body = {"[VANTREL_OBJECTS_LOOP]", "[VANTREL_OBJECTS_CURRENT_NAME]", "[/VANTREL_OBJECTS_LOOP]"};
    TRun r = expand(*e, QStringList{"[VANTREL_REPORT_FILTER_OBJTYPES_(Milestone)] lost", "[VANTREL_REPORT_FILTER_OBJTYPES_(Nope)]"} + body);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.lines, QStringList{"Beta | pipe"});

    // Only unknown names: the list's own filter stays, every task shows.
    r = expand(*e, QStringList{"[VANTREL_REPORT_FILTER_OBJTYPES_(Nope)]"} + body);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.lines.size(), 9);

    r = expand(*e, {"[VANTREL_REPORT_FILTER_OBJTYPES_(Milestone)]", "[VANTREL_REPORT_FILTER_OBJTYPES_(Nope)]",
                    "[VANTREL_REPORT_FILTER_CURRENT_OBJECT_CONTROL_TYPE]", "x"});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.refusal.text, lang(2402) + "'Milestone', 'Nope'" + lang(2403));
    EXPECT_EQ(r.refusal.caption, lang(2404));
    EXPECT_TRUE(r.lines.isEmpty());

    r = expand(*e, {"[VANTREL_REPORT_FILTER_OBJTYPES_(Task)]", "[VANTREL_REPORT_FILTER_CURRENT_OBJECT_CONTROL_TYPE]",
                    "ok"});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.lines, QStringList{"ok"});
}

// A type id from the catalog goes into the loop's condition as a quoted value: one that reads as SQL selects
// nothing, and the type check still finds it.
TEST_P(ReportEngineTest, AHostileTypeIdStaysAValue)
{
    const QString hostile = QStringLiteral("' or ''='");
    ASSERT_TRUE(s_db->Exec(SqlText::sql(u"insert into task_types (objgr,typegroup,typeid,typename,typeiconc,"
                                        u"typedeleted) values (0,2,%1,'Hostile',1,0)",
                                        {hostile})));
    TReportCapture c = captureTask1();
    c.typeID = hostile;
    const TRun r = expand(*e,
                          {"[VANTREL_REPORT_FILTER_OBJTYPES_(Hostile)]",
                           "[VANTREL_REPORT_FILTER_CURRENT_OBJECT_CONTROL_TYPE]", "[VANTREL_OBJECTS_LOOP]",
                           "[VANTREL_OBJECTS_CURRENT_NAME]", "[/VANTREL_OBJECTS_LOOP]"},
                          c);
    ASSERT_TRUE(s_db->Exec("delete from task_types where typename='Hostile'"));
    ASSERT_TRUE(r.ok) << r.refusal.text.toStdString();
    // No row: the body once, with the current object.
    EXPECT_EQ(r.lines, QStringList{"Alpha &lt;b&gt;bold&lt;/b&gt;"});

    // A current type id that reads as two of the filter's ids is neither of them.
    c = captureTask1();
    c.typeID = typeId(0, 2, 1) + "' or tsktypeid='" + typeId(0, 2, 2);
    const TRun t = expand(*e,
                          {"[VANTREL_REPORT_FILTER_OBJTYPES_(Task)]", "[VANTREL_REPORT_FILTER_OBJTYPES_(Milestone)]",
                           "[VANTREL_REPORT_FILTER_CURRENT_OBJECT_CONTROL_TYPE]", "x"},
                          c);
    EXPECT_FALSE(t.ok);
    EXPECT_EQ(t.refusal.caption, lang(2404));
}

// The objects loop reads its rows' ancestors, notes and attributes in a few statements, however many rows it
// has; and the run calls its steps by name, in their order, through the steps it is given.
TEST_P(ReportEngineTest, TheObjectsLoopReadsPerLoopAndCallsItsStepsInOrder)
{
    const QString row = "[VANTREL_OBJECTS_CURRENT_FULLNAME] [VANTREL_OBJECTS_CURRENT_DOCUMENT_PLAINTEXT] " + kBySum +
                        "Cost)]";
    auto statements = [&](const char *open, const char *close) {
        const TRun r = expand(*e, {open, row, close});
        EXPECT_TRUE(r.ok);
        return std::make_pair(e->Statements(), r.lines.size());
    };
    const auto all = statements("[VANTREL_OBJECTS_LOOP]", "[/VANTREL_OBJECTS_LOOP]");
    const auto subtree = statements("[VANTREL_OBJECTS_LOOP_CURRENT]", "[/VANTREL_OBJECTS_LOOP_CURRENT]");
    EXPECT_EQ(all.second, 9);
    EXPECT_EQ(subtree.second, 3);
    EXPECT_EQ(all.first, subtree.first);
    EXPECT_LE(all.first, 8);

    struct Recorder : TReportSteps {
        explicit Recorder(TReportEngine &e) : e(e) {}
        TReportEngine &e;
        QStringList calls;
        void CaptureCurrentValues(const TReportCapture &c) override
        {
            calls << "Capture";
            e.CaptureCurrentValues(c);
        }
        void LoadObjectRow(TMySQLQuery &q) override
        {
            calls << "Row";
            e.LoadObjectRow(q);
        }
        TReportRootNames MakeRootNames(int g, const QString &tfid, const QString &path) override
        {
            calls << "Roots";
            return e.MakeRootNames(g, tfid, path);
        }
        void LoadTskNotesText() override
        {
            calls << "Notes";
            e.LoadTskNotesText();
        }
        void LoadTskAttrList() override
        {
            calls << "Attrs";
            e.LoadTskAttrList();
        }
        void LoadLoopRow(TMySQLQuery &q) override
        {
            calls << "Loop";
            e.LoadLoopRow(q);
        }
        void LoadSubObjectAttrList(int g, const QString &id) override
        {
            calls << "SubAttrs";
            e.LoadSubObjectAttrList(g, id);
        }
        QString SubstituteFieldTags(const QString &line) override
        {
            calls << "Tags";
            return e.SubstituteFieldTags(line);
        }
    } steps(*e);
    e->Steps = &steps;
    const TRun r = expand(*e, {"[VANTREL_OBJECTS_LOOP_OBJECTS]", kSubByType + "Weight)_VALUE]",
                               "[/VANTREL_OBJECTS_LOOP_OBJECTS]", "[VANTREL_OBJECTS_LOOP_CURRENT]",
                               "[VANTREL_OBJECTS_CURRENT_NAME]", "[/VANTREL_OBJECTS_LOOP_CURRENT]"});
    e->Steps = nullptr;
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.lines.value(0), "7kg");
    EXPECT_EQ(steps.calls.join(' '), "Capture Roots Notes Attrs Loop SubAttrs Tags "
                                     "Row Roots Notes Attrs Tags Row Roots Notes Attrs Tags Row Roots Notes Attrs Tags");
}

// Every template the installation brings runs over its group's folder and gives a whole page, every tag replaced.
TEST_P(ReportEngineTest, EveryShippedTemplateMakesAPage)
{
    const QString css = QStringLiteral(VANTREL_BIN_DIR "/repstylus/st.css");
    EXPECT_TRUE(QFileInfo(css).size() > 0);
    const QString names[5] = {"Alpha &lt;b&gt;bold&lt;/b&gt;", "Carl &amp; Co", "Obj | one", "Unit &lt;one&gt;",
                              "Mail 1"};
    for (int g = 0; g < 5; ++g) {
        const QStringList files =
            QDir(QStringLiteral(VANTREL_BIN_DIR "/reports%1").arg(g)).entryList({"*.html"}, QDir::Files);
        EXPECT_EQ(files.size(), 1) << g;
        for (const QString &file : files) {
            SCOPED_TRACE(file.toStdString());
            QStringList lines;
            QString error;
            ASSERT_TRUE(ReportOutput::readTemplate(QStringLiteral(VANTREL_BIN_DIR "/reports%1/").arg(g) + file, lines,
                                                   error));
            e->Env.group = g;
            e->Env.cssFile = css;
            e->Env.listSql = [g](bool subtree, bool useType, const QString &condition) {
                TskListQuery::TInputs in;
                in.scope.objgr = g;
                in.tfid = folderOf(g);
                in.tfpath = QStringLiteral("00001.00002.00001.");
                in.today = QDate(2026, 12, 15);
                TskListQuery::TArgs args;
                args.currentSubtreeOnly = subtree;
                args.useTypeCondition = useType;
                args.typeCondition = condition;
                return TskListQuery::build(in, args, TskListQuery::sessionServices(*s_db, 0)).sql;
            };
            TReportCapture c;
            c.tfName = QStringLiteral("Folder %1").arg(g);
            c.tfPath = QStringLiteral("00001.00002.00001.");
            c.tskTFID = folderOf(g);
            const TRun r = expand(*e, lines, c);
            ASSERT_TRUE(r.ok) << r.refusal.text.toStdString();
            const QString page = r.lines.join('\n');
            // One task's name holds a tag's text as a value.
            const QString tags = QString(page).remove("Epsilon [VANTREL_OBJECTS_CURRENT_TSKID]");
            EXPECT_FALSE(tags.contains("[VANTREL_") || tags.contains("[/VANTREL_") || tags.contains("[CSS_FILE]"))
                << page.toStdString();
            EXPECT_TRUE(page.contains("href=\"" + css + "\"")) << page.toStdString();
            EXPECT_TRUE(page.contains(names[g] + "</td>")) << page.toStdString();
            EXPECT_TRUE(page.endsWith("</html>"));
        }
    }
}

// Condition blocks on the report object, the options and the counts of linked data.
TEST_P(ReportEngineTest, ConditionBlocks)
{
    struct Case {
        QStringList in, out;
    };
    const Case cases[] = {
        {{"[VANTREL_OBJECTS_IF_OBJTYPE_(Task)]", "yes", "[/VANTREL_OBJECTS_IF_OBJTYPE_(Task)]", "end"}, {"yes", "end"}},
        {{"[VANTREL_OBJECTS_IF_OBJTYPE_(Milestone)]", "yes", "[/VANTREL_OBJECTS_IF_OBJTYPE_(Milestone)]", "end"},
         {"end"}},
        // A blank after the tag makes the parameter end in ")".
        {{"[VANTREL_OBJECTS_IF_OBJTYPE_(Task)] ", "yes", "[/VANTREL_OBJECTS_IF_OBJTYPE_(Task)]"}, {}},
        {{"[VANTREL_OBJECTS_IF_OBJSTATUS_(Open)]", "open", "[VANTREL_OBJECTS_ELSE]", "other",
          "[/VANTREL_OBJECTS_IF_OBJSTATUS_(Open)]"},
         {"open", "other"}},
        {{"[VANTREL_OBJECTS_IF_DOCUMENT_PLAINTEXT]", "notes", "[/VANTREL_OBJECTS_IF_DOCUMENT_PLAINTEXT]"}, {}},
        {{"text before [VANTREL_OBJECTS_IF_OPTION_3] after", "shown", "[/VANTREL_OBJECTS_IF_OPTION_3]"}, {"shown"}},
        {{"[VANTREL_OBJECTS_IF_CONTACTS]", "has contacts", "[/VANTREL_OBJECTS_IF_CONTACTS]",
          "[VANTREL_OBJECTS_IF_PERFORMERHISTORY]", "has units linking", "[/VANTREL_OBJECTS_IF_PERFORMERHISTORY]"},
         {"has contacts"}},
        {{"[VANTREL_OBJECTS_IF_ALARMS]", "[VANTREL_OBJECTS_IF_USERS]", "both", "[/VANTREL_OBJECTS_IF_USERS]",
          "[/VANTREL_OBJECTS_IF_ALARMS]"},
         {"both"}},
    };
    for (const Case &c : cases) {
        const TRun r = expand(*e, c.in);
        ASSERT_TRUE(r.ok) << c.in.join('/').toStdString();
        EXPECT_EQ(r.lines, c.out) << c.in.join('/').toStdString();
    }
    e->Env.optionDown[2] = true;
    EXPECT_EQ(expand(*e, {"[VANTREL_OBJECTS_IF_OPTION_3]", "shown", "[/VANTREL_OBJECTS_IF_OPTION_3]"}).lines,
              QStringList{});
}

// Each linked-data loop of task 1: its rows, their values escaped, the empty loop written once with the reset
// record, and the loops inside the objects loop.
TEST_P(ReportEngineTest, LinkedDataLoops)
{
    struct Case {
        const char *kind;
        QString body;
        QStringList out;
    };
    const Case cases[] = {
        {"PERFORMERS", "[VANTREL_OBJECTS_CURRENT_PERFORMER_NAME]|[VANTREL_OBJECTS_CURRENT_PERFORMER_ICON]",
         {"Unit &lt;one&gt;|" + icon(43, "Kind 3")}},
        {"CONTACTS", "[VANTREL_OBJECTS_CURRENT_CONTACT_NAME]|[VANTREL_OBJECTS_CURRENT_CONTACT_PATH]|"
                     "[VANTREL_OBJECTS_CURRENT_CONTACT_FOLDER_NAME]|[VANTREL_OBJECTS_CURRENT_CONTACT_FOLDER_PATH]",
         {"Carl &amp; Co|2.|Folder 1|1."}},
        {"OBJECTS", "[VANTREL_OBJECTS_CURRENT_OBJECT_NAME]|[VANTREL_OBJECTS_CURRENT_OBJECT_PATH]|"
                    "[VANTREL_OBJECTS_CURRENT_OBJECT_TYPE]|" + kSubByType + "Weight)_VALUE]|" + kSubByType +
                    "Color)_ICON]",
         {"Obj | one|1.3.|Kind 2|7kg|" + icon(97, "Color")}},
        {"TASKS", "[VANTREL_OBJECTS_CURRENT_TASK_NAME] [VANTREL_OBJECTS_CURRENT_TASK_PATH]", {"Delta O&#39;Neil 1.2."}},
        {"MAILS", "[VANTREL_OBJECTS_CURRENT_MAIL_NAME]", {"Mail 1"}},
        {"ATTRIBUTES_MAIN",
         "[VANTREL_OBJECTS_CURRENT_ATTRIBUTES_MAIN_CURRENT_LEVEL]:[VANTREL_OBJECTS_CURRENT_ATTRIBUTES_MAIN_NAME]:"
         "[VANTREL_OBJECTS_CURRENT_ATTRIBUTES_MAIN_CURRENT_LEVEL_SHIFT_1]",
         {"1:Heading:", "2:10:&nbsp;", "2:x|y &lt;i&gt;:&nbsp;", "2:sub<br>\nline:&nbsp;"}},
        {"ATTRIBUTES_ADD", "[VANTREL_OBJECTS_CURRENT_ATTRIBUTES_ADD_TYPE_NAME]=[VANTREL_OBJECTS_CURRENT_ATTRIBUTES_ADD_NAME]",
         {"Extra|pipe=e1\r\ne2"}},
        {"ATTRIBUTES_CNT", "[VANTREL_OBJECTS_CURRENT_ATTRIBUTES_CNT_NAME] [VANTREL_OBJECTS_CURRENT_ATTRIBUTES_CNT_ICON]",
         {"555 " + icon(94, "Phone")}},
        {"ATTRIBUTES_ADR", "[VANTREL_OBJECTS_CURRENT_ATTRIBUTES_ADR_NAME]", {"Main st"}},
        {"TASKHISTORY", "[VANTREL_OBJECTS_CURRENT_TASKHISTORY_NAME]|[VANTREL_OBJECTS_CURRENT_TASKHISTORY_STATUS_NAME]|"
                        "[VANTREL_OBJECTS_CURRENT_TASKHISTORY_FDATEB]|[VANTREL_OBJECTS_CURRENT_TASKHISTORY_FOLDER_ICON]",
         {"Task 6|Done &#39;ok&#39;|02.11.2026|" + icon(30, "Folder type 0"),
          "Task 7|Open|-|" + icon(30, "Folder type 0")}},
        {"CONTACTHISTORY", "[VANTREL_OBJECTS_CURRENT_CONTACTHISTORY_NAME] [VANTREL_OBJECTS_CURRENT_CONTACTHISTORY_PATH]",
         {"Carl &amp; Co 2."}},
        {"PERFORMERHISTORY", "[[VANTREL_OBJECTS_CURRENT_PERFORMERHISTORY_NAME]][VANTREL_OBJECTS_CURRENT_PERFORMERHISTORY_ICON]",
         {"[]" + icon(686, "")}},
        {"USERS", "[VANTREL_OBJECTS_CURRENT_USERS_NAME];", {"Ann &amp; Bob;", ";"}},
    };
    for (const Case &c : cases) {
        const QString k = QLatin1String(c.kind);
        const TRun r = expand(*e, {"[VANTREL_OBJECTS_LOOP_" + k + "]", c.body, "[/VANTREL_OBJECTS_LOOP_" + k + "]"});
        ASSERT_TRUE(r.ok) << c.kind;
        EXPECT_EQ(r.lines, c.out) << c.kind;
    }

    // Alarms with the texts of the language; a missing date shows the first day of the scale, a user outside
    // the table no name.
    const TRun a = expand(*e, {"[VANTREL_OBJECTS_LOOP_ALARMS]",
                              "[VANTREL_OBJECTS_CURRENT_ALARMS_MESSAGE]|[VANTREL_OBJECTS_CURRENT_ALARMS_EVENT]|"
                              "[VANTREL_OBJECTS_CURRENT_ALARMS_STATUS]|[VANTREL_OBJECTS_CURRENT_ALARMS_USER]|"
                              "[VANTREL_OBJECTS_CURRENT_ALARMS_ACTION]|[VANTREL_OBJECTS_CURRENT_ALARMS_STATUS_ICON]",
                              "[/VANTREL_OBJECTS_LOOP_ALARMS]"});
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.lines, (QStringList{"Wake &lt;up&gt;|05.12.2026, 08:15|" + ReportText::escape(lang(255)) + "|Ann &amp; Bob|" +
                                        ReportText::escape(lang(254)) + "|" + icon(152, ReportText::escape(lang(255))),
                                    "Later|30.12.1899, 00:00|" + ReportText::escape(lang(256)) + "||" +
                                        ReportText::escape(lang(254)) + "|" + icon(154, ReportText::escape(lang(256)))}));

    // A heading test inside the attribute loop; a closing tag of another kind closes the active loop.
    const TRun g = expand(*e, {"[VANTREL_OBJECTS_LOOP_ATTRIBUTES_MAIN]", "[VANTREL_OBJECTS_IF_CURRENT_ATTRIBUTES_VALTYPE_GROUP]",
                              "<h>[VANTREL_OBJECTS_CURRENT_ATTRIBUTES_MAIN_NAME]</h>",
                              "[/VANTREL_OBJECTS_IF_CURRENT_ATTRIBUTES_VALTYPE_GROUP]", "[/VANTREL_OBJECTS_LOOP_TASKS]"});
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.lines, QStringList{"<h>Heading</h>"});

    // Inside the objects loop each row reads its own links: task 1 one contact, every other row the empty record.
    const TRun o = expand(*e, {"[VANTREL_OBJECTS_LOOP]", "[VANTREL_OBJECTS_LOOP_CONTACTS]",
                              "[VANTREL_OBJECTS_CURRENT_PATH]:[VANTREL_OBJECTS_CURRENT_CONTACT_NAME]",
                              "[/VANTREL_OBJECTS_LOOP_CONTACTS]", "[/VANTREL_OBJECTS_LOOP]"});
    ASSERT_TRUE(o.ok);
    ASSERT_EQ(o.lines.size(), 9);
    EXPECT_EQ(o.lines[0], "1.:Carl &amp; Co");
    EXPECT_EQ(o.lines[1], "1.1.:");
    EXPECT_EQ(o.lines[8], "7.:");
}

// Malformed block structures are refused with their language line, and nothing is output.
// As a user with a rights row on the tasks folder only, the linked and linking objects of the other groups'
// folders are not named, in the loops and in their count tests; the tasks of his folder still are.
TEST_P(ReportEngineTest, LinkedLoopsNameOnlyObjectsOfFoldersTheUserMayView)
{
    ASSERT_TRUE(s_db->Exec(SqlText::sql(u"insert into task_fupermission (objgr,tfid,grid,uid,bv,bc,bd,be,bp,"
                                        u"fulastmodifyed,fudeleted) values (0,%1,0,1,1,0,0,0,0,'20261215000000',0)",
                                        {kFolder})));
    e->Env.uid = 1;
    struct Case {
        QStringList lines, out;
    };
    const Case cases[] = {
        {{"[VANTREL_OBJECTS_LOOP_CONTACTS]", "[VANTREL_OBJECTS_CURRENT_CONTACT_NAME]", "[/VANTREL_OBJECTS_LOOP_CONTACTS]"},
         {""}},
        {{"[VANTREL_OBJECTS_LOOP_OBJECTS]", "[VANTREL_OBJECTS_CURRENT_OBJECT_NAME]", "[/VANTREL_OBJECTS_LOOP_OBJECTS]"},
         {""}},
        {{"[VANTREL_OBJECTS_LOOP_TASKS]", "[VANTREL_OBJECTS_CURRENT_TASK_NAME]", "[/VANTREL_OBJECTS_LOOP_TASKS]"},
         {"Delta O&#39;Neil"}},
        {{"[VANTREL_OBJECTS_IF_CONTACTS]", "contacts", "[/VANTREL_OBJECTS_IF_CONTACTS]", "[VANTREL_OBJECTS_IF_TASKS]",
          "tasks", "[/VANTREL_OBJECTS_IF_TASKS]", "[VANTREL_OBJECTS_IF_CONTACTHISTORY]", "contact history",
          "[/VANTREL_OBJECTS_IF_CONTACTHISTORY]"},
         {"tasks"}},
        {{"[VANTREL_OBJECTS_LOOP_CONTACTHISTORY]", "[VANTREL_OBJECTS_CURRENT_CONTACTHISTORY_NAME]",
          "[/VANTREL_OBJECTS_LOOP_CONTACTHISTORY]"},
         {""}},
        {{"[VANTREL_OBJECTS_LOOP_TASKHISTORY]", "[VANTREL_OBJECTS_CURRENT_TASKHISTORY_NAME]",
          "[/VANTREL_OBJECTS_LOOP_TASKHISTORY]"},
         {"Task 6", "Task 7"}},
    };
    for (const Case &c : cases) {
        const TRun r = expand(*e, c.lines);
        ASSERT_TRUE(r.ok) << c.lines.join(u' ').toStdString();
        EXPECT_EQ(r.lines, c.out) << c.lines.join(u' ').toStdString();
    }
    EXPECT_TRUE(s_db->Exec(QStringLiteral("delete from task_fupermission where uid=1")));
}

TEST_P(ReportEngineTest, MalformedTemplatesAreRefused)
{
    struct Case {
        QStringList in;
        int line;
    };
    const Case cases[] = {
        {{"a", "[/VANTREL_OBJECTS_LOOP_CURRENT]"}, 271},
        {{"[VANTREL_OBJECTS_IF_OBJTYPE_(Milestone)]", "never closed"}, 272},
        {{"[VANTREL_OBJECTS_IF_PERFORMERHISTORY]", "x", "[/VANTREL_OBJECTS_IF_PERFORMERHISTOR]"}, 272},
        {{"[VANTREL_OBJECTS_LOOP_CONTACTS]", "[VANTREL_OBJECTS_IF_TASKS]", "[/VANTREL_OBJECTS_IF_TASKS]",
          "[/VANTREL_OBJECTS_LOOP_CONTACTS]"},
         273},
        {{"[VANTREL_OBJECTS_LOOP_CONTACTS]", "[VANTREL_OBJECTS_LOOP_TASKS]", "x", "[/VANTREL_OBJECTS_LOOP_TASKS]",
          "[/VANTREL_OBJECTS_LOOP_CONTACTS]"},
         274},
        {{"[/VANTREL_OBJECTS_LOOP_USERS]"}, 275},
        {{"[VANTREL_OBJECTS_LOOP]", "[VANTREL_OBJECTS_CURRENT_NAME]"}, 276},
        {{"[VANTREL_OBJECTS_LOOP_USERS]", "[VANTREL_OBJECTS_CURRENT_USERS_NAME]"}, 2400},
    };
    for (const Case &c : cases) {
        const TRun r = expand(*e, c.in);
        EXPECT_FALSE(r.ok) << c.in.join('/').toStdString();
        EXPECT_EQ(r.refusal.line, c.line) << c.in.join('/').toStdString();
        EXPECT_EQ(r.refusal.text, lang(c.line));
        EXPECT_EQ(r.refusal.caption, lang(268));
        EXPECT_TRUE(r.lines.isEmpty());
        EXPECT_TRUE(s_db->Query2->Eof && s_db->Query4->Eof);
    }

    // The step budget stops a walk that would go on too long.
    e->Env.stepBudget = 20;
    const TRun r = expand(*e, {"[VANTREL_OBJECTS_LOOP]", "a", "b", "[/VANTREL_OBJECTS_LOOP]"});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.refusal.line, 2401);
    EXPECT_EQ(r.refusal.text, lang(2401));
}

// The objects loop runs the list's statement under the time limit: a stopped one makes no report and says so.
TEST_P(ReportEngineTest, TheObjectsLoopStopsAtTheTimeLimit)
{
    StatementLimit::setSeconds(0.3);
    e->Env.listSql = [](bool, bool, const QString &) {
        return QStringLiteral("select * from task_tasks where objgr=0 and sleep(5)=0");
    };
    QElapsedTimer clock;
    clock.start();
    const TRun r = expand(*e, {"[VANTREL_OBJECTS_LOOP]", "[VANTREL_OBJECTS_CURRENT_NAME]", "[/VANTREL_OBJECTS_LOOP]"});
    const qint64 elapsed = clock.elapsed();
    StatementLimit::setSeconds(30);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.refusal.line, 1954);
    EXPECT_EQ(r.refusal.text, lang(1954));
    EXPECT_TRUE(r.lines.isEmpty());
    EXPECT_LT(elapsed, 4000);
}

// The values of a type come by sort order (none first) and the types by id, in the loop's rows read for all rows
// at once as in the current object's own read, whatever order the rows are stored in.
TEST(ReportAttributeOrder, TheLoopOrdersValuesAsTheObjectsOwnRead)
{
    auto db = session();
    // Stored out of order: Cost 3, Sub 1, Cost 1, Cost 2, Cost without a sort order; task 5 has none so far.
    const struct {
        int type;
        const char *value, *sort;
    } attrs[] = {{1, "third", "3"}, {2, "s", "1"}, {1, "first", "1"}, {1, "second", "2"}, {1, "none", "NULL"}};
    int n = 50;
    for (const auto &a : attrs)
        ASSERT_TRUE(db->Exec(SqlText::sql(u"insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,"
                                          u"attrtypeid,attrdeleted,attrsortorder) values (0,%1,1,%2,%3,%4,0,%5)",
                                          {task(5), QStringLiteral("202612157000000000%1").arg(n++), a.value,
                                           typeId(0, 8, a.type), SqlText::raw(a.sort)})));
    auto e = engine(*db);
    TReportCapture c = captureTask1();
    c.tskID = task(5);
    c.tskPath = QStringLiteral("00002.");
    const QString line = kByType + "Cost)_VALUE]|" + kByType + " - Sub)_VALUE]";
    const TRun r = expand(*e, {line, "[VANTREL_OBJECTS_LOOP]", "[VANTREL_OBJECTS_CURRENT_NAME]: " + line,
                               "[/VANTREL_OBJECTS_LOOP]"},
                          c);
    ASSERT_TRUE(r.ok) << r.refusal.text.toStdString();
    EXPECT_EQ(r.lines.value(0), "none<br>first<br>second<br>third|s");
    EXPECT_TRUE(r.lines.contains("Epsilon [VANTREL_OBJECTS_CURRENT_TSKID]: none<br>first<br>second<br>third|s"))
        << r.lines.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, ReportEngineTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Russian" : "English"; });

// The loaders' small rules.
TEST(ReportTexts, DatesNumbersAndNames)
{
    auto db = TestEnv::newSession();
    TReportEngine e(*db);
    e.Env.dateText = [](const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); };
    e.Env.userNames = {QStringLiteral("a"), QStringLiteral("b")};
    struct DateCase {
        QByteArray date, time;
        bool dateNull, timeNull;
        QString out;
    };
    const DateCase dates[] = {
        {"2026-12-01", "", false, true, "01.12.2026"},
        {"2026-12-01", "09:30:00", false, false, "01.12.2026, 09:30"},
        {"", "09:30:00", true, false, "-, 09:30"},
        {"", "", true, true, "-"},
        {"0000-00-00", "", false, true, "30.12.1899"},
        {"2026-02-31", "", false, true, "-"},
        {"2026-13-01", "25:00:00", false, false, "-"},
    };
    for (const DateCase &d : dates)
        EXPECT_EQ(e.DateTimeText(d.date, d.dateNull, d.time, d.timeNull), d.out) << d.date.constData();
    EXPECT_EQ(e.AlarmEventText("", true, "", true), "30.12.1899, 00:00");
    EXPECT_EQ(e.AlarmEventText("2026-02-30", false, "07:05:00", false), "-, 07:05");

    EXPECT_EQ(e.UserName(1), "b");
    EXPECT_EQ(e.UserName(2), "");
    EXPECT_EQ(e.UserName(-1), "");
    EXPECT_EQ(e.UserName(100000), "");

    struct NumberCase {
        QString text;
        double value;
    };
    const NumberCase numbers[] = {{"10", 10}, {"20.5 EUR", 20.5}, {"-5", -5}, {"cost: -1.25", -1.25},
                                  {"no digits", 0}, {"12-34", 1234}, {"1.2.3", 1.2}};
    for (const NumberCase &n : numbers)
        EXPECT_DOUBLE_EQ(ReportText::attrNumber(n.text, u'.'), n.value) << n.text.toStdString();
    EXPECT_DOUBLE_EQ(ReportText::attrNumber("3,5", u','), 3.5);
    EXPECT_EQ(ReportText::escape("<a href=\"x\">O'&</a>"), "&lt;a href=&quot;x&quot;&gt;O&#39;&amp;&lt;/a&gt;");
}

// A sum counts each attribute once however often its object is loaded, and keeps the sign.
TEST(ReportTexts, SumListCountsEachAttributeOnce)
{
    TRepSumList s;
    EXPECT_TRUE(s.add("t1a1", "Cost", 10));
    EXPECT_FALSE(s.add("t1a1", "Cost", 10));
    EXPECT_TRUE(s.add("t2a1", "Cost", -2.5));
    EXPECT_TRUE(s.add("t2a2", "Cost|x", 100));
    EXPECT_DOUBLE_EQ(s.total("Cost"), 7.5);
    EXPECT_DOUBLE_EQ(s.total("Cost|x"), 100);
    EXPECT_DOUBLE_EQ(s.total("Other"), 0);
}
