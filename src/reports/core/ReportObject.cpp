// The report object: the capture of the main window's current folder and object, the rows of the objects
// loop, the ancestors' names, the plain text of the notes and the attribute lists with the report's sums.
#include "ReportEngine.h"
#include "ReportText.h"

#include "DbSession.h"
#include "NotesStore.h"
#include "QuietQuery.h"
#include "RtfReader.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"
#include "TskListFill.h"

#include <QTime>
#include <algorithm>

using SqlText::sql;

namespace {

// A folder path of 18 characters leaves its last six, so folders are numbered from the third level
// on.
QString folderOutline(const QString &tfpath)
{
    return TskListFill::outlineNumber(tfpath.mid(12));
}

// Only the exact value 1 means yes for both flags. The children flag is tested first, so an object
// without children never shows as expanded or collapsed.
int expandedIcon(int hasChildren, int expanded)
{
    if (hasChildren != 1)
        return kIconNoChildren;
    return expanded == 1 ? kIconExpanded : kIconCollapsed;
}

// "yyyy-mm-dd" as a date: "0000-00-00" is the first day of the date scale; an invalid date gives none.
QDate storedDate(const QByteArray &t)
{
    // Tested before the parsing, because month 0 and day 0 would make an invalid QDate.
    if (t == "0000-00-00")
        return QDate(1899, 12, 30);
    if (t.size() != 10 || t[4] != '-' || t[7] != '-')
        return QDate();
    bool y = false, m = false, d = false;
    // The shape test above lets "2023-02-30" through; QDate then comes out invalid, which is why
    // callers test isValid.
    const QDate date(t.left(4).toInt(&y), t.mid(5, 2).toInt(&m), t.mid(8, 2).toInt(&d));
    return y && m && d ? date : QDate();
}

// "hh:mm:ss" as a clock time; anything else gives none.
QTime storedTime(const QByteArray &t)
{
    // Seconds are only required to be there and are then dropped: "08:30:59" gives 08:30. An hour
    // of 24 or more makes the QTime invalid.
    if (t.size() != 8 || t[2] != ':' || t[5] != ':')
        return QTime();
    bool h = false, m = false;
    const QTime time(t.left(2).toInt(&h), t.mid(3, 2).toInt(&m));
    return h && m ? time : QTime();
}

// A type id as the server compares ids: without regard to case.
QString typeKey(const QString &id) { return id.toUpper(); }

} // namespace

// Level 1 is not indented; level 3 with factor 4 asks for 4 * 2 = 8 spaces.
QString TReportEngine::shifts(int level, int factor) const
{
    return ReportText::nbsp(factor * (level - 1));
}

// The user id is used directly as the index into Env.userNames. The negative test has to come
// before the cast to size_t; an id beyond the list gives an empty name.
QString TReportEngine::UserName(int uid) const
{
    if (uid < 0 || size_t(uid) >= Env.userNames.size())
        return QString();
    return Env.userNames[size_t(uid)];
}

// Date and time are judged apart. A null or unreadable date leaves "-", and a time is added only
// when valid, so a null date with 08:30 gives "-, 08:30" and a date with a null time stands alone.
// The date 0000-00-00 is not treated as missing: it is shown as 30 December 1899.
QString TReportEngine::DateTimeText(const QByteArray &date, bool dateNull, const QByteArray &time,
                                    bool timeNull) const
{
    QString text = QStringLiteral("-");
    if (!dateNull) {
        const QDate d = storedDate(date);
        if (d.isValid() && Env.dateText)
            text = Env.dateText(d);
    }
    if (!timeNull) {
        const QTime t = storedTime(time);
        if (t.isValid())
            text += QLatin1String(", ") + t.toString(QStringLiteral("hh:mm"));
    }
    return text;
}

