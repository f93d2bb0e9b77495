#include "OutlookUpdate.h"
#include "RecordIds.h"

#include "DbHooks.h"
#include "DbSession.h"
#include "ImportParsers.h"
#include "ImportRecord.h"
#include "OutlookExport.h"
#include "SqlText.h"
#include "TableLock.h"
#include "Tmysqlqueryunit.h"
#include "TreePaths.h"
#include "DiskSpace.h"
#include "RepairLines.h"
#include "RepairNotice.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace OutlookUpdate {

using SqlText::raw;
using SqlText::sql;

namespace {

constexpr int ocSubject = 0, ocPlanBeginDate = 1, ocPlanEndDate = 2, ocPlanWorkMinutes = 8, ocFactWorkMinutes = 9,
              ocCosts = 20;

bool numbered(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!(c.isDigit() && c.unicode() < 0x80) && c != u'.')
            return false;
    return true;
}

QString withPoint(const QString &s) { return s.endsWith(u'.') ? s : s + u'.'; }

bool sameNumber(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::max(std::fabs(a), std::fabs(b))); }

// A date value of a statement argument ("'2006-03-05'" or NULL) against a stored date ("" for NULL).
QString dateOf(const SqlText::Arg &a)
{
    const QString p = a.piece();
    return p == QLatin1String("NULL") ? QString() : p.mid(1, p.size() - 2);
}

// The columns an update sets, as the record keeps their old values.
const QStringList kColumns{QStringLiteral("tskpriorityid"),  QStringLiteral("tskstatusid"),
                           QStringLiteral("tskresultid"),    QStringLiteral("tskname"),
                           QStringLiteral("tskcomment"),     QStringLiteral("tskpdateb"),
                           QStringLiteral("tskpdatee"),      QStringLiteral("tskpduration"),
                           QStringLiteral("tskfduration"),   QStringLiteral("tskpcost"),
                           QStringLiteral("tskfcost"),       QStringLiteral("tskpdurunitsid"),
                           QStringLiteral("tskpdurunitsmul"), QStringLiteral("tskfdurunitsid"),
                           QStringLiteral("tskfdurunitsmul"), QStringLiteral("tsklastmodifyed"),
                           QStringLiteral("tsklmuid")};

// The record of a run: task_properties objgr 1000; objid kRecordId holds s1 the phase ("U0" changing, "U1" all
// written) and s2 the new folder, stamp, user and number of pieces; the pieces from kRecordId + 1 hold the old
// rows, one line each, cut anywhere but inside a character (a piece of 20,000 stays within its text column).
constexpr int kRecordId = RecordIds::kOutlookUpdate;
constexpr int kMaxPieces = RecordIds::kOutlookUpdatePiecesLast - RecordIds::kOutlookUpdate;
constexpr int kPieceChars = 20000;
const QStringList kTables{QStringLiteral("task_tasks"), QStringLiteral("task_alarms"), QStringLiteral("task_properties"),
                          QStringLiteral("task_folders")};

// A stored value in the record: "\\N" for NULL, else the text with its backslashes, tabs and line breaks
// written as backslash pairs.
QString encode(bool null, const QString &v)
{
    if (null)
        return QStringLiteral("\\N");
    if (std::none_of(v.begin(), v.end(), [](QChar c) { return c == u'\\' || c == u'\t' || c == u'\n' || c == u'\r'; }))
        return v;
    QString out;
    out.reserve(v.size());
    for (QChar c : v) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}
// The text of a field of the record (empty for NULL).
QString plain(const QString &f)
{
    if (f == QLatin1String("\\N"))
        return QString();
    QString out;
    out.reserve(f.size());
    for (qsizetype i = 0; i < f.size(); ++i) {
        if (f[i] != u'\\' || i + 1 == f.size()) {
            out += f[i];
            continue;
        }
        const QChar n = f[++i];
        out += n == u't' ? QChar(u'\t') : n == u'n' ? QChar(u'\n') : n == u'r' ? QChar(u'\r') : n;
    }
    return out;
}
// The value of a field of the record as a statement's value.
SqlText::Arg decode(const QString &f)
{
    return f == QLatin1String("\\N") ? raw(QStringLiteral("NULL")) : SqlText::Arg(plain(f));
}

// A task as it is stored: its keys, its values of kColumns (empty with null set for NULL).
struct Stored {
    QString tfid, tskid;
    QStringList values;
    std::vector<bool> null;
    QString value(int c) const { return values.value(c); }
};

