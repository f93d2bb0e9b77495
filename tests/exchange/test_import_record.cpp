// The MS Project and classifier imports as recorded runs: what a whole run leaves, the repair of a run cut
// short at each phase of its record, texts fitted to their columns, and the fields a CSV peer writes.
#include "ClassifierImport.h"
#include "DbSession.h"
#include "FolderFixture.h"
#include "FolderEdit.h"
#include "ImportFolder.h"
#include "ImportRecord.h"
#include "RepairNotice.h"
#include "ColumnLimit.h"
#include "ProjectImport.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"

#include <gtest/gtest.h>

namespace {

using SqlText::sql;

// Runs the Project and classifier imports against a fresh schema and checks the rows, links and
// records they leave. A plan, read from CSV lines or built by hand, goes to write() with a target
// folder and options, and the returned summary is compared with what SQL finds in the tables. The
// repair tests put flagged rows with a record, or a folder mark, into the database themselves and
// then call the repair. Rows start flagged as deleted, and the phase in the record decides whether
// a repair turns them live or gives the run up. Text cutting and CSV splitting are also tested on
// their own.
const QString kNames = QStringLiteral("Outline Number;Outline Level;Name;Start;Finish;% Complete;Priority;Predecessors;"
                                      "Resource Names;Work;Notes;Duration;Cost");
const QString kLinkCode = QStringLiteral("FS (finish-to-start)");

// Each test gets its own schema from SetUp, so counts over whole tables and the fixed folder paths
// cannot meet rows of another test.
class ImportRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = FolderFixture::newSchemaSession();
        ASSERT_TRUE(db);
    }
    // Adds the folder before returning, so the target names a stored, live folder. A test that
    // asks for several targets must give each its own path.
    OutlookImport::Target target(int objgr, const QString &path)
    {
        OutlookImport::Target to;
        to.objgr = objgr;
        to.tfid = FolderFixture::addFolder(*db, objgr, path);
        to.tfpath = path;
        to.uid = 3;
        to.defaults = {QString(), "T", "P", "S", "R", "N"};
        return to;
    }
    OutlookImport::Options options()
    {
        OutlookImport::Options o;
        // Each call takes its own block of numbers, so two imports in one test never share an id
        // while each asks for fewer than 100000. The first import's first id is R followed by
        // 100001 padded to 19 digits, 20 characters in all.
        const int base = ++imports * 100000;
        o.makeId = [base](int n) { return QStringLiteral("R%1").arg(base + n, 19, 10, QLatin1Char('0')); };
        o.now = [] { return QDateTime(QDate(2026, 12, 1), QTime(10, 0)); };
        return o;
    }
    QStringList column(const QString &statement) { return ImportRecord::column(*db, statement); }
    int count(const QString &statement) { return db->QueryInt(statement); }
    // Counts what is left under the object ids of both kinds of record. Zero after a run means
    // there is nothing for a later repair to act on.
    int records() { return count("select count(*) from task_properties where objgr=1000 and objid in (620,621)"); }

    std::unique_ptr<DbSession> db;
    int imports = 0;
};