// Unlike DateTimeText, this fills gaps instead of leaving them out: a null date becomes 30
// December 1899 and a null or invalid time becomes 00:00, so a time part is always present. Only
// an unreadable date, or no Env.dateText, gives "-".
QString TReportEngine::AlarmEventText(const QByteArray &date, bool dateNull, const QByteArray &time,
                                      bool timeNull) const
{
    const QDate d = dateNull ? QDate(1899, 12, 30) : storedDate(date);
    QString text = d.isValid() && Env.dateText ? Env.dateText(d) : QStringLiteral("-");
    QTime t = timeNull ? QTime(0, 0) : storedTime(time);
    if (!t.isValid())
        t = QTime(0, 0);
    return text + QLatin1String(", ") + t.toString(QStringLiteral("hh:mm"));
}

// Fills the RepTsk fields from the captured window state, the same fields LoadObjectRow fills from
// a query row, so a new field needs setting in both. The RepTF fields of the current folder are
// set here and left alone by LoadObjectRow.
void TReportEngine::CaptureCurrentValues(const TReportCapture &c)
{
    RepTFName = c.tfName;
    RepTFComment = c.tfComment;
    RepTFOutline = folderOutline(c.tfPath);
    RepTFIcon = c.tfIcon;
    RepTskOutline = TskListFill::outlineNumber(c.tskPath);
    RepTskName = c.tskName;
    const TRootNames roots = step().MakeRootNames(Env.group, c.tskTFID, c.tskPath);
    RepTskRootNames = roots.names;
    RepTskRootOutlines = roots.outlines;
    // The level follows from the path length, six characters a level: 18 characters give 3.
    // LoadObjectRow takes it from the tsklevel column instead.
    RepTskLevel = int(c.tskPath.size() / 6);
    RepTskShift1 = shifts(RepTskLevel, 1);
    RepTskShift2 = shifts(RepTskLevel, 2);
    RepTskShift4 = shifts(RepTskLevel, 4);
    RepTskShift8 = shifts(RepTskLevel, 8);
    RepTskID = c.tskID;
    RepTskTypeIcon = c.typeIcon;
    RepTskTypeName = c.typeName;
    RepTskExpandedIcon = expandedIcon(c.hasChildren, c.expanded);
    RepTskTFOutline = folderOutline(c.tskTFPath);
    // The cell's text up to its first blank is cut off: "1.2 Sales plan" gives "Sales plan". A
    // cell without a blank is taken whole.
    const qsizetype blank = c.listFolderCell.indexOf(u' ');
    RepTskTFName = blank < 0 ? c.listFolderCell : c.listFolderCell.mid(blank + 1);
    RepTskTFIcon = c.listFolderIcon;
    RepTskPath = c.tskPath;
    RepTskPriorityIcon = c.priorityIcon;
    RepTskPriorityName = c.priorityName;
    RepTskStatusIcon = c.statusIcon;
    RepTskStatusName = c.statusName;
    RepTskPDBText = c.pdbText;
    RepTskPDEText = c.pdeText;
    RepTskFDBText = c.fdbText;
    RepTskFDEText = c.fdeText;
    RepTskResultIcon = c.resultIcon;
    RepTskResultName = c.resultName;
    RepTskResultText = c.resultText;
    RepTskNextActionIcon = c.nextActionIcon;
    RepTskNextActionName = c.nextActionName;
    RepTskNextActionText = c.nextActionText;
    RepTskPCostText = c.pcostText;
    RepTskFCostText = c.fcostText;
    RepTskPDurationText = c.pdurText;
    RepTskFDurationText = c.fdurText;
    RepTskComment = c.comment;
    RepTskTFID = c.tskTFID;
    RepTskTFPath = c.tskTFPath;
    // Both calls look up their data by RepTskID, so they must stay after its assignment.
    step().LoadTskNotesText();
    step().LoadTskAttrList();
}

