/*
 * Turns a kept query result into the rows of the object list and works out the date range of the
 * Gantt strip. The TSource constructor walks the result once and notes the rows that no collapsed
 * parent hides; row() builds the cells, images and dates of a single row on request and ends with
 * its deadline analysis. When names are given, name and icon fields come from the tables that
 * readNames fills, otherwise from the result itself. The const methods write to a shared lookup
 * memo and a cached range without a lock, so a source serves one thread at a time.
 */
#include "TskListFill.h"

#include "DbSession.h"
#include "SqlText.h"
#include "SqlValue.h"
#include "Tmysqlqueryunit.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace TskListColumns;

namespace TskListFill {

namespace {

// The values index kFieldNames, Reader::index and Reader::resolved, so a new field goes before
// fCount and its name to the same place in kFieldNames.
enum Field {
    fTfid, fTskid, fPath, fTfpath, fTticonc, fPriority, fPriorityIcon, fStatusId, fStatus, fStatusIcon, fName,
    fComment, fResultName, fResultIcon, fResult, fActionName, fActionIcon, fAction, fPDateB, fPTimeB, fPDateE,
    fPTimeE, fFDateB, fFTimeB, fFDateE, fFTimeE, fPDuration, fFDuration, fPCost, fFCost, fHasChildren, fExpanded,
    fLevel, fTfname, fTfIcon, fPUnit, fFUnit, fTypeId, fPriorityId, fResultId, fActionId, fCount
};
// A name too many does not compile, but a missing or swapped one does: the order has to be checked
// by hand against Field.
const char *const kFieldNames[fCount] = {
    "tfid", "tskid", "tskpath", "tsktfpath", "tticonc", "tptypename", "tpiconc", "tskstatusid", "tstypename",
    "tsiconc", "tskname", "tskcomment", "trtypename", "triconc", "tskresult", "tatypename", "taiconc",
    "tsknextaction", "tskpdateb", "tskptimeb", "tskpdatee", "tskptimee", "tskfdateb", "tskftimeb", "tskfdatee",
    "tskftimee", "tskpduration", "tskfduration", "tskpcost", "tskfcost", "tskhaschildren", "tskexpanded",
    "tsklevel", "tfname", "tfticonc", "tskpdurunitsid", "tskfdurunitsid", "tsktypeid", "tskpriorityid",
    "tskresultid", "tsknextactionid"};

// The fields of one row of the kept result, and the names a lean result's row resolves to. The bytes stay
// as long as the result and the names.
struct Reader {
    const TMySQLPackedResult *result = nullptr;
    int row = -1;
    // The position of each field in the result, or -1 for a field the statement does not select.
    std::array<int, fCount> index{};
    std::array<const TMySQLResult::Cell *, fCount> resolved{}; // the names of a lean result's row
    bool isNull(Field f) const
    {
        // A resolved name goes before the result, whose index may be -1 for that field.
        if (const TMySQLResult::Cell *c = resolved[size_t(f)])
            return c->null;
        return result->isNull(row, index[size_t(f)]);
    }
    QByteArray bytes(Field f) const
    {
        if (const TMySQLResult::Cell *c = resolved[size_t(f)])
            return c->null ? QByteArray() : c->value;
        return result->value(row, index[size_t(f)]);
    }
    QString text(Field f) const { return QString::fromUtf8(bytes(f)); }
    int integer(Field f) const { return SqlValue::leadingInt32(bytes(f)); }
};

const QString kBlank = QStringLiteral(" ");
const QString kDash = QStringLiteral("-");
const QString kColonBlank = QStringLiteral(": ");

} // namespace

// This is a valid QDate, so sums with it work and isValid() does not tell it from a real date.
QDate zeroDate() { return QDate(1899, 12, 30); }

QDate parseSqlDate(const QByteArray &t)
{
    if (t.size() < 10)
        return zeroDate();
    // The parts read in place: no copy of each.
    const auto part = [&t](int from, int length) {
        return SqlValue::leadingInt32(QByteArray::fromRawData(t.constData() + from, length));
    };
    // The parts sit at fixed places and the separators are not checked: "2024-03-15" gives 2024, 3
    // and 15. A text such as "0000-00-00" makes no valid date and ends as zeroDate().
    const QDate d(part(0, 4), part(5, 2), part(8, 2));
    return d.isValid() ? d : zeroDate();
}

QDate createdOf(const QString &id)
{
    // An id starts with its creation day as eight digits: "20240315..." gives 2024-03-15.
    const QByteArray t = id.left(8).toLatin1();
    if (t.size() < 8)
        return zeroDate();
    const QDate d(SqlValue::leadingInt32(t.left(4)), SqlValue::leadingInt32(t.mid(4, 2)), SqlValue::leadingInt32(t.mid(6, 2)));
    return d.isValid() ? d : zeroDate();
}

double number(const QByteArray &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

QString money(double v, QChar separator)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    QString s = QString::fromLatin1(buf);
    // There is no grouping of thousands: 1234.5 with a comma as separator becomes "1234,50".
    if (separator != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), separator);
    return s;
}