TEST_F(ImportRuns, ProjectRunLeavesLiveTasksMarkedParentsAndLinksWithoutARecord)
{
    // Predecessors count rows in file order, not outline numbers: B is row 1, A row 2, C row 3 and
    // D row 4. So C's "1" means B, although A has outline number 1. B's "4" means D, its 0 and 9
    // lie outside 1 to 4, and so does D's 5: two links and three references out of range.
    const OutlookImport::Target to = target(0, "00001.00002.00007.");
    // Children before their parent; references to row 0 and past the last row make no link.
    const ProjectImport::Plan plan = ProjectImport::read(
        {"Outline Number;Outline Level;Name;Predecessors", "1.1;2;B;\"4;0;9\"", "1;1;A", "1.2;2;C;1", "2;1;D;5"}, kNames,
        kLinkCode);
    ASSERT_EQ(plan.refusal, ProjectImport::Refusal::None);
    const ProjectImport::Summary s = ProjectImport::write(*db, plan, to, options());
    EXPECT_EQ(s.written, 4);
    EXPECT_EQ(s.links, 2);
    EXPECT_EQ(s.outOfRange, 3);
    EXPECT_FALSE(s.notWritten || s.leftForRepair);
    // Ordering by path shows that A comes before its children although the file lists B first.
    // Only A carries the children mark, and no row is still flagged as deleted.
    EXPECT_EQ(column(sql(u"select concat_ws('|', tskpath, tskname, tskhaschildren, tskexpanded, tskdeleted) from "
                         u"task_tasks where tfid=%1 order by tskpath",
                         {to.tfid})),
              QStringList({"00001.|A|1|1|0", "00001.00001.|B|0|1|0", "00001.00002.|C|0|1|0", "00002.|D|0|1|0"}));
    // Both ends are joined on folder and task id, so a link to a task that was not stored would
    // drop out of the list. The tskid side is the task that has the predecessor, the ptskid side
    // the predecessor itself.
    EXPECT_EQ(column(sql(u"select concat(t.tskname, '>', p.tskname, '|', l.pldeleted) from task_plink l join task_tasks "
                         u"t on t.tskid=l.tskid and t.tfid=l.tfid join task_tasks p on p.tskid=l.ptskid and "
                         u"p.tfid=l.ptfid where l.tfid=%1 order by t.tskname",
                         {to.tfid})),
              QStringList({"B>D|0", "C>B|0"}));
    EXPECT_EQ(records(), 0);
}

// A row the folder refuses (its id repeats an earlier row's) is counted alone, with its links; the rows sent with
// it in one statement are kept.
TEST_F(ImportRuns, RefusedRowIsCountedAloneWithItsLinks)
{
    const OutlookImport::Target to = target(0, "00001.00002.00008.");
    const ProjectImport::Plan plan = ProjectImport::read(
        {"Outline Number;Outline Level;Name;Predecessors", "1;1;A", "2;1;B;1", "3;1;C;2", "4;1;D;2"}, kNames, kLinkCode);
    OutlookImport::Options o = options();
    // Row 3 gets the id of row 1, so C is the row refused. Three links are asked for, B to A, C to
    // B and D to B; only C's is lost, which gives the two links and one failure expected below.
    o.makeId = [](int n) { return QStringLiteral("D%1").arg(n == 3 ? 1 : n, 19, 10, QLatin1Char('0')); };
    const ProjectImport::Summary s = ProjectImport::write(*db, plan, to, o);
    EXPECT_EQ(s.written, 3);
    EXPECT_EQ(s.failed, 1);
    EXPECT_EQ(s.links, 2);
    EXPECT_EQ(s.linksFailed, 1);
    EXPECT_EQ(column(sql(u"select group_concat(tskname order by tskpath) from task_tasks where tfid=%1 and tskdeleted=0",
                         {to.tfid})),
              QStringList{"A,B,D"});
    // Counted in the table as well as in the summary, so a link stored for the refused C, or one
    // still flagged as deleted, would show.
    EXPECT_EQ(count(sql(u"select count(*) from task_plink where tfid=%1 and pldeleted=0", {to.tfid})), 2);
    EXPECT_EQ(records(), 0);
}

