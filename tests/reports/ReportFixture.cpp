#include "ReportFixture.h"

#include "LangTable.h"
#include "NotesStore.h"
#include "ShellFixture.h"
#include "SqlText.h"
#include "TskListQuery.h"

#include <QFile>
#include <gtest/gtest.h>

using SqlText::raw;
using SqlText::sql;

namespace ReportFixture {

QString typeId(int g, int tg, int n)
{
    return QStringLiteral("202612159%1%2%3").arg(g).arg(tg, 2, 10, QLatin1Char('0')).arg(n, 8, 10, QLatin1Char('0'));
}

QString folderOf(int group)
{
    return group == 0 ? kFolder : QStringLiteral("2026121500000000010") + QString::number(group + 1);
}

QString task(int n)
{
    return QStringLiteral("202612150000000000%1").arg(n, 2, 10, QLatin1Char('0'));
}

namespace {

void exec(DbSession &db, const QString &statement)
{
    ASSERT_TRUE(db.Exec(statement)) << statement.toStdString() << " " << db.LastError().toStdString();
}

void addType(DbSession &db, int g, int tg, int n, const QString &name, int icon, int valType = 0, int valFormat = 0)
{
    exec(db, sql(u"insert into task_types (objgr,typegroup,typeid,typename,typeiconc,typedeleted,typevaltype,"
                 u"typevalformat) values (%1,%2,%3,%4,%5,0,%6,%7)",
                 {g, tg, typeId(g, tg, n), name, icon, valType, valFormat}));
}

struct Obj {
    int group;
    QString id, path, name;
    int type = 1, status = 1;
    QString pdb, ptb, pde, fdb, fde; // empty: NULL
    int hasChildren = 0, expanded = 0;
    double pcost = 0, pdur = 0;
    int pdurUnit = 1;
    QString comment;
};

QString orNull(const QString &v) { return v.isEmpty() ? QStringLiteral("NULL") : SqlText::quoted(v); }

void addObject(DbSession &db, const Obj &o)
{
    const int g = o.group;
    const QString folderPath = g == 0 ? kFolderPath : QStringLiteral("00001.00002.00001.");
    exec(db, sql(u"insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,tskstatusid,"
                 u"tskname,tskcomment,tskresultid,tskresult,tsknextactionid,tsknextaction,tskpdateb,tskptimeb,"
                 u"tskpdatee,tskfdateb,tskfdatee,tskhaschildren,tskexpanded,tskdeleted,tsklevel,tskpcost,"
                 u"tskpduration,tskpdurunitsid,tskfdurunitsid,tsklastmodifyed) values (%1,%2,%3,%4,%5,%6,%7,%8,%9,"
                 u"%10,%11,'done well',%12,'call back',%13,%14,%15,%16,%17,%18,%19,0,%20,%21,%22,%23,1,"
                 u"'20261215000000')",
                 {g, folderOf(g), o.id, o.path, folderPath, typeId(g, 2, o.type), typeId(g, 3, 1),
                  typeId(g, 4, o.status), o.name, o.comment, typeId(g, 5, 1), typeId(g, 6, 1), raw(orNull(o.pdb)),
                  raw(orNull(o.ptb)), raw(orNull(o.pde)), raw(orNull(o.fdb)), raw(orNull(o.fde)), o.hasChildren,
                  o.expanded, int(o.path.size() / 6), o.pcost, o.pdur, o.pdurUnit}));
}

void addAttr(DbSession &db, int g, const QString &tskid, int attrGroup, int typeGroup, int typeN, int n,
             const QString &value, int sort)
{
    exec(db, sql(u"insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrtypeid,attrdeleted,"
                 u"attrsortorder) values (%1,%2,%3,%4,%5,%6,0,%7)",
                 {g, tskid, attrGroup, QStringLiteral("202612157000000000%1").arg(n, 2, 10, QLatin1Char('0')), value,
                  typeId(g, typeGroup, typeN), sort}));
}

void addLink(DbSession &db, int g, const QString &tskid, int pg, const QString &ptskid)
{
    exec(db, sql(u"insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values "
                 u"(%1,%2,%3,%4,%5,%6,0)",
                 {g, folderOf(g), tskid, pg, folderOf(pg), ptskid}));
}

} // namespace

std::unique_ptr<DbSession> session()
{
    auto db = ShellFixture::schemaSession();
    // Catalogs of every group: folder type, two object types, priority, two statuses, result, next action.
    for (int g = 0; g <= 4; ++g) {
        addType(*db, g, 1, 1, QStringLiteral("Folder type %1").arg(g), 30 + g);
        addType(*db, g, 2, 1, g == 0 ? QStringLiteral("Task") : QStringLiteral("Kind %1").arg(g), 40 + g);
        addType(*db, g, 2, 2, QStringLiteral("Milestone"), 49);
        addType(*db, g, 3, 1, QStringLiteral("High"), 60);
        addType(*db, g, 4, 1, QStringLiteral("Open"), 50);
        addType(*db, g, 4, 2, QStringLiteral("Done 'ok'"), 51);
        addType(*db, g, 5, 1, QStringLiteral("Result"), 70);
        addType(*db, g, 6, 1, QStringLiteral("Next"), 80);
        exec(*db, sql(u"insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tfdeleted,tflevel) "
                      u"values (%1,%2,'00001.00002.00001.',%3,%4,'folder note',0,3)",
                      {g, folderOf(g), typeId(g, 1, 1),
                       g == 0 ? QStringLiteral("Plan & <Build>") : QStringLiteral("Folder %1").arg(g)}));
    }
    // Attribute types of tasks: main (8) "Cost", " - Sub", a heading; additional (7) "Extra|pipe"; contact (10)
    // "Phone"; address (9) "Street". Objects: main "Weight", additional "Color".
    addType(*db, 0, 8, 1, QStringLiteral("Cost"), 90, 2);
    addType(*db, 0, 8, 2, QStringLiteral(" - Sub"), 91, 0);
    addType(*db, 0, 8, 3, QStringLiteral("Head"), 92, 12, 0);
    addType(*db, 0, 7, 1, QStringLiteral("Extra|pipe"), 93);
    addType(*db, 0, 10, 1, QStringLiteral("Phone"), 94);
    addType(*db, 0, 9, 1, QStringLiteral("Street"), 95);
    addType(*db, 2, 8, 1, QStringLiteral("Weight"), 96);
    addType(*db, 2, 7, 1, QStringLiteral("Color"), 97);

    const Obj tasks[] = {
        {0, task(1), "00001.", "Alpha <b>bold</b>", 1, 1, "2026-12-01", "09:30:00", "2026-12-10", "", "", 1, 1, 1234.5, 8,
         1, "c & d"},
        {0, task(2), "00001.00001.", "Beta | pipe", 2, 2, "", "", "", "", "", 1, 0},
        {0, task(3), "00001.00001.00001.", "Gamma hidden"},
        {0, task(4), "00001.00002.", "Delta O'Neil"},
        {0, task(5), "00002.", "Epsilon [VANTREL_OBJECTS_CURRENT_TSKID]"},
        {0, task(6), "00003.", "Task 6", 1, 2, "", "", "", "2026-11-02", "2026-11-03"},
        {0, task(7), "00004.", "Task 7"},
        {0, task(8), "00005.", "Task 8"},
        {0, task(9), "00006.", "Task 9"},
        {0, task(10), "00007.", "Task 10"},
    };
    for (const Obj &o : tasks)
        addObject(*db, o);
    addObject(*db, {3, kUnit, "00001.", "Unit <one>"});
    addObject(*db, {1, kContact, "00002.", "Carl & Co"});
    addObject(*db, {2, kObject, "00001.00003.", "Obj | one"});
    addObject(*db, {4, kMail, "00001.", "Mail 1"});

    // Attributes of task 1 in every group, of tasks 4 and 6, and of the linked object.
    addAttr(*db, 0, task(1), 1, 8, 3, 1, "Heading", 1);
    addAttr(*db, 0, task(1), 1, 8, 1, 2, "10", 2);
    addAttr(*db, 0, task(1), 1, 8, 1, 3, "x|y <i>", 3);
    addAttr(*db, 0, task(1), 1, 8, 2, 4, "sub\r\nline", 4);
    addAttr(*db, 0, task(1), 0, 7, 1, 5, "e1\r\ne2", 1);
    addAttr(*db, 0, task(1), 3, 10, 1, 6, "555", 1);
    addAttr(*db, 0, task(1), 2, 9, 1, 7, "Main st", 1);
    addAttr(*db, 0, task(4), 1, 8, 1, 8, "20.5 EUR", 1);
    addAttr(*db, 0, task(6), 1, 8, 1, 9, "-5", 1);
    addAttr(*db, 2, kObject, 1, 8, 1, 10, "7kg", 1);
    addAttr(*db, 2, kObject, 0, 7, 1, 11, "red", 1);

    // Task 1 links to one object of every group; tasks 6 and 7 and the contact link back to it.
    addLink(*db, 0, task(1), 3, kUnit);
    addLink(*db, 0, task(1), 1, kContact);
    addLink(*db, 0, task(1), 2, kObject);
    addLink(*db, 0, task(1), 0, task(4));
    addLink(*db, 0, task(1), 4, kMail);
    addLink(*db, 0, task(6), 0, task(1));
    addLink(*db, 0, task(7), 0, task(1));
    addLink(*db, 1, kContact, 0, task(1));

    // Notes of task 4, in their stored form.
    exec(*db, sql(u"insert into task_notes (objgr,tskid,tsknotes) values (0,%1,%2)",
                  {task(4), NotesStore::toStored("{\\rtf1 Hello {\\b world}\\par second <line>}")}));
    // Alarms of task 1: one on for user 1, one off without a date for a user outside the table.
    exec(*db, sql(u"insert into task_alarms (objgr,tskid,grid,uid,taid,tadate,tatime,tastatus,tamsg,tadeleted) values "
                  u"(0,%1,0,1,1,'2026-12-05','08:15:00',0,'Wake <up>',0),(0,%1,0,150,2,NULL,NULL,1,'Later',0)",
                  {task(1)}));
    exec(*db, sql(u"insert into task_ulink (objgr,tfid,tskid,grid,uid,uldeleted) values "
                  u"(0,%1,%2,0,1,0),(0,%1,%2,0,120,0)",
                  {kFolder, task(1)}));
    return db;
}

const QStringList &langLines(bool russian)
{
    static QStringList lines[2];
    QStringList &l = lines[russian ? 1 : 0];
    if (l.isEmpty()) {
        QFile f(QStringLiteral(VANTREL_SOURCE_DIR "/lang/texts.tsv"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList errors;
        l = LangTable::languageLines(LangTable::parseTable(QString::fromUtf8(f.readAll()), "texts.tsv", errors),
                                     russian);
    }
    return l;
}

std::unique_ptr<TReportEngine> engine(DbSession &db, bool russian)
{
    auto e = std::make_unique<TReportEngine>(db);
    TReportEnv &env = e->Env;
    env.group = 0;
    env.uid = 0;
    env.imageBase = QStringLiteral("/img/");
    env.cssFile = QStringLiteral("/prog/repstylus/blue.css");
    for (int n = 0; n < 19; ++n)
        env.pageNames[size_t(n)] = QStringLiteral("Page %1").arg(n);
    for (int n = 0; n < 13; ++n)
        env.fieldNames[size_t(n)] = QStringLiteral(" Field %1:\t").arg(n);
    env.workPeriodHint = QStringLiteral("Work period: custom (01.12.2026 - 31.12.2026)");
    env.userNames = {QStringLiteral("Admin"), QStringLiteral("Ann & Bob")};
    env.userNames.resize(100);
    const QStringList &lang = langLines(russian);
    env.lang = [&lang](int line) { return line >= 0 && line < lang.size() ? lang[line] : QString(); };
    env.dateText = [](const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); };
    // Shows what it was asked: the value, its unit and the unit to show it in.
    env.formatDuration = [](const QString &, int unit, int toUnit, double value) {
        return QStringLiteral("%1 %2 to %3").arg(value).arg(unit).arg(toUnit);
    };
    env.parentEffortUnit = [] { return 2; };
    env.listSql = [&db](bool subtree, bool useType, const QString &condition) {
        TskListQuery::TInputs in;
        in.scope.objgr = 0;
        in.tfid = kFolder;
        in.tfpath = kFolderPath;
        in.today = QDate(2026, 12, 15);
        in.tskTFPath = kFolderPath;
        in.tskPath = QStringLiteral("00001.");
        TskListQuery::TArgs args;
        args.currentSubtreeOnly = subtree;
        args.useTypeCondition = useType;
        args.typeCondition = condition;
        return TskListQuery::build(in, args, TskListQuery::sessionServices(db, 0)).sql;
    };
    return e;
}

TReportCapture captureTask1()
{
    TReportCapture c;
    c.tfName = QStringLiteral("Plan & <Build>");
    c.tfComment = QStringLiteral("folder note");
    c.tfPath = kFolderPath;
    c.tfIcon = 30;
    c.tskID = task(1);
    c.tskPath = QStringLiteral("00001.");
    c.tskTFID = kFolder;
    c.tskTFPath = kFolderPath;
    c.hasChildren = 1;
    c.expanded = 0;
    c.tskName = QStringLiteral("Alpha <b>bold</b>");
    c.typeID = typeId(0, 2, 1);
    c.typeName = QStringLiteral("Task");
    c.typeIcon = 40;
    c.listFolderCell = QStringLiteral("1. Plan & <Build>");
    c.listFolderIcon = 30;
    c.priorityName = QStringLiteral("High");
    c.priorityIcon = 60;
    c.statusName = QStringLiteral("Open");
    c.statusIcon = 50;
    c.resultName = QStringLiteral("Result");
    c.resultIcon = 70;
    c.resultText = QStringLiteral("done well");
    c.nextActionName = QStringLiteral("Next");
    c.nextActionIcon = 80;
    c.nextActionText = QStringLiteral("call back");
    c.comment = QStringLiteral("c & d");
    c.pdbText = QStringLiteral("01.12.2026, 09:30");
    c.pdeText = QStringLiteral("10.12.2026");
    c.fdbText = c.fdeText = QStringLiteral("-");
    c.pcostText = QStringLiteral("1234.50");
    c.fcostText = QStringLiteral("0.00");
    c.pdurText = QStringLiteral("8.00 час");
    c.fdurText = QStringLiteral("0.00 час");
    return c;
}

} // namespace ReportFixture