QString outlineNumber(const QString &path)
{
    QString out;
    out.reserve(path.size());
    // Each level of a path takes six characters, five digits and a separator that is passed over
    // unread: levels 00001 and 00012 become "1.12.". An incomplete level at the end is dropped.
    for (qsizetype i = 0; i + 6 <= path.size(); i += 6) {
        const QStringView seg = QStringView(path).mid(i, 5);
        qsizetype z = 0;
        // Stopping before the last digit keeps a level of 00000 as "0" instead of nothing.
        while (z < seg.size() - 1 && seg[z] == u'0')
            ++z;
        out += seg.mid(z);
        out += QLatin1Char('.');
    }
    return out;
}

bool ganttRange(const TExtremes &ex, int type, int period, bool usePeriod, const QDate &periodBegin,
                const QDate &periodEnd, QDate &begin, QDate &end)
{
    // A chosen period gets no margin, but the rounding to whole weeks, months or years below still
    // applies to it.
    if (usePeriod) {
        begin = periodBegin;
        end = periodEnd;
    } else if (type == 1 || type == 2) {
        const bool plan = type == 1;
        // On false, begin and end stay as the caller passed them.
        if (!(plan ? ex.hasPlanBegin && ex.hasPlanEnd : ex.hasFactBegin && ex.hasFactEnd))
            return false;
        begin = (plan ? ex.planBegin : ex.factBegin).addDays(-1);
        end = (plan ? ex.planEnd : ex.factEnd).addDays(1);
    } else {
        // One begin and one end are enough, and they may be of different kinds, such as a plan
        // begin with a fact end.
        if (!(ex.hasPlanBegin || ex.hasFactBegin) || !(ex.hasPlanEnd || ex.hasFactEnd))
            return false;
        begin = ex.hasPlanBegin && ex.hasFactBegin ? std::min(ex.planBegin, ex.factBegin)
                                                   : (ex.hasPlanBegin ? ex.planBegin : ex.factBegin);
        end = ex.hasPlanEnd && ex.hasFactEnd ? std::max(ex.planEnd, ex.factEnd)
                                             : (ex.hasPlanEnd ? ex.planEnd : ex.factEnd);
        // The margin of a day comes before the rounding, so it can pull in a whole unit: a begin
        // of 2024-03-01 becomes 2024-02-29, and by months the range then starts on 2024-02-01.
        begin = begin.addDays(-1);
        end = end.addDays(1);
    }
    switch (period) {
    case 1:
        // Weeks run from Monday to Sunday: for Wednesday 2024-05-15 (day 3) begin moves back 2
        // days to the 13th and end moves on 4 days to the 19th.
        begin = begin.addDays(1 - begin.dayOfWeek());
        end = end.addDays(7 - end.dayOfWeek());
        break;
    case 2:
        begin = QDate(begin.year(), begin.month(), 1);
        end = QDate(end.year(), end.month(), end.daysInMonth());
        break;
    case 3:
        begin = QDate(begin.year(), 1, 1);
        end = QDate(end.year(), 12, 31);
        break;
    default:
        break;
    }
    return true;
}

void writeAnalysis(QStringList &cells, const DeadlineAnalysis::TResult &a, int group)
{
    // Cell 0 is the list's first column, hence the 1 added to each sub-item number. The cells are
    // assigned, not appended, so the list must already reach up to tlcAnalysisText.
    for (int f = 0; f < 6; ++f) {
        cells[1 + tlcTermAnalysis + f] = a.term[size_t(f)];
        cells[1 + tlcDoneAnalysis + f] = a.progress[size_t(f)];
    }
    cells[1 + tlcObjGr] = QString::number(group);
    cells[1 + tlcAnalysisText] = a.explanation;
}