// The live tasks of objgr 0 by id, a batch of ids per statement.
QHash<QString, Stored> readStored(DbSession &db, const QStringList &ids, bool *ok)
{
    QHash<QString, Stored> out;
    *ok = true;
    for (qsizetype i = 0; i < ids.size(); i += 500) {
        TMySQLQuery q(db.DBConnection);
        q.SQL << sql(u"select tfid, tskid, %1 from task_tasks where objgr=0 and tskdeleted=0 and tskid in (%2)",
                     {raw(kColumns.join(u',')), raw(SqlText::quotedList(ids.mid(i, 500)))});
        if (!db.OpenQuery(q)) {
            *ok = false;
            return out;
        }
        for (; !q.Eof; q.Next()) {
            Stored st;
            q.Field.Index = 0;
            st.tfid = q.Field.AsString();
            q.Field.Index = 1;
            st.tskid = q.Field.AsString();
            for (int c = 0; c < kColumns.size(); ++c) {
                q.Field.Index = c + 2;
                st.null.push_back(q.Field.IsNull());
                st.values << q.Field.AsString();
            }
            out.insert(st.tfid + u'/' + st.tskid, st);
        }
    }
    return out;
}

// Rows of task_tasks rewritten in place, a batch per statement: each tuple is (0, tfid, tskid, the values of
// kColumns). Only rows read live under the same lock are given, so no tuple makes a new row. A refused batch
// is sent again row by row (the same values once more change nothing); answers the rows written.
int rewrite(DbSession &db, const QStringList &tuples, int batch, const std::function<bool()> &afterBatch = {})
{
    QStringList sets;
    for (const QString &c : kColumns)
        sets << c + QStringLiteral("=values(") + c + u')';
    const QString head = QStringLiteral("insert into task_tasks (objgr,tfid,tskid,") + kColumns.join(u',') +
                         QStringLiteral(") values ");
    const QString tail = QStringLiteral(" on duplicate key update ") + sets.join(u',');
    int written = 0;
    for (qsizetype i = 0; i < tuples.size(); i += batch) {
        const QStringList run = tuples.mid(i, batch);
        if (db.Exec(head + run.join(u',') + tail)) {
            written += int(run.size());
        } else {
            for (const QString &t : run)
                written += int(db.Exec(head + t + tail));
        }
        if (afterBatch && afterBatch())
            return -1;
    }
    return written;
}

bool dropRecord(DbSession &db)
{
    return db.Exec(sql(u"delete from task_properties where objgr=1000 and objid between %1 and %2",
                       {kRecordId, kRecordId + kMaxPieces}));
}

struct Header {
    QString phase, tfid, stamp;
    int uid = 0, pieces = 0;
};

QString headerFields(const Header &h)
{
    return QStringList{h.tfid, h.stamp, QString::number(h.uid), QString::number(h.pieces)}.join(u'|');
}

// The pieces first, then the header that makes the record whole.
bool writeRecord(DbSession &db, Header &h, const QString &lines)
{
    if (!dropRecord(db))
        return false;
    QStringList tuples;
    for (qsizetype i = 0; i < lines.size();) {
        qsizetype n = qMin<qsizetype>(kPieceChars, lines.size() - i);
        if (i + n < lines.size() && lines[i + n - 1].isHighSurrogate())
            --n;
        tuples << sql(u"(1000,%1,'outlook',%2,NULL)", {kRecordId + 1 + int(tuples.size()), lines.mid(i, n)});
        i += n;
    }
    if (tuples.size() > kMaxPieces)
        return false;
    h.pieces = int(tuples.size());
    for (qsizetype i = 0; i < tuples.size(); i += 10)
        if (!db.Exec(QStringLiteral("insert into task_properties (objgr,objid,s1,s2,s3) values ") +
                     tuples.mid(i, 10).join(u',')))
            return false;
    return db.Exec(sql(u"insert into task_properties (objgr,objid,s1,s2,s3) values (1000,%1,%2,%3,NULL)",
                       {kRecordId, h.phase, headerFields(h)}));
}

// The tuple of the old values of a stored task, from a line of the record.
QString tupleOfLine(const QString &line)
{
    const QStringList f = line.split(u'\t');
    if (f.size() != kColumns.size() + 2)
        return QString();
    QStringList pieces{QStringLiteral("0")};
    for (const QString &x : f)
        pieces << decode(x).piece();
    return u'(' + pieces.join(u',') + u')';
}