// Loads the next visible object and leaves the query on the row after it. Rows below a collapsed
// object are passed over, so one call may consume many rows; when ObjLoopRowLoaded is still false
// on return, the query has run out. The ObjLoop fields carry the skipping from call to call.
void TReportEngine::LoadObjectRow(TMySQLQuery &q)
{
    ObjLoopRowLoaded = false;
    while (!q.Eof && !ObjLoopRowLoaded) {
        // Taken as strings at once, because each later call of column() moves the one field object
        // to another column.
        const QString path = column(q, "tskpath").AsString();
        const QString tfid = column(q, "tfid").AsString();
        // Skipping ends at the first row that is not below the last loaded object. After the
        // collapsed path 000001000002 the row 000001000002000001 is skipped and 000001000003 is
        // loaded. The folder is compared too, since paths start anew in each folder. This needs
        // the rows of a branch to follow their parent directly.
        if (ObjLoopSkipping && (!path.startsWith(ObjLoopLastPath) || tfid != ObjLoopLastTFID))
            ObjLoopSkipping = false;
        if (!ObjLoopSkipping) {
            ObjLoopRowLoaded = true;
            auto text = [&](const char *name) { return column(q, name).AsString(); };
            auto integer = [&](const char *name) { return column(q, name).AsInteger(); };
            auto number = [&](const char *name) { return column(q, name).AsFloat(); };
            // fd and ft refer to the same field object, which shows the column chosen last. The
            // date's bytes and null flag therefore have to be copied before the time's column is
            // chosen.
            auto dateTime = [&](const char *d, const char *t) {
                const auto &fd = column(q, d);
                const QByteArray db = fd.AsBytes();
                const bool dn = fd.IsNull();
                const auto &ft = column(q, t);
                return DateTimeText(db, dn, ft.AsBytes(), ft.IsNull());
            };
            RepTskOutline = TskListFill::outlineNumber(path);
            RepTskName = text("tskname");
            const TRootNames roots = step().MakeRootNames(Env.group, tfid, path);
            RepTskRootNames = roots.names;
            RepTskRootOutlines = roots.outlines;
            RepTskLevel = integer("tsklevel");
            RepTskShift1 = shifts(RepTskLevel, 1);
            RepTskShift2 = shifts(RepTskLevel, 2);
            RepTskShift4 = shifts(RepTskLevel, 4);
            RepTskShift8 = shifts(RepTskLevel, 8);
            RepTskID = text("tskid");
            RepTskTypeIcon = integer("tticonc");
            RepTskTypeName = text("tttypename");
            const int hasChildren = integer("tskhaschildren");
            const int expanded = integer("tskexpanded");
            RepTskExpandedIcon = expandedIcon(hasChildren, expanded);
            const QString tskTFPath = text("tsktfpath");
            RepTskTFOutline = folderOutline(tskTFPath);
            RepTskTFName = text("tfname");
            RepTskTFIcon = integer("tfticonc");
            RepTskPath = path;
            RepTskPriorityIcon = integer("tpiconc");
            RepTskPriorityName = text("tptypename");
            RepTskStatusIcon = integer("tsiconc");
            RepTskStatusName = text("tstypename");
            RepTskPDBText = dateTime("tskpdateb", "tskptimeb");
            RepTskPDEText = dateTime("tskpdatee", "tskptimee");
            RepTskFDBText = dateTime("tskfdateb", "tskftimeb");
            RepTskFDEText = dateTime("tskfdatee", "tskftimee");
            RepTskResultIcon = integer("triconc");
            RepTskResultName = text("trtypename");
            RepTskResultText = text("tskresult");
            RepTskNextActionIcon = integer("taiconc");
            RepTskNextActionName = text("tatypename");
            RepTskNextActionText = text("tsknextaction");
            RepTskPCostText = ReportText::twoDecimals(number("tskpcost"), Env.decimalSeparator);
            RepTskFCostText = ReportText::twoDecimals(number("tskfcost"), Env.decimalSeparator);
            const double pdur = number("tskpduration"), fdur = number("tskfduration");
            // Units apply only to group 0, and only when a formatter is set; otherwise the bare
            // number is shown with two decimals.
            if (Env.group != 0 || !Env.formatDuration) {
                RepTskPDurationText = ReportText::twoDecimals(pdur, Env.decimalSeparator);
                RepTskFDurationText = ReportText::twoDecimals(fdur, Env.decimalSeparator);
            } else {
                const int punit = int(number("tskpdurunitsid")), funit = int(number("tskfdurunitsid"));
                // An object with children passes the unit from Env.parentEffortUnit as target; one
                // without children, or with no such function set, passes -1.
                auto target = [&] { return hasChildren == 1 && Env.parentEffortUnit ? Env.parentEffortUnit() : -1; };
                RepTskPDurationText = Env.formatDuration(tfid, punit, target(), pdur);
                RepTskFDurationText = Env.formatDuration(tfid, funit, target(), fdur);
            }
            RepTskComment = text("tskcomment");
            RepTskTFID = tfid;
            RepTskTFPath = tskTFPath;
            // Remembered for the next call, which measures its rows against this path and folder.
            ObjLoopLastPath = path;
            ObjLoopLastTFID = tfid;
            // Set after the row is loaded, so the collapsed object itself appears and only the
            // rows below it are skipped.
            if (hasChildren == 1 && expanded != 1)
                ObjLoopSkipping = true;
            step().LoadTskNotesText();
            step().LoadTskAttrList();
        }
        // Runs for skipped and loaded rows alike; without it a skipped row would hold the loop
        // forever.
        q.Next();
    }
}

