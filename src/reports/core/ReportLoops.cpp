// The linked-data loops: the count and row statements of the sixteen kinds, the row loader that turns the
// current row into the kind's record, and the attribute list of a linked object.
#include "ReportEngine.h"
#include "ReportText.h"

#include "FolderView.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"
#include "TskListFill.h"

using SqlText::raw;
using SqlText::sql;

namespace {

// The linked group of kinds 0..4 and the linking group of kinds 9..13.
constexpr int kLinkedGroup[5] = {3, 1, 2, 0, 4};
// Attribute group and type group of kinds 5..8.
constexpr int kAttrGroup[4] = {1, 0, 3, 2};
// Paired by index with kAttrGroup: kind rlAttributesMain + i reads attributes of attrgroup
// kAttrGroup[i] whose types stand in typegroup kAttrTypeGroup[i]. The first kind thus asks for 1
// with 8 and the second for 0 with 7, the same pairs loadAttrGroup uses; change the two arrays
// together.
constexpr int kAttrTypeGroup[4] = {8, 7, 10, 9};

QString linkedWhere()
{
    return QStringLiteral(
        " and tf.objgr=pobjgr and tf.tfid=ptfid and ttsk.objgr=pobjgr and ttsk.tfid=ptfid and ttsk.tskid=ptskid"
        " and tt.objgr=pobjgr and tt.typegroup=2 and tt.typeid=ttsk.tsktypeid and pldeleted=0 and tskdeleted=0");
}

// Follows a link the other way than linkedWhere: the caller fixes the p columns, and folder and
// object come from tpl.tfid and tpl.tskid. Type, folder type and status are inner joins, so an
// object lacking one of these type rows drops out of the count and of the rows alike.
QString historyWhere()
{
    return QStringLiteral(
        " and tf.objgr=tpl.objgr and tf.tfid=tpl.tfid and ttsk.objgr=tpl.objgr and ttsk.tfid=tpl.tfid"
        " and ttsk.tskid=tpl.tskid and tt.objgr=tpl.objgr and tft.objgr=tpl.objgr and tst.objgr=tpl.objgr"
        " and tt.typegroup=2 and tft.typegroup=1 and tst.typegroup=4 and tt.typeid=ttsk.tsktypeid"
        " and tft.typeid=tf.tftypeid and tst.typeid=ttsk.tskstatusid and pldeleted=0 and tskdeleted=0 ");
}

// Valid for the history kinds only: the result is used both as the object group of the linking
// side and as an index into Env.historyWhere.
int historyGroup(int kind)
{
    return kind - rlTaskHistory; // 9 tasks (0) .. 13 mails (4)
}

} // namespace

// The linked or linking object's folder (tf) is one the user may view.
QString TReportEngine::viewed() const { return FolderView::condition(QStringLiteral("tf"), Env.grid, Env.uid); }

