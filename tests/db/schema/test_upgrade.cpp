// The start-up normalisation: the upgrade chain from 0.9 and from an intermediate version, a failing step,
// the settings-file version, the database identity and the start-up repairs.
#include "QtPrint.h"
#include "Dbsqlwork2unit.h"
#include "SchemaFixture.h"
#include "SchemaUpgrade.h"
#include "SqlText.h"

#include <gtest/gtest.h>

using namespace SchemaFixture;

namespace {

// What the normalisation told its caller.
struct Recorder {
    QString ini = "1.2.7.32";
    int iconsMain = 1, iconsQBuilder = 1;
    int saves = 0, notices = 0;
    QStringList stopped, titles;
    QStringList trace;
    // Hands out pointers to the recorder's own fields, so what the settings chain writes is read
    // back from ini and the two icon flags after the call. The recorder must therefore outlive the
    // run.
    SchemaUpgrade::Settings settings()
    {
        return {&ini, &iconsMain, &iconsQBuilder};
    }
    // Each callback captures this and adds to what is already recorded. Counters and lists thus
    // build up over several runs of one recorder, and a test that checks the trace of a second
    // start has to clear it first.
    SchemaUpgrade::Context context()
    {
        SchemaUpgrade::Context c;
        c.trace = [this](const QString &t) { trace << t; };
        c.saveUserSettings = [this] { ++saves; };
        c.iconsResetNotice = [this] { ++notices; };
        // Joins the two versions into one string, so a stop between 1.1.0305 and 1.1.0306 is
        // recorded as "1.1.0305>1.1.0306".
        c.upgradeStopped = [this](const QString &reached, const QString &target) { stopped << reached + ">" + target; };
        c.showTitle = [this](const QString &t) { titles << t; };
        c.digest = [](const QString &login, const QString &stored) { return "digest(" + login + "|" + stored + ")"; };
        return c;
    }
    SchemaUpgrade::Identity run(DbSession &db)
    {
        return SchemaUpgrade::normalize(db, settings(), context());
    }
};

// Reads the whole stored text, "Версия 1.2.1102, Vantrel", not the bare number that Identity
// carries in DBVersion. Comparing both shows that the version reported to the caller is also the
// one left in the database.
QString version(DbSession &db)
{
    return db.QueryString("SELECT s1 FROM task_properties WHERE objgr=1000 AND objid=1");
}

// Columns of every table as name:type:charset in physical order, and every index with its columns.
QStringList shape(DbSession &db)
{
    // The ordinal position is part of each row, so two databases with the same columns in another
    // order compare as different. IFNULL gives columns without a character set, such as integers,
    // an empty text there. Column defaults are not selected, so a difference in them does not show
    // here.
    return rows(db, "SELECT TABLE_NAME, ORDINAL_POSITION, COLUMN_NAME, COLUMN_TYPE, IFNULL(CHARACTER_SET_NAME,''), "
                    "IS_NULLABLE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE() "
                    "ORDER BY TABLE_NAME, ORDINAL_POSITION") +
           rows(db, "SELECT TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX, COLUMN_NAME FROM information_schema.STATISTICS "
                    "WHERE TABLE_SCHEMA=DATABASE() ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX");
}

// A catalog row as the Parts fix it: name, icons, protection, stamp, deletion.
QStringList typeRow(DbSession &db, int g, int typegroup, const QString &id)
{
    // Takes one row by its group, type group and id, and gives its columns joined by "|". The sort
    // order is left out because it depends on what the catalog held before; the tests that care
    // about it query it separately.
    return rows(db, QString("SELECT typename, typeiconc, typeicono, typeprotected, typelastmodifyed, typedeleted "
                            "FROM task_types WHERE objgr=%1 AND typegroup=%2 AND typeid='%3'")
                        .arg(g)
                        .arg(typegroup)
                        .arg(id));
}

// The notes substitution of a text (characters to their stored bytes, as Latin-1 letters).
QString substitute(const QByteArray &rtf)
{
    // The reverse of what SchemaUpgrade::notesToRtf undoes, used to build stored notes. For
    // example "{\rtf1" becomes U+00F5, U+00FD and then "rtf1" unchanged.
    QString out;
    for (char c : rtf) {
        switch (c) {
        case '\n': out += QChar(0xFC); break;
        case '\r': out += QChar(0xFA); break;
        case '"': out += QChar(0xF6); break;
        case '\'': out += QChar(0xFF); break;
        case ';': out += QChar(0xFE); break;
        case '<': out += QChar(0xF7); break;
        case '>': out += QChar(0xF8); break;
        case '\\': out += QChar(0xFD); break;
        case '{': out += QChar(0xF5); break;
        case '}': out += QChar(0xF9); break;
        // The cast to uchar keeps bytes from 0x80 up at their Latin-1 code; where char is signed,
        // the plain value would be negative and give a wrong character.
        default: out += QChar(uchar(c));
        }
    }
    return out;
}

} // namespace

// Runs whole starts against real test databases. The query trace is shared through TestEnv, so
// SetUp empties it; otherwise an error logged by an earlier test would make noQueryErrors() fail
// in the next one.
class Upgrade : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        TestEnv::trace().clear();
    }
    // Searches everything traced since the last clear, including the test's own preparing
    // statements. Tests that provoke an error on purpose clear the trace before the run they want
    // to judge.
    bool noQueryErrors() const { return !TestEnv::trace().join("\n").contains("DB Query error"); }
};