// Finds a column by name and remembers its index, so that a loop over many rows searches the names
// only once. The returned reference is always q.Field itself, valid for the chosen column only
// until the next call.
TMySQLQuery::TMySQLField &TReportEngine::column(TMySQLQuery &q, const char *name)
{
    // The sharing test is a quick pointer comparison. Only when it fails are the names compared
    // one by one, and the remembered indexes are dropped only if they differ. Assigning the list
    // afterwards makes the quick test succeed on the next call.
    if (!m_columnsOf.isSharedWith(q.FieldNames)) {
        if (m_columnsOf != q.FieldNames)
            m_columnAt.clear();
        m_columnsOf = q.FieldNames;
    }
    auto it = m_columnAt.find(name);
    if (it == m_columnAt.end())
        it = m_columnAt.insert(name, int(q.FieldNames.indexOf(QLatin1String(name))));
    q.Field.Index = *it;
    return q.Field;
}

// Walks from the parent up to the top, so the nearest ancestor comes first in both texts. A path
// of 18 characters has two ancestors, its first 12 and its first 6 characters.
TReportEngine::TRootNames TReportEngine::MakeRootNames(int objgr, const QString &tfid, const QString &path)
{
    TRootNames r;
    const bool read = m_objectsRead.active && m_objectsRead.objgr == objgr;
    QString p = path;
    // The size is signed, so an empty path gives a limit of -1 and the loop does not run.
    for (qsizetype i = 0; i < path.size() / 6 - 1; ++i) {
        p.chop(6);
        const QString key = tfid + u'\n' + p;
        // A key that was asked for in advance but has no name gives an empty name without another
        // statement. Only keys readLoopRows never saw, or another object group, go to the server
        // one at a time.
        const QString name = read && m_objectsRead.nameKeys.contains(key)
                                 ? m_objectsRead.names.value(key)
                                 : queryString(sql(u"select tskname from task_tasks where objgr=%1 and tfid=%2 and "
                                                   u"tskpath=%3",
                                                   {objgr, tfid, p}));
        r.names += QLatin1String(" / ") + name;
        r.outlines += QLatin1String(" / ") + TskListFill::outlineNumber(p) + QLatin1Char(' ') + name;
    }
    if (r.names.size() > 4) {
        r.names.remove(0, 3);
        r.outlines.remove(0, 3);
    }
    return r;
}

