/*
 * Turns the lines of a filter set into the flat row list of an analysis and a record of how the
 * groups ran. Fill takes the list lock, clears both lists, starts a new run of the query and hands
 * the lines over one by one. A usable line first appends a header, then its statement is built,
 * selected and turned into task rows. The steps share Rows: the task step finds its header as the
 * last row, so nothing may be appended between the two. Failures are written into the header
 * caption, Groups and the trace, and the next line still runs.
 */
#include "AnalysisRows.h"

#include "AnalysisIndicators.h"
#include "DurationText.h"
#include "FilterSetFile.h"
#include "SqlText.h"
#include "StatementLimit.h"
#include "TskListFill.h"
#include "WorkCalendar.h"
#include "WorkTime.h"

#include <QElapsedTimer>

namespace {

// The first of the deadline-analysis texts in the language table.
constexpr int kConclusionTexts = 1460;

// Releases the list's update lock on every way out.
class UpdateLock {
public:
    // Keeps a reference to the function and not a copy, so the function must outlive the lock; in
    // Fill it is a member of m_env.
    explicit UpdateLock(const std::function<void(bool)> &lock) : m_lock(lock)
    {
        if (m_lock)
            m_lock(true);
    }
    ~UpdateLock()
    {
        if (m_lock)
            m_lock(false);
    }
    UpdateLock(const UpdateLock &) = delete;
    UpdateLock &operator=(const UpdateLock &) = delete;

private:
    const std::function<void(bool)> &m_lock;
};

// Built and parsed once, at the first call, then shared by the tasks whose folder gives no
// calendar of its own.
const TWorkCalendar &defaultCalendar()
{
    static const TWorkCalendar cal = [] {
        TWorkCalendar c;
        c.ParseCalendar();
        return c;
    }();
    return cal;
}

QString text(const TMySQLResult::Cell &c) { return QString::fromUtf8(c.value); }

// A stored number, read with a point.
double number(const TMySQLResult::Cell &c) { return TskListFill::number(c.value); }

} // namespace

TAnalysisRows::TAnalysisRows(TAnalysisQuery &query, TAnalysisEnv env) : m_query(query), m_env(std::move(env))
{
    m_texts = DeadlineAnalysis::textsFrom(m_env.lang ? m_env.lang : [](int) { return QString(); }, kConclusionTexts);
}

TAnalysisRows::~TAnalysisRows() = default;

void TAnalysisRows::Fill(const QStringList &lines)
{
    // Taken before the rows are cleared and held until the last line is done, so the list is
    // locked during the whole refill.
    UpdateLock lock(m_env.lockUpdates);
    Rows.clear();
    Groups.clear();
    // Has to come before the first line: the folder conditions are kept for a run, and without
    // this the fill would go on with those of the previous one.
    m_query.BeginRun();
    for (const QString &line : lines)
        AddLine(line);
}

void TAnalysisRows::AddLine(const QString &text)
{
    FilterSetFile::TLine line;
    QString why;
    // A hidden line leaves no mark, a malformed one leaves a trace with the reason; neither gives
    // a header, and the lines after it still run.
    switch (FilterSetFile::parse(text, line, &why)) {
    case FilterSetFile::TParse::Hidden:
        return;
    case FilterSetFile::TParse::Malformed:
        if (m_env.trace)
            m_env.trace(QStringLiteral("Analysis filter-set line skipped (") + why + QStringLiteral("): ") + text);
        return;
    case FilterSetFile::TParse::Used:
        break;
    }
    // Both routes pass the same values in the same order, header first. A change to the arguments
    // must be made in both.
    if (TAnalysisSteps *steps = m_query.Steps) {
        steps->AddGroupHeader(line.title, line.icon);
        steps->AddGroupTasks(line.keepEmpty, line.objgr, line.order, line.condition, line.tree, line.subtree);
        return;
    }
    AddGroupHeader(line.title, line.icon);
    AddGroupTasks(line.keepEmpty, line.objgr, line.order, line.condition, line.tree, line.subtree);
}