// Upgrades a 0.9 database through the whole chain and compares it with a newly made one, for the
// schema and for the task results, and with literal values for the rows the steps create. A change
// to a step or to the new-database scripts that is not made in both places shows up here.
TEST_F(Upgrade, FromZeroNineReachesTheCurrentSchemaAndRowsInOneStart)
{
    auto old = oldDatabase();
    ASSERT_TRUE(old);
    auto fresh = packageDatabase();
    ASSERT_TRUE(fresh);
    // Notes in their stored form: an RTF document, and one whose bytes arrived as Windows-1251 letters.
    const QByteArray doc = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}}\r\n"
                           "\\viewkind4\\uc1\\pard\\f0\\fs16 \\'cf\\'eb\\'e0\\'ed \"A\"\\par\r\nO'Neil\\\\x\\par\r\n}\r\n";
    old->ExecSQL("INSERT INTO task_notes (objgr,tskid,tsknotes,tsknotelastmodifyed) VALUES (0,'20051101001200000002'," +
                 SqlText::quoted(substitute(doc)) + ",'20050101000000')");
    // Turns the Latin-1 form into the Windows-1251 form for the three substituted characters this
    // text contains. The letter is U+0430 plus the byte's distance from 0xE0: 0xF5 for "{" gives
    // 0x0430 + 0x15 = U+0445, 0xF9 for "}" gives U+0449 and 0xFD for the backslash gives U+044D.
    QString cyr = substitute("{\\rtf1 ab\\par cd}");
    cyr.replace(QChar(0xF5), QChar(0x0445)).replace(QChar(0xF9), QChar(0x0449)).replace(QChar(0xFD), QChar(0x044D));
    old->ExecSQL("INSERT INTO task_notes (objgr,tskid,tsknotes,tsknotelastmodifyed) VALUES (2,'20051101001200000003'," +
                 SqlText::quoted(cyr) + ",'20050101000000')");
    // Both notes need an object, and each object needs an existing folder, because the start-up
    // repairs delete notes without an object and objects without a folder. Without these rows the
    // notes would be gone before their search text is checked.
    old->ExecSQL("INSERT INTO task_tasks (objgr,tfid,tskid,tskpath,tskpriorityid) VALUES "
                 "(0,'20051101000000000010','20051101001200000002','00002.','x'),"
                 "(2,'20051101020000000003','20051101001200000003','00001.','x')");
    // Checked before the upgrade, so that a mistake in the preparing inserts is not taken for a
    // failing step.
    ASSERT_TRUE(noQueryErrors()) << TestEnv::trace().join("\n").toStdString();

    Recorder r;
    r.ini = "1.2.7.29";
    r.iconsMain = 0;
    const auto id = r.run(*old);
    EXPECT_TRUE(noQueryErrors()) << TestEnv::trace().join("\n").toStdString();
    EXPECT_EQ(id.DBVersion, "1.2.1102");
    EXPECT_EQ(version(*old), "Версия 1.2.1102, Vantrel");
    EXPECT_TRUE(r.stopped.isEmpty());
    EXPECT_EQ(r.trace.first(), "StartDBVersion...0.9");
    EXPECT_TRUE(r.trace.contains("CurrentDBVersion...1.2.1102"));
    EXPECT_EQ(r.trace.last(), "DBCorrect done...");
    // Step 23 switches the standard icons back on before the settings-file chain, which then has nothing to say.
    EXPECT_EQ(r.iconsMain, 1);
    EXPECT_EQ(r.iconsQBuilder, 1);
    EXPECT_EQ(r.notices, 0);
    EXPECT_EQ(r.ini, "1.2.7.32");
    // Step 27 gives a new UID and the (empty) initial title in place of the old ones.
    EXPECT_NE(id.DBUID, "20050101000000");
    // The UID has the 14 digits of a time stamp, the same form as the old value "20050101000000".
    // It is checked by length because its value changes from run to run.
    EXPECT_EQ(id.DBUID.size(), 14);
    EXPECT_EQ(id.DBTitle, "");
    EXPECT_EQ(old->QueryString("SELECT s2 FROM task_properties WHERE objgr=1000 AND objid=0"), id.DBUID);
    EXPECT_EQ(id.DBAdminToken, "digest(admin|admin)");

    // The same tables, columns, types and indexes as a new database, and keys kept unpacked.
    EXPECT_EQ(shape(*old), shape(*fresh));
    // Selects the tables that lack pack_keys=0 in their create options, so an empty result is the
    // good case.
    const QString packed = "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND "
                           "CREATE_OPTIONS NOT LIKE '%pack_keys=0%' ORDER BY TABLE_NAME";
    EXPECT_EQ(rows(*old, packed), rows(*fresh, packed));
    EXPECT_EQ(rows(*fresh, packed), QStringList());

    // Rows the steps make, checked by id against the Parts' values.
    for (int g = 0; g < 5; ++g) {
        // The group number inside these ids counts from 1 while objgr counts from 0. For g = 0 the
        // type id is "20010" + "1" + "130207071920" + "01" = "20010113020707192001", the id whose
        // sort order is queried further down.
        const QString d = QString::number(g + 1);
        EXPECT_EQ(typeRow(*old, g, 1, "20010" + d + "130207071920" + "0" + d),
                  QStringList({"Результаты поиска|639|639|1|20020714180402|0"}));
        // The expected folder ties three things together: a second-level path with level 2, the
        // search-results type checked just above, and the working status of the same group, whose
        // id ends in the group number and "001".
        EXPECT_EQ(rows(*old, "SELECT tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,tfexpanded,"
                             "tflastmodifyed,tfdeleted,tflevel,tfstatusid FROM task_folders WHERE objgr=" +
                                 QString::number(g) + " AND tfid='20010" + d + "141755289010" + "0" + d + "'"),
                  QStringList({"00001.00003.|20010" + d + "130207071920" + "0" + d +
                               "|Результаты поиска|-|-|1|1|20020826220954|0|2|2005101213460177" + QString::number(g) +
                               "001"}));
        const QStringList names{"Рабочий", "Активный", "Пассивный", "Скрытый"};
        // Position k fixes name, icon and sort order, while the id ends in k + 1. For group 0 and
        // k = 0 the row is id "20051012134601770001" with "Рабочий|166|0|20051012134601".
        const int icons[] = {166, 164, 165, 163};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(rows(*old, "SELECT typename,typeiconc,typesortorder,typelastmodifyed FROM task_types WHERE "
                                 "objgr=" + QString::number(g) + " AND typegroup=11 AND typeid='2005101213460177" +
                                     QString::number(g) + "00" + QString::number(k + 1) + "'"),
                      QStringList({QString("%1|%2|%3|20051012134601").arg(names[k]).arg(icons[k]).arg(k)}));
        // Every folder has the working status of its group.
        EXPECT_EQ(old->QueryInt("SELECT COUNT(*) FROM task_folders WHERE objgr=" + QString::number(g) +
                                " AND (tfstatusid IS NULL OR tfstatusid<>'2005101213460177" + QString::number(g) +
                                "001')"),
                  0);
    }
    EXPECT_EQ(typeRow(*old, 1, 2, "20000525020707192001"), QStringList({"Контакт|503|503|1|20020714180402|0"}));
    EXPECT_EQ(typeRow(*old, 2, 2, "20000525020707192002"), QStringList({"Заметка|296|296|1|20020714180402|0"}));
    EXPECT_EQ(typeRow(*old, 0, 4, "19970525020707191997"), QStringList({"Автозапуск|688|688|1|20020714180402|0"}));
    EXPECT_EQ(typeRow(*old, 0, 4, "20040608231957330007"), QStringList({"Ручной запуск|687|687|1|20040926140041|0"}));
    EXPECT_EQ(typeRow(*old, 2, 4, "20040926135023200005"), QStringList({"Шаблон|687|687|1|20040926140110|0"}));
    EXPECT_EQ(typeRow(*old, 0, 1, "20040608232041750009"), QStringList({"Шаблон|22|22|1|20040923180402|0"}));
    EXPECT_EQ(typeRow(*old, 2, 1, "20040608225247190003"),
              QStringList({"Данные проекта/процесса|330|330|1|20050422180402|0"}));
    // "Роль" held position 1 of two; it is read as max + 1 = 2 before it is deleted and made anew.
    EXPECT_EQ(rows(*old, "SELECT typename,typeiconc,typesortorder,typelastmodifyed FROM task_types WHERE objgr=3 AND "
                         "typegroup=2 AND typeid='20040923142707192004'"),
              QStringList({"Роль|287|2|20040923180402"}));
    // Sort orders that follow from max + 1 on the 0.9 catalogs.
    EXPECT_EQ(old->QueryInt("SELECT typesortorder FROM task_types WHERE objgr=0 AND typeid='20010113020707192001'"), 2);
    EXPECT_EQ(old->QueryInt("SELECT typesortorder FROM task_types WHERE objgr=0 AND typeid='20040608232041750009'"), 3);
    EXPECT_EQ(old->QueryInt("SELECT typesortorder FROM task_types WHERE objgr=0 AND typeid='19970525020707191997'"), 4);
    EXPECT_EQ(old->QueryInt("SELECT typesortorder FROM task_types WHERE objgr=1 AND typeid='20000525020707192001'"), 0);

    // The 102 task results replace the old ones exactly as a new database has them (step 25 restamps them).
    const QString results = "SELECT typeid,typename,typeiconc,typeicono,typeprotected,typedeleted,typesortorder,"
                            "typelastmodifyed,typedblkoef FROM task_types WHERE objgr=0 AND typegroup=5 ORDER BY "
                            "typesortorder";
    const QStringList got = rows(*old, results);
    ASSERT_EQ(got.size(), 102);
    EXPECT_EQ(got, rows(*fresh, results));
    // Literal rows besides the comparison with the new database, so that the same mistake in both
    // would still be noticed. The sort order is the index plus 1, as got[22] with 23 shows, and
    // the factor is the percentage as a fraction: 20% is stored as 0.2.
    EXPECT_EQ(got[0], "20020707232340300001|0%|154|154|1|0|1|20050323124748|0");
    EXPECT_EQ(got[1], "20020707232351760002|100%|152|152|1|0|2|20050323124748|1");
    EXPECT_EQ(got[2], "20020707232458620003|?%|153|153|1|0|3|20050323124748|0");
    EXPECT_EQ(got[22], "20020707232737310007|20%|476|476|1|0|23|20050323124748|0.2");
    EXPECT_EQ(old->QueryInt("SELECT COUNT(*) FROM task_types WHERE typeid='20051101000500000099'"), 0);
    // The factor belongs to the task results alone, so a nonzero value in another type group means
    // that a step filled in too many rows.
    EXPECT_EQ(old->QueryInt("SELECT COUNT(*) FROM task_types WHERE typegroup<>5 AND typedblkoef<>0"), 0);

    // Settings, folders, tasks and attribute types.
    EXPECT_EQ(old->QueryInt("SELECT COUNT(*) FROM task_settings WHERE bTskTreeShowStatus5=1 AND bTskTreeShowStatus6=1"), 5);
    EXPECT_EQ(old->QueryInt("SELECT COUNT(*) FROM task_settings_default WHERE bTskTreeShowStatus5=1 AND "
                            "bTskTreeShowStatus6=1"),
              5);
    const QString calendar = "SELECT tfworkcalendar FROM task_folders WHERE objgr=0 AND tfid='20020714175428900002'";
    EXPECT_EQ(old->QueryString(calendar),
              "1|2|1|0|0|8|40|20||301.01|302.01|307.01|323.02|308.03|301.05|302.05|309.05|312.06|307.11|312.12|"
              "0009:00-13:00,14:00-18:00,-,-,-,|0109:00-13:00,14:00-18:00,-,-,-,|0209:00-13:00,14:00-18:00,-,-,-,|"
              "0309:00-13:00,14:00-18:00,-,-,-,|0409:00-13:00,14:00-18:00,-,-,-,|25|26|");
    // The literal above fixes the text, and this line ties the upgraded value to what a new
    // database is given. If the default calendar changes, the step, the new-database data and the
    // literal have to change together.
    EXPECT_EQ(old->QueryString(calendar), fresh->QueryString(calendar));
    EXPECT_EQ(old->QueryInt("SELECT COUNT(*) FROM task_folders WHERE tfworkcalendar IS NOT NULL"), 1);
    // These three folders have their filter rewritten: the new condition stands in front, joined
    // by AND, and the stExecution condition must be gone altogether, not merely moved behind it.
    for (const char *tfid : {"20020718123346010001", "20020718123348940002", "20020718123351490003"}) {
        const QString f = old->QueryString(QString("SELECT tffilter FROM task_folders WHERE objgr=0 AND tfid='%1'").arg(tfid));
        EXPECT_TRUE(f.startsWith("tskstatusid=stNotBegin AND ")) << f.toStdString();
        EXPECT_FALSE(f.contains("stExecution"));
    }
    // Compares with the total count instead of a number, so the check holds however many tasks the
    // old database has. A task with NULL in one of the four columns fails the condition and makes
    // the first count smaller.
    EXPECT_EQ(old->QueryInt("SELECT COUNT(*) FROM task_tasks WHERE tskpdurunitsid=1 AND tskfdurunitsid=1 AND "
                            "tskpdurunitsmul=1 AND tskfdurunitsmul=1"),
              old->QueryInt("SELECT COUNT(*) FROM task_tasks"));
    EXPECT_EQ(old->QueryInt("SELECT COUNT(*) FROM task_types WHERE typegroup>=7 AND NOT (typevaltype=0 AND "
                            "typevaldefaut='-' AND typevalformat=0 AND typevalflags=0 AND "
                            "typevalerrmsg='Ошибка ввода значения: неправильный формат!')"),
              0);

    // Step 6: the search text of the notes; an empty document keeps NULL (and the repair stamps it).
    EXPECT_EQ(old->QueryString("SELECT tsknotetext FROM task_notes WHERE tskid='20051101001200000002'"),
              "План  A   O Neil x");
    EXPECT_EQ(old->QueryString("SELECT tsknotetext FROM task_notes WHERE tskid='20051101001200000003'"), "ab  cd");
    EXPECT_EQ(rows(*old, "SELECT tsknotetext, tsknotelastmodifyed FROM task_notes WHERE tskid='20051101001200000001'"),
              QStringList({"<null>|20041116143730"}));

    // A second start runs no step and changes nothing further.
    r.trace.clear();
    // Uses the same recorder, whose settings version is now current. An unchanged UID shows that
    // step 27 did not run again, and the exact four-line trace shows that neither chain reported
    // any work.
    const auto again = r.run(*old);
    EXPECT_EQ(again.DBUID, id.DBUID);
    EXPECT_EQ(r.trace, QStringList({"StartDBVersion...1.2.1102", "CurrentDBVersion...1.2.1102",
                                    "CurrentINIVersion...1.2.7.32", "DBCorrect done..."}));
    EXPECT_TRUE(noQueryErrors());
}