// Each import with a name one character over its column and a comment of two-byte letters one byte over: both
// stored cut at a whole character and counted; texts that just fit stay whole.
TEST_F(ImportRuns, TextsOverTheirColumnAreStoredCutAndCounted)
{
    const QString over(65536, u'x'), fits(65535, u'x');
    // The letter takes two bytes in UTF-8: 32768 of them are 65536 bytes, one too many for 65535.
    // Cutting at the byte limit would split the last letter, so 32767 letters, 65534 bytes, are
    // kept.
    const QString wideOver(32768, QChar(0x044F)), wideFits(32767, QChar(0x044F));
    struct Case {
        QString name, comment;
        // cut is the number of texts shortened in one import, so 2 means both the name and the
        // comment. The lengths are in characters, as char_length returns them.
        int cut, nameLength, commentLength;
    };
    const Case cases[] = {{over, wideOver, 2, 65535, 32767}, {fits, wideFits, 0, 65535, 32767}};
    int k = 0;
    for (const Case &c : cases) {
        for (const int objgr : {0, 2}) {
            // k grows across both loops, so the four imports go into four folders and each query
            // by tfid sees a single row.
            const OutlookImport::Target to = target(objgr, QStringLiteral("00001.00002.%1.").arg(++k, 5, 10, QChar('0')));
            int cut = -1;
            if (objgr == 0) {
                // The plan is filled by hand, without the reader, so the long texts reach write()
                // unchanged and any cut counted is its own.
                ProjectImport::Plan p;
                p.dataLines = 1;
                ProjectImport::Row row;
                row.line = 1;
                row.path = "00001.";
                row.level = 1;
                row.values[ProjectImport::pcName] = c.name;
                row.values[ProjectImport::pcNotes] = c.comment;
                p.rows.push_back(row);
                const ProjectImport::Summary s = ProjectImport::write(*db, p, to, options());
                ASSERT_EQ(s.written, 1);
                cut = s.textsCut;
            } else {
                ClassifierImport::Plan p;
                p.entries.push_back({1, "1.", "00001.", c.name, c.comment});
                const ClassifierImport::Summary s = ClassifierImport::write(*db, p, to, options());
                ASSERT_EQ(s.written, 1);
                cut = s.textsCut;
            }
            EXPECT_EQ(cut, c.cut) << "group " << objgr;
            EXPECT_EQ(column(sql(u"select concat(char_length(tskname), '/', char_length(tskcomment)) from task_tasks "
                                 u"where tfid=%1",
                                 {to.tfid})),
                      QStringList{QStringLiteral("%1/%2").arg(c.nameLength).arg(c.commentLength)})
                << "group " << objgr;
        }
    }
}

// Whichever limit is reached first, characters or bytes, ends the text, and a character that does
// not fit whole is dropped whole.
TEST(ImportTextFit, CutsAtWholeCharactersWithinCharactersAndBytes)
{
    const QString pair = QString::fromUtf16(u"\U0001F600"); // two QChars, four bytes
    // The values are characters, bytes and whether the column is UTF-8. In a column that is not, a
    // letter counts as one byte, so ten Cyrillic letters fit in single although they would take 20
    // bytes in UTF-8.
    const ColumnLimit::Limit text{65535, 65535, true}, varchar{4, 16, true}, bytes4{4, 4, true}, single{10, 10, false};
    struct Case {
        QString text;
        ColumnLimit::Limit column;
        QString kept;
        bool cut;
    };
    // With bytes4, "a" and the pair need 1 + 4 = 5 bytes, so only "a" stays; half a surrogate pair
    // would be broken text. The pair alone takes exactly 4 and is kept. "ab", a two-byte letter
    // and "c" also make 5, and dropping "c" is enough.
    const Case cases[] = {
        {QString(65535, u'a'), text, QString(65535, u'a'), false},
        {QString(65536, u'a'), text, QString(65535, u'a'), true},
        {"abcde", varchar, "abcd", true},
        {QString(4, QChar(0x044F)), varchar, QString(4, QChar(0x044F)), false},
        {"a" + pair, bytes4, "a", true},
        {pair, bytes4, pair, false},
        {"ab" + QString(QChar(0x044F)) + "c", bytes4, "ab" + QString(QChar(0x044F)), true},
        {QString(10, QChar(0x044F)), single, QString(10, QChar(0x044F)), false},
        {QString(11, QChar(0x044F)), single, QString(10, QChar(0x044F)), true},
        {QString(), bytes4, QString(), false},
    };
    for (const Case &c : cases) {
        // cut() shortens the string it is given and returns whether it did, so it works on a copy
        // and the text and the answer are checked separately.
        QString t = c.text;
        EXPECT_EQ(ColumnLimit::cut(t, c.column), c.cut) << c.text.size();
        EXPECT_EQ(t, c.kept) << c.text.size();
    }
}

