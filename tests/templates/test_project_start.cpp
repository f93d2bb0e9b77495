// The project start over the real server: the copied folder tree and project data folder, "%s" names, the deep
// copy of template objects and tasks with their dependents, the links among the copies, refusals that write
// nothing, failed inserts skipping their dependents, and the repair of a run cut short.
#include "ProjectStart.h"
#include "QtPrint.h"
#include "TemplateFixture.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

using namespace TemplateFixture;
using ProjectStart::Request;
using ProjectStart::Result;

namespace {

const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 7, 9, 345));
const QString kStamp = "20240305140709";
const QString kTop = kDestPath + "00001.";

class ProjectStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::trace().clear();
        s = FolderFixture::newSchemaSession();
        build(*s);
        scope.currentUid = 7;
        // User 7 may view the template and add beside the template objects.
        grant(0, "FTPL0000000000000000", 1, 0);
        grant(2, "OBJF0000000000000000", 1, 1);
        q.templateTfid = "FTPL0000000000000000";
        q.templateTfpath = kTplPath;
        q.name = "Proj";
        q.destTfid = "DEST0000000000000000";
        q.destTfpath = kDestPath;
    }
    Result start() { return ProjectStart::start(*s, scope, q, kNow); }
    void grant(int objgr, const char *tfid, int view, int create)
    {
        ASSERT_TRUE(s->Exec(QString("insert into task_fupermission (objgr,tfid,grid,uid,bv,bc,bd,be,bp,fudeleted) "
                                    "values (%1,'%2',0,7,%3,%4,0,0,0,0)")
                                .arg(QString::number(objgr), QString::fromLatin1(tfid), QString::number(view),
                                     QString::number(create))));
    }
    // Short names of the copies: the fixture's id and "'".
    QMap<QString, QString> copies(const Result &r)
    {
        QMap<QString, QString> out;
        for (auto it = r.copies.begin(); it != r.copies.end(); ++it)
            out.insert(nameIds(it.key().section(':', 1), {}), it.value());
        return out;
    }
    QStringList rows(const Result &r, const QString &statement)
    {
        QStringList out = column(*s, statement);
        for (QString &line : out)
            line = nameIds(line, copies(r));
        return out;
    }
    QStringList links(const Result &r, int deleted)
    {
        QStringList out = rows(r, QString("select concat(tskid, '>', ptskid, if(plresultstatus is null, '', "
                                          "concat(' ', plresultstatus))) from task_plink where pldeleted=%1")
                                      .arg(deleted));
        out.sort();
        return out;
    }
    // The checksums of every table the start writes.
    QStringList snapshot()
    {
        TMySQLQuery c(s->DBConnection);
        c.SQL << "checksum table task_folders, task_tasks, task_notes, task_attributes, task_tupermission, task_ulink, "
                 "task_plink, task_alarms, task_properties extended";
        s->OpenQuery(c);
        QStringList out;
        for (; !c.Eof; c.Next())
            out << c.FieldByName("table").AsString() + " " + c.FieldByName("checksum").AsString();
        EXPECT_EQ(out.size(), 9);
        return out;
    }
    std::unique_ptr<DbSession> s;
    TUserScope scope;
    Request q;
};