// Takes a current database back to an earlier version by undoing what the later steps add. The
// user's own result row is the probe: an earlier step that replaces the results catalog would
// remove it, so it survives only when the chain starts at the stored version.
TEST_F(Upgrade, IntermediateVersionRunsOnlyTheRemainingSteps)
{
    auto db = packageDatabase();
    ASSERT_TRUE(db);
    auto fresh = packageDatabase();
    ASSERT_TRUE(fresh);
    // A database as it was at "1.2.1008": no folder statuses, no tfstatusid; a user's row made since.
    db->ExecSQL("DELETE FROM task_types WHERE typegroup=11");
    db->ExecSQL("ALTER TABLE task_folders DROP INDEX idxtfstid, DROP COLUMN tfstatusid");
    db->ExecSQL("UPDATE task_properties SET s1='Версия 1.2.1008, Vantrel' WHERE objgr=1000 AND objid=1");
    db->ExecSQL("UPDATE task_properties SET s2='20060101120000', s3='Офис' WHERE objgr=1000 AND objid=0");
    db->ExecSQL("INSERT INTO task_types (objgr,typegroup,typeid,typename,typesortorder) VALUES "
                "(0,5,'20060101000000000001','Мой результат',103)");
    // Counted after the insert, so the user's row is included in the number expected after the
    // upgrade.
    const int results = db->QueryInt("SELECT COUNT(*) FROM task_types WHERE objgr=0 AND typegroup=5");
    Recorder r;
    r.ini = "1.2.7.30";
    const auto id = r.run(*db);
    EXPECT_TRUE(noQueryErrors()) << TestEnv::trace().join("\n").toStdString();
    EXPECT_EQ(r.trace.first(), "StartDBVersion...1.2.1008");
    EXPECT_EQ(id.DBVersion, "1.2.1102");
    // Five groups with four statuses each.
    EXPECT_EQ(db->QueryInt("SELECT COUNT(*) FROM task_types WHERE typegroup=11"), 20);
    EXPECT_EQ(db->QueryInt("SELECT COUNT(*) FROM task_folders WHERE tfstatusid IS NULL"), 0);
    // STATISTICS has one row per indexed column, so 4 is the number of columns in the index, not a
    // number of indexes.
    EXPECT_EQ(db->QueryInt("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA=DATABASE() AND "
                           "INDEX_NAME='idxtfstid'"),
              4);
    // Earlier steps did not run: the results catalog keeps the user's row.
    EXPECT_EQ(db->QueryInt("SELECT COUNT(*) FROM task_types WHERE objgr=0 AND typegroup=5"), results);
    // The UID and the title stay; the title is shown.
    EXPECT_EQ(id.DBUID, "20060101120000");
    EXPECT_EQ(id.DBTitle, "Офис");
    // The title is shown because it is not empty. With an empty title the callback is not called,
    // as the test of unknown versions checks.
    EXPECT_EQ(r.titles, QStringList({"Офис"}));
    EXPECT_EQ(r.ini, "1.2.7.32");
    EXPECT_EQ(r.saves, 1);
    EXPECT_EQ(shape(*db), shape(*fresh));
}