// Needs RepTskID to be set. For an object read in advance, missing notes simply mean an empty
// text, and no statement is sent; any other object costs one statement.
void TReportEngine::LoadTskNotesText()
{
    RepTskNotesText.clear();
    const TLoopRead &read = m_objectsRead;
    const QString stored = read.active && read.objgr == Env.group && read.ids.contains(RepTskID)
                               ? read.notes.value(RepTskID)
                               : queryString(sql(u"select tsknotes from task_notes where objgr=%1 and tskid=%2",
                                                 {Env.group, RepTskID}));
    if (!stored.isEmpty())
        RepTskNotesText = Rtf::plainText(NotesStore::fromStored(stored));
}

// Passes true for sums, so every load also adds the object's numbers to RepAttrSumList. The main
// group is loaded first and therefore leads the list.
void TReportEngine::LoadTskAttrList()
{
    RepTskAttrList.clear();
    loadAttrGroup(RepTskID, Env.group, true, RepTskAttrList, true);
    loadAttrGroup(RepTskID, Env.group, false, RepTskAttrList, true);
}

// Adds one attribute group of an object to the list, either from the rows read in advance or
// through a statement of its own. Both sources give the same five columns in the same order, which
// the loop below reads by position; a change to one must be made in the other.
void TReportEngine::loadAttrGroup(const QString &tskid, int objgr, bool main, TRepAttrList &list, bool sums)
{
    std::vector<QStringList> own;
    const std::vector<QStringList> *rows = &own;
    // The sums flag also tells which loop is asking: the objects loop has its rows in
    // m_objectsRead, the linked objects theirs in m_linkedRead.
    const TLoopRead &read = sums ? m_objectsRead : m_linkedRead;
    if (read.active && read.objgr == objgr && read.ids.contains(tskid)) {
        static const std::vector<QStringList> none;
        const auto it = read.attrs[main ? 0 : 1].constFind(tskid);
        // An id read in advance without attributes points to the empty list, which saves asking
        // the server again. The prefetched rows are used in place, not copied.
        rows = it == read.attrs[main ? 0 : 1].constEnd() ? &none : &*it;
    } else if (!selectRows(sql(u"select attrname, typeiconc, typename, typeid, attrid from task_attributes, task_types "
                               u"where task_attributes.objgr=%1 and task_types.objgr=%1 and attrgroup=%2 and tskid=%3 "
                               u"and attrtypeid=typeid and typegroup=%4 and attrdeleted=0 order by typeid,attrsortorder",
                               {objgr, main ? 1 : 0, tskid, main ? 8 : 7}),
                           own)) {
        // A failed statement adds nothing to the list or to the sums.
        return;
    }
    bool first = true;
    for (const QStringList &r : *rows) {
        // attrname, typeiconc, typename, typeid, attrid
        if (sums) {
            // A value of 0 makes no entry in the sums. The key joins object id and attribute id,
            // so it differs for each attribute of each object.
            const double v = ReportText::attrNumber(r[0], Env.decimalSeparator);
            if (v != 0.0)
                RepAttrSumList.add(tskid + r[4], r[2], v);
        }
        // first is true for one row per call, so each of the two groups marks its own beginning.
        list.add(r[3], r[2], r[1], r[0], first);
        first = false;
    }
}