TEST_F(ProjectStartTest, CopiesTheFolderTreeTemplateObjectsAndTasks)
{
    const Result r = start();
    ASSERT_TRUE(r.written);
    EXPECT_TRUE(r.complete);
    EXPECT_FALSE(r.refusal.shown());
    EXPECT_EQ(r.folders, 4);
    EXPECT_EQ(r.objects, 3);
    EXPECT_EQ(r.tasks, 4);
    EXPECT_EQ(r.failed, 0);
    EXPECT_EQ(r.topFolderPath, kTop);
    EXPECT_EQ(r.dataFolderPath, kObjPath + "00001.");

    // The tree keeps its shape below a new top folder that takes the project's name and the destination's type;
    // "%s" becomes the name wherever it stands (case-sensitively); every copy gets the working status.
    EXPECT_EQ(rows(r, "select concat_ws('|', tfid, tfpath, tfname, tftypeid, tfcomment, tffilter, tfprotected, "
                      "tfexpanded, tfdeleted, tflevel, tfstatusid, tflastmodifyed) from task_folders where objgr=0 "
                      "and tfpath like '" + kTop + "%' order by tfpath"),
              QStringList({"FTPL'|" + kTop + "|Proj|" + kDestType + "|note|-|1|0|0|4|20051012134601770001|" + kStamp,
                           "FA'|" + kTop + "00001.|Plan Proj for Proj|" + kDestType + "|note|-|1|0|0|5|20051012134601770001|" + kStamp,
                           "FA1'|" + kTop + "00001.00001.|Deep|" + kDestType + "|note|-|1|0|0|6|20051012134601770001|" + kStamp,
                           "FC'|" + kTop + "00003.|Last %S|" + kDestType + "|note|-|1|0|0|5|20051012134601770001|" + kStamp}));
    EXPECT_EQ(s->QueryInt("select tfexpanded from task_folders where tfid='DEST0000000000000000'"), 1);
    EXPECT_EQ(s->QueryString("select concat_ws('|', tfpath, tfname, tftypeid, tfstatusid, tfdeleted) from task_folders "
                             "where objgr=2 and tfid='" + r.dataFolderId + "'"),
              kObjPath + "00001.|Proj|20040608225247190003|20051012134601772001|0");

    // Objects in the data folder, tasks in the copies of their folders at their own paths; ids all new.
    EXPECT_EQ(rows(r, "select concat_ws('|', tskid, tfid, tskpath, tsktfpath, tskname, tsklevel, tskrootpath, "
                      "tsklmuid, tsklastmodifyed, tskdeleted) from task_tasks where tsklastmodifyed='" + kStamp +
                      "' order by objgr desc, tsktfpath, tskpath"),
              QStringList({"O1'|" + r.dataFolderId + "|00001.|" + r.dataFolderPath + "|Spec Proj|1|.|7|" + kStamp + "|0",
                           "O1A'|" + r.dataFolderId + "|00001.00001.|" + r.dataFolderPath + "|Spec part|2|.00001.|7|" + kStamp + "|0",
                           "O2'|" + r.dataFolderId + "|00002.|" + r.dataFolderPath + "|Room|1|.|7|" + kStamp + "|0",
                           "T1'|FTPL'|00001.|" + kTop + "|Proj kickoff|1|.|7|" + kStamp + "|0",
                           "T1A'|FTPL'|00001.00001.|" + kTop + "|Agenda|2|.00001.|7|" + kStamp + "|0",
                           "T2'|FA'|00001.|" + kTop + "00001.|Budget|1|.|7|" + kStamp + "|0",
                           "T3'|FA1'|00002.|" + kTop + "00001.00001.|Review|1|.|7|" + kStamp + "|0"}));
    QSet<QString> ids;
    for (const QString &id : r.copies) {
        EXPECT_EQ(id.size(), 20);
        EXPECT_TRUE(id[0].isDigit()) << id.toStdString(); // no id of the template's rows
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), r.copies.size());
    EXPECT_EQ(s->QueryInt("select count(*) from task_properties where objgr=1000 and objid=500"), 0);
}