// Undoes or completes the record, if any; the caller holds kTables.
int repairLocked(DbSession &db)
{
    TMySQLQuery q(db.DBConnection);
    q.SQL << sql(u"select objid, s1, s2 from task_properties where objgr=1000 and objid between %1 and %2 order by objid",
                 {kRecordId, kRecordId + kMaxPieces});
    if (!db.OpenQuery(q))
        return -1;
    Header h;
    bool found = false, headed = false;
    QString lines;
    for (; !q.Eof; q.Next()) {
        found = true;
        q.Field.Index = 0;
        const int k = q.Field.AsInteger() - kRecordId;
        q.Field.Index = 2;
        const QString s2 = q.Field.AsString();
        if (k == 0) {
            headed = true;
            q.Field.Index = 1;
            h.phase = q.Field.AsString();
            const QStringList f = s2.split(u'|');
            h.tfid = f.value(0);
            h.stamp = f.value(1);
            h.uid = f.value(2).toInt();
            h.pieces = f.value(3).toInt();
        } else {
            lines += s2;
        }
    }
    q.Close();
    if (!found)
        return 0;
    // Without its header the record was cut short before the first change.
    if (headed && h.phase == QLatin1String("U0")) {
        QStringList tuples, ids;
        for (const QString &l : lines.split(u'\n', Qt::SkipEmptyParts)) {
            const QString t = tupleOfLine(l);
            if (t.isEmpty())
                return -1;
            tuples << t;
            ids << decode(l.section(u'\t', 1, 1)).piece();
        }
        // Only rows still there are given back their values.
        QStringList present;
        for (qsizetype i = 0; i < ids.size(); i += 500) {
            TMySQLQuery p(db.DBConnection);
            p.SQL << sql(u"select concat(tfid, '/', tskid) from task_tasks where objgr=0 and tskid in (%1)",
                         {raw(ids.mid(i, 500).join(u','))});
            if (!db.OpenQuery(p))
                return -1;
            p.Field.Index = 0;
            for (; !p.Eof; p.Next())
                present << p.Field.AsString();
        }
        const QSet<QString> there(present.begin(), present.end());
        QStringList kept;
        for (const QString &l : lines.split(u'\n', Qt::SkipEmptyParts)) {
            const QString key = plain(l.section(u'\t', 0, 0)) + u'/' + plain(l.section(u'\t', 1, 1));
            if (there.contains(key))
                kept << tupleOfLine(l);
        }
        if (rewrite(db, kept, 500) != kept.size())
            return -1;
        // The run's new tasks, made in its own new folder with its stamp, go with their alarms.
        if (!h.tfid.isEmpty() && !h.stamp.isEmpty()) {
            const QString mine = sql(u"objgr=0 and tfid=%1 and tsklastmodifyed=%2", {h.tfid, h.stamp});
            if (!db.Exec(sql(u"delete from task_alarms where objgr=0 and talastmodifyed=%1 and tskid in "
                             u"(select tskid from task_tasks where %2)",
                             {h.stamp, raw(mine)})) ||
                !db.Exec(QStringLiteral("delete from task_tasks where ") + mine))
                return -1;
        }
        DbHooks::trace(QStringLiteral("Update from an MS Outlook tasks file undone: %1 tasks given back their values")
                           .arg(kept.size()));
        RepairNotice::add(RepairLines::kOutlookUpdate, false);
    } else if (headed) {
        DbHooks::trace(QStringLiteral("Update from an MS Outlook tasks file completed"));
        RepairNotice::add(RepairLines::kOutlookUpdate, true);
    }
    if (!dropRecord(db))
        return -1;
    return headed ? 1 : 0;
}