// The limits come from the database's own column definitions. The lengths in the cut test above
// depend on both task columns holding 65535 bytes of UTF-8.
TEST_F(ImportRuns, TextColumnsAreReadFromTheServer)
{
    for (const char *name : {"tskname", "tskcomment"}) {
        const ColumnLimit::Limit c = ColumnLimit::of(*db, "task_tasks", name);
        EXPECT_EQ(c.chars, 65535) << name;
        EXPECT_EQ(c.bytes, 65535) << name;
        EXPECT_TRUE(c.utf8) << name;
    }
    // A column in a one-byte character set shows that the UTF-8 flag follows the column and is not
    // fixed.
    db->Exec("create table vt_narrow (s varchar(10) character set cp1251)");
    const ColumnLimit::Limit narrow = ColumnLimit::of(*db, "vt_narrow", "s");
    EXPECT_EQ(narrow.chars, 10);
    EXPECT_FALSE(narrow.utf8);
}

// A record left at each phase, for each kind: the start-up's repair finishes or undoes it, and a second repair
// finds nothing.
struct RepairCase {
    const char *label;
    const char *phase;  // s1 of the record
    // When false, the record's s2 holds text that cannot be split into its fields, so the repair
    // cannot learn which folder the run wrote to.
    bool readable;
    bool oneLive;       // one of the rows had turned live before the cut
    // The state expected after the repair. rowsLive means both rows; linkLive is applied to the
    // Project kind alone.
    bool folderLive, rowsLive, linkLive;
};

// The int is a position in ImportRecord::kinds(): 0 for the Project import, 1 for the classifier.
// The test picks the object group from it too, so changing the order of kinds() would pair records
// with the wrong group.
class ImportRepair : public ImportRuns, public ::testing::WithParamInterface<std::tuple<int, RepairCase>> {};

TEST_P(ImportRepair, RecordLeftIsFinishedOrUndone)
{
    const auto &[kindIndex, c] = GetParam();
    const ImportRecord::Kind &kind = *ImportRecord::kinds().at(kindIndex);
    const int objgr = kindIndex == 0 ? 0 : 2;
    const OutlookImport::Target to = target(objgr, "00001.00002.00009.");
    const QString a = FolderFixture::addObject(*db, objgr, to.tfid, "00001.", 1);
    const QString b = FolderFixture::addObject(*db, objgr, to.tfid, "00001.00001.", c.oneLive ? 0 : 1);
    // The link runs from b to its predecessor a and starts flagged as deleted, so it counts as
    // live below only if the repair turned it.
    ASSERT_TRUE(db->Exec(sql(u"insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values "
                             u"(%1,%2,%3,%1,%2,%4,1)",
                             {objgr, to.tfid, b, a})));
    // The layout must match what the repair parses: group, folder id, folder path and moment,
    // joined by '|'.
    const QString fields = c.readable ? QStringList{QString::number(objgr), to.tfid, to.tfpath, "20261201100000"}.join('|')
                                      : QStringLiteral("garbage");
    ASSERT_TRUE(db->Exec(sql(u"insert into task_properties (objgr,objid,s1,s2) values (1000,%1,%2,%3)",
                             {kind.objid, c.phase, fields})));
    // An unreadable record counts as repaired too. It is removed, or it would come back at every
    // start, while its folder and rows stay as they were.
    EXPECT_EQ(ImportRecord::repairInterrupted(*db), 1);
    EXPECT_EQ(records(), 0);
    // A run given up before its live phase takes its folder with it; in the other cases the folder
    // stays.
    EXPECT_EQ(count(sql(u"select count(*) from task_folders where tfid=%1 and tfdeleted=0", {to.tfid})), c.folderLive ? 1 : 0);
    EXPECT_EQ(count(sql(u"select count(*) from task_tasks where tfid=%1 and tskdeleted=0", {to.tfid})),
              c.rowsLive ? 2 : c.oneLive ? 1 : 0);
    // The classifier's record leaves links alone: it writes none.
    EXPECT_EQ(count(sql(u"select count(*) from task_plink where tfid=%1 and pldeleted=0", {to.tfid})),
              c.linkLive && kindIndex == 0 ? 1 : 0);
    EXPECT_EQ(ImportRecord::repairInterrupted(*db), 0);
}