// Each branch repeats the tables and conditions of the same branch in RowStatement, so that the
// count agrees with the rows the loop then delivers. A condition changed in one has to be changed
// in the other. A kind outside the ranges gives an empty statement.
QString TReportEngine::CountStatement(int kind) const
{
    const int g = Env.group;
    // The kind itself is the index into kLinkedGroup, which holds only while rlPerformers is 0 and
    // the five kinds follow one another. The conditions go in through raw because they are pieces
    // of SQL, not values.
    if (kind >= rlPerformers && kind <= rlMails)
        return sql(u"select count(ptskid) from task_plink tpl, task_folders tf, task_tasks ttsk, task_types tt "
                   u"where tpl.objgr=%1 and tpl.tfid=%2 and tpl.tskid=%3 and pobjgr=%4%5%6",
                   {g, RepTskTFID, RepTskID, kLinkedGroup[kind], raw(linkedWhere()), raw(viewed())});
    if (kind >= rlAttributesMain && kind <= rlAttributesAdr)
        return sql(u"select count(attrid) from task_attributes, task_types where task_attributes.objgr=%1 and "
                   u"task_types.objgr=%1 and attrgroup=%2 and tskid=%3 and attrtypeid=typeid and typegroup=%4 "
                   u"and attrdeleted=0",
                   {g, kAttrGroup[kind - rlAttributesMain], RepTskID, kAttrTypeGroup[kind - rlAttributesMain]});
    if (kind >= rlTaskHistory && kind <= rlMailHistory) {
        const int h = historyGroup(kind);
        return sql(u"select count(tpl.tskid) from task_plink tpl, task_folders tf, task_tasks ttsk, task_types tt, "
                   u"task_types tft, task_types tst where tpl.pobjgr=%1 and tpl.ptfid=%2 and tpl.ptskid=%3 and "
                   u"tpl.objgr=%4%5%6%7",
                   {g, RepTskTFID, RepTskID, h, raw(historyWhere()), raw(Env.historyWhere[size_t(h)]), raw(viewed())});
    }
    if (kind == rlAlarms)
        return sql(u"select count(taid) from task_alarms where objgr=%1 and tskid=%2 and tadeleted=0", {g, RepTskID});
    if (kind == rlUsers)
        return sql(u"select count(uid) from task_ulink where objgr=%1 and grid=%2 and tfid=%3 and tskid=%4 and "
                   u"uldeleted=0",
                   {g, Env.grid, RepTskTFID, RepTskID});
    return QString();
}

// LoadLoopRow reads these columns by name, so a column or alias renamed here must be renamed there
// too.
QString TReportEngine::RowStatement(int kind) const
{
    const int g = Env.group;
    // ptskid is selected for LoadLoopRow, which needs it to fetch the attributes of a linked
    // object when the kind is rlObjects.
    if (kind >= rlPerformers && kind <= rlMails)
        return sql(u"select ptfid,ptskid,tfname,tskname,typeiconc,typename,tskpath,tsktfpath from task_plink tpl, "
                   u"task_folders tf, task_tasks ttsk, task_types tt where tpl.objgr=%1 and tpl.tfid=%2 and "
                   u"tpl.tskid=%3 and pobjgr=%4%5%6 order by ttsk.tsktfpath,ttsk.tskpath",
                   {g, RepTskTFID, RepTskID, kLinkedGroup[kind], raw(linkedWhere()), raw(viewed())});
    if (kind >= rlAttributesMain && kind <= rlAttributesAdr)
        return sql(u"select attrid, attrname, typeiconc, typename, typevaltype,typevalformat from task_attributes, "
                   u"task_types where task_attributes.objgr=%1 and task_types.objgr=%1 and attrgroup=%2 and "
                   u"tskid=%3 and attrtypeid=typeid and typegroup=%4 and attrdeleted=0 order by attrsortorder",
                   {g, kAttrGroup[kind - rlAttributesMain], RepTskID, kAttrTypeGroup[kind - rlAttributesMain]});
    if (kind >= rlTaskHistory && kind <= rlMailHistory) {
        const int h = historyGroup(kind);
        // Only tasks show their tskf dates, and LoadLoopRow asks for these four columns only for
        // rlTaskHistory. The piece ends in a comma because it is set in right before tt.typename;
        // for the other kinds it is empty and leaves the list intact.
        const QString facts = kind == rlTaskHistory ? QStringLiteral("tskfdateb,tskftimeb,tskfdatee,tskftimee,")
                                                    : QString();
        // The markers go by number, not by place: %7 comes first in the text but takes the seventh
        // argument, the extra columns, and the folder condition is %8 here while it is %7 in
        // CountStatement.
        return sql(u"select tpl.tfid ptfid,tpl.tskid ptskid,tfpath,tfname,tskpath,tskname,tt.typeiconc tttypeiconc,"
                   u"tft.typeiconc tfticonc,tft.typename tftypename,tst.typeiconc tsticonc,tst.typename tsttypename,"
                   u"tskpdateb,tskptimeb,tskpdatee,tskptimee,%7tt.typename tttypename from task_plink tpl, "
                   u"task_folders tf, task_tasks ttsk, task_types tt, task_types tft, task_types tst where "
                   u"tpl.pobjgr=%1 and tpl.ptfid=%2 and tpl.ptskid=%3 and tpl.objgr=%4%5%6%8 order by "
                   u"ttsk.tsktfpath, ttsk.tskpath",
                   {g, RepTskTFID, RepTskID, h, raw(historyWhere()), raw(Env.historyWhere[size_t(h)]), raw(facts),
                    raw(viewed())});
    }
    // Sorting by tastatus first puts the alarms of status 0, which LoadLoopRow shows as on, ahead
    // of those with a higher status.
    if (kind == rlAlarms)
        return sql(u"select uid,taid,taevent,tadate,tatime,taaction,tastatus,tamsg from task_alarms where objgr=%1 "
                   u"and tskid=%2 and tadeleted=0 order by tastatus,tadate,tatime",
                   {g, RepTskID});
    if (kind == rlUsers)
        return sql(u"select uid from task_ulink where objgr=%1 and grid=%2 and tfid=%3 and tskid=%4 and "
                   u"uldeleted=0 order by uid",
                   {g, Env.grid, RepTskTFID, RepTskID});
    return QString();
}