// The version is stored as the chain advances, so a failure leaves the database at the last
// completed step and a later start continues there. The test breaks step 9, checks that nothing
// beyond it happened, repairs the cause and starts again.
TEST_F(Upgrade, FailingStepStopsAtTheVersionReachedAndTheNextStartGoesOn)
{
    auto db = oldDatabase();
    ASSERT_TRUE(db);
    auto fresh = packageDatabase();
    ASSERT_TRUE(fresh);
    // Step 9 alters task_plink; without that table it fails.
    db->ExecSQL("RENAME TABLE task_plink TO task_plink_away");
    Recorder r;
    // Cleared after the preparing statements, so the query error found below comes from the run
    // itself.
    TestEnv::trace().clear();
    const auto id = r.run(*db);
    EXPECT_EQ(id.DBVersion, "1.1.0305");
    EXPECT_EQ(version(*db), "Версия 1.1.0305, Vantrel");
    EXPECT_EQ(r.stopped, QStringList({"1.1.0305>1.1.0306"}));
    // Exactly one message: the chain ends at the failure and does not try the following steps.
    EXPECT_EQ(r.trace.filter("failed").size(), 1);
    EXPECT_TRUE(r.trace.contains("DBNormalize: step 9 (1.1.0305 -> 1.1.0306) failed; the database stays at version "
                                 "1.1.0305"));
    EXPECT_TRUE(r.trace.contains("CurrentDBVersion...1.1.0305"));
    EXPECT_GE(TestEnv::trace().filter("DB Query error").size(), 1);
    // Nothing after the failed step ran.
    EXPECT_EQ(db->QueryInt("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE() AND "
                           "TABLE_NAME='task_alarms' AND COLUMN_NAME='taviewed'"),
              0);
    // The old catalog still has its three results; the later step that replaces them would have
    // left 102.
    EXPECT_EQ(db->QueryInt("SELECT COUNT(*) FROM task_types WHERE objgr=0 AND typegroup=5"), 3);

    // Repaired, the next start resumes at step 9 and reaches the current version with the current schema.
    db->ExecSQL("RENAME TABLE task_plink_away TO task_plink");
    // A new recorder, because the first one still holds the stop and would make the check for an
    // empty list fail.
    Recorder r2;
    TestEnv::trace().clear();
    const auto id2 = r2.run(*db);
    EXPECT_EQ(r2.trace.first(), "StartDBVersion...1.1.0305");
    EXPECT_EQ(id2.DBVersion, "1.2.1102");
    EXPECT_TRUE(r2.stopped.isEmpty());
    EXPECT_EQ(shape(*db), shape(*fresh));
}