// Two kinds by four cases make eight tests. I0 is undone: the folder goes and both rows stay
// flagged. I1 is finished, whether one row had already turned live or none had.
INSTANTIATE_TEST_SUITE_P(
    Phases, ImportRepair,
    ::testing::Combine(::testing::Values(0, 1),
                       ::testing::Values(RepairCase{"BeforeLive", "I0", true, false, false, false, false},
                                         RepairCase{"WhileTurningLive", "I1", true, true, true, true, true},
                                         RepairCase{"LiveNotBegun", "I1", true, false, true, true, true},
                                         RepairCase{"Unreadable", "I1", false, false, true, false, false})),
    [](const auto &info) {
        // Builds names such as ProjectBeforeLive. GoogleTest accepts only letters, digits and
        // underscores here and needs each name to be unique, so labels must have no spaces.
        return std::string(std::get<0>(info.param) == 0 ? "Project" : "Classifier") + std::get<1>(info.param).label;
    });

TEST_F(ImportRuns, NextImportFinishesARunLeftBeforeItBegins)
{
    const OutlookImport::Target left = target(0, "00001.00002.00011.");
    FolderFixture::addObject(*db, 0, left.tfid, "00001.", 1);
    // The record names the first folder, whose single row is still flagged, just as a run cut
    // while turning its rows live would leave it.
    ASSERT_TRUE(ImportRecord::write(*db, ImportRecord::projectImport(), {true, 0, left.tfid, left.tfpath, "20261201100000"}));
    const OutlookImport::Target to = target(0, "00001.00002.00012.");
    const ProjectImport::Plan plan = ProjectImport::read({"Outline Number;Outline Level;Name", "1;1;A"}, kNames, kLinkCode);
    EXPECT_EQ(ProjectImport::write(*db, plan, to, options()).written, 1);
    // Two live rows are the left run's row and the new A. Had the left run been undone or ignored,
    // the count would be 1.
    EXPECT_EQ(count(sql(u"select count(*) from task_tasks where tfid in (%1,%2) and tskdeleted=0", {left.tfid, to.tfid})), 2);
    EXPECT_EQ(records(), 0);
}

// Fields as a CSV peer writes them: each quoted, a quote inside doubled; the reader gives them back one for one.
TEST(ProjectFileFields, FieldsAPeerWroteRoundTrip)
{
    const auto write = [](const QStringList &fields) {
        QStringList out;
        // Each field is taken by value because replace() changes it in place. A field of a quote
        // and a semicolon becomes """;" in the row, where the semicolon must not be read as a
        // separator.
        for (QString f : fields)
            out << '"' + f.replace("\"", "\"\"") + '"';
        return out.join(';');
    };
    const QList<QStringList> cases = {
        {"\";", "next"},
        {"\"", "\"\"", "a\"b"},
        {"\";\"", "x"},
        {"", "", ""},
        {";", ";;", "a;b;"},
        {"ends with \"", "\"starts", "\";\";\""},
        {"plain", "1", "Name with \"quotes\"; and a semicolon"},
    };
    for (const QStringList &fields : cases) {
        // Starts false, so the check below passes only if splitRow() itself reports that the last
        // quote was closed.
        bool closed = false;
        EXPECT_EQ(ProjectImport::splitRow(write(fields), &closed), fields) << write(fields).toStdString();
        EXPECT_TRUE(closed);
    }
    // Unquoted fields beside quoted ones keep their places.
    EXPECT_EQ(ProjectImport::splitRow("1;\"\"\";\";3"), QStringList({"1", "\";", "3"}));
}

} // namespace