TEST_F(ProjectStartTest, ValuesAndDependentsAreCopiedWithNullsKept)
{
    const Result r = start();
    ASSERT_TRUE(r.complete);
    const QString t1 = r.copies.value("0:T1000000000000000000"), t2 = r.copies.value("0:T2000000000000000000");
    const QString o1 = r.copies.value("2:O1000000000000000000");
    const QString cols = "concat_ws('|', tsktypeid, tskpriorityid, tskstatusid, ifnull(tskcomment,'NULL'), "
                         "ifnull(tskpdateb,'NULL'), ifnull(tskptimeb,'NULL'), ifnull(tskpdatee,'NULL'), tskpduration, "
                         "tskpcost, tskexpanded, ifnull(tskpdurunitsid,'NULL'), tskpdurunitsmul)";
    EXPECT_EQ(s->QueryString("select " + cols + " from task_tasks where tskid='" + t1 + "'"),
              "TYPE|PRIO|S|c'm|2024-02-01|09:15:00|NULL|2.5|10.25|1|1|8");
    EXPECT_EQ(s->QueryString("select " + cols + " from task_tasks where tskid='" + t2 + "'"),
              "TYPE|PRIO|S|NULL|2024-02-01|NULL|NULL|2.5|10.25|1|NULL|8");
    for (const auto &[objgr, id, tfid] : {std::tuple{0, t1, r.copies.value("F:FTPL0000000000000000")},
                                          std::tuple{2, o1, r.dataFolderId}}) {
        const QString where = QString(" where objgr=%1 and tskid='%2'").arg(objgr).arg(id);
        EXPECT_EQ(s->QueryString("select concat_ws('|', tsknotes, ifnull(tsknotetext,'NULL'), "
                                 "ifnull(tsknotelastmodifyed,'NULL')) from task_notes" + where),
                  "{\\rtf1 n's}|NULL|NULL");
        EXPECT_EQ(column(*s, "select concat_ws('|', attrgroup, attrid, attrname, ifnull(attrtypeid,'NULL'), "
                             "attrlastmodifyed, attrdeleted) from task_attributes" + where + " order by attrgroup"),
                  QStringList({"1|ATTR1|value 1|NULL|" + kStamp + "|0", "2|ATTR2|value 2|NULL|" + kStamp + "|0",
                               "3|ATTR3|value 3|NULL|" + kStamp + "|0"}));
        EXPECT_EQ(s->QueryString("select concat_ws('|', tfid, grid, uid, bv, bc, bd, be, bp, tudeleted) from "
                                 "task_tupermission" + where),
                  tfid + "|0|5|1|0|1|0|1|0");
        EXPECT_EQ(s->QueryString("select concat_ws('|', tfid, uid, uldeleted) from task_ulink" + where), tfid + "|5|0");
        EXPECT_EQ(s->QueryString("select concat_ws('|', taid, taevent, ifnull(tadate,'NULL'), tatime, taaction, "
                                 "tastatus, tamsg, ifnull(taviewed,'NULL'), talastmodifyed) from task_alarms" + where),
                  "3|2|NULL|10:30:00|1|0|it's time|NULL|" + kStamp);
    }
    // Only the copies of the task and the object with dependents got any.
    EXPECT_EQ(s->QueryInt("select count(*) from task_attributes where attrlastmodifyed='" + kStamp + "'"), 6);
    EXPECT_EQ(s->QueryInt("select count(*) from task_alarms where talastmodifyed='" + kStamp + "'"), 2);
}

// Links among copied rows go between their copies; a task's link to a template object goes to the object's copy,
// one to a sub-object or an ordinary object keeps its target; outside objects that linked to a copied row link
// to its copy as well (a template object only from other groups than tasks). The template's own links stay.
TEST_F(ProjectStartTest, LinksAmongTheCopiesReproduceTheTemplates)
{
    const QStringList before = links(Result(), 0);
    const Result r = start();
    ASSERT_TRUE(r.complete);
    QStringList expected = before;
    expected << "T1'>T2' RS1" << "T1'>CONTACT" << "T2'>O1'" << "T2'>O2'" << "T3'>O1A" << "T3'>O3" << "O2'>T1'"
             << "O1'>O2'" << "CONTACT>O1'" << "X>T1'";
    expected.sort();
    EXPECT_EQ(links(r, 0), expected);
    EXPECT_EQ(links(r, 1), QStringList({"T1>X"}));
    EXPECT_EQ(s->QueryString("select concat_ws('|', objgr, tfid, pobjgr, ptfid) from task_plink where tskid='" +
                             r.copies.value("0:T2000000000000000000") + "' and ptskid='" +
                             r.copies.value("2:O1000000000000000000") + "'"),
              "0|" + r.copies.value("F:FA000000000000000000") + "|2|" + r.dataFolderId);
}

TEST_F(ProjectStartTest, ProjectTypeAndSecondStartGiveSeparateProjects)
{
    q.projectType = "PTYPE000000000000000";
    const Result a = start();
    const Result b = start();
    ASSERT_TRUE(a.complete && b.complete);
    EXPECT_EQ(b.topFolderPath, kDestPath + "00002.");
    EXPECT_EQ(b.dataFolderPath, kObjPath + "00002.");
    EXPECT_EQ(column(*s, "select concat(tfpath, ' ', tftypeid) from task_folders where objgr=0 and tflevel=4 and "
                         "tfpath like '" + kDestPath + "%' order by tfpath"),
              QStringList({kTop + " PTYPE000000000000000", kDestPath + "00002. PTYPE000000000000000"}));
    for (auto it = a.copies.begin(); it != a.copies.end(); ++it)
        EXPECT_NE(it.value(), b.copies.value(it.key()));
    // No link joins the two projects.
    const QSet<QString> inA(a.copies.begin(), a.copies.end()), inB(b.copies.begin(), b.copies.end());
    for (const QString &l : column(*s, "select concat(tskid, '>', ptskid) from task_plink where pldeleted=0")) {
        const QString from = l.section('>', 0, 0), to = l.section('>', 1);
        EXPECT_FALSE((inA.contains(from) && inB.contains(to)) || (inB.contains(from) && inA.contains(to)))
            << l.toStdString();
    }
}