// A failed step is run again from its beginning, so its statements must tolerate work that is
// already done. Here a current database is marked as version 1.2.0712, and the steps from 22 on
// meet columns, catalog rows and one calendar that already have their final form.
TEST_F(Upgrade, StepRunAgainAfterAPartialFailureDoesNotDoubleItsWork)
{
    auto db = packageDatabase();
    ASSERT_TRUE(db);
    // Step 22 failed half-way before: one calendar already carries the prefix, another one not yet.
    db->ExecSQL("UPDATE task_folders SET tfworkcalendar='1|2|1|0|0|8|40|20||' WHERE tfid='20020714175428900002'");
    db->ExecSQL("UPDATE task_folders SET tfworkcalendar='8|40|20||' WHERE tfid='20051101010000000003'");
    db->ExecSQL("UPDATE task_properties SET s1='Версия 1.2.0712, Vantrel' WHERE objgr=1000 AND objid=1");
    Recorder r;
    r.run(*db);
    EXPECT_TRUE(noQueryErrors()) << TestEnv::trace().join("\n").toStdString();
    // Both calendars must end up equal. "8|40|20||" gains the prefix "1|2|1|0|0|", while the one
    // that already had it stays as it is; prefixing blindly would give
    // "1|2|1|0|0|1|2|1|0|0|8|40|20||".
    EXPECT_EQ(db->QueryString("SELECT tfworkcalendar FROM task_folders WHERE tfid='20020714175428900002'"),
              "1|2|1|0|0|8|40|20||");
    EXPECT_EQ(db->QueryString("SELECT tfworkcalendar FROM task_folders WHERE tfid='20051101010000000003'"),
              "1|2|1|0|0|8|40|20||");
    // Catalog rows that are already there are kept, not inserted twice (step 26 and 28 on a current catalog).
    EXPECT_EQ(db->QueryInt("SELECT COUNT(*) FROM task_types WHERE typeid='20040608225247190003'"), 1);
    EXPECT_EQ(db->QueryInt("SELECT COUNT(*) FROM task_types WHERE typegroup=11"), 20);
    EXPECT_EQ(version(*db), "Версия 1.2.1102, Vantrel");
}