namespace {
struct DateCol {
    Field date, time;
};
// Plan begin, plan end, fact begin, fact end: extremes() and row() rely on this order for their
// indexes 0 to 3, and it is also the order of the date columns.
const DateCol kDates[4] = {{fPDateB, fPTimeB}, {fPDateE, fPTimeE}, {fFDateB, fFTimeB}, {fFDateE, fFTimeE}};
} // namespace

struct TSource::TData {
    std::shared_ptr<const TMySQLPackedResult> result;
    TInputs in;
    // Holds the field indexes for the whole source. Only the constructor moves it from row to row;
    // the other methods work on a copy.
    Reader reader;
    std::vector<TShown> shown;
    mutable TExtremes extremes;
    mutable bool extremesMade = false;
    // Counts the rows under collapsed parents too, but not those whose names do not resolve.
    int total = 0;
    // Null when the result carries the names itself. Holding the tables here keeps the entries
    // alive to which memo and the resolved cells point.
    std::shared_ptr<const TNames> names;
    // The last id looked up in each table, with its entry: the rows of a folder mostly share them.
    struct Memo {
        QByteArray id;
        const TNames::TEntry *entry = nullptr;
    };
    // Slot 0 is for folders and slots 1 to 6 for the type groups of the same number. The pointers
    // stay good only as long as the tables are not changed.
    mutable std::array<Memo, 7> memo;
    // Points r's name fields to the entries of its row's ids; false when one of them does not resolve.
    bool resolve(Reader &r) const;
};

bool TSource::TData::resolve(Reader &r) const
{
    auto find = [this](const QHash<QByteArray, TNames::TEntry> &table, bool null, const QByteArray &id,
                       size_t slot) -> const TNames::TEntry * {
        if (null)
            return nullptr;
        Memo &m = memo[slot];
        // The test of entry keeps an unused slot, whose id is empty, from matching an empty id.
        if (m.entry && id == m.id)
            return m.entry;
        // readNames stores its keys in upper case, so ids match whatever their case. The memo
        // compares the bytes as they are; another spelling only costs a new lookup.
        const auto it = table.constFind(id.toUpper());
        if (it == table.cend())
            return nullptr;
        m.id = QByteArray(id.constData(), id.size()); // a copy: id may be the result's own bytes
        m.entry = &it.value();
        return m.entry;
    };
    auto field = [&](const QHash<QByteArray, TNames::TEntry> &table, Field f, size_t slot) {
        return find(table, r.isNull(f), r.bytes(f), slot);
    };
    const TNames &n = *names;
    const TNames::TEntry *type = field(n.types[2], fTypeId, 2);
    const TNames::TEntry *priority = field(n.types[3], fPriorityId, 3);
    const TNames::TEntry *status = field(n.types[4], fStatusId, 4);
    const TNames::TEntry *result = field(n.types[5], fResultId, 5);
    const TNames::TEntry *action = field(n.types[6], fActionId, 6);
    const TNames::TEntry *folder = field(n.folders, fTfid, 0);
    if (!type || !priority || !status || !result || !action || !folder)
        return false;
    // A folder has no icon of its own: its row names a folder type, and the entry of that type in
    // group 1 has the icon.
    const TNames::TEntry *folderIcon = find(n.types[1], false, folder->typeId, 1);
    if (!folderIcon)
        return false;
    // Nothing is set before all lookups have succeeded. After a false return r still points to the
    // names of an earlier row, so the caller must leave the row out.
    auto &v = r.resolved;
    v[fTticonc] = &type->icon;
    v[fPriority] = &priority->name;
    v[fPriorityIcon] = &priority->icon;
    v[fStatus] = &status->name;
    v[fStatusIcon] = &status->icon;
    v[fResultName] = &result->name;
    v[fResultIcon] = &result->icon;
    v[fActionName] = &action->name;
    v[fActionIcon] = &action->icon;
    v[fTfname] = &folder->name;
    v[fTfIcon] = &folderIcon->icon;
    return true;
}

