/*
 * Turns a stored condition with macros into one SELECT over the tasks, their types and their
 * folders, and runs statements on a connection of its own under a time limit. Statement expands
 * the condition, adds the current user's folder rights and the sort list, and leaves the SQL or
 * the reason there is none; Select takes the statement text separately. The status ids, current
 * user, dates and current folder are members read during expansion, so they must be set
 * beforehand, and BeginRun must have read the user's folders. Folder rights are kept per object
 * group and user until the next run, connect or close.
 */
#include "AnalysisQuery.h"

#include "BuiltinIds.h"
#include "Dbsqlwork2unit.h"
#include "FilterExpr.h"
#include "FolderTreeRows.h"
#include "QuietQuery.h"
#include "SqlText.h"
#include "StatementLimit.h"
#include "TextSearch.h"

#include <QRegularExpression>

using SqlText::raw;
using SqlText::sql;

namespace {

// The straight_join makes MySQL join in the order of the from list, starting at task_tasks.
// task_types is joined once per kind of type, so each alias needs its own typegroup test, found in
// kJoins and, for tft, in Statement.
const QString kSelect = QStringLiteral(
    "select straight_join ttsk.tfid tfid,tskid,tskpath,tsktfpath,tsktypeid,tt.typename tttypename, tt.typeiconc "
    "tticonc, "
    "tskpriorityid, tp.typename tptypename, tp.typeiconc tpiconc, tskstatusid, ts.typename tstypename, ts.typeiconc "
    "tsiconc, tskname, tskcomment, tskresultid, tr.typename trtypename, tr.typeiconc triconc, tskresult, "
    "tsknextactionid, ta.typename tatypename, ta.typeiconc taiconc, tsknextaction,tskpdateb,tskptimeb,tskfdateb,"
    "tskftimeb,tskpdatee,tskptimee,tskfdatee,tskftimee,tskpduration,tskfduration,tskpcost,tskfcost,tskprotected,"
    "tskhaschildren,tskexpanded,tsklastmodifyed,tskdeleted,tsklevel,tfname,tft.typeiconc tfticonc,tskpdurunitsid,"
    "tskpdurunitsmul,tskfdurunitsid,tskfdurunitsmul from task_tasks ttsk, task_types tt, task_types tp, task_types "
    "ts, task_types tr,task_types ta,task_folders tf, task_types tft");
// These are inner joins: a task whose type, priority, status, result or next action has no row in
// its group drops out of the result. The text starts with "and", so it can only follow another
// condition.
const QString kJoins = QStringLiteral(
    " and tt.typeid=tsktypeid and tt.typegroup=2 and tp.typeid=tskpriorityid and tp.typegroup=3 and "
    "ts.typeid=tskstatusid and ts.typegroup=4 and tr.typeid=tskresultid and tr.typegroup=5 and "
    "ta.typeid=tsknextactionid and ta.typegroup=6 and ttsk.tfid=tf.tfid and tf.tftypeid=tft.typeid ");

bool isBlankOrControl(QChar c) { return c.unicode() <= 0x20; }

// Strips control characters as well as blanks, but leaves wider Unicode spaces such as the
// no-break space, which QString::trimmed would remove.
QString trimmed(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isBlankOrControl(text[b]))
        ++b;
    while (e > b && isBlankOrControl(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

// A sort list of columns, each optionally qualified and followed by asc or desc: nothing else may follow
// "order by" at the end of the statement.
bool orderListValid(const QString &order)
{
    // "tskname desc, tf.tfname" passes; "tskname limit 5", "left(tskname,1)" and an empty text do
    // not. Statement pastes the list unquoted, so this pattern decides what can reach the end of
    // the SQL.
    static const QRegularExpression re(
        QStringLiteral("^\\s*[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?(\\s+(asc|desc))?"
                       "(\\s*,\\s*[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?(\\s+(asc|desc))?)*\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(order).hasMatch();
}

QString quotedDate(const QDate &d) { return FilterExpr::quotedDate(d); }

// Weekday numbers 1 (Sunday) .. 7 (Saturday).
int weekdayNumber(const QDate &d) { return d.dayOfWeek() % 7 + 1; }
// The Sunday after d, never d itself: a Wednesday is number 4 and moves 8 - 4 = 4 days, a Saturday
// moves 1, and a Sunday, number 1, moves 7 to the next one.
QDate weekSunday(const QDate &d) { return d.addDays(8 - weekdayNumber(d)); }

} // namespace

TAnalysisQuery::TAnalysisQuery() = default;
TAnalysisQuery::~TAnalysisQuery() = default;

// AnalysisDB stays set even when connecting fails, so callers test Connected() and not the pointer
// alone.
bool TAnalysisQuery::Connect(const QString &host, const QString &user, const QString &password, const QString &database)
{
    Close();
    FolderRightsRead.clear();
    AnalysisDB = std::make_unique<TMySQLDB>(host, user, password, database);
    return AnalysisDB->Connect();
}

// The rights go with the connection they were read through, so another database never meets rights
// kept from this one.
void TAnalysisQuery::Close()
{
    if (AnalysisDB)
        AnalysisDB->Close();
    AnalysisDB.reset();
    FolderRightsRead.clear();
}

bool TAnalysisQuery::Connected() const
{
    return AnalysisDB && AnalysisDB->DBConnected && AnalysisDB->Handle;
}

// Must run before a condition is expanded: the st... macros quote these members as they stand at
// that moment. The first four come from entry 0 of the group statuses, whatever object group is
// asked for later.
void TAnalysisQuery::SetStatusIDs()
{
    const auto &tasks = BuiltinIds::kGroupStatuses[0];
    ExecutionStatusID = QLatin1String(tasks.execution);
    DoneStatusID = QLatin1String(tasks.done);
    RemittedStatusID = QLatin1String(tasks.postponed);
    CancelledStatusID = QLatin1String(tasks.cancelled);
    AutoBeginStatusID = QLatin1String(BuiltinIds::kStatusAutoBegin);
    HandBeginStatusID = QLatin1String(BuiltinIds::kStatusHandBegin);
}

bool TAnalysisQuery::Select(const QString &statement, TMySQLResult &result, QString *error, bool *stopped)
{
    // Cleared before any early return, so a failed call never leaves the rows of an earlier
    // statement behind.
    result.rows.clear();
    if (stopped)
        *stopped = false;
    if (!Connected()) {
        if (error)
            *error = QStringLiteral("the analysis connection is not open");
        return false;
    }
    // Has to exist before the statement starts and outlive it, since the code below asks it
    // whether the limit struck.
    const StatementLimit::TWatch watch(AnalysisDB->Handle, AnalysisDB->Host.isEmpty());
    bool ok = QuietQuery::store(AnalysisDB->Handle, StatementLimit::limited(statement), result, error);
    // A function that gives up when stopped ends without an error: its rows are not the statement's.
    const bool ended = watch.fired() || (!ok && watch.stopped(StatementLimit::lastErrno(AnalysisDB->Handle)));
    // A stop counts as failure even when the query reported success, because its rows may be
    // incomplete. The generic message fills in only where the server left none.
    if (ended) {
        ok = false;
        result.rows.clear();
        if (error && error->isEmpty())
            *error = QStringLiteral("stopped at the time limit");
    }
    if (stopped)
        *stopped = ended;
    return ok;
}

// Gives the condition that limits tasks to the folders the user may see. On failure it answers
// false and keeps nothing, so the next call reads again.
bool TAnalysisQuery::FolderRights(int objgr, QString &condition)
{
    // The user's ids are part of the key, so switching user needs no clearing of what was kept.
    const auto key = std::make_tuple(objgr, CurrentGRID, CurrentUID);
    const auto known = FolderRightsRead.find(key);
    if (known != FolderRightsRead.end()) {
        condition = known->second;
        return true;
    }
    // LoadUserFolderPathFilter answers through these two members, which also serve the
    // CurrentUserTaskFolders macro. They are put back afterwards, or the macro would take on the
    // folders of this object group.
    const QString keep = UserFolderPathFilter;
    const bool keepFailed = UserFolderPathFailed;
    LoadUserFolderPathFilter(objgr);
    const bool ok = !UserFolderPathFailed;
    // With no folders a condition still stands here, so an empty list does not lift the
    // restriction. The parentheses keep an "or" inside the filter from reaching the rest of the
    // where clause.
    condition = UserFolderPathFilter.isEmpty() ? QStringLiteral("tsktfpath=''") : u'(' + UserFolderPathFilter + u')';
    UserFolderPathFilter = keep;
    UserFolderPathFailed = keepFailed;
    if (ok)
        FolderRightsRead[key] = condition;
    return ok;
}

const QStringList &TAnalysisQuery::Macros()
{
    // The object list's macros and those only the analysis expands.
    static const QStringList m = FilterExpr::listMacros() + QStringList{
        QStringLiteral("dateValueTomorrow"), QStringLiteral("dateValueNext7Day"), QStringLiteral("dateValueNext10Day"),
        QStringLiteral("dateValueNext30Day"), QStringLiteral("dateValueWeekSunday"), QStringLiteral("dateValueNextMonth"),
        QStringLiteral("dateValue"), QStringLiteral("dateNext7Day"), QStringLiteral("dateNext10Day"),
        QStringLiteral("dateNext30Day"), QStringLiteral("CurrentFolderOnly"), QStringLiteral("CurrentFolderWithSubfolders")};
    return m;
}

// Leaves its result in UserFolderPathFilter and its outcome in UserFolderPathFailed. An empty
// filter alone does not tell "no folders" from "not read", so check the flag too.
void TAnalysisQuery::LoadUserFolderPathFilter(int objgr)
{
    UserFolderPathFilter.clear();
    UserFolderPathFailed = !Connected();
    if (UserFolderPathFailed)
        return;
    // By folder id as the list reads it: a folder another member moves later keeps its objects in or out.
    TUserScope scope;
    scope.objgr = objgr;
    scope.grid = CurrentGRID;
    scope.currentUid = CurrentUID;
    UserFolderPathFilter = FolderTree::userTaskFolders(AnalysisDB->Handle, scope, &UserFolderPathFailed);
}

void TAnalysisQuery::BeginRun()
{
    // The folders are read again at each run, as they stand then.
    FolderRightsRead.clear();
    // Group 0 is read for the CurrentUserTaskFolders macro, while FolderRights reads the
    // statement's own group.
    if (Steps)
        Steps->LoadUserFolderPathFilter(0);
    else
        LoadUserFolderPathFilter(0);
}

// A table name that is already a plain identifier goes in unchanged; another one is first turned
// into one by SqlText::identifier.
QString TAnalysisQuery::MakeTskIDInList(int objgr, const QString &table, const QString &condition)
{
    // The list's own statement, the notes searched in bounded slices.
    const QString name = SqlText::isIdentifier(table) ? table : SqlText::identifier(table);
    return QStringLiteral("tskid IN (") + TextSearch::idListStatement(name, objgr, condition) + u')';
}

// Answers "and (...)" ready to paste after other conditions, "-" unchanged, or an empty text for
// an empty expression. A refusal also answers empty, and a later fault comes with text, so the
// caller must look at fault before using the result.
QString TAnalysisQuery::ExpandCondition(int objgr, const QString &expression, QString *fault, QString *refusedWord)
{
    QString why;
    QString x = trimmed(expression);
    LastNotesCut = 0;
    if (refusedWord)
        refusedWord->clear();
    // Both leave before the fence: "-" tells Statement to make no query, and an empty text adds no
    // condition.
    if (x == QLatin1String("-") || x.isEmpty()) {
        if (fault)
            fault->clear();
        return x;
    }
    // Nothing of a text the fence refuses is expanded or run.
    auto refuse = [&](const FilterExpr::TFence &f) {
        if (fault)
            *fault = QStringLiteral("refused word ") + f.named();
        if (refusedWord)
            *refusedWord = f.named();
        return QString();
    };
    const FilterExpr::TFence fence = FilterExpr::fence(x, Macros());
    if (!fence.passed())
        return refuse(fence);
    // One condition of its own: a text that is not a single parenthesised group is enclosed, so that an "or"
    // in it cannot reach the joins and the deleted flag around it.
    if (x.size() > 1)
        x = FilterExpr::parenthesized(x);
    // q and d quote their value while the macro list is built. The macros below that capture by
    // reference are instead worked out at each expansion, which lets them see own change.
    auto q = [](const QString &id) { return [value = SqlText::quoted(id)] { return value; }; };
    auto d = [](const QDate &day) { return [value = quotedDate(day)] { return value; }; };
    const QDate &v = AnalysisDate;
    // The dateValue... macros count from AnalysisDate, the other date macros from Today, or from
    // the system date when Today is not valid.
    const QDate t = Today.isValid() ? Today : QDate::currentDate();
    // The program's own subqueries (the id lists of alltext and of the performers) are pasted only after the
    // check of the text as it will run; there they stand as the id lists the list pastes.
    bool own = false;
    const QString folders = UserFolderPathFilter.isEmpty() ? QStringLiteral("tsktfpath=''") : u'(' + UserFolderPathFilter + u')';
    // Names that begin with another macro's name, such as dateValueTomorrow and dateValue, stand
    // before the shorter one; keep that order when adding to the list.
    const std::vector<std::pair<QString, std::function<QString()>>> macros = {
        {QStringLiteral("stExecution"), q(ExecutionStatusID)},
        {QStringLiteral("stDone"), q(DoneStatusID)},
        {QStringLiteral("stRemitted"), q(RemittedStatusID)},
        {QStringLiteral("stCancelled"), q(CancelledStatusID)},
        {QStringLiteral("stNotBegin"), q(AutoBeginStatusID)},
        {QStringLiteral("stAutoBegin"), q(AutoBeginStatusID)},
        {QStringLiteral("stHandBegin"), q(HandBeginStatusID)},
        {QStringLiteral("stDefStatus0"), q(AutoBeginStatusID)},
        {QStringLiteral("stDefStatus1"), q(ExecutionStatusID)},
        {QStringLiteral("stDefStatus2"), q(DoneStatusID)},
        {QStringLiteral("stDefStatus3"), q(RemittedStatusID)},
        {QStringLiteral("stDefStatus4"), q(CancelledStatusID)},
        {QStringLiteral("stDefStatus5"), q(HandBeginStatusID)},
        {QStringLiteral("dateValueTomorrow"), d(v.addDays(1))},
        {QStringLiteral("dateValueNext7Day"), d(v.addDays(7))},
        {QStringLiteral("dateValueNext10Day"), d(v.addDays(10))},
        {QStringLiteral("dateValueNext30Day"), d(v.addDays(30))},
        {QStringLiteral("dateValueWeekSunday"), d(weekSunday(v))},
        {QStringLiteral("dateValueNextMonth"), d(FilterExpr::nextMonth(v))},
        {QStringLiteral("dateValue"), d(v)},
        {QStringLiteral("dateCurrent"), d(t)},
        {QStringLiteral("dateTomorrow"), d(t.addDays(1))},
        {QStringLiteral("dateNext7Day"), d(t.addDays(7))},
        {QStringLiteral("dateNext10Day"), d(t.addDays(10))},
        {QStringLiteral("dateNext30Day"), d(t.addDays(30))},
        {QStringLiteral("dateWeekSunday"), d(weekSunday(t))},
        {QStringLiteral("dateNextMonth"), d(FilterExpr::nextMonth(t))},
        {QStringLiteral("CurrentUserTaskFolders"),
         [&] {
             if (UserFolderPathFailed)
                 why = QStringLiteral("the current user's folders could not be read");
             return folders;
         }},
        {QStringLiteral("LastLevelTasks"), [] { return QStringLiteral("tskhaschildren=0"); }},
        {QStringLiteral("CurrentFolderOnly"), [this] { return sql(u"tsktfpath=%1", {CurrentTFPath}); }},
        {QStringLiteral("CurrentFolderWithSubfolders"), [this] { return sql(u"tsktfpath like %1", {CurrentTFPath + u'%'}); }},
        // The objects linked to a unit the current user is bound to.
        {QStringLiteral("CurrentUserTaskOnly"),
         [&, objgr] {
             // The placeholder has the shape of the real id list, so the check sees a condition of
             // the same form without the subquery's own words.
             return !own ? QStringLiteral("tskid IN ('-')")
                         : sql(u"tskid IN (select tpl.tskid from task_plink tpl, task_ulink tul where tpl.objgr=%1 and "
                               u"tpl.pobjgr=3 and tul.objgr=3 and tpl.ptfid=tul.tfid and tpl.ptskid=tul.tskid and "
                               u"tpl.pldeleted=0 and tul.uldeleted=0 and tul.grid=%2 and tul.uid=%3 group by tpl.tskid)",
                               {objgr, CurrentGRID, CurrentUID});
         }},
        // The same for those units and every unit below them in their folder's unit tree.
        {QStringLiteral("CurrentUserAndSubusersTaskOnly"),
         [&, objgr] {
             return !own ? QStringLiteral("tskid IN ('-')")
                         : sql(u"tskid IN (select spl.tskid from task_plink spl where spl.objgr=%1 and spl.pobjgr=3 and "
                               u"spl.pldeleted=0 and spl.ptskid IN (select su.tskid from task_tasks su, task_tasks tu, "
                               u"task_ulink sul where su.objgr=3 and su.tskdeleted=0 and tu.objgr=3 and tu.tskdeleted=0 and "
                               u"sul.objgr=3 and sul.tfid=tu.tfid and sul.tskid=tu.tskid and sul.uldeleted=0 and sul.grid=%2 "
                               u"and sul.uid=%3 and su.tfid=tu.tfid and left(su.tskpath, length(tu.tskpath))=tu.tskpath) "
                               u"group by spl.tskid)",
                               {objgr, CurrentGRID, CurrentUID});
         }},
    };
    auto expand = [&](const QString &text) {
        const QString e = FilterExpr::expandAllText(text, [&, objgr](const QString &table, const QString &condition) {
            if (!own)
                return QStringLiteral("tskid IN ('-')");
            // Keeps the smallest cut of all note searches, with 0 meaning none was cut: cuts of
            // 500, 0 and 200 leave 200.
            if (table == QLatin1String("task_notes"))
                if (const int cut = TextSearch::noteCondition(condition).cut)
                    LastNotesCut = LastNotesCut ? std::min(LastNotesCut, cut) : cut;
            return Steps ? Steps->MakeTskIDInList(objgr, table, condition) : MakeTskIDInList(objgr, table, condition);
        });
        // In one pass and outside the quoted values: nothing pasted is read for macros again.
        return FilterExpr::replaceOutsideQuotes(e, macros);
    };
    // Once more as it will run, as the list checks its own.
    const FilterExpr::TFence expanded = FilterExpr::fence(expand(x), {}, FilterExpr::TFenceText::Expanded);
    if (!expanded.passed())
        return refuse(expanded);
    // The checking pass may have set a reason already; the one reported comes from the final pass
    // alone.
    why.clear();
    // From here the same expand pastes the real subqueries. It works on x, which the check left
    // unexpanded, so the placeholders never reach the statement.
    own = true;
    x = expand(x);
    if (why.isEmpty())
        why = FilterExpr::conditionFault(x);
    if (fault)
        *fault = why;
    return QStringLiteral("and ") + x;
}

// Exactly one outcome is filled in: none for "-", fault with its reason, or sql.
TAnalysisStatement TAnalysisQuery::Statement(int objgr, const QString &expression, const QString &orderBy)
{
    TAnalysisStatement s;
    QString fault;
    const QString w = ExpandCondition(objgr, expression, &fault, &s.refusedWord);
    // Copied before the early returns, so the cut is reported along with a fault too.
    s.notesCut = LastNotesCut;
    if (w == QLatin1String("-")) {
        s.none = true;
        return s;
    }
    if (!fault.isEmpty()) {
        s.fault = fault;
        return s;
    }
    QString rights;
    if (!FolderRights(objgr, rights)) {
        s.fault = QStringLiteral("the current user's folders could not be read");
        return s;
    }
    // By default tasks come folder by folder and, within a folder, by their path. An empty list is
    // replaced before the check, which would refuse it.
    const QString order = orderBy.isEmpty() ? QStringLiteral("tsktfpath, tskpath") : orderBy;
    if (!orderListValid(order)) {
        s.fault = QStringLiteral("the sort list is not a list of columns");
        return s;
    }
    // The raw pieces go in unquoted, each built or checked above. Every table is held to the same
    // object group, as ids are matched within a group. w brings its own leading "and", so an empty
    // condition leaves the clause whole.
    s.sql = sql(u"%1 where ttsk.objgr=%2 and tt.objgr=%2 and tp.objgr=%2 and ts.objgr=%2 and tr.objgr=%2 and "
                u"ta.objgr=%2 and tf.objgr=%2 and tft.objgr=%2%3%4 and tskdeleted=0 and %5 and tft.typegroup=1 "
                u"order by %6",
                {raw(kSelect), objgr, raw(kJoins), raw(w.isEmpty() ? QString() : w), raw(rights), raw(order)});
    return s;
}

// The text is empty when there is no query to run; LastStatement then tells whether that was "-"
// or a fault.
QString TAnalysisQuery::BuildAnalysisSQL(int objgr, const QString &expression, const QString &orderBy)
{
    LastStatement = Statement(objgr, expression, orderBy);
    return LastStatement.sql;
}