// A version that the chain does not know must leave the database's version text alone, yet the
// start still completes and provides an identity. The UID therefore must not depend on a step
// having run.
TEST_F(Upgrade, UnknownOrMissingVersionRunsNoStepAndAnEmptyUidIsGiven)
{
    struct Case {
        const char *s1; // NULL: the row is missing
        QString version;
    } cases[] = {{"Версия 7.7, Other", "7.7"}, {"no comma here", ""}, {"a,b", ""}, {nullptr, ""}};
    for (const Case &c : cases) {
        auto db = packageDatabase();
        ASSERT_TRUE(db);
        if (c.s1)
            db->ExecSQL("UPDATE task_properties SET s1=" + SqlText::quoted(c.s1) + " WHERE objgr=1000 AND objid=1");
        else
            db->ExecSQL("DELETE FROM task_properties WHERE objgr=1000 AND objid=1");
        // Read through the same query before and after, so the missing row is covered as well: a
        // row created by the run would change the result.
        const QString before = version(*db);
        Recorder r;
        const auto id = r.run(*db);
        EXPECT_EQ(id.DBVersion, c.version);
        EXPECT_EQ(version(*db), before);
        EXPECT_EQ(id.DBUID.size(), 14);
        EXPECT_EQ(db->QueryString("SELECT s2 FROM task_properties WHERE objgr=1000 AND objid=0"), id.DBUID);
        EXPECT_TRUE(r.titles.isEmpty());
    }
    // Without the UID row the row is made.
    auto db = packageDatabase();
    ASSERT_TRUE(db);
    // Differs from the empty UID above: an update alone would match no row here, so the new UID
    // has to be inserted.
    db->ExecSQL("DELETE FROM task_properties WHERE objgr=1000 AND objid=0");
    Recorder r;
    const auto id = r.run(*db);
    EXPECT_EQ(db->QueryString("SELECT s2 FROM task_properties WHERE objgr=1000 AND objid=0"), id.DBUID);
    EXPECT_EQ(id.DBVersion, "1.2.1102");
}

TEST_F(Upgrade, AdministratorTokenIsADigestAndEmptyWithoutTheAdministrator)
{
    auto db = packageDatabase();
    ASSERT_TRUE(db);
    Recorder r;
    // A new database carries its token; one without the row gets it from the administrator's plain password.
    const QString seeded = db->QueryString("SELECT s1 FROM task_properties WHERE objgr=1000 AND objid=2");
    EXPECT_EQ(seeded.size(), 64);
    // The test digest would give a text beginning with "digest(", so getting the seeded 64
    // characters back proves that an existing token is used and not computed anew.
    EXPECT_EQ(r.run(*db).DBAdminToken, seeded);
    db->ExecSQL("DELETE FROM task_properties WHERE objgr=1000 AND objid=2");
    EXPECT_EQ(r.run(*db).DBAdminToken, "digest(admin|admin)");
    // Kept: a later change of the stored password (its hash at the first login) leaves the token.
    db->ExecSQL("UPDATE task_users SET upwd='$argon2id$v=19$...' WHERE uid=0");
    EXPECT_EQ(r.run(*db).DBAdminToken, "digest(admin|admin)");
    // The preceding run still returned a token; without user 0 the result must be empty all the
    // same.
    db->ExecSQL("DELETE FROM task_users WHERE uid=0");
    EXPECT_EQ(r.run(*db).DBAdminToken, "");
}

TEST(SettingsVersion, RisesStepByStep)
{
    struct Case {
        QString from;
        int iconsMain, iconsQBuilder;
        QString to;
        int saves, notices;
    } cases[] = {
        {"1.2.7.29", 0, 1, "1.2.7.32", 2, 1}, {"1.2.7.29", 1, 0, "1.2.7.32", 2, 1}, {"1.2.7.29", 1, 1, "1.2.7.32", 1, 0},
        {"1.2.7.30", 0, 0, "1.2.7.32", 1, 0}, {"1.2.7.31", 1, 1, "1.2.7.32", 1, 0}, {"1.2.7.32", 0, 1, "1.2.7.32", 0, 0},
        {"9", 1, 1, "9", 0, 0},
    };
    for (const Case &c : cases) {
        Recorder r;
        r.ini = c.from;
        r.iconsMain = c.iconsMain;
        r.iconsQBuilder = c.iconsQBuilder;
        SchemaUpgrade::upgradeSettingsVersion(r.settings(), r.context());
        EXPECT_EQ(r.ini, c.to) << c.from.toStdString();
        EXPECT_EQ(r.saves, c.saves) << c.from.toStdString();
        EXPECT_EQ(r.notices, c.notices) << c.from.toStdString();
        if (c.notices) {
            EXPECT_TRUE(r.iconsMain == 1 && r.iconsQBuilder == 1);
        }
    }
}