bool readNames(DbSession &db, int group, const QStringList &fieldNames, const TMySQLPackedResult &result,
               TNames &names)
{
    if (!db.DBConnection)
        return false;
    // The folders of the rows; mostly runs of one folder.
    const int tfid = int(fieldNames.indexOf(QStringLiteral("tfid")));
    QSet<QByteArray> seen;
    QStringList ids;
    QByteArray last;
    for (int row = 0; row < result.rowCount(); ++row) {
        if (result.isNull(row, tfid))
            continue;
        const QByteArray id = result.value(row, tfid);
        // A null QByteArray equals an empty one; without the isNull test an empty id in the first
        // row would count as already seen.
        if (!last.isNull() && last == id)
            continue;
        last = id;
        if (!seen.contains(id)) {
            seen.insert(id);
            ids << QString::fromLatin1(id);
        }
    }
    // The catalog entries of the group (typegroup 1 to 6) and the folders, in one statement: a folder's row
    // has typegroup 0.
    QString statement = SqlText::sql(u"select typegroup, typeid, typename, typeiconc, null from task_types where "
                                     u"objgr=%1 and typegroup between 1 and 6",
                                     {group});
    // With no folder the second select is left out, because MySQL rejects an empty "in ()" list.
    if (!ids.isEmpty())
        statement += SqlText::sql(u" union all select 0, tfid, tfname, 0, tftypeid from task_folders where objgr=%1 "
                                  u"and tfid in (%2)",
                                  {group, SqlText::raw(SqlText::quotedList(ids))});
    TMySQLQuery q(db.DBConnection);
    q.SQL << statement;
    db.OpenQuery(q);
    if (!q.HasResult)
        return false;
    // A statement that ran but brought no rows is a success with empty tables; against them no row
    // resolves.
    if (!q.Result)
        return true;
    for (const auto &row : q.Result->rows) {
        if (row.size() < 5 || row[1].null)
            continue;
        const int g = SqlValue::leadingInt32(row[0].value);
        // The columns are group, id, name, icon and folder type. Should an id occur twice in a
        // group, the later row replaces the earlier one.
        if (g == 0)
            names.folders.insert(row[1].value.toUpper(), {row[2], {}, row[4].null ? QByteArray() : row[4].value});
        else if (g >= 1 && g <= 6)
            names.types[size_t(g)].insert(row[1].value.toUpper(), {row[2], row[3], QByteArray()});
    }
    return true;
}

TSource::TSource(const QStringList &fieldNames, std::shared_ptr<const TMySQLPackedResult> result, TInputs in,
                 std::shared_ptr<const TNames> names)
    : d(std::make_unique<TData>())
{
    d->result = std::move(result);
    d->in = std::move(in);
    d->names = std::move(names);
    Reader &r = d->reader;
    for (int f = 0; f < fCount; ++f)
        r.index[size_t(f)] = int(fieldNames.indexOf(QString::fromLatin1(kFieldNames[f])));
    // Without a result the source stays empty: shown() has no rows, total() is 0 and row() gives
    // an item without cells.
    if (!d->result)
        return;
    r.result = d->result.get();
    const int rows = d->result->rowCount();
    d->shown.reserve(size_t(rows));
    bool skipping = false;
    QByteArray skipPath, skipFolder;
    for (int i = 0; i < rows; ++i) {
        r.row = i;
        // A row left out here is not counted and does not hide its children either, since its
        // collapsed state is never looked at.
        if (d->names && !d->resolve(r))
            continue;
        ++d->total;
        const QByteArray path = r.bytes(fPath), tfid = r.bytes(fTfid);
        if (skipping) {
            // Hiding relies on the order of the result, where descendants follow their parent
            // directly. Below a collapsed parent, rows go as long as their path starts with the
            // parent's path and the folder is the same; nested parents among them need no look of
            // their own.
            if (path.startsWith(skipPath) && tfid == skipFolder)
                continue;
            // The first row outside the branch ends the hiding and goes on through the checks
            // below, as it may be a collapsed parent itself.
            skipping = false;
        }
        skipPath = path;
        skipFolder = tfid;
        if (r.integer(fHasChildren) == 1 && r.integer(fExpanded) != 1)
            skipping = true;
        // The number kept is the row in the result, not the place in the list; it is what row()
        // expects.
        d->shown.push_back({i, r.text(fTskid)});
    }
}