void TAnalysisRows::AddGroupHeader(const QString &title, int icon)
{
    TAnalysisRow r;
    r.header = true;
    r.caption = title;
    r.indent = 0;
    r.image = icon;
    // A header gets the full number of empty sub-items, so a column index is valid for headers and
    // tasks alike. Its empty folder item is also what AnalysisView::tipText recognises a header
    // by.
    for (int i = 0; i < kAnalysisSubItems; ++i)
        r.subItems << QString();
    // The array has no initial values of its own, so it is filled before single images are set.
    r.subImages.fill(-1);
    r.subImages[0] = kAnalysisHeaderImage;
    Rows.push_back(std::move(r));
}

void TAnalysisRows::AddGroupTasks(int keepEmpty, int objgr, const QString &orderBy, const QString &expression,
                                  int tree, int subtree)
{
    // An index is kept, not a reference, because appending rows may move the vector's contents. It
    // is -1 when no header stands last; a failure then shows in Groups and the trace, not in the
    // list.
    const qsizetype headerAt = !Rows.empty() && Rows.back().header ? qsizetype(Rows.size()) - 1 : -1;
    TAnalysisGroupRun run;
    run.title = headerAt >= 0 ? Rows[size_t(headerAt)].caption : QString();
    QElapsedTimer clock;
    clock.start();

    // Cleared first, so a fault or refused word of the previous group cannot be taken for this
    // one's if the step leaves LastStatement untouched.
    m_query.LastStatement = TAnalysisStatement();
    const QString sql = m_query.Steps ? m_query.Steps->BuildAnalysisSQL(objgr, expression, orderBy)
                                      : m_query.BuildAnalysisSQL(objgr, expression, orderBy);
    TAnalysisStatement st = m_query.LastStatement;
    // The returned text is what runs; the fault, the refused word and the notes limit come from
    // LastStatement.
    st.sql = sql;
    // No statement and no fault: the header alone.
    if (st.sql.isEmpty() && st.fault.isEmpty())
        st.none = true;
    // Such a group keeps its header even when keepEmpty is 0, because the removal of empty groups
    // further down is not reached.
    if (st.none) {
        Groups.push_back(run);
        return;
    }
    run.statement = st.sql;
    TMySQLResult result;
    bool stopped = false;
    // A fault keeps the statement from being run at all and becomes the group's error text.
    if (!st.fault.isEmpty()) {
        run.failed = true;
        run.error = st.fault;
    } else if (!m_query.Select(st.sql, result, &run.error, &stopped)) {
        run.failed = true;
    }
    if (run.failed) {
        // A group that could not be selected says so; it never passes for a group without tasks. A word
        // its condition may not use, and a statement stopped for its time, are named.
        if (headerAt >= 0) {
            TAnalysisRow &h = Rows[size_t(headerAt)];
            h.failed = true;
            if (m_env.lang)
                h.caption += u' ' + m_env.lang(kFailedLine);
            // A refused word goes before the time limit: one reason at most follows the general
            // failure text.
            if (m_env.lang && !st.refusedWord.isEmpty())
                h.caption += u' ' + m_env.lang(kRefusedLine).replace(QLatin1String("%s"), st.refusedWord);
            else if (m_env.lang && stopped)
                h.caption += u' ' + m_env.lang(kStoppedLine).replace(QLatin1String("%s"),
                                                                    QString::number(StatementLimit::seconds()));
        }
        if (m_env.trace)
            m_env.trace(QStringLiteral("Analysis group failed (") + run.title + QStringLiteral("): ") + run.error);
        run.microseconds = clock.nsecsElapsed() / 1000;
        Groups.push_back(run);
        return;
    }

    // A pattern that looked at the first characters of the notes is told where a note of the group is longer.
    if (st.notesCut > 0 && headerAt >= 0 && m_env.lang) {
        TMySQLResult longer;
        // A text has at least as many bytes as characters, so the byte length sorts out short
        // notes before characters are counted. The check covers the notes of the whole object
        // group, not just the selected rows. If it fails, the caption stays as it is and the group
        // does not count as failed.
        if (m_query.Select(SqlText::sql(u"select 1 from task_notes where objgr=%1 and length(tsknotetext)>%2 and "
                                        u"char_length(tsknotetext)>%2 limit 1",
                                        {objgr, st.notesCut}),
                           longer) &&
            !longer.rows.empty())
            Rows[size_t(headerAt)].caption +=
                u' ' + m_env.lang(kNotesCutLine).replace(QLatin1String("%1"), QString::number(st.notesCut));
    }
    // Counts what the statement gave, including rows skipped below; shown counts the appended
    // ones.
    run.selected = int(result.rows.size());
    QString lastPath = QStringLiteral("1"), lastFolder = QStringLiteral("1");
    for (const auto &r : result.rows) {
        // taskRow reads cells by their column position without checking, so a row with too few
        // cells must not reach it.
        if (r.size() < size_t(acColumnCount))
            continue;
        const int level = int(TskListFill::number(r[acLevel].value));
        const QString path = text(r[acTskPath]), folder = text(r[acTFID]);
        if (level == 1) {
            lastPath = path;
            lastFolder = folder;
        }
        // Keeps a deeper row only below the last level 1 row. After a level 1 row with path 0102
        // in folder 7, path 010205 in folder 7 stays, while 010305, or 010205 in folder 8, is
        // dropped. This relies on the statement giving parents before their children.
        if (tree == 1 && subtree == 1 && level > 1 && !(path.startsWith(lastPath) && folder == lastFolder))
            continue;
        Rows.push_back(taskRow(r, objgr, tree));
        ++run.shown;
    }
    // Decided by selected and not by shown: a group whose rows were all skipped above keeps its
    // header.
    if (run.selected == 0 && keepEmpty == 0 && headerAt >= 0 && headerAt == qsizetype(Rows.size()) - 1)
        Rows.pop_back();
    run.microseconds = clock.nsecsElapsed() / 1000;
    Groups.push_back(run);
}