// "Версия " is seven characters long, so the version starts right after it and runs up to the
// comma. Without a comma, or with one inside the first seven characters as in "ab,cdefghij", the
// result is empty. The name after the comma plays no part in reading.
TEST(VersionText, VersionIsBetweenTheSeventhCharacterAndTheFirstComma)
{
    EXPECT_EQ(SchemaUpgrade::versionText("1.2.1102"), "Версия 1.2.1102, Vantrel");
    const std::pair<QString, QString> cases[] = {{"Версия 1.2.1102, Vantrel", "1.2.1102"},
                                                 {"Версия 0.9,x", "0.9"},
                                                 {"Версия ,x", ""},
                                                 {"Версия 1.2", ""},
                                                 {"ab,cdefghij", ""},
                                                 {"", ""}};
    for (const auto &[text, v] : cases)
        EXPECT_EQ(SchemaUpgrade::versionOf(text), v) << text.toStdString();
    EXPECT_EQ(SchemaUpgrade::stepCount(), 29);
    // Step 3 leads from 1.0.0221 to 1.0.0111, so version numbers do not rise throughout the chain.
    // A step has to be found by its exact starting version; choosing steps with a less-than
    // comparison would go wrong here.
    EXPECT_EQ(SchemaUpgrade::stepFrom(3), "1.0.0221");
    EXPECT_EQ(SchemaUpgrade::stepTo(3), "1.0.0111");
    // Steps are numbered from 0, so the last of the 29 is 28, and it must end at the current
    // version. Adding a step means changing the count and this index together.
    EXPECT_EQ(SchemaUpgrade::stepTo(28), SchemaUpgrade::currentVersion());
}

// Runs the start-up repairs directly on a new database, without the upgrade chain. Googletest
// builds a new fixture object for each test, so damage done by one test does not reach another.
class Fixups : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        TestEnv::trace().clear();
        db = packageDatabase();
        ASSERT_TRUE(db);
    }
    // One checksum row per table, which makes a changed, added or deleted row visible without
    // naming the columns.
    QStringList checksums()
    {
        QStringList out;
        for (const QString &t : NewDatabase::tableNames())
            out << rows(*db, "CHECKSUM TABLE " + t);
        return out;
    }
    std::unique_ptr<DbSession> db;
};

TEST_F(Fixups, CleanDatabaseIsLeftUnchanged)
{
    const QStringList before = checksums();
    SchemaUpgrade::runFixups(*db);
    EXPECT_EQ(checksums(), before);
    // The trace must be entirely empty, not just without errors, so a repair that reports
    // something on a sound database fails as well.
    EXPECT_TRUE(TestEnv::trace().isEmpty()) << TestEnv::trace().join("\n").toStdString();
}

TEST_F(Fixups, FaultyRowsAreRepaired)
{
    const QString cols = "(objgr,tfid,tskid,tskpath,tskpriorityid,tskpdurunitsid,tskfdurunitsid,tskpdurunitsmul,"
                         "tskfdurunitsmul)";
    db->ExecSQL("UPDATE task_folders SET tfstatusid=NULL WHERE objgr=3 AND tfid='20051101030000000002'");
    // Of these four tasks the third alone is deleted, because its folder id exists nowhere. The
    // fourth stays although its folder belongs to group 0 and the task to group 2, so the folder
    // is looked up by id without the group.
    db->ExecSQL("INSERT INTO task_tasks " + cols + " VALUES "
                "(0,'20051101000000000001','20070000000000000001','00001.','',NULL,NULL,NULL,NULL)," // no units, no priority
                "(1,'20051101010000000003','20070000000000000002','00001.','',2,2,8,8),"   // empty priority outside tasks
                "(0,'20069999999999999999','20070000000000000003','00001.','x',2,2,8,8)," // folder gone
                "(2,'20051101000000000001','20070000000000000004','00001.','x',2,2,8,8)"); // folder of another group
    db->ExecSQL("INSERT INTO task_notes (objgr,tskid,tsknotes,tsknotelastmodifyed,tsknotetext) VALUES "
                "(0,'20070000000000000001','',NULL,NULL),"   // no stamp
                "(0,'20070000000000000002','','',NULL),"     // empty stamp; object in another group: kept
                "(4,'20079999999999999999','','20060101000000',NULL)"); // object gone
    SchemaUpgrade::runFixups(*db);
    EXPECT_TRUE(TestEnv::trace().isEmpty()) << TestEnv::trace().join("\n").toStdString();
    // The working status of group 3: the common beginning "2005101213460177", the group number 3
    // and "001".
    EXPECT_EQ(db->QueryString("SELECT tfstatusid FROM task_folders WHERE objgr=3 AND tfid='20051101030000000002'"),
              "20051012134601773001");
    // The first task gets the default priority and 1 in all four unit columns. The second keeps
    // its empty priority, because that default is meant for group 0, and its units of 2 and 8 are
    // not overwritten, since they are not NULL.
    EXPECT_EQ(rows(*db, "SELECT tskid,tskpriorityid,tskpdurunitsid,tskfdurunitsid,tskpdurunitsmul,tskfdurunitsmul FROM "
                        "task_tasks ORDER BY tskid"),
              QStringList({"20070000000000000001|20020707221114800004|1|1|1|1",
                           "20070000000000000002||2|2|8|8", "20070000000000000004|x|2|2|8|8"}));
    // A missing and an empty stamp get the same fixed value. The note filed under group 0 for an
    // object of group 1 is kept, so the object too is looked up by id alone; the note whose object
    // does not exist is deleted.
    EXPECT_EQ(rows(*db, "SELECT objgr,tskid,tsknotelastmodifyed FROM task_notes ORDER BY tskid"),
              QStringList({"0|20070000000000000001|20041116143730", "0|20070000000000000002|20041116143730"}));
}