// Defined here because the unique_ptr needs the complete TData to delete it.
TSource::~TSource() = default;

const std::vector<TSource::TShown> &TSource::shown() const { return d->shown; }
const TExtremes &TSource::extremes() const
{
    // Worked out when first asked for: only the Gantt strip reads them.
    if (d->extremesMade)
        return d->extremes;
    d->extremesMade = true;
    TExtremes &ex = d->extremes;
    // Keeps the smallest date, or the largest when later is true; the first date is taken as it
    // is.
    auto earlier = [](bool &seen, QDate &date, const QDate &v, bool later) {
        if (!seen || (later ? v > date : v < date))
            date = v;
        seen = true;
    };
    // The copy may still hold the resolved names of another row. That does no harm, as only date
    // fields are read here and resolve() sets none of them.
    Reader r = d->reader;
    // Only shown rows count, so the dates under a collapsed parent do not widen the range.
    for (const TShown &s : d->shown) {
        r.row = s.row;
        bool has[4];
        QDate value[4];
        for (int k = 0; k < 4; ++k) {
            has[k] = !r.isNull(kDates[k].date);
            if (has[k])
                value[k] = parseSqlDate(r.bytes(kDates[k].date));
        }
        if (has[0])
            earlier(ex.hasPlanBegin, ex.planBegin, value[0], false);
        if (has[1])
            earlier(ex.hasPlanEnd, ex.planEnd, value[1], true);
        if (has[2])
            earlier(ex.hasFactBegin, ex.factBegin, value[2], false);
        if (has[3])
            earlier(ex.hasFactEnd, ex.factEnd, value[3], true);
    }
    return ex;
}
int TSource::total() const { return d->total; }