// The current user's edit right on the folders and objects of the tasks group: rows that grant it on a live
// folder (inherited by everything under it) or on an object (inherited by the objects under it).
struct EditRights {
    QSet<QString> folders; // tfpath
    QSet<QString> objects; // tfid "/" tskpath
    bool read(DbSession &db, int grid, int uid)
    {
        TMySQLQuery f(db.DBConnection);
        f.SQL << sql(u"select tf.tfpath from task_folders tf, task_fupermission fu where tf.objgr=0 and fu.objgr=0 and "
                     u"tf.tfid=fu.tfid and tf.tfdeleted=0 and fu.fudeleted=0 and fu.grid=%1 and fu.uid=%2 and fu.be=1",
                     {grid, uid});
        if (!db.OpenQuery(f))
            return false;
        f.Field.Index = 0;
        for (; !f.Eof; f.Next())
            folders.insert(f.Field.AsString());
        TMySQLQuery o(db.DBConnection);
        o.SQL << sql(u"select concat(t.tfid, '/', t.tskpath) from task_tasks t, task_tupermission tu where t.objgr=0 and "
                     u"tu.objgr=0 and t.tfid=tu.tfid and t.tskid=tu.tskid and tu.tudeleted=0 and tu.grid=%1 and "
                     u"tu.uid=%2 and tu.be=1",
                     {grid, uid});
        if (!db.OpenQuery(o))
            return false;
        o.Field.Index = 0;
        for (; !o.Eof; o.Next())
            objects.insert(o.Field.AsString());
        return true;
    }
    bool allows(const QString &tfid, const QString &tfpath, const QString &tskpath) const
    {
        for (qsizetype n = TreePaths::kSegmentLength; n <= tfpath.size(); n += TreePaths::kSegmentLength)
            if (folders.contains(tfpath.left(n)))
                return true;
        if (objects.isEmpty())
            return false;
        for (qsizetype n = TreePaths::kSegmentLength; n <= tskpath.size(); n += TreePaths::kSegmentLength)
            if (objects.contains(tfid + u'/' + tskpath.left(n)))
                return true;
        return false;
    }
};

// A matched task as the look-up finds it.
struct Match {
    QString tskid, tfid, tskpath;
    bool deleted = false;
    Stored stored; // the values of kColumns, which the record keeps
    QString priority, status, result, name, comment, pdateb, pdatee;
    double pduration = 0, fduration = 0, pcost = 0, fcost = 0;
};

// Whether the rows a statement would look up one by one are better read as the whole range that holds them:
// each look-up of a long list costs the server several times a row of a range read, so a range at most twice
// the rows wanted is read whole.
bool readWhole(DbSession &db, const QString &countStatement, qsizetype wanted)
{
    const int n = db.QueryInt(countStatement);
    return n >= 0 && n <= 2 * wanted;
}

// The tasks of objgr 0 at (folder path, task path), live ones before deleted ones: a folder that the paths
// fill mostly is read whole, any other a batch of paths per statement.
QHash<QString, Match> findTasks(DbSession &db, const QHash<QString, QStringList> &pathsByFolder)
{
    QHash<QString, Match> out;
    qsizetype paths = 0;
    for (const QStringList &p : pathsByFolder)
        paths += p.size();
    out.reserve(paths);
    for (auto it = pathsByFolder.begin(); it != pathsByFolder.end(); ++it) {
        const QStringList &paths = it.value();
        const QString inFolder = sql(u"objgr=0 and tsktfpath=%1", {it.key()});
        const bool whole = readWhole(db, QStringLiteral("select count(*) from task_tasks where ") + inFolder, paths.size());
        const QSet<QString> wanted = whole ? QSet<QString>(paths.begin(), paths.end()) : QSet<QString>();
        for (qsizetype i = 0; i < paths.size(); i += whole ? paths.size() : 500) {
            TMySQLQuery q(db.DBConnection);
            q.PackRows = true; // one block for the result, not a copy per cell
            q.SQL << sql(u"select tskid, tfid, tskpath, tskdeleted, %1 from task_tasks where %2%3 and tskdeleted in (0,1)",
                         {raw(kColumns.join(u',')), raw(inFolder),
                          raw(whole ? QString()
                                    : QStringLiteral(" and tskpath in (") + SqlText::quotedList(paths.mid(i, 500)) + u')')});
            db.OpenQuery(q);
            const auto cell = [&](int c) -> TMySQLQuery::TMySQLField & {
                q.Field.Index = c;
                return q.Field;
            };
            for (; !q.Eof; q.Next()) {
                const QString path = cell(2).AsString();
                if (whole && !wanted.contains(path))
                    continue;
                const QString key = it.key() + u'|' + path;
                const bool deleted = cell(3).AsInteger() != 0;
                if (const auto had = out.constFind(key); had != out.constEnd() && (deleted || !had->deleted))
                    continue; // a live task wins over deleted ones, and the first read among its kind
                Match m;
                m.tskid = cell(0).AsString();
                m.tfid = cell(1).AsString();
                m.tskpath = path;
                m.deleted = deleted;
                m.stored.tfid = m.tfid;
                m.stored.tskid = m.tskid;
                for (int c = 0; c < kColumns.size(); ++c) {
                    m.stored.null.push_back(cell(4 + c).IsNull());
                    m.stored.values << cell(4 + c).AsString();
                }
                const QStringList &v = m.stored.values;
                m.priority = v[0];
                m.status = v[1];
                m.result = v[2];
                m.name = v[3];
                m.comment = v[4];
                m.pdateb = v[5];
                m.pdatee = v[6];
                m.pduration = v[7].toDouble();
                m.fduration = v[8].toDouble();
                m.pcost = v[9].toDouble();
                m.fcost = v[10].toDouble();
                out.insert(key, std::move(m));
            }
        }
    }
    return out;
}