// Empties the record of one kind and leaves those of the others alone. LoadLoopRow leaves the
// record untouched at the end of the query, so old values vanish only through this method.
void TReportEngine::ResetLoopRecord(int kind)
{
    if (kind >= rlPerformers && kind <= rlMails) {
        RepLinkedRows[size_t(kind)] = TRepLinkedRow();
    } else if (kind >= rlAttributesMain && kind <= rlAttributesAdr) {
        // Cleared field by field instead of being replaced by a new record: Level and the four
        // shifts keep the values of the last row loaded.
        TRepAttrRow &r = RepAttrRows[size_t(kind - rlAttributesMain)];
        r.Icon = kIconNoChildren;
        r.TypeName.clear();
        r.Value.clear();
    } else if (kind >= rlTaskHistory && kind <= rlMailHistory) {
        RepHistoryRows[size_t(kind - rlTaskHistory)] = TRepHistoryRow();
    } else if (kind == rlAlarms) {
        RepAlarmRow = TRepAlarmRow();
    } else if (kind == rlUsers) {
        RepUserName.clear();
    }
}

// Copies the current row into the record of RepLoopKind and then moves the query on by one, so a
// caller that also called Next would lose every second row. The query must come from RowStatement
// for that same kind, as the columns are looked up by name.
void TReportEngine::LoadLoopRow(TMySQLQuery &q)
{
    if (q.Eof)
        return;
    auto text = [&](const char *name) { return q.FieldByName(QLatin1String(name)).AsString(); };
    auto integer = [&](const char *name) { return q.FieldByName(QLatin1String(name)).AsInteger(); };
    // The date's bytes and null flag are copied before the time's field is asked for, so the
    // result holds even if FieldByName hands back one shared field object.
    auto dateTime = [&](const char *d, const char *t) {
        const auto &fd = q.FieldByName(QLatin1String(d));
        const QByteArray db = fd.AsBytes();
        const bool dn = fd.IsNull();
        const auto &ft = q.FieldByName(QLatin1String(t));
        return DateTimeText(db, dn, ft.AsBytes(), ft.IsNull());
    };
    const int kind = RepLoopKind;
    if (kind >= rlPerformers && kind <= rlMails) {
        TRepLinkedRow &r = RepLinkedRows[size_t(kind)];
        r.Name = text("tskname");
        r.Outline = TskListFill::outlineNumber(text("tskpath"));
        r.FolderName = text("tfname");
        // A path has six characters a level, so mid(12) leaves off the two top folder levels: a
        // path of 24 characters is numbered by its last 12. A path of 12 or fewer passes an empty
        // text on.
        r.FolderOutline = TskListFill::outlineNumber(text("tsktfpath").mid(12));
        r.Icon = integer("typeiconc");
        r.TypeName = text("typename");
        // Done while the row is still current, because its ptskid is the key for the attributes.
        if (kind == rlObjects)
            step().LoadSubObjectAttrList(2, text("ptskid"));
    } else if (kind >= rlAttributesMain && kind <= rlAttributesAdr) {
        TRepAttrRow &r = RepAttrRows[size_t(kind - rlAttributesMain)];
        r.Value = text("attrname");
        r.Icon = integer("typeiconc");
        r.TypeName = text("typename");
        RepAttrValueKind = integer("typevaltype");
        // RepAttrLevel carries over from row to row, so the result depends on the attrsortorder of
        // the statement. A row of value kind 12 with format 1 gets level 2 and leaves 3 for the
        // rows after it, until the next row of kind 12 sets the level anew.
        if (RepAttrValueKind == 12) {
            RepAttrLevel = integer("typevalformat") + 1;
            r.Level = RepAttrLevel;
            ++RepAttrLevel;
        } else {
            r.Level = RepAttrLevel;
        }
        r.Shift1 = shifts(r.Level, 1);
        r.Shift2 = shifts(r.Level, 2);
        r.Shift4 = shifts(r.Level, 4);
        r.Shift8 = shifts(r.Level, 8);
    } else if (kind >= rlTaskHistory && kind <= rlMailHistory) {
        TRepHistoryRow &r = RepHistoryRows[size_t(kind - rlTaskHistory)];
        r.Outline = TskListFill::outlineNumber(text("tskpath"));
        r.Name = text("tskname");
        r.TypeName = text("tttypename");
        r.TypeIcon = integer("tttypeiconc");
        r.FolderOutline = TskListFill::outlineNumber(text("tfpath").mid(12));
        r.FolderName = text("tfname");
        r.FolderIcon = integer("tfticonc");
        r.FolderTypeName = text("tftypename");
        r.StatusName = text("tsttypename");
        r.StatusIcon = integer("tsticonc");
        r.PDBText = dateTime("tskpdateb", "tskptimeb");
        r.PDEText = dateTime("tskpdatee", "tskptimee");
        if (kind == rlTaskHistory) {
            r.FDBText = dateTime("tskfdateb", "tskftimeb");
            r.FDEText = dateTime("tskfdatee", "tskftimee");
        }
    } else if (kind == rlAlarms) {
        TRepAlarmRow &r = RepAlarmRow;
        r.Message = text("tamsg");
        r.Icon = 12;
        {
            const auto &fd = q.FieldByName(QStringLiteral("tadate"));
            const QByteArray db = fd.AsBytes();
            const bool dn = fd.IsNull();
            const auto &ft = q.FieldByName(QStringLiteral("tatime"));
            r.EventText = AlarmEventText(db, dn, ft.AsBytes(), ft.IsNull());
        }
        r.EventIcon = 387;
        r.ActionText = Env.lang ? Env.lang(254) : QString();
        r.ActionIcon = 133;
        // Status 0 is on, and any other number counts as off; text and icon both follow this one
        // flag.
        const bool on = integer("tastatus") == 0;
        r.StatusText = Env.lang ? Env.lang(on ? 255 : 256) : QString();
        r.StatusIcon = on ? 152 : 154;
        r.UserName = UserName(integer("uid"));
        r.UserIcon = 24;
    } else if (kind == rlUsers) {
        RepUserName = UserName(integer("uid"));
    }
    // Runs for a kind outside all ranges as well, so a loop over the query still reaches its end.
    q.Next();
}

// Puts the main attributes before the additional ones. The last argument, false, keeps them out of
// RepAttrSumList and makes loadAttrGroup look in m_linkedRead instead of m_objectsRead.
void TReportEngine::LoadSubObjectAttrList(int objgr, const QString &tskid)
{
    RepSubObjectAttrList.clear();
    loadAttrGroup(tskid, objgr, true, RepSubObjectAttrList, false);
    loadAttrGroup(tskid, objgr, false, RepSubObjectAttrList, false);
}
