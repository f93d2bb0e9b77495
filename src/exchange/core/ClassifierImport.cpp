/*
 * Reads a classifier from text lines and writes it as a tree of tasks into a folder. read works on
 * the text alone and returns a Plan holding either the entries or a refusal; write takes that Plan
 * and does all the database work. The entry path, built from the outline code, links the two: it
 * detects duplicates, finds parents and places the task. Writing runs under a table lock and
 * inside an ImportRecord::Run, whose end decides whether the rows stay.
 */
#include "ClassifierImport.h"

#include "DbSession.h"
#include "ImportIds.h"
#include "ImportRecord.h"
#include "ColumnLimit.h"
#include "TableLock.h"
#include "TreePaths.h"

#include <QHash>
#include <QSet>

namespace ClassifierImport {

namespace {

// The deepest code whose path still fits the longest object path.
constexpr int kMaxLevels = TreePaths::kMaxObjectPathLength / TreePaths::kSegmentLength;

const QString &titleWord()
{
    static const QString w = QStringLiteral("\u00a7  классификатор");
    return w;
}

const QString &commentMarker()
{
    static const QString m = QStringLiteral("* Комментарий");
    return m;
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The path of a code of digits and points ("1.2", "1.2."); empty for any other code.
QString pathOf(const QString &code)
{
    QString c = code;
    if (c.endsWith(u'.'))
        c.chop(1);
    // "1.2." loses its last point and gives the pieces "1" and "2", hence two segments. A doubled
    // point, as in "1..2", leaves an empty piece and the code is refused.
    const QStringList pieces = c.split(u'.');
    if (c.isEmpty() || pieces.size() > kMaxLevels)
        return QString();
    QString path;
    for (const QString &p : pieces) {
        // At most five digits, so toInt below cannot overflow.
        if (p.isEmpty() || p.size() > 5)
            return QString();
        for (QChar ch : p)
            if (!isDigit(ch))
                return QString();
        const int v = p.toInt();
        if (v < 1)
            return QString();
        path += TreePaths::segment(v);
    }
    return path;
}

// The comment of a comment line "(* text *)": from the fourth character to the one before the blank before
// the first "*)"; the byte 0x03 stands for a line break.
QString commentOf(const QString &line)
{
    const qsizetype end = line.indexOf(QStringLiteral("*)"));
    if (end < 0)
        return QString();
    // In "(* text *)" the "*)" is at 8, so 4 characters are taken from position 3. In "(* *)" it
    // is at 3, and the length would be -1, which mid takes as the rest of the line; qMax makes it
    // 0.
    QString c = line.mid(3, qMax<qsizetype>(0, end - 4));
    return c.replace(QChar(0x03), QStringLiteral("\r\n"));
}

} // namespace

// The title word must match exactly up to the first colon, and the name is what stands between the
// first and second colons. A blank name is refused, but a valid one is returned with its outer
// blanks.
std::optional<QString> titleName(const QString &line)
{
    const qsizetype first = line.indexOf(u':');
    if (first < 0 || line.left(first) != titleWord())
        return std::nullopt;
    const qsizetype second = line.indexOf(u':', first + 1);
    if (second < 0)
        return std::nullopt;
    const QString name = line.mid(first + 1, second - first - 1);
    if (name.trimmed().isEmpty())
        return std::nullopt;
    return name;
}

Plan read(const QStringList &lines)
{
    Plan p;
    const std::optional<QString> name = lines.isEmpty() ? std::nullopt : titleName(lines[0]);
    if (lines.size() < 2 || !name) {
        p.refusal = Refusal::Title;
        return p;
    }
    p.name = *name;
    p.linesRead = int(lines.size()) - 1;
    QSet<QString> paths;
    for (int i = 1; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const qsizetype blank = line.indexOf(u' ');
        // Lines that do not start with a digit, or have no blank after the code, are passed over
        // without being counted as bad codes. A blank position above 0 also guarantees that
        // line[0] exists.
        if (blank <= 0 || !isDigit(line[0]))
            continue;
        Entry e;
        e.line = i;
        e.code = line.left(blank);
        e.name = line.mid(blank + 1);
        if (i + 1 < lines.size() && lines[i + 1] == commentMarker()) {
            if (i + 2 < lines.size())
                e.comment = commentOf(lines[i + 2]);
            // Skips the marker and the comment line, so that a comment starting with a digit is
            // not read as an entry. This happens before the code is checked, so the comment of a
            // refused entry is skipped too.
            i += 2;
        }
        e.path = pathOf(e.code);
        if (e.path.isEmpty()) {
            ++p.badCodes;
            continue;
        }
        if (!e.code.endsWith(u'.'))
            e.code += u'.';
        // Compared by path, not by code: "1.2", "1.2." and "01.2" all give the same path. The
        // first one stays.
        if (paths.contains(e.path)) {
            ++p.duplicates;
            continue;
        }
        paths.insert(e.path);
        p.entries.push_back(std::move(e));
    }
    if (p.entries.empty())
        p.refusal = Refusal::Empty;
    return p;
}

Summary write(DbSession &db, const Plan &plan, const OutlookImport::Target &to, const OutlookImport::Options &o)
{
    Summary s;
    const size_t count = plan.entries.size();
    // An empty plan touches nothing, and stamps.front() below relies on at least one entry.
    if (count == 0)
        return s;
    // The rows' values before the lock. A parent is marked by the first of its children in the file, taking
    // that child's stamp; it is written marked, and turns live with its children.
    const ColumnLimit::Limit nameColumn = ColumnLimit::of(db, QStringLiteral("task_tasks"), QStringLiteral("tskname"));
    const ColumnLimit::Limit commentColumn =
        ColumnLimit::of(db, QStringLiteral("task_tasks"), QStringLiteral("tskcomment"));
    std::vector<OutlookImport::TaskValues> values(count);
    std::vector<QString> stamps(count);
    std::vector<char> marked(count, 0);
    QHash<QString, size_t> rowOfPath;
    for (size_t k = 0; k < count; ++k) {
        const Entry &e = plan.entries[k];
        rowOfPath.insert(e.path, k);
        stamps[k] = o.now().toString(QStringLiteral("yyyyMMddHHmmss"));
        OutlookImport::TaskValues &v = values[k];
        v.name = e.name;
        v.comment = e.comment;
        // Each cut adds 0 or 1, so one entry can add up to 2.
        s.textsCut += int(ColumnLimit::cut(v.name, nameColumn)) + int(ColumnLimit::cut(v.comment, commentColumn));
        v.priority = to.defaults[2];
        v.status = to.defaults[3];
        v.result = to.defaults[4];
    }
    {
        std::vector<QString> paths(count);
        for (size_t k = 0; k < count; ++k)
            paths[k] = plan.entries[k].path;
        // Comes after the loop because it needs every path and stamp in place, wherever parents
        // and children stand in the file.
        ImportRecord::markParents(paths, rowOfPath, marked, stamps);
    }

    const ImportRecord::Kind &kind = ImportRecord::classifierImport();
    // Held until the function returns. It is declared before run, so run is destroyed while the
    // lock still exists.
    TableLock lock(db, ImportRecord::tables(kind));
    // The folder and the ids under the lock: the folder as it is now, the ids free in the table.
    OutlookImport::Target at = to;
    // targetNow refreshes the copy, so everything below must use at and not to.
    if (!lock || !OutlookImport::targetNow(db, at, &s.folderGone)) {
        s.notWritten = true;
        return s;
    }
    ImportRecord::Run run(db, kind, at, stamps.front());
    if (!run.begin()) {
        s.notWritten = true;
        return s;
    }
    std::vector<QString> ids;
    ids.reserve(count);
    // Seeded with the ids stored now, so an id from makeId is checked against the table before any
    // row uses it.
    ImportIds::AgainstTable fresh(ImportRecord::storedIds(db, at.objgr));
    int n = 1;
    for (size_t k = 0; k < count; ++k)
        ids.push_back(fresh.unique(o.makeId(n++)));
    ImportRecord::Inserts rows(db, ImportRecord::kTaskInsert, ImportRecord::storedTasks(db, at.objgr, at.tfid));
    for (size_t k = 0; k < count; ++k)
        rows.add(ImportRecord::taskKey(ids[k], plan.entries[k].path), ImportRecord::taskTuple(at, ids[k], plan.entries[k].path, values[k], stamps[k], marked[k] != 0));
    // Must precede the reading of written and failed, since added rows may still be waiting in the
    // batch.
    rows.flush();
    s.written = rows.written();
    s.failed = int(rows.failed().size());
    switch (run.end()) {
    case ImportRecord::Run::End::Finished:
        break;
    case ImportRecord::Run::End::Undone:
        // The rows were taken back, so the count gathered above no longer holds. When the run is
        // left for repair, the count stays.
        s.written = 0;
        s.notWritten = true;
        break;
    case ImportRecord::Run::End::Left:
        s.leftForRepair = true;
        break;
    }
    return s;
}

} // namespace ClassifierImport