// The live folders of objgr 0 by path: id and name.
QHash<QString, std::pair<QString, QString>> findFolders(DbSession &db, const QStringList &paths)
{
    QHash<QString, std::pair<QString, QString>> out;
    for (qsizetype i = 0; i < paths.size(); i += 500) {
        TMySQLQuery q(db.DBConnection);
        q.SQL << sql(u"select tfpath, tfid, tfname from task_folders where objgr=0 and tfdeleted=0 and tfpath in (%1)",
                     {raw(SqlText::quotedList(paths.mid(i, 500)))});
        db.OpenQuery(q);
        for (; !q.Eof; q.Next()) {
            q.Field.Index = 0;
            const QString path = q.Field.AsString();
            q.Field.Index = 1;
            const QString id = q.Field.AsString();
            q.Field.Index = 2;
            if (!out.contains(path))
                out.insert(path, {id, q.Field.AsString()});
        }
    }
    return out;
}

} // namespace

Subject splitSubject(const QString &s)
{
    Subject r;
    if (s.isEmpty() || !(s[0].isDigit() && s[0].unicode() < 0x80) || !s.endsWith(u')') || !s.contains(u' '))
        return r;
    const int blank = int(s.indexOf(u' '));
    const QString number = s.left(blank);
    if (!numbered(number))
        return r;
    const QString rest = s.mid(blank + 1);
    int count = 1, open = -1;
    for (int i = int(rest.size()) - 2; i >= 1; --i) {
        if (rest[i] == u')')
            ++count;
        else if (rest[i] == u'(' && --count == 0) {
            open = i;
            break;
        }
    }
    if (open < 0)
        return r;
    const QString folder = rest.mid(open + 1, rest.size() - open - 2);
    const int fb = int(folder.indexOf(u' '));
    if (folder.isEmpty() || !(folder[0].isDigit() && folder[0].unicode() < 0x80) || fb < 0 || !numbered(folder.left(fb)))
        return r;
    r.ok = true;
    r.taskNumber = withPoint(number);
    r.folderNumber = withPoint(folder.left(fb));
    r.name = rest.left(open).trimmed();
    r.folderName = folder.mid(fb + 1);
    return r;
}

QString parseSubject(const QString &subject)
{
    const Subject s = splitSubject(subject);
    if (!s.ok)
        return QString();
    return s.taskNumber + u'|' + s.folderNumber + u'|' + s.name + QStringLiteral("%fname%") + s.folderName;
}

int rowRank(const OutlookWords::Catalogs &c, const QString &status)
{
    const QString order[] = {c.statusAutoBegin, c.statusExecution, c.statusDone, c.statusRemitted, c.statusCancelled};
    for (int i = 0; i < 5; ++i)
        if (status == order[i])
            return i;
    return -1;
}

int taskRank(const OutlookWords::Catalogs &c, const QString &status)
{
    const int r = rowRank(c, status);
    return r < 0 ? 5 : r;
}