TEST_F(ProjectStartTest, TemplateWithoutTemplateObjectsMakesNoDataFolder)
{
    ASSERT_TRUE(s->Exec("update task_tasks set tskstatusid='S' where objgr=2"));
    const int objectFolders = s->QueryInt("select count(*) from task_folders where objgr=2");
    const Result r = start();
    ASSERT_TRUE(r.complete);
    EXPECT_TRUE(r.dataFolderId.isEmpty());
    EXPECT_EQ(r.objects, 0);
    EXPECT_EQ(s->QueryInt("select count(*) from task_folders where objgr=2"), objectFolders);
    // The task keeps its link to the object, no longer a template object.
    EXPECT_EQ(s->QueryInt("select count(*) from task_plink where tskid='" + r.copies.value("0:T2000000000000000000") +
                          "' and ptskid='O1000000000000000000'"),
              1);
}

// ---- refusals: nothing is written ----

struct RefusalCase {
    const char *name;
    const char *setup;   // statements run before the start, ';'-separated
    int text;
};

class ProjectRefusalTest : public ProjectStartTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ProjectRefusalTest, IsRefusedBeforeAnythingIsWritten)
{
    const RefusalCase &c = GetParam();
    for (const QString &statement : QString(c.setup).split(';', Qt::SkipEmptyParts))
        ASSERT_TRUE(s->Exec(statement)) << statement.toStdString();
    if (QString(c.name) == "FoldersTooDeep") {
        // A destination at level 38: the copy of the template's level-3 folder would lie at level 41.
        QString path = kDestPath;
        while (path.size() < 38 * 6)
            path += "00001.";
        folder(*s, 0, "DEEP0000000000000000", path, "Deep destination");
        q.destTfid = "DEEP0000000000000000";
        q.destTfpath = path;
    }
    const QStringList before = snapshot();
    const Result r = start();
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.refusal.text, c.text);
    EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectRefusalTest,
    ::testing::Values(
        RefusalCase{"FoldersTooDeep", "", ProjectStart::kFoldersTooDeep.text},
        RefusalCase{"DestinationLevelFull",
                    "insert into task_folders (objgr,tfid,tfpath,tflevel,tfdeleted) values "
                    "(0,'FULL0000000000000000','00001.00002.00001.99999.',4,1)",
                    ProjectStart::kLevelFull.text},
        RefusalCase{"DataFolderLevelFull",
                    "insert into task_folders (objgr,tfid,tfpath,tflevel,tfdeleted) values "
                    "(2,'FULL0000000000000000','00001.00002.00001.99999.',4,0)",
                    ProjectStart::kLevelFull.text},
        RefusalCase{"TemplateGone", "update task_folders set tfdeleted=1 where tfid='FTPL0000000000000000'",
                    ProjectStart::kGone.text},
        RefusalCase{"DestinationGone", "update task_folders set tfdeleted=1 where tfid='DEST0000000000000000'",
                    ProjectStart::kGone.text},
        RefusalCase{"ObjectsFolderGone", "update task_folders set tfdeleted=1 where tfid='OBJF0000000000000000'",
                    ProjectStart::kNoDataFolder.text},
        RefusalCase{"NoRightToViewTheTemplate", "update task_fupermission set bv=0 where tfid='FTPL0000000000000000'",
                    ProjectStart::kNoTemplateRight.text},
        RefusalCase{"NoRightToAddTheDataFolder",
                    "update task_fupermission set bc=0 where tfid='OBJF0000000000000000'",
                    ProjectStart::kNoDataFolderRight.text}),
    [](const ::testing::TestParamInfo<RefusalCase> &i) { return std::string(i.param.name); });