// The folder made for an import before its locked run, as each moment of a kill leaves it, then the repair at
// start: the folder goes when it holds nothing, whether the mark had named it yet or not; a folder with rows, a
// folder made before the mark and a mark whose maker is still connected are left.
TEST_F(ImportRuns, FolderMadeForACutImportGoesWhenItHoldsNothing)
{
    // made, named and withRow say how far the import got; atStart is handed to the repair, and
    // false stands for a maker that may still be connected. flagged is the number of folders the
    // repair should remove, and it also serves as the expected tfdeleted value and the number of
    // notices, so it must be 0 or 1.
    struct Case {
        const char *name;
        bool made, named, withRow, atStart;
        int flagged;
    };
    const Case cases[] = {
        {"killed after the mark named the folder", true, true, false, true, 1},
        {"killed between the folder and its naming", true, false, false, true, 1},
        {"killed before the folder was made", false, false, false, true, 0},
        {"the import had written its flagged rows", true, true, true, true, 0},
        {"its maker is still connected (network)", true, true, false, false, 0},
    };
    const QDateTime start = QDateTime::currentDateTime();
    int k = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Steps of 100 seconds keep the folder ids of one case apart from those of the next, since
        // all cases share one schema.
        const QDateTime now = start.addSecs(100 * k); // folder ids are made from the moment
        const QString parentPath = QStringLiteral("00001.00003.%1.").arg(++k, 5, 10, QChar('0'));
        const QString parent = FolderFixture::addFolder(*db, 0, parentPath);
        const QString before = FolderFixture::addFolder(*db, 0, parentPath + "00001."); // the user's own, empty
        // Empties the notices of earlier repairs, so the list read after this one holds only its
        // own.
        RepairNotice::take();
        // The mark is set before the folder exists. That order lets a repair find a folder whose
        // maker was killed before naming it.
        ASSERT_TRUE(ImportFolder::begin(*db, 0, parent, now));
        QString made;
        if (c.made) {
            const FolderEdit::AddResult r = FolderEdit::addSubfolder(*db, 0, parent, {"20051101000100000001", "", "new"}, now);
            ASSERT_EQ(r.outcome, FolderEdit::AddOutcome::Added);
            made = r.id;
            if (c.named)
                ASSERT_TRUE(ImportFolder::name(*db, made));
            // The row is itself flagged as deleted, yet it is enough to keep the folder: the
            // repair removes only a folder with no rows of any state.
            if (c.withRow)
                FolderFixture::addObject(*db, 0, made, "00001.", 1);
        }
        EXPECT_EQ(ImportFolder::repair(*db, c.atStart), c.flagged);
        if (c.made)
            EXPECT_EQ(count(sql(u"select tfdeleted from task_folders where tfid=%1", {made})), c.flagged);
        // The user's empty folder has the same parent and also holds nothing, so emptiness alone
        // must not be the test for removal. It takes place 00001., which is why the made folder is
        // reported at 00002.
        EXPECT_EQ(count(sql(u"select tfdeleted from task_folders where tfid=%1", {before})), 0);
        const QList<RepairNotice::Entry> told = RepairNotice::take();
        ASSERT_EQ(told.size(), qsizetype(c.flagged));
        if (c.flagged)
            EXPECT_EQ(told[0].detail, parentPath + "00002.");
        // The mark is gone unless its maker is there still; then the maker's end drops it.
        EXPECT_EQ(count("select count(*) from task_properties where objgr=1000 and objid=630"), c.atStart ? 0 : 1);
        // end() must also succeed when the repair has already dropped the mark, as in the cases
        // run with atStart true.
        ASSERT_TRUE(ImportFolder::end(*db));
        EXPECT_EQ(count("select count(*) from task_properties where objgr=1000 and objid=630"), 0);
    }
}