TEST_F(Fixups, FolderPathIndexOfTheObjectTableIsAdded)
{
    const QString count = "SELECT COUNT(*) FROM information_schema.statistics WHERE table_schema=DATABASE() AND "
                          "table_name='task_tasks' AND index_name='idxtsktfpath'";
    ASSERT_TRUE(db->Exec("ALTER TABLE task_tasks DROP INDEX idxtsktfpath"));
    ASSERT_EQ(db->QueryInt(count), 0);
    SchemaUpgrade::runFixups(*db);
    // The index has three columns, and STATISTICS lists each in a row of its own.
    EXPECT_EQ(db->QueryInt(count), 3);
    EXPECT_TRUE(TestEnv::trace().isEmpty()) << TestEnv::trace().join("\n").toStdString();
}

// A database whose notes search text is still a TEXT column gets the wider column, its rows kept, and then
// holds a search text past 65,535 bytes whole.
TEST_F(Fixups, NotesSearchColumnIsWidenedKeepingItsRows)
{
    const QString type = "SELECT data_type FROM information_schema.columns WHERE table_schema=DATABASE() AND "
                         "table_name='task_notes' AND column_name='tsknotetext'";
    EXPECT_EQ(db->QueryString(type), "mediumtext") << "a new database has it already";
    ASSERT_TRUE(db->Exec("ALTER TABLE task_notes MODIFY tsknotetext text"));
    // The note needs an existing object in an existing folder; otherwise the repairs would delete
    // it in the same run and the check for the kept text would fail.
    ASSERT_TRUE(db->Exec("INSERT INTO task_tasks (objgr,tfid,tskid,tskpath,tskpriorityid,tskpdurunitsid,tskfdurunitsid,"
                         "tskpdurunitsmul,tskfdurunitsmul) VALUES (0,'20051101000000000001','20070000000000000001',"
                         "'00001.','x',2,2,8,8)"));
    ASSERT_TRUE(db->Exec("INSERT INTO task_notes (objgr,tskid,tsknotes,tsknotelastmodifyed,tsknotetext) VALUES "
                         "(0,'20070000000000000001','','20060101000000','kept text')"));
    SchemaUpgrade::runFixups(*db);
    EXPECT_TRUE(TestEnv::trace().isEmpty()) << TestEnv::trace().join("\n").toStdString();
    EXPECT_EQ(db->QueryString(type), "mediumtext");
    EXPECT_EQ(db->QueryString("SELECT tsknotetext FROM task_notes WHERE tskid='20070000000000000001'"), "kept text");
    // The letter U+0436 takes two bytes in UTF-8, so the text has 40000 * 2 + 5 = 80005 bytes
    // although it has just 40005 characters. A text column, limited to 65,535 bytes, could not
    // hold it, and length() below counts bytes, not characters.
    const QString whole = QString(40000, QChar(0x0436)) + " last";
    ASSERT_TRUE(db->Exec(SqlText::sql(u"UPDATE task_notes SET tsknotetext=%1 WHERE tskid='20070000000000000001'", {whole})));
    EXPECT_EQ(db->QueryInt("SELECT length(tsknotetext) FROM task_notes WHERE tskid='20070000000000000001'"), 80005);
}

TEST_F(Fixups, CounterKeyColumnIsAddedOrMovedToTheEnd)
{
    const QString last = "SELECT column_name FROM information_schema.columns WHERE table_schema=DATABASE() AND "
                         "table_name='task_attributes' ORDER BY ordinal_position DESC LIMIT 1";
    ASSERT_EQ(db->QueryString(last), "attrcounterkey");
    // Both cases run one after the other on the same database. The first drops the index along
    // with the column, so the repair has to restore both. The second adds a column behind
    // attrcounterkey, which the repair must then move to the end again.
    const std::vector<std::pair<const char *, QString>> cases = {
        {"missing", "ALTER TABLE task_attributes DROP INDEX idxattrtype, DROP COLUMN attrcounterkey"},
        {"not last", "ALTER TABLE task_attributes ADD COLUMN attrlater int DEFAULT NULL"},
    };
    for (const auto &[name, change] : cases) {
        ASSERT_TRUE(db->Exec(change)) << name;
        // Makes sure the change really disturbed the order; without it the check after the repair
        // could pass with nothing repaired.
        ASSERT_NE(db->QueryString(last), "attrcounterkey") << name;
        SchemaUpgrade::runFixups(*db);
        EXPECT_EQ(db->QueryString(last), "attrcounterkey") << name;
        // Moving or adding the column must leave it as a part of idxattrtype, in which it appears
        // exactly once.
        EXPECT_EQ(db->QueryInt("SELECT COUNT(*) FROM information_schema.statistics WHERE table_schema=DATABASE() AND "
                               "table_name='task_attributes' AND index_name='idxattrtype' AND "
                               "column_name='attrcounterkey'"),
                  1)
            << name;
    }
    EXPECT_TRUE(TestEnv::trace().isEmpty()) << TestEnv::trace().join("\n").toStdString();
}