// The names with the project's name put in for "%s" are checked before the first write: the longest of the
// fixture, "Plan %s for %s" (a TEXT column, 65,535 bytes), at the limit is written whole; a byte over refuses
// the start with that name and its limit, and writes nothing.
TEST_F(ProjectStartTest, ANameThatWouldPassItsColumnRefusesTheStartBeforeAnyWrite)
{
    struct Case {
        QString fits, over; // project names giving "Plan %s for %s" at 65,534 bytes and at 65,536
    };
    const QChar zhe(0x0436);
    const Case cases[] = {{QString(32762, u'p'), QString(32763, u'p')}, {QString(16381, zhe), QString(16382, zhe)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fits.size());
        q.name = c.over;
        const QStringList before = snapshot();
        const Result refused = start();
        EXPECT_FALSE(refused.written);
        EXPECT_EQ(refused.refusal.text, ProjectStart::kNameTooLong.text);
        EXPECT_TRUE(refused.longName == "Plan " + c.over + " for " + c.over);
        EXPECT_EQ(refused.nameLimit.bytes, 65535);
        EXPECT_EQ(snapshot(), before);

        q.name = c.fits;
        const Result r = start();
        ASSERT_TRUE(r.written);
        EXPECT_TRUE(r.complete);
        EXPECT_TRUE(s->QueryString("select tfname from task_folders where objgr=0 and tfpath='" + r.topFolderPath +
                                   "00001.'") == "Plan " + c.fits + " for " + c.fits);
        EXPECT_TRUE(s->QueryString("select tskname from task_tasks where objgr=0 and tsktfpath='" + r.topFolderPath +
                                   "' and tskpath='00001.'") == c.fits + " kickoff");
    }
}

// ---- failures midway ----

TEST_F(ProjectStartTest, FailedTaskInsertSkipsItsSubtreeAndDependents)
{
    ASSERT_TRUE(s->Exec("CREATE TRIGGER fail_task BEFORE INSERT ON task_tasks FOR EACH ROW BEGIN IF NEW.tskname = "
                        "'Proj kickoff' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END IF; END"));
    const Result r = start();
    ASSERT_TRUE(r.written);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.failed, 2); // the task and its sub-task
    EXPECT_EQ(r.tasks, 2);
    EXPECT_EQ(r.objects, 3);
    EXPECT_FALSE(r.copies.contains("0:T1000000000000000000"));
    EXPECT_FALSE(r.copies.contains("0:T1A00000000000000000"));
    EXPECT_FALSE(r.dependentsFailed);
    // Nothing hangs on the failed copy; the links that would have reached it are not made.
    EXPECT_EQ(s->QueryInt("select count(*) from task_attributes where objgr=0 and attrlastmodifyed='" + kStamp + "'"), 0);
    EXPECT_EQ(s->QueryInt("select count(*) from task_alarms where objgr=0 and talastmodifyed='" + kStamp + "'"), 0);
    QStringList made = links(r, 0);
    made = made.filter("'");
    EXPECT_EQ(made, QStringList({"CONTACT>O1'", "O1'>O2'", "T2'>O1'", "T2'>O2'", "T3'>O1A", "T3'>O3"}));
    // The rest of the project is live and the run's record is gone.
    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where tskdeleted=0 and tsklastmodifyed='" + kStamp + "'"), 5);
    EXPECT_EQ(s->QueryInt("select count(*) from task_properties where objgr=1000 and objid=500"), 0);
}

TEST_F(ProjectStartTest, FailedFolderInsertTakesItsSubfoldersAndTheirTasks)
{
    ASSERT_TRUE(s->Exec("CREATE TRIGGER fail_folder BEFORE INSERT ON task_folders FOR EACH ROW BEGIN IF NEW.tfname "
                        "LIKE 'Plan%' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END IF; END"));
    const Result r = start();
    ASSERT_TRUE(r.written);
    EXPECT_EQ(r.folders, 2);
    EXPECT_EQ(r.failed, 4); // the folder, its subfolder and a task in each
    EXPECT_EQ(r.tasks, 2);
    EXPECT_EQ(column(*s, "select tfpath from task_folders where objgr=0 and tfpath like '" + kTop + "%' order by tfpath"),
              QStringList({kTop, kTop + "00003."}));
    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where objgr=0 and tsktfpath like '" + kTop + "%'"), 2);
}

