/*
 * Turns the lines of an MS Project CSV file into tasks and predecessor links in two stages. read
 * checks the whole file without touching the database and returns a plan, or a refusal without
 * rows. write takes that plan, works out each row's values, then under one table lock opens a
 * recorded run, inserts the tasks, inserts the links between tasks that were written, and ends the
 * run. Both stages share the number of a kept row: predecessors name a row by it, and write uses
 * it to look up the row's id.
 */
#include "ProjectImport.h"

#include "DbSession.h"
#include "ImportIds.h"
#include "ImportParsers.h"
#include "ImportRecord.h"
#include "ColumnLimit.h"
#include "SqlText.h"
#include "TableLock.h"
#include "TreePaths.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <climits>

namespace ProjectImport {

using SqlText::sql;

namespace {

// The deepest outline whose path still fits the length of an object path; pathOf refuses a number
// with more pieces.
constexpr int kMaxLevels = TreePaths::kMaxObjectPathLength / TreePaths::kSegmentLength;
constexpr int kMaxSegment = 99999;

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A whole number written with ASCII digits alone and an optional leading minus, within an int.
bool wholeNumber(const QString &s, long long &v)
{
    const int start = s.startsWith(u'-') ? 1 : 0;
    // At most ten digits keep toLongLong from overflowing: "9999999999" converts and then fails
    // the int range below. An empty text and a lone "-" stop here, as they have no digit.
    if (s.size() <= start || s.size() - start > 10)
        return false;
    for (int i = start; i < s.size(); ++i)
        if (!isDigit(s[i]))
            return false;
    v = s.toLongLong();
    return v >= INT_MIN && v <= INT_MAX;
}

// The path of an outline number ("1.2.3", a last point allowed); empty when it has another form.
QString pathOf(const QString &number)
{
    QString n = number.trimmed();
    if (n.endsWith(u'.'))
        n.chop(1);
    // Empty pieces are kept by the split, so "1..2" fails in wholeNumber, while "1.2." passes
    // because its last point was cut before. The leading minus that wholeNumber would allow is
    // refused below for every piece.
    const QStringList pieces = n.split(u'.');
    if (n.isEmpty() || pieces.size() > kMaxLevels)
        return QString();
    QString path;
    for (const QString &p : pieces) {
        long long v = 0;
        if (p.startsWith(u'-') || !wholeNumber(p, v) || v < 1 || v > kMaxSegment)
            return QString();
        path += TreePaths::segment(int(v));
    }
    return path;
}

// An empty cell and an unreadable one both become SQL NULL, but only the unreadable one is counted
// as a bad date. Dates written with a two-digit year are taken and counted, so that the summary
// can tell the user about them.
SqlText::Arg dateArg(const QString &text, OutlookImport::Summary &s)
{
    if (text.isEmpty())
        return SqlText::raw(QStringLiteral("NULL"));
    bool twoDigits = false;
    if (const auto d = ImportParsers::readDate(text, &twoDigits)) {
        s.twoDigitYears += twoDigits ? 1 : 0;
        return SqlText::Arg(ImportParsers::isoDate(*d));
    }
    ++s.badDates;
    return SqlText::raw(QStringLiteral("NULL"));
}

} // namespace

QStringList splitRow(const QString &line, bool *ok)
{
    QStringList fields;
    // The added ';' ends the last field like all the others, so neither branch needs a case for
    // the end of the line. An empty line gives one empty field.
    const QString s = line + u';';
    qsizetype i = 0;
    if (ok)
        *ok = true;
    while (i < s.size()) {
        if (s[i] != u'"') {
            const qsizetype end = s.indexOf(u';', i);
            fields << s.mid(i, end - i);
            i = end + 1;
            continue;
        }
        // A quoted field: a doubled quote stands for one; it ends at a single quote followed by ';'. A single
        // quote before anything else is kept as it stands.
        QString value;
        qsizetype j = i + 1;
        bool closed = false;
        while (j < s.size()) {
            const qsizetype q = s.indexOf(u'"', j);
            if (q < 0) {
                value += QStringView(s).mid(j);
                break;
            }
            value += QStringView(s).mid(j, q - j);
            // A doubled quote must be tested before the closing one. In "a ""b"""; the last three
            // quotes are then read as a pair, which adds one quote, and a closing quote before the
            // ';', so the value is a "b".
            if (q + 1 < s.size() && s[q + 1] == u'"') {
                value += u'"';
                j = q + 2;
            } else if (q + 1 < s.size() && s[q + 1] == u';') {
                closed = true;
                j = q + 2;
                break;
            } else {
                value += u'"';
                j = q + 1;
            }
        }
        // An unclosed field has swallowed the rest of the line, separators included, so it is the
        // last one. read refuses the file on it rather than fill the wrong columns.
        if (!closed) {
            if (ok)
                *ok = false;
            value.chop(1); // the ';' appended above
            fields << value;
            break;
        }
        fields << value;
        i = j;
    }
    return fields;
}

QString columnMessage(const QString &line1229, const QString &line1230, const QString &line1227)
{
    QString text = line1229;
    text.replace(QStringLiteral("%fd%"), QStringLiteral(";"));
    const QStringList names = line1227.split(u';');
    // value() gives an empty text for a name that the line does not have, where an index would go
    // out of range.
    return text + u' ' + names.value(0) + QStringLiteral("; ") + names.value(1) + QStringLiteral("; ") + names.value(2) +
           QStringLiteral(". ") + line1230 + u' ' + line1227;
}

// The first problem found refuses the whole file. Rows without an outline number and references
// that cannot become links are only counted and passed over.
Plan read(const QStringList &lines, const QString &columnNames, const QString &linkCode)
{
    Plan p;
    const auto refuse = [&](Refusal r, int line, const QString &value) {
        p.refusal = r;
        p.refusalLine = line;
        p.refusalValue = value;
        // Without rows a refused plan makes write return before it touches the database.
        p.rows.clear();
        return p;
    };
    if (lines.size() < 2)
        return refuse(Refusal::Columns, 0, QString());
    const QStringList names = columnNames.split(u';');
    std::array<int, kColumns> position;
    position.fill(-1);
    const QStringList header = lines[0].split(u';');
    // Names must match exactly. Columns may stand in any order, and unknown ones are ignored; when
    // a name occurs twice, the later column is used.
    for (int k = 0; k < header.size(); ++k)
        for (int c = 0; c < kColumns && c < names.size(); ++c)
            if (header[k] == names[c])
                position[size_t(c)] = k;
    if (position[pcOutlineNumber] < 0 || position[pcOutlineLevel] < 0 || position[pcName] < 0)
        return refuse(Refusal::Columns, 0, QString());

    p.dataLines = int(lines.size()) - 1;
    const QString code = linkCode.left(2);
    QSet<QString> paths;
    for (int line = 1; line < lines.size(); ++line) {
        bool closed = true;
        const QStringList fields = splitRow(lines[line], &closed);
        if (!closed)
            return refuse(Refusal::UnclosedQuote, line + 1, QString());
        Row row;
        row.line = line;
        // Rows dropped below take no number: if the second data line has no outline number, the
        // third becomes row 2, and a predecessor "2" means that line.
        row.number = int(p.rows.size()) + 1;
        // A missing column or a row that is too short leaves the value empty, which later stands
        // for "not given".
        for (int c = 0; c < kColumns; ++c)
            if (position[size_t(c)] >= 0 && position[size_t(c)] < fields.size())
                row.values[size_t(c)] = fields[position[size_t(c)]];
        const QString &number = row.values[pcOutlineNumber];
        if (number.isEmpty()) {
            ++p.noOutlineNumber;
            continue;
        }
        row.path = pathOf(number);
        if (row.path.isEmpty())
            return refuse(Refusal::OutlineNumber, line + 1, number);
        long long level = 0;
        // The level must agree with the path: "1.2" needs level 2. Otherwise the row would land at
        // another depth than the file says.
        if (!wholeNumber(row.values[pcOutlineLevel].trimmed(), level) || level != TreePaths::level(row.path))
            return refuse(Refusal::Level, line + 1, row.values[pcOutlineLevel]);
        row.level = int(level);
        if (paths.contains(row.path))
            return refuse(Refusal::Duplicate, line + 1, number);
        paths.insert(row.path);
        const QString &priority = row.values[pcPriority];
        if (!priority.isEmpty()) {
            long long v = 0;
            if (!wholeNumber(priority.trimmed(), v))
                return refuse(Refusal::Priority, line + 1, priority);
            // The range covers the kept rows that give a priority. When none does, the lowest
            // stays above the highest, and priorityOf answers with its fallback.
            p.lowestPriority = int(qMin<long long>(p.lowestPriority, v));
            p.highestPriority = int(qMax<long long>(p.highestPriority, v));
        }
        for (const QString &ref : row.values[pcPredecessors].split(u';', Qt::SkipEmptyParts)) {
            int digits = 0;
            while (digits < ref.size() && isDigit(ref[digits]))
                ++digits;
            const QString rest = ref.mid(digits);
            // Digits alone, or digits followed by the link code, make a plain reference. With a
            // code "FS", both "3" and "3FS" name row 3, while "3SS" is counted as another type.
            if (digits == 0 || (!rest.isEmpty() && !rest.startsWith(code))) {
                ++p.otherReferences;
                continue;
            }
            long long named = 0;
            // A first, loose limit: the number of kept rows is not known until the last line is
            // read, so references are measured against the data lines here and against the kept
            // rows after the loop.
            if (!wholeNumber(ref.left(digits), named) || named < 1 || named > p.dataLines) {
                ++p.outOfRange;
                continue;
            }
            if (named == row.number)
                return refuse(Refusal::Predecessor, line + 1, ref);
            if (std::find(row.predecessors.begin(), row.predecessors.end(), int(named)) == row.predecessors.end())
                row.predecessors.push_back(int(named));
        }
        p.rows.push_back(std::move(row));
    }
    if (p.rows.empty())
        return refuse(Refusal::Empty, 0, QString());
    // References count the kept rows: past the last of them there is no row to name.
    const int kept = int(p.rows.size());
    for (Row &row : p.rows) {
        // With five data lines, one of them dropped, a reference to 5 passed the check in the
        // loop, but only rows 1 to 4 exist. write indexes its ids by these numbers, so none may
        // lie past the end.
        const auto past = std::remove_if(row.predecessors.begin(), row.predecessors.end(),
                                         [kept](int named) { return named > kept; });
        p.outOfRange += int(row.predecessors.end() - past);
        row.predecessors.erase(past, row.predecessors.end());
    }
    return p;
}

QString priorityOf(const QStringList &ids, const QString &fallback, long long value, long long lowest, long long highest)
{
    const long long n = ids.size();
    if (n <= 1 || highest <= lowest)
        return fallback;
    // The fraction is cut, so only the highest value reaches the first entry. With three entries
    // and a range of 0 to 1000, 1000 gives r 2 (first), 500 gives 1 (middle), 499 gives 0 (last).
    // Equal limits returned earlier, as they would divide by zero.
    const long long r = static_cast<long long>(double((value - lowest) * (n - 1)) / double(highest - lowest));
    return r >= 0 && r < n ? ids[int(n - 1 - r)] : fallback;
}

OutlookImport::StatusResult statusOfPercent(const OutlookWords::Catalogs &c, const QString &defaultStatus,
                                            const QString &defaultResult, const QString &cell)
{
    OutlookImport::StatusResult r{defaultStatus, defaultResult};
    if (cell.isEmpty())
        return r;
    long long p = 0;
    // The last character is dropped as the percent sign without a look at it. A cell that then
    // holds no whole number counts as 0, a task not begun, and not as an empty cell, which keeps
    // the default status.
    if (!wholeNumber(cell.chopped(1), p))
        p = 0;
    if (p == 0) {
        r.status = c.statusAutoBegin;
    } else if (p == 100) {
        r.status = c.statusDone;
        r.result = c.completeResultId;
    } else {
        r.status = c.statusExecution;
        // Every number other than 0 and 100 counts as in progress. The default result stays when
        // the list offers no near one.
        const QString near = OutlookImport::nearestResult(c.results, int(p));
        if (!near.isEmpty())
            r.result = near;
    }
    return r;
}

// The order is fixed: values are worked out before the lock to keep it short, ids come before
// tasks, tasks before links, and run.end last. The lock is declared before the run, so it outlives
// it.
Summary write(DbSession &db, const Plan &plan, const OutlookImport::Target &to, const OutlookImport::Options &o)
{
    Summary s;
    s.rowsRead = plan.dataLines;
    s.noSubject = plan.noOutlineNumber;
    s.referencesNotTaken = plan.otherReferences;
    s.outOfRange = plan.outOfRange;
    if (plan.rows.empty())
        return s;
    // The rows' values before the lock. A parent is marked by the first of its children in the file, taking
    // that child's stamp; it is written marked, and turns live with its children.
    const ColumnLimit::Limit nameColumn = ColumnLimit::of(db, QStringLiteral("task_tasks"), QStringLiteral("tskname"));
    const ColumnLimit::Limit notesColumn =
        ColumnLimit::of(db, QStringLiteral("task_tasks"), QStringLiteral("tskcomment"));
    const size_t count = plan.rows.size();
    std::vector<OutlookImport::TaskValues> values(count);
    std::vector<QString> stamps(count);
    std::vector<char> marked(count, 0);
    QHash<QString, size_t> rowOfPath;
    for (size_t k = 0; k < count; ++k) {
        const Row &row = plan.rows[k];
        rowOfPath.insert(row.path, k);
        stamps[k] = o.now().toString(QStringLiteral("yyyyMMddHHmmss"));
        OutlookImport::TaskValues &v = values[k];
        v.name = row.values[pcName];
        v.comment = row.values[pcNotes];
        s.textsCut += int(ColumnLimit::cut(v.name, nameColumn)) + int(ColumnLimit::cut(v.comment, notesColumn));
        v.priority = to.defaults[2];
        if (!row.values[pcPriority].isEmpty())
            v.priority = priorityOf(o.catalogs.priorityIds, to.defaults[2], row.values[pcPriority].trimmed().toLongLong(),
                                    plan.lowestPriority, plan.highestPriority);
        const OutlookImport::StatusResult sr =
            statusOfPercent(o.catalogs, to.defaults[3], to.defaults[4], row.values[pcPercentComplete]);
        v.status = sr.status;
        v.result = sr.result;
        v.pdateb = dateArg(row.values[pcStart], s);
        v.pdatee = dateArg(row.values[pcFinish], s);
        v.pduration = ImportParsers::textToNumber(row.values[pcDuration], o.decimalSeparator);
        v.pcost = ImportParsers::textToNumber(row.values[pcCost], o.decimalSeparator);
    }
    {
        std::vector<QString> paths(count);
        for (size_t k = 0; k < count; ++k)
            paths[k] = plan.rows[k].path;
        // Must follow the loop above: it needs the row of every path and every stamp, since a
        // parent may stand after its children in the file.
        ImportRecord::markParents(paths, rowOfPath, marked, stamps);
    }

    const ImportRecord::Kind &kind = ImportRecord::projectImport();
    TableLock lock(db, ImportRecord::tables(kind));
    // The folder and the ids under the lock: the folder as it is now, the ids free in the table.
    OutlookImport::Target at = to;
    // On failure nothing has been written yet, and folderGone tells a missing folder from a failed
    // lock.
    if (!lock || !OutlookImport::targetNow(db, at, &s.folderGone)) {
        s.notWritten = true;
        return s;
    }
    // The run must have begun before the first insert, because the record it writes is what an
    // interrupted import is repaired from.
    ImportRecord::Run run(db, kind, at, stamps.front());
    if (!run.begin()) {
        s.notWritten = true;
        return s;
    }
    // Every row's id first: a predecessor may name a later row.
    std::vector<QString> idOfRow(plan.rows.size() + 1);
    // Ids are indexed by row number, which starts at 1, hence one place more than there are rows;
    // place 0 stays unused.
    ImportIds::AgainstTable fresh(ImportRecord::storedIds(db, at.objgr));
    for (const Row &row : plan.rows)
        idOfRow[size_t(row.number)] = fresh.unique(o.makeId(row.number));
    ImportRecord::Inserts tasks(db, ImportRecord::kTaskInsert, ImportRecord::storedTasks(db, at.objgr, at.tfid));
    for (size_t k = 0; k < count; ++k) {
        const QString &id = idOfRow[size_t(plan.rows[k].number)];
        tasks.add(ImportRecord::taskKey(id, plan.rows[k].path),
                  ImportRecord::taskTuple(at, id, plan.rows[k].path, values[k], stamps[k], marked[k] != 0));
    }
    tasks.flush();
    s.written = tasks.written();
    s.failed = int(tasks.failed().size());
    std::vector<char> failedRow(idOfRow.size(), 0);
    // The failed keys are read after the flush. The link loop needs this answer for both ends of a
    // link, so it cannot start earlier.
    for (const Row &row : plan.rows)
        failedRow[size_t(row.number)] = tasks.failed().contains(ImportRecord::taskKey(idOfRow[size_t(row.number)], row.path));

    // The links of the rows written to rows written.
    const QString tfid = to.tfid;
    ImportRecord::Inserts links(
        db,
        QStringLiteral("insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pllastmodifyed,pldeleted,"
                       "plresultstatus) values "),
        [&db, tfid](const QStringList &keys) {
            // A key is "task id/predecessor id". The query takes the task ids before the slash and
            // returns the stored pairs in the same form, so that they can be compared with the
            // keys.
            QStringList ids;
            for (const QString &k : keys)
                ids << k.left(k.indexOf(u'/'));
            QSet<QString> in;
            for (const QString &pair :
                 ImportRecord::column(db, sql(u"select concat(tskid,'/',ptskid) from task_plink where objgr=0 and "
                                              u"tfid=%1 and tskid in (%2)",
                                              {tfid, SqlText::raw(SqlText::quotedList(ids))})))
                in.insert(pair);
            return in;
        });
    for (size_t k = 0; k < count; ++k) {
        const QString &id = idOfRow[size_t(plan.rows[k].number)];
        if (failedRow[size_t(plan.rows[k].number)]) {
            // A task that was not written loses all its links, and they count as failed.
            s.linksFailed += int(plan.rows[k].predecessors.size());
            continue;
        }
        for (int named : plan.rows[k].predecessors) {
            const QString &pid = idOfRow[size_t(named)];
            if (pid.isEmpty()) {
                ++s.referencesNotTaken;
                continue;
            }
            if (failedRow[size_t(named)]) {
                ++s.linksFailed;
                continue;
            }
            // The 1 is pldeleted: a link is written marked as deleted and turns live with the
            // tasks when the run ends, so a half-finished import shows no links.
            links.add(id + u'/' + pid, sql(u"(0,%1,%2,0,%1,%3,%4,1,NULL)", {to.tfid, id, pid, stamps[k]}));
        }
    }
    links.flush();
    s.links = links.written();
    s.linksFailed += int(links.failed().size());

    switch (run.end()) {
    case ImportRecord::Run::End::Finished:
        break;
    case ImportRecord::Run::End::Undone:
        // The undone run took its rows back, so the counts must not report them. In the Left case
        // below they stand, because the rows are still in the tables.
        s.written = s.links = 0;
        s.notWritten = true;
        break;
    case ImportRecord::Run::End::Left:
        s.leftForRepair = true;
        break;
    }
    return s;
}

} // namespace ProjectImport