Summary update(DbSession &db, const OutlookCsv::Table &t, const OutlookImport::Target &newTasks,
               const OutlookImport::Options &o, const Ask &ask, const CutAt &cutAt)
{
    Summary s;
    const OutlookImport::TextLimits limits = OutlookImport::TextLimits::read(db);
    // The rows' values and the paths their subjects name, all before the first look-up.
    struct Work {
        const OutlookCsv::Row *row;
        OutlookImport::TaskValues v;
        Subject parts;
        QString tfpath, path;
        int rowsRead = 0, noSubject = 0; // the counts up to this row
        int badDates = 0;                // counted once the row turns out to be new
        int twoDigitYears = 0;           // counted once the row is taken as new or compared
    };
    std::vector<Work> work;
    work.reserve(t.rows.size());
    QHash<QString, QStringList> pathsByFolder;
    for (const OutlookCsv::Row &row : t.rows) {
        const int readBefore = s.rowsRead, noSubjectBefore = s.noSubject;
        ++s.rowsRead;
        if (row.values.value(ocSubject).isEmpty()) {
            ++s.noSubject;
            continue;
        }
        OutlookImport::Summary cells;
        Work w{&row, OutlookImport::tasksFileValues(row, newTasks, o, cells), splitSubject(row.values.value(ocSubject)),
               QString(), QString(), readBefore, noSubjectBefore, cells.badDates, cells.twoDigitYears};
        if (w.parts.ok) {
            w.path = TreePaths::fromOutlineNumber(w.parts.taskNumber);
            w.tfpath = TreePaths::ordinaryRootPath() + TreePaths::fromOutlineNumber(w.parts.folderNumber);
            pathsByFolder[w.tfpath] << w.path;
        }
        work.push_back(std::move(w));
    }
    const QHash<QString, Match> tasks = findTasks(db, pathsByFolder);
    const QHash<QString, std::pair<QString, QString>> folders = findFolders(db, pathsByFolder.keys());
    EditRights rights;
    if (!rights.read(db, newTasks.grid, newTasks.uid))
        rights = EditRights(); // unread rights grant nothing

    // Every decision, and every question, before the run writes.
    const QString stamp = o.now().toString(QStringLiteral("yyyyMMddHHmmss"));
    QStringList tuples;
    std::vector<const Match *> changed; // the task of each tuple
    QHash<QString, qsizetype> changeAt; // tfid "/" tskid -> its tuple
    std::vector<OutlookImport::NewRow> newRows;
    bool yesToAll = false, noToAll = false;
    for (Work &w : work) {
        const QString subject = w.row->values.value(ocSubject);
        const auto found = w.parts.ok ? tasks.constFind(w.tfpath + u'|' + w.path) : tasks.constEnd();
        if (found != tasks.constEnd() && found->deleted) {
            ++s.deletedSkipped;
            continue;
        }
        if (found == tasks.constEnd()) {
            if (int(newRows.size()) >= OutlookImport::kMaxRows) {
                s.stoppedAtLimit = true;
                s.rowsRead = w.rowsRead;
                s.noSubject = w.noSubject;
                break;
            }
            w.v.name = subject;
            s.badDates += w.badDates;
            s.twoDigitYears += w.twoDigitYears;
            OutlookImport::cutTexts(w.v, limits, s);
            newRows.push_back({w.row, o.makeId(int(newRows.size()) + 1), w.v, stamp});
            continue;
        }
        const Match &now = *found;
        s.twoDigitYears += w.twoDigitYears;
        OutlookImport::TaskValues &v = w.v;
        v.name = w.parts.name;
        // A cell that cannot be read keeps the task's value: an update never empties a value for it.
        const auto cell = [&](int c) { return w.row->values.value(c); };
        const auto unreadDate = [](const QString &text) { return !text.isEmpty() && !ImportParsers::readDate(text); };
        const auto unreadMinutes = [](const QString &text) {
            bool ok = false;
            text.trimmed().toLongLong(&ok);
            return !text.isEmpty() && !ok;
        };
        const auto storedDate = [](const QString &d) { return d.isEmpty() ? raw(QStringLiteral("NULL")) : SqlText::Arg(d); };
        if (unreadDate(cell(ocPlanBeginDate))) {
            v.pdateb = storedDate(now.pdateb);
            ++s.keptUnread;
        }
        if (unreadDate(cell(ocPlanEndDate))) {
            v.pdatee = storedDate(now.pdatee);
            ++s.keptUnread;
        }
        if (unreadMinutes(cell(ocPlanWorkMinutes))) {
            v.pduration = now.pduration;
            ++s.keptUnread;
        }
        if (unreadMinutes(cell(ocFactWorkMinutes))) {
            v.fduration = now.fduration;
            ++s.keptUnread;
        }
        // Compared as they would be stored.
        OutlookImport::cutTexts(v, limits, s);
        const auto folder = folders.value(w.tfpath);
        if (folder.first.isEmpty() || folder.first != now.tfid) {
            ++s.failed;
            continue;
        }
        // Costs: plan and fact around "/"; without one the task keeps its own.
        const QString costs = w.row->values.value(ocCosts);
        const int slash = int(costs.indexOf(u'/'));
        const bool hasCosts = slash >= 0;
        const double pcost = hasCosts ? ImportParsers::textToNumber(costs.left(slash).trimmed(), o.decimalSeparator) : now.pcost;
        const double fcost = hasCosts ? ImportParsers::textToNumber(costs.mid(slash + 1).trimmed(), o.decimalSeparator) : now.fcost;
        const int rr = rowRank(o.catalogs, v.status), tr = taskRank(o.catalogs, now.status);
        if (tr > rr) {
            ++s.keptByStatus;
            continue;
        }
        const bool differ[kFields] = {v.priority != now.priority,
                                      v.result != now.result,
                                      v.name != now.name,
                                      v.comment != now.comment,
                                      dateOf(v.pdateb) != now.pdateb,
                                      dateOf(v.pdatee) != now.pdatee,
                                      !sameNumber(v.pduration, now.pduration),
                                      !sameNumber(v.fduration, now.fduration),
                                      !sameNumber(pcost, now.pcost),
                                      !sameNumber(fcost, now.fcost),
                                      tr < rr && v.status != now.status};
        std::vector<Field> differs;
        for (int f = 0; f < kFields; ++f)
            if (differ[f])
                differs.push_back(Field(f));
        if (differs.empty()) {
            ++s.unchanged;
            continue;
        }
        if (!rights.allows(now.tfid, w.tfpath, now.tskpath)) {
            ++s.noEditRight;
            continue;
        }
        // The row's side wins by its status; at equal ranks, or when the names disagree, the user decides.
        const bool namesAgree = v.name == now.name && w.parts.folderName == folder.second;
        if (tr == rr || !namesAgree) {
            Answer a = yesToAll ? Answer::Yes : noToAll ? Answer::No : ask(v.name, now.name, differs,
                                                     {QDate::fromString(dateOf(v.pdateb), Qt::ISODate),
                                                      QDate::fromString(now.pdateb, Qt::ISODate),
                                                      QDate::fromString(dateOf(v.pdatee), Qt::ISODate),
                                                      QDate::fromString(now.pdatee, Qt::ISODate)});
            if (a == Answer::Cancel) {
                s.cancelled = true;
                break;
            }
            if (a == Answer::YesToAll)
                yesToAll = true;
            if (a == Answer::NoToAll)
                noToAll = true;
            if (a == Answer::No || a == Answer::NoToAll) {
                ++s.declined;
                continue;
            }
        }
        const QString tuple = sql(u"(0,%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,%13,1,1,1,1,%14,%15)",
                                  {now.tfid, now.tskid, v.priority, v.status, v.result, v.name, v.comment, v.pdateb,
                                   v.pdatee, v.pduration, v.fduration, pcost, fcost, stamp, newTasks.uid});
        const QString key = now.tfid + u'/' + now.tskid;
        if (const auto at = changeAt.constFind(key); at != changeAt.constEnd()) {
            tuples[*at] = tuple; // a later row naming the same task wins, as it did when each row was written at once
            continue;
        }
        changeAt.insert(key, tuples.size());
        tuples << tuple;
        changed.push_back(&now);
    }
    if (tuples.isEmpty() && newRows.empty())
        return s;

    // One locked run: a run of another copy cut short is repaired first; then the record of the old rows, the
    // changes, the new tasks, and the record's end.
    TableLock lock(db, kTables);
    if (!lock || repairLocked(db) < 0) {
        s.locked = false;
        return s;
    }
    // The disk of the embedded server is watched from here: full before, nothing is written; full during, the run
    // stops and its record undoes it.
    auto watch = std::make_unique<DiskSpace::TWatch>(db.DBConnection, db.HostName.isEmpty());
    if (watch->full()) {
        s.failed += int(tuples.size() + newRows.size());
        return s;
    }
    const auto undoneByFullDisk = [&] {
        if (!watch || !watch->full())
            return false;
        watch->undoing();
        DbHooks::trace(QStringLiteral("Update from an MS Outlook tasks file stopped, the disk is full"));
        repairLocked(db);
        watch.reset();
        s.failed += s.updated + s.written;
        s.updated = s.written = s.alarms = 0;
        return true;
    };
    // The new tasks' folder as it is now and their ids free in the table, under the lock: into a folder another
    // user deleted meanwhile no new task is written.
    OutlookImport::Target into = newTasks;
    if (!newRows.empty() && !OutlookImport::targetNow(db, into, &s.folderGone)) {
        s.failed += int(newRows.size());
        newRows.clear();
    }
    ImportIds::AgainstTable fresh(ImportRecord::storedIds(db, into.objgr));
    for (OutlookImport::NewRow &r : newRows)
        r.id = fresh.unique(r.id);
    // The rows as they stand now: a task whose stamp moved since it was read is read again for the record.
    bool read = true;
    QHash<QString, QString> stamps; // tfid "/" tskid -> tsklastmodifyed
    {
        QHash<QString, QStringList> idsByFolder;
        for (const Match *m : changed)
            idsByFolder[m->tfid] << m->tskid;
        for (auto it = idsByFolder.cbegin(); read && it != idsByFolder.cend(); ++it) {
            const QString inFolder = sql(u"objgr=0 and tfid=%1", {it.key()});
            const bool whole =
                readWhole(db, QStringLiteral("select count(*) from task_tasks where ") + inFolder, it->size());
            const QSet<QString> wanted = whole ? QSet<QString>(it->begin(), it->end()) : QSet<QString>();
            for (qsizetype i = 0; read && i < it->size(); i += whole ? it->size() : 1000) {
                TMySQLQuery q(db.DBConnection);
                q.PackRows = true;
                q.SQL << sql(u"select tskid, tsklastmodifyed from task_tasks where %1 and tskdeleted=0%2",
                             {raw(inFolder), raw(whole ? QString()
                                                       : QStringLiteral(" and tskid in (") +
                                                             SqlText::quotedList(it->mid(i, 1000)) + u')')});
                read = db.OpenQuery(q);
                for (; !q.Eof; q.Next()) {
                    q.Field.Index = 0;
                    const QString id = q.Field.AsString();
                    if (whole && !wanted.contains(id))
                        continue;
                    q.Field.Index = 1;
                    stamps.insert(it.key() + u'/' + id, q.Field.AsString());
                }
            }
        }
    }
    const int kStamp = int(kColumns.indexOf(QStringLiteral("tsklastmodifyed")));
    QStringList moved;
    for (const Match *m : changed)
        if (const auto st = stamps.constFind(m->tfid + u'/' + m->tskid);
            st != stamps.constEnd() && *st != m->stored.values[kStamp])
            moved << m->tskid;
    const QHash<QString, Stored> reread = moved.isEmpty() ? QHash<QString, Stored>() : readStored(db, moved, &read);
    QString lines;
    QStringList live;
    for (qsizetype k = 0; read && k < qsizetype(changed.size()); ++k) {
        const QString key = changed[size_t(k)]->tfid + u'/' + changed[size_t(k)]->tskid;
        if (!stamps.contains(key)) {
            ++s.failed; // gone since it was read
            continue;
        }
        const Stored &st = reread.contains(key) ? reread[key] : changed[size_t(k)]->stored;
        QStringList f{encode(false, st.tfid), encode(false, st.tskid)};
        for (int c = 0; c < kColumns.size(); ++c)
            f << encode(st.null[size_t(c)], st.values[c]);
        lines += f.join(u'\t') + u'\n';
        live << tuples[k];
    }
    Header h{QStringLiteral("U0"), newTasks.tfid, stamp, newTasks.uid, 0};
    if (!read || !writeRecord(db, h, lines)) {
        dropRecord(db);
        s.failed += int(tuples.size() + newRows.size());
        return s;
    }
    const auto cut = [&](Step step) { return cutAt && cutAt(step); };
    if (cut(Step::RecordWritten) || undoneByFullDisk())
        return s;
    const int written =
        rewrite(db, live, qMax(1, o.batchRows), [&] { return cut(Step::BatchWritten) || (watch && watch->full()); });
    if (written < 0) {
        undoneByFullDisk();
        return s;
    }
    s.updated = written;
    s.failed += int(live.size()) - written;
    if (cut(Step::TasksWritten))
        return s;
    OutlookImport::writeRows(db, into, o, false, newRows, limits, s);
    if (cut(Step::NewRowsWritten) || undoneByFullDisk())
        return s;
    watch.reset();
    db.Exec(sql(u"update task_properties set s1='U1' where objgr=1000 and objid=%1", {kRecordId}));
    if (cut(Step::MarkedDone))
        return s;
    dropRecord(db);
    return s;
}

int repairInterrupted(DbSession &db)
{
    TableLock lock(db, kTables);
    if (!lock)
        return -1;
    return repairLocked(db);
}

} // namespace OutlookUpdate