// Reads in a few statements what the rows of a loop would otherwise fetch object by object:
// ancestor names, notes and attributes. It collects ids and ancestor paths from the rows already
// held by the query, without moving it. MakeRootNames, LoadTskNotesText and loadAttrGroup then
// take their data from read. A null tfidColumn or pathColumn leaves the names out.
void TReportEngine::readLoopRows(const TMySQLQuery &q, TLoopRead &read, int objgr, const char *idColumn,
                                 const char *tfidColumn, const char *pathColumn, bool notes)
{
    read.clear();
    // Set before the early returns on purpose: with ids and nameKeys still empty, the lookups find
    // nothing and fall back to their own statements.
    read.active = true;
    read.objgr = objgr;
    if (!q.Result && !q.Packed)
        return;
    const int idAt = int(q.FieldNames.indexOf(QLatin1String(idColumn)));
    const int tfidAt = tfidColumn ? int(q.FieldNames.indexOf(QLatin1String(tfidColumn))) : -1;
    const int pathAt = pathColumn ? int(q.FieldNames.indexOf(QLatin1String(pathColumn))) : -1;
    if (idAt < 0)
        return;
    const int rowCount = q.Packed ? q.Packed->rowCount() : int(q.Result->rows.size());
    // The rows are held in one of two forms, packed or as a result list, and this hides the
    // difference. In the list form a column that is not there gives an empty text.
    auto cell = [&q](int row, int at) {
        if (q.Packed)
            return QString::fromUtf8(q.Packed->value(row, at));
        const auto &cells = q.Result->rows[size_t(row)];
        return at >= 0 && size_t(at) < cells.size() ? QString::fromUtf8(cells[size_t(at)].value) : QString();
    };
    // The ancestors asked for, by folder, each once.
    QHash<QString, QStringList> ancestors;
    QStringList ids;
    for (int row = 0; row < rowCount; ++row) {
        const QString id = cell(row, idAt);
        // The set answers later lookups, while the list holds each id once for the chunks below.
        // An object that occurs in several rows is thus read only once, and its attributes are not
        // added twice.
        if (!read.ids.contains(id)) {
            read.ids.insert(id);
            ids << id;
        }
        if (tfidAt < 0 || pathAt < 0)
            continue;
        const QString tfid = cell(row, tfidAt);
        QString p = cell(row, pathAt);
        // n is fixed before p gets shorter. Were it worked out anew each time, a path of 24
        // characters would yield two ancestors instead of three.
        for (qsizetype i = 0, n = p.size() / 6 - 1; i < n; ++i) {
            p.chop(6);
            const QString key = tfid + u'\n' + p;
            if (read.nameKeys.contains(key))
                break; // its own ancestors are asked for already
            read.nameKeys.insert(key);
            ancestors[tfid] << p;
        }
    }
    // Few statements, each of a bounded length, however many rows the loop has.
    constexpr qsizetype kChunk = 5000;
    QStringList terms;
    qsizetype termValues = 0;
    // Sends the gathered terms as one statement and empties them for the next batch; with nothing
    // gathered it sends nothing.
    auto readNames = [&] {
        std::vector<QStringList> rows;
        if (!terms.isEmpty() && selectRows(QLatin1String("select tfid, tskpath, tskname from task_tasks where ") +
                                               sql(u"objgr=%1 and (", {objgr}) + terms.join(QLatin1String(" or ")) +
                                               u')',
                                           rows))
            for (const QStringList &r : rows) {
                const QString key = r[0] + u'\n' + r[1];
                // If two objects share a folder and path, the first row read keeps the name.
                if (!read.names.contains(key))
                    read.names.insert(key, r[2]);
            }
        terms.clear();
        termValues = 0;
    };
    for (auto it = ancestors.cbegin(); it != ancestors.cend(); ++it)
        for (qsizetype from = 0; from < it->size(); from += kChunk) {
            const QStringList paths = it->mid(from, kChunk);
            // Sent before the limit would be passed: with 3000 paths gathered and 2500 to come,
            // the 3000 go first. A folder with 12000 ancestors is cut into 5000, 5000 and 2000.
            if (termValues + paths.size() > kChunk)
                readNames();
            terms << sql(u"(tfid=%1 and tskpath in (%2))", {it.key(), SqlText::raw(SqlText::quotedList(paths))});
            termValues += paths.size();
        }
    // The last batch has not reached the limit and would otherwise be lost.
    readNames();
    // The attribute types of both groups, read once and matched to the attributes here, so that the server
    // reaches the attributes through the ids, not through their type's key (every attribute of a type per chunk).
    QHash<QString, QStringList> types[2]; // by group (main 0, additional 1) and the id as the server compares it
    // Each type is stored as icon, name and id, in the order type->at(0) to at(2) reads them
    // below. The id is kept as the server wrote it, since the key is in upper case.
    if (!ids.isEmpty()) {
        std::vector<QStringList> rows;
        if (selectRows(sql(u"select typegroup, typeid, typename, typeiconc from task_types where objgr=%1 and "
                           u"typegroup in (7,8)",
                           {objgr}),
                       rows))
            for (QStringList &r : rows)
                types[r[0] == QLatin1String("8") ? 0 : 1].insert(typeKey(r[1]), {r[3], r[2], r[1]});
    }
    for (qsizetype from = 0; from < ids.size(); from += kChunk) {
        const SqlText::Arg list = SqlText::raw(SqlText::quotedList(ids.mid(from, kChunk)));
        std::vector<QStringList> rows;
        if (notes && selectRows(sql(u"select tskid, tsknotes from task_notes where objgr=%1 and tskid in (%2)",
                                    {objgr, list}),
                                rows))
            for (const QStringList &r : rows)
                read.notes.insert(r[0], r[1]);
        // The vector may still hold the two-column note rows of this chunk, while the sorting
        // below reads up to the sixth column.
        rows.clear();
        // Both groups in one statement, unordered: an order on the server sorts every attribute of the database
        // before the ids are matched. They are put here in the order each group's own statement gives: by type
        // id, then sort order, a missing one first.
        if (!selectRows(sql(u"select tskid, attrgroup, attrname, attrtypeid, attrid, "
                            u"ifnull(attrsortorder,-2147483649) from task_attributes where objgr=%1 and tskid in (%2) "
                            u"and attrgroup in (0,1) and attrtypeid is not null and attrdeleted=0",
                            {objgr, list}),
                        rows))
            continue;
        // The order needs 64 bits: a missing one arrives as -2147483649, one below the least
        // 32-bit number, so that it sorts ahead of every real one.
        struct TKey {
            QString type;
            qint64 order;
            size_t row;
        };
        std::vector<TKey> keys;
        keys.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            keys.push_back({typeKey(rows[i][3]), rows[i][5].toLongLong(), i});
        // Rows equal in type and order keep the sequence in which the server sent them.
        std::stable_sort(keys.begin(), keys.end(), [](const TKey &a, const TKey &b) {
            const int c = a.type.compare(b.type);
            return c != 0 ? c < 0 : a.order < b.order;
        });
        // The rows of different objects are mixed here, but each is appended to its own object's
        // list, so every list comes out sorted by type and order.
        for (const TKey &k : keys) {
            const QStringList &r = rows[k.row];
            const int group = r[1] == QLatin1String("1") ? 0 : 1;
            // An attribute whose type is missing from its group is left out, just as the join in
            // loadAttrGroup's own statement leaves it out.
            const auto type = types[group].constFind(k.type);
            if (type != types[group].constEnd()) // attrname, typeiconc, typename, typeid, attrid
                read.attrs[group][r[0]].push_back({r[2], type->at(0), type->at(1), type->at(2), r[4]});
        }
    }
}

// The statement is counted before it is sent, so failed ones count too. False means failure, not
// an empty result, and each caller decides how to go on.
bool TReportEngine::selectRows(const QString &statement, std::vector<QStringList> &rows)
{
    ++m_statements;
    return QuietQuery::select(m_db.DBConnection, statement, &rows);
}

QString TReportEngine::queryString(const QString &statement)
{
    ++m_statements;
    return m_db.QueryString(statement);
}

int TReportEngine::queryInt(const QString &statement)
{
    ++m_statements;
    return m_db.QueryInt(statement);
}