TRow TSource::row(int resultRow) const
{
    TRow item;
    // The images are indexed by list column, and -1 stands for no image.
    item.images.fill(-1);
    if (!d->result || resultRow < 0 || resultRow >= d->result->rowCount())
        return item;
    Reader r = d->reader;
    r.row = resultRow;
    // As with a row number out of range, the item goes back without cells, so callers cannot count
    // on kColumns of them.
    if (d->names && !d->resolve(r))
        return item;
    const TInputs &in = d->in;
    QStringList &c = item.cells;
    c.reserve(kColumns);
    const QByteArray path = r.bytes(fPath), tfid = r.bytes(fTfid);
    const QString pathText = QString::fromLatin1(path), tfidText = QString::fromLatin1(tfid);
    const int level = r.integer(fLevel);
    const QString name = r.text(fName);
    // Method 1 hands the depth over as a number in indent; otherwise it becomes leading blanks in
    // the text. Level 3 with an alignCount of 2 gives 4 blanks, and levels 0 and 1 give none.
    if (in.alignMethod == 1) {
        c << outlineNumber(pathText) + kBlank + name;
        item.indent = std::max(level - 1, 0);
    } else {
        c << QString(std::max(level - 1, 0) * std::max(in.alignCount, 0), QLatin1Char(' ')) +
                 outlineNumber(pathText) + kBlank + name;
    }
    item.id = r.text(fTskid);
    item.images[0] = r.integer(fTticonc);
    const QDate created = createdOf(item.id);

    // 0: the parent mark
    c << kBlank;
    const bool parent = r.integer(fHasChildren) == 1;
    if (parent)
        item.images[1] = r.integer(fExpanded) == 1 ? kExpandedImage : kCollapsedImage;
    // 1 folder, 2 path, 3 priority, 4 status
    c << outlineNumber(r.text(fTfpath).mid(12)) + kBlank + r.text(fTfname);
    item.images[2] = r.integer(fTfIcon);
    c << pathText;
    c << r.text(fPriority);
    item.images[4] = r.integer(fPriorityIcon);
    c << r.text(fStatus);
    item.images[5] = r.integer(fStatusIcon);
    // 5-8 the dates
    bool has[4];
    QDate value[4];
    for (int k = 0; k < 4; ++k) {
        QString t = kDash;
        // A null date shows as a dash and leaves its entry in item.dates untouched; the flag also
        // tells the analysis below that the date is missing.
        has[k] = !r.isNull(kDates[k].date);
        if (has[k]) {
            value[k] = parseSqlDate(r.bytes(kDates[k].date));
            item.dates[size_t(k)] = value[k];
            t = in.dateText ? in.dateText(value[k]) : value[k].toString(Qt::ISODate);
        }
        // The time is cut to hours and minutes, "09:30:00" to "09:30". It is added on its own null
        // test, so it can also follow a dash.
        if (!r.isNull(kDates[k].time))
            t += QStringLiteral(", ") + r.text(kDates[k].time).left(5);
        c << t;
    }
    // 9 result, 10 next action
    const QString resultName = r.text(fResultName);
    c << resultName + kColonBlank + r.text(fResult);
    item.images[10] = r.integer(fResultIcon);
    const double percentDone = DeadlineAnalysis::percentOfResultName(resultName);
    c << r.text(fActionName) + kColonBlank + r.text(fAction);
    item.images[11] = r.integer(fActionIcon);
    // 11, 12 costs
    c << money(number(r.bytes(fPCost)), in.decimalSeparator);
    c << money(number(r.bytes(fFCost)), in.decimalSeparator);
    // 13, 14 durations
    const double pDuration = number(r.bytes(fPDuration)), fDuration = number(r.bytes(fFDuration));
    // Stays 0 outside group 0 or without a formatter.
    double planHours = 0;
    if (in.group != 0 || !in.formatDuration) {
        c << money(pDuration, in.decimalSeparator);
        c << money(fDuration, in.decimalSeparator);
    } else {
        // A parent shows its durations in the common parentEffortUnit; -1 stands for the value's
        // own unit, as in DurUnits::format.
        const int toUnit = parent ? in.parentEffortUnit : -1;
        const int pUnit = r.integer(fPUnit), fUnit = r.integer(fFUnit);
        c << in.formatDuration(tfidText, pUnit, toUnit, pDuration);
        c << in.formatDuration(tfidText, fUnit, toUnit, fDuration);
        const QString hours = in.formatDuration(tfidText, pUnit, 1, pDuration);
        // The hours are read back from the display text, so they carry its rounding: "12.50 h"
        // gives 12.5. With a comma, "12,50" fails in number(), and the next step takes the 12.
        planHours = number(hours.section(QLatin1Char(' '), 0, 0).toLatin1());
        if (planHours == 0 && in.decimalSeparator != QLatin1Char('.')) // whole hours only, as a comma reads
            planHours = SqlValue::leadingInt32(hours);
    }
    // 15-21
    c << r.text(fComment) << tfidText << r.text(fTfpath) << r.text(fStatusId) << kDash << kDash << kBlank;
    // 22-36
    for (int k = 22; k <= 36; ++k)
        c << QString();

    // The rules keep their defaults, which are those of the object list: spans count without sign.
    DeadlineAnalysis::TInputs a;
    a.tasks = in.group == 0;
    a.statusId = c[1 + tlcStatusID];
    a.execution = in.statusExecution;
    a.autoBegin = in.statusAutoBegin;
    a.handBegin = in.statusHandBegin;
    a.hasPlanBegin = has[0];
    a.hasPlanEnd = has[1];
    // Today only fills the place of a missing date; the analysis goes by the two flags and does
    // not read it.
    a.planBegin = has[0] ? value[0] : in.today;
    a.planEnd = has[1] ? value[1] : in.today;
    a.today = in.today;
    a.created = created;
    a.percentDone = percentDone;
    a.planHours = planHours;
    const QString &resultCell = c[1 + tlcResult];
    // Takes back the name put before the first ": " of the cell: "75%: draft sent" gives "75%".
    // The separator is there even when the result text is empty.
    a.resultName = resultCell.left(resultCell.indexOf(kColonBlank));
    // Without a calendar function the member stays empty, and the analysis then skips its forecast
    // from the remaining hours. The lambda refers to in, which is enough because analyse()
    // finishes before row() returns.
    if (in.addWorkHours)
        a.addWorkHours = [&in, tfidText](const QDate &start, double hours) {
            return in.addWorkHours(tfidText, start, hours);
        };
    // This has to follow the loop that appends the empty cells, since it assigns into them. The
    // last one, tlcIndicator, stays empty.
    writeAnalysis(c, DeadlineAnalysis::analyse(a, in.texts), in.group);
    return item;
}

} // namespace TskListFill