// Group 0 gets a duration text with its unit, hours when the unit is empty; other groups get the
// bare number.
QString TAnalysisRows::taskRowDuration(int objgr, const QByteArray &value, const QByteArray &unit) const
{
    const double v = TskListFill::number(value);
    if (objgr != 0)
        return DurationText::numberText(v);
    return DurationText::durationText(v, unit.isEmpty() ? int(duHours) : int(TskListFill::number(unit)));
}

// Builds a row by appending sub-items strictly in order, so the position of each append is its
// column number. Inserting or dropping one shifts the images set by index and the constants in
// AnalysisRows.h and AnalysisView.h.
TAnalysisRow TAnalysisRows::taskRow(const std::vector<TMySQLResult::Cell> &r, int objgr, int tree)
{
    TAnalysisRow row;
    row.subImages.fill(-1);
    const QString tskid = text(r[acTskID]), tskpath = text(r[acTskPath]), tfid = text(r[acTFID]);
    const QString tfpath = text(r[acTskTFPath]);
    row.caption = TskListFill::outlineNumber(tskpath) + u' ' + text(r[acName]);
    row.indent = tree != 0 ? int(number(r[acLevel])) : 1;
    row.image = int(number(r[acTypeIcon]));
    row.data = tskid;

    auto date = [&](int c) -> QString {
        if (r[c].null)
            return QStringLiteral("-");
        const QDate d = TskListFill::parseSqlDate(r[c].value);
        return m_env.dateText ? m_env.dateText(d) : d.toString(Qt::ISODate);
    };
    auto cost = [&](int c) { return r[c].null ? QString() : DurationText::numberText(number(r[c])); };
    auto duration = [&](int c, int unit) {
        return r[c].null ? QString() : taskRowDuration(objgr, r[c].value, r[unit].null ? QByteArray() : r[unit].value);
    };

    QStringList &s = row.subItems;
    s << QStringLiteral(" ");
    // The space is added even when number and name are empty, so a task's folder item is not empty
    // and its tip is not mistaken for a header's.
    s << TskListFill::outlineNumber(tfpath.mid(12)) + u' ' + text(r[acTFName]);
    row.subImages[1] = int(number(r[acTFTypeIcon]));
    s << tskpath;
    s << text(r[acPriorityName]);
    row.subImages[3] = int(number(r[acPriorityIcon]));
    s << text(r[acStatusName]);
    row.subImages[4] = int(number(r[acStatusIcon]));
    s << date(acPDateB) << date(acPDateE) << date(acFDateB) << date(acFDateE);
    const QString resultName = text(r[acResultName]);
    s << resultName;
    s << text(r[acNextActionName]) + QStringLiteral(": ") + text(r[acNextAction]);
    row.subImages[10] = int(number(r[acNextActionIcon]));
    s << cost(acPCost) << cost(acFCost);
    s << duration(acPDuration, acPDurUnits) << duration(acFDuration, acFDurUnits);
    s << text(r[acComment]) << tfid << tfpath << text(r[acStatusID]);
    // Fillers for items 19 to 21, so that the first indicator group starts at 22.
    s << QStringLiteral("-") << QStringLiteral("-") << QStringLiteral(" ");

    AnalysisIndicators::TResult a;
    if (objgr == 0) {
        AnalysisIndicators::TInputs in;
        in.statusId = text(r[acStatusID]);
        in.execution = m_query.ExecutionStatusID;
        in.autoBegin = m_query.AutoBeginStatusID;
        in.handBegin = m_query.HandBeginStatusID;
        in.hasPlanBegin = !r[acPDateB].null;
        in.hasPlanEnd = !r[acPDateE].null;
        if (in.hasPlanBegin)
            in.planBegin = TskListFill::parseSqlDate(r[acPDateB].value);
        if (in.hasPlanEnd)
            in.planEnd = TskListFill::parseSqlDate(r[acPDateE].value);
        in.date = m_query.AnalysisDate;
        in.created = AnalysisIndicators::createdOf(tskid);
        in.percent = DeadlineAnalysis::percentOfResultName(resultName);
        in.resultName = resultName;
        const TWorkCalendar *cal = nullptr;
        // Looks the calendar up at the first need and keeps it for this row, so tasks that need no
        // working hours cost no lookup.
        auto calendar = [&]() -> const TWorkCalendar & {
            if (!cal) {
                cal = m_env.calendarOf ? m_env.calendarOf(tfid) : nullptr;
                if (!cal)
                    cal = &defaultCalendar();
            }
            return *cal;
        };
        // Only a task in execution with a planned end and no planned begin needs its planned hours.
        if (in.statusId == in.execution && in.hasPlanEnd && !in.hasPlanBegin) {
            const int unit = r[acPDurUnits].null ? duHours : int(number(r[acPDurUnits]));
            in.planHours = DurationText::convert(calendar(), number(r[acPDuration]), unit, duHours);
            // Captures locals by reference, so it may be called only while this block lasts, as
            // during analyse below.
            in.addWorkHours = [&](const QDate &start, double hours) {
                const WorkTime::Result w = WorkTime::addWorkHours(calendar(), TDateTime::fromDate(start), hours);
                if (!w.ok()) {
                    if (m_env.trace)
                        m_env.trace(QStringLiteral("Analysis: no working time for the remaining work of ") + tskid);
                    // Without a working time result the caller gets a null date and the row is
                    // still built.
                    return QDate();
                }
                return w.date.date();
            };
        }
        a = AnalysisIndicators::analyse(in, m_texts);
    }
    // The two groups must give six texts each, items 22 to 27 and 28 to 33, for the group number
    // to land on 34 and the conclusion on 35.
    for (const QString &v : a.group1)
        s << v;
    for (const QString &v : a.group2)
        s << v;
    s << QString::number(objgr) << a.conclusion;
    return row;
}