TEST_F(ProjectStartTest, RunCutShortBeforeTurningLiveIsUndone)
{
    // The record cannot be marked live: the copies written stay flagged, with their dependents.
    ASSERT_TRUE(s->Exec("CREATE TRIGGER fail_live BEFORE UPDATE ON task_properties FOR EACH ROW BEGIN IF NEW.s1 = 'P1' "
                        "THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END IF; END"));
    ASSERT_TRUE(s->Exec("CREATE TRIGGER keep_record BEFORE DELETE ON task_properties FOR EACH ROW BEGIN IF @keep = 1 "
                        "THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END IF; END"));
    s->ExecSQL("SET @keep=1");
    const Result r = start();
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.refusal.text, ProjectStart::kFailed.text);
    const auto live = [&] {
        return s->QueryInt("select count(*) from task_tasks where tskdeleted=0 and tsklastmodifyed='" + kStamp + "'") +
               s->QueryInt("select count(*) from task_folders where tfdeleted=0 and tflastmodifyed='" + kStamp + "'") +
               s->QueryInt("select count(*) from task_attributes where attrdeleted=0 and attrlastmodifyed='" + kStamp + "'") +
               s->QueryInt("select count(*) from task_plink where pldeleted=0 and pllastmodifyed='" + kStamp + "'") +
               s->QueryInt("select count(*) from task_alarms where tadeleted=0 and talastmodifyed='" + kStamp + "'");
    };
    EXPECT_EQ(live(), 0);
    EXPECT_GT(s->QueryInt("select count(*) from task_tasks where tskdeleted=1 and tsklastmodifyed='" + kStamp + "'"), 0);
    // The record stayed (as after a crash): the repair at start undoes the run again and drops it.
    ASSERT_EQ(s->QueryString("select s1 from task_properties where objgr=1000 and objid=500"), "P0");
    s->ExecSQL("SET @keep=0");
    EXPECT_EQ(ProjectStart::repairInterrupted(*s), 1);
    EXPECT_EQ(live(), 0);
    EXPECT_EQ(s->QueryInt("select count(*) from task_properties where objgr=1000 and objid=500"), 0);
    EXPECT_EQ(ProjectStart::repairInterrupted(*s), 0);
}

TEST_F(ProjectStartTest, RunCutShortWhileTurningLiveIsCompletedAtStart)
{
    ASSERT_TRUE(s->Exec("CREATE TRIGGER fail_turn BEFORE UPDATE ON task_folders FOR EACH ROW BEGIN IF @fail = 1 AND "
                        "NEW.tfdeleted = 0 AND OLD.tfdeleted = 1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='x'; "
                        "END IF; END"));
    s->ExecSQL("SET @fail=1");
    const Result r = start();
    EXPECT_TRUE(r.written);
    EXPECT_EQ(r.refusal.text, ProjectStart::kNotFinished.text);
    EXPECT_EQ(s->QueryString("select s1 from task_properties where objgr=1000 and objid=500"), "P1");
    s->ExecSQL("SET @fail=0");
    EXPECT_EQ(ProjectStart::repairInterrupted(*s), 1);
    EXPECT_EQ(s->QueryInt("select count(*) from task_folders where tfdeleted=0 and tflastmodifyed='" + kStamp + "'"), 6);
    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where tskdeleted=0 and tsklastmodifyed='" + kStamp + "'"), 7);
    EXPECT_EQ(s->QueryInt("select count(*) from task_properties where objgr=1000 and objid=500"), 0);
}

TEST_F(ProjectStartTest, TemplatesAreListedByName)
{
    folder(*s, 0, "FTPL2000000000000000", "00001.00002.00004.", "Another", BuiltinIds::kTemplateFolderType);
    folder(*s, 0, "FTPL3000000000000000", "00001.00002.00005.", "Another", BuiltinIds::kTemplateFolderType);
    folder(*s, 0, "FTPL4000000000000000", "00001.00002.00006.", "Gone", BuiltinIds::kTemplateFolderType, 1);
    const auto listed = [&] {
        QStringList got;
        for (const ProjectStart::Template &t : ProjectStart::listTemplates(*s, scope))
            got << t.name + " " + t.tfpath;
        got.sort(); // equal names in either order
        return got;
    };
    // User 7 sees only the template he may view; the administrator sees every live one.
    EXPECT_EQ(listed(), QStringList({"Template %s " + kTplPath}));
    grant(0, "FTPL3000000000000000", 0, 1);
    EXPECT_EQ(listed(), QStringList({"Template %s " + kTplPath}));
    grant(0, "FTPL2000000000000000", 1, 0);
    EXPECT_EQ(listed(), QStringList({"Another 00001.00002.00004.", "Template %s " + kTplPath}));
    scope.currentUid = 0;
    EXPECT_EQ(listed(), QStringList({"Another 00001.00002.00004.", "Another 00001.00002.00005.",
                                     "Template %s " + kTplPath}));
    EXPECT_EQ(ProjectStart::listTemplates(*s, scope).last().tfid, "FTPL0000000000000000");
}

} // namespace
