/*
 * Reads and writes attribute rows in task_attributes, guided by their types in task_types, through
 * statements that sql() fills with values. A new object goes through addAllTypeAttrs, which calls
 * addTypeAttrs per group; that reads the bound types, takes the first free sort order, and
 * computes and inserts one value per type. Rows are never removed here: deleting sets attrdeleted,
 * and the list, count and sort-order reads skip such rows. Nothing is cached between calls, so
 * each function asks the database again.
 */
#include "AttrStore.h"

#include <QSet>

#include "DateTimePattern.h"
#include "DbSession.h"
#include "QuietQuery.h"
#include "SqlText.h"
#include "SqlValue.h"
#include "Tmysqlqueryunit.h"

#include <algorithm>
#include <string_view>

#include <QStringList>

using SqlText::raw;
using SqlText::sql;

namespace AttrStore {

namespace {

// Every row of a traced select, each cell as text (NULL as empty); false when it failed.
bool selectRows(DbSession &db, const QString &statement, std::vector<QStringList> *rows)
{
    // Rows are appended to what the caller's vector already holds, and a failed select leaves it
    // untouched.
    TMySQLQuery q(db.DBConnection);
    q.SQL << statement;
    db.OpenQuery(q);
    if (!q.HasResult)
        return false;
    for (; !q.Eof; q.Next()) {
        QStringList r;
        for (int i = 0; i < q.FieldCount; ++i) {
            q.Field.Index = i;
            r << q.Field.AsString();
        }
        rows->push_back(r);
    }
    return true;
}

// A decimal text of digits plus one.
QString incremented(const QString &digits)
{
    QString s = digits;
    int i = int(s.size()) - 1;
    for (; i >= 0; --i) {
        if (s[i] == u'9') {
            s[i] = u'0';
        } else {
            s[i] = QChar(s[i].unicode() + 1);
            break;
        }
    }
    if (i < 0)
        s.prepend(u'1');
    return s;
}

// The live attribute types of group attrgroup bound to the object type, as a subquery.
QString boundTypes(int objgr, int attrgroup, const QString &typeId)
{
    return sql(u"select typeid from task_types where typegroup=%1 and typedeleted=0 and objgr=%2 and pottypeid=%3",
               {typeGroupOf(attrgroup), objgr, typeId});
}

std::vector<int> groupsOf(int objgr)
{
    std::vector<int> g{agMain, agExtra};
    if (hasAddressGroups(objgr)) {
        g.push_back(agAddress);
        g.push_back(agChannel);
    }
    return g;
}

// All four columns are needed to name one row. insertAttr checks an id only within its object and
// group, so the first rows of two groups made at the same moment can carry the same attrid. The
// condition does not look at attrdeleted, so the single-row functions reach a soft-deleted row
// too.
QString rowWhere(int objgr, int attrgroup, const QString &tskid, const QString &attrid)
{
    return sql(u"objgr=%1 and attrgroup=%2 and attrid=%3 and tskid=%4", {objgr, attrgroup, attrid, tskid});
}

} // namespace

// Here typeId is the attribute type itself. A failed select and a missing or deleted type both
// answer the untouched defaults, so a caller has to look at found before using the rest.
TTypeSettings typeSettings(DbSession &db, int objgr, const QString &typeId)
{
    TTypeSettings s;
    std::vector<QStringList> rows;
    if (!selectRows(db,
                    sql(u"select typevaltype, typevalformat, typevaldefaut, typevalrules, typevalrowsrc, typeexecpath, "
                        u"typegroup from task_types where objgr=%1 and typeid=%2 and typedeleted=0",
                        {objgr, typeId}),
                    &rows) ||
        rows.empty())
        return s;
    const QStringList &r = rows.front();
    s.found = true;
    s.valType = SqlValue::leadingInt32(r[0]);
    s.format = SqlValue::leadingInt32(r[1]);
    s.defaultText = r[2];
    s.rules = r[3];
    s.rowSource = r[4];
    s.execPath = r[5];
    s.typeGroup = SqlValue::leadingInt32(r[6]);
    return s;
}

QString stamp(const QDateTime &now) { return now.toString(QStringLiteral("yyyyMMddHHmmss")); }

QString makeAttrId(const QDateTime &now, int sortOrder)
{
    // Milliseconds 358 and sort order 12 end the id in "58" and "0012". Adding 10000 before the
    // second modulo keeps a negative order positive: -1 gives "9999".
    return stamp(now) + QString::number(now.time().msec() % 100).rightJustified(2, u'0') +
           QString::number(((sortOrder % 10000) + 10000) % 10000).rightJustified(4, u'0');
}

QString nextCounterValue(DbSession &db, int objgr, const QString &typeId)
{
    // The greatest all-digit value: the longest text without leading zeros, then the greatest of that length.
    // attrcounterkey holds that order (the length, then the first 35 digits), so its greatest key is read from
    // the top of the type's index; the few rows of that key are told apart by their whole text.
    std::vector<QStringList> rows;
    // Length is compared before text because the values are strings: by text alone "9" would rank
    // above "10". Live values "7" and "010" are trimmed to "7" and "10", so the top is "10" and
    // the next value "11".
    QString top;
    if (QuietQuery::select(
            db.DBConnection,
            sql(u"select trim(leading '0' from attrname) as v from task_attributes where objgr=%1 and attrtypeid=%2 "
                u"and attrdeleted=0 and attrcounterkey=(select max(attrcounterkey) from task_attributes where "
                u"objgr=%1 and attrtypeid=%2 and attrdeleted=0) order by length(v) desc, v desc limit 1",
                {objgr, typeId}),
            &rows)) {
        top = rows.empty() ? QString() : rows.front().value(0);
    } else {
        // A database whose upgrade could not add the key column.
        top = db.QueryString(
            sql(u"select v from (select trim(leading '0' from attrname) as v from task_attributes where objgr=%1 and "
                u"attrdeleted=0 and attrtypeid=%2 and attrname regexp '^[0-9]+$') d order by length(v) desc, v desc "
                u"limit 1",
                {objgr, typeId}));
    }
    // An empty top means either no counter value or one made of zeros only, which the trim
    // emptied; both give "1".
    return incremented(top.isEmpty() ? QStringLiteral("0") : top);
}

QString defaultValue(DbSession &db, int objgr, const QString &typeId, const QString &defaultText,
                     const QString &rules, int valType, int format, const QDateTime &now, const TTimePatterns &times)
{
    // A counter ignores its default text altogether, so this test comes before the one for
    // "Now()".
    if (valType == avkCounter)
        return nextCounterValue(db, objgr, typeId);
    // The match is exact, letter case included. For kinds other than date and time "Now()" is
    // stored as it stands.
    if (defaultText == QLatin1String("Now()")) {
        // Five d stand for the short date and six for the long one in DateTimePattern. Any format
        // other than 0 and 1 uses the rules as the pattern, and empty rules there give date and
        // time together.
        if (valType == avkDate)
            return DateTimePattern::format(format == 0   ? QStringLiteral("ddddd")
                                           : format == 1 ? QStringLiteral("dddddd")
                                                         : rules,
                                           now);
        if (valType == avkTime)
            return DateTimePattern::format(format == 0 ? times.format0 : format == 1 ? times.format1 : rules, now);
    }
    return defaultText;
}

// Orders may have gaps: live rows with 0, 1 and 4 give 5. Soft-deleted rows do not count, so an
// order can be handed out again after a delete; insertAttr deals with the id that may then be
// taken.
int nextSortOrder(DbSession &db, int objgr, const QString &tskid, int attrgroup)
{
    // No live row (NULL) and a failed read both answer -1 here, so the first order is 0.
    return db.QueryInt(sql(u"select max(attrsortorder) from task_attributes where objgr=%1 and attrdeleted=0 and "
                           u"attrgroup=%2 and tskid=%3",
                           {objgr, attrgroup, tskid})) +
           1;
}

QString insertAttr(DbSession &db, int objgr, const QString &tskid, int attrgroup, const QString &typeId,
                   const QString &value, int sortOrder, const QDateTime &now)
{
    const QString st = stamp(now);
    // An id already taken (two adds in one hundredth, or a deleted row of the same sort order) takes the next
    // two digits after the stamp, so the id keeps its stamp and sort-order part.
    const int ms = now.time().msec() % 100;
    const QString tail = QString::number(((sortOrder % 10000) + 10000) % 10000).rightJustified(4, u'0');
    // The tries start at the current two digits and wrap around: from 98 they go on to 99, 00 and
    // 01, so 100 tries cover every pair. The count has no attrdeleted condition, because a
    // soft-deleted row still holds its id.
    for (int k = 0; k < 100; ++k) {
        const QString id = st + QString::number((ms + k) % 100).rightJustified(2, u'0') + tail;
        if (db.QueryInt(sql(u"select count(*) from task_attributes where objgr=%1 and tskid=%2 and attrgroup=%3 and "
                            u"attrid=%4",
                            {objgr, tskid, attrgroup, id})) != 0)
            continue;
        if (db.Exec(sql(u"insert into task_attributes (objgr,tskid, attrgroup, attrid, attrname, attrtypeid, "
                        u"attrlastmodifyed, attrdeleted, attrsortorder) values (%1,%2,%3,%4,%5,%6,%7,0,%8)",
                        {objgr, tskid, attrgroup, id, value, typeId, st, sortOrder})))
            return id;
        // A free id whose insert fails ends the search at once; only a taken id leads to another
        // try.
        return QString();
    }
    return QString();
}

bool hasTypeAttrs(DbSession &db, int objgr, const QString &tskid, const QString &typeId)
{
    // An object without live attributes is answered by this one count, which spares the queries
    // per group.
    if (db.QueryInt(sql(u"select count(attrid) from task_attributes where objgr=%1 and attrdeleted=0 and tskid=%2",
                        {objgr, tskid})) < 1)
        return false;
    // Each group is asked separately because its types live in their own type group: attribute
    // group 0 pairs with type group 7, group 3 with 10.
    for (int g : groupsOf(objgr))
        if (db.QueryInt(sql(u"select count(attrid) from task_attributes where objgr=%1 and attrdeleted=0 and "
                            u"attrgroup=%2 and tskid=%3 and attrtypeid in (%4)",
                            {objgr, g, tskid, raw(boundTypes(objgr, g, typeId))})) > 0)
            return true;
    return false;
}

void deleteTypeAttrs(DbSession &db, int objgr, const QString &tskid, const QString &typeId, const QDateTime &now)
{
    // One stamp is taken for all groups, so every row deleted by this call carries the same
    // modification time.
    const QString st = stamp(now);
    if (db.QueryInt(sql(u"select count(attrid) from task_attributes where objgr=%1 and attrdeleted=0 and tskid=%2",
                        {objgr, tskid})) < 1)
        return;
    // boundTypes lists live types only, so an attribute whose type has itself been deleted is left
    // in place.
    for (int g : groupsOf(objgr))
        db.ExecSQL(sql(u"update task_attributes set attrdeleted=1, attrlastmodifyed=%1 where objgr=%2 and "
                       u"attrdeleted=0 and attrgroup=%3 and tskid=%4 and attrtypeid in (%5)",
                       {st, objgr, g, tskid, raw(boundTypes(objgr, g, typeId))}));
}

int addTypeAttrs(DbSession &db, int objgr, int attrgroup, const QString &tskid, const QString &typeId,
                 const QDateTime &now, const TTimePatterns &times, int *typeCount)
{
    // The count is cleared before the first return, so a caller reads 0 when the select fails or
    // no type is bound.
    if (typeCount)
        *typeCount = 0;
    std::vector<QStringList> types;
    if (!selectRows(db,
                    sql(u"select typeid, typevaltype, typevalformat, typevaldefaut, typevalrules from task_types "
                        u"where typegroup=%1 and typedeleted=0 and objgr=%2 and pottypeid=%3 order by typesortorder",
                        {typeGroupOf(attrgroup), objgr, typeId}),
                    &types) ||
        types.empty())
        return 0;
    if (typeCount)
        *typeCount = int(types.size());
    // The order is read once and then counted up here. It also keeps the ids apart: all rows share
    // the same now, and the sort order is the part of the id that differs.
    int order = nextSortOrder(db, objgr, tskid, attrgroup);
    int written = 0;
    for (const QStringList &t : types) {
        const QString value =
            defaultValue(db, objgr, t[0], t[3], t[4], SqlValue::leadingInt32(t[1]), SqlValue::leadingInt32(t[2]), now, times);
        if (!insertAttr(db, objgr, tskid, attrgroup, t[0], value, order, now).isEmpty())
            ++written;
        // The order moves on even after a failed insert. With orders 5, 6 and 7 and a failure at
        // 6, the third row still gets 7, the result is 2 and typeCount is 3.
        ++order;
    }
    return written;
}

// Each group numbers its rows from its own next order, so the groups do not affect each other's
// sort orders. The result is the sum of inserted rows, and failed inserts are not reported apart.
int addAllTypeAttrs(DbSession &db, int objgr, const QString &tskid, const QString &typeId, const QDateTime &now,
                    const TTimePatterns &times)
{
    int n = addTypeAttrs(db, objgr, agMain, tskid, typeId, now, times);
    if (hasAddressGroups(objgr)) {
        n += addTypeAttrs(db, objgr, agAddress, tskid, typeId, now, times);
        n += addTypeAttrs(db, objgr, agChannel, tskid, typeId, now, times);
    }
    return n + addTypeAttrs(db, objgr, agExtra, tskid, typeId, now, times);
}

bool listRows(DbSession &db, int objgr, const QString &tskid, int attrgroup, std::vector<TListRow> *rows)
{
    std::vector<QStringList> r;
    // The join checks the type group but not typedeleted, so attributes of a deleted type still
    // appear. A row whose type belongs to another type group is left out.
    if (!selectRows(db,
                    sql(u"select attrid, attrname, typeiconc, typename, typeexecpath, typevaltype, typevalformat "
                        u"from task_attributes, task_types where task_attributes.objgr=%1 and task_types.objgr=%1 "
                        u"and attrgroup=%2 and tskid=%3 and attrtypeid=typeid and typegroup=%4 and attrdeleted=0 "
                        u"order by attrsortorder",
                        {objgr, attrgroup, tskid, typeGroupOf(attrgroup)}),
                    &r))
        return false;
    rows->reserve(rows->size() + r.size());
    // The order of the columns differs from that of TListRow: the icon is the third column
    // selected but follows the four texts in the struct.
    for (const QStringList &x : r)
        rows->push_back({x[0], x[1], x[3], x[4], SqlValue::leadingInt32(x[2]), SqlValue::leadingInt32(x[5]), SqlValue::leadingInt32(x[6])});
    return true;
}

// The parameter stamp hides the function of the same name in this and the next three writers; they
// store the text they are given.
bool setValue(DbSession &db, int objgr, int attrgroup, const QString &tskid, const QString &attrid,
              const QString &value, const QString &stamp)
{
    return db.Exec(sql(u"update task_attributes set attrname=%1, attrlastmodifyed=%2 where %3",
                       {value, stamp, raw(rowWhere(objgr, attrgroup, tskid, attrid))}));
}

bool setType(DbSession &db, int objgr, int attrgroup, const QString &tskid, const QString &attrid,
             const QString &typeId, const QString &stamp)
{
    return db.Exec(sql(u"update task_attributes set attrtypeid=%1, attrlastmodifyed=%2 where %3",
                       {typeId, stamp, raw(rowWhere(objgr, attrgroup, tskid, attrid))}));
}

bool softDelete(DbSession &db, int objgr, int attrgroup, const QString &tskid, const QString &attrid,
                const QString &stamp)
{
    return db.Exec(sql(u"update task_attributes set attrdeleted=1, attrlastmodifyed=%1 where %2",
                       {stamp, raw(rowWhere(objgr, attrgroup, tskid, attrid))}));
}

bool swapOrder(DbSession &db, int objgr, int attrgroup, const QString &tskid, const QString &attrid1,
               const QString &attrid2, const QString &stamp)
{
    const QString w1 = rowWhere(objgr, attrgroup, tskid, attrid1), w2 = rowWhere(objgr, attrgroup, tskid, attrid2);
    // Both orders are read before the first write. Read after it, the second order could no longer
    // be exchanged correctly if both ids named one row, and the pair stays easy to follow: orders
    // 3 and 5 are written back as 5 and 3.
    const int o1 = db.QueryInt(sql(u"select attrsortorder from task_attributes where %1", {raw(w1)}));
    const int o2 = db.QueryInt(sql(u"select attrsortorder from task_attributes where %1", {raw(w2)}));
    const bool a = db.Exec(sql(u"update task_attributes set attrsortorder=%1, attrlastmodifyed=%2 where %3",
                               {o2, stamp, raw(w1)}));
    const bool b = db.Exec(sql(u"update task_attributes set attrsortorder=%1, attrlastmodifyed=%2 where %3",
                               {o1, stamp, raw(w2)}));
    return a && b;
}

QString storedValue(DbSession &db, int objgr, int attrgroup, const QString &tskid, const QString &attrid)
{
    return db.QueryString(
        sql(u"select attrname from task_attributes where %1", {raw(rowWhere(objgr, attrgroup, tskid, attrid))}));
}

QString storedType(DbSession &db, int objgr, int attrgroup, const QString &tskid, const QString &attrid)
{
    return db.QueryString(
        sql(u"select attrtypeid from task_attributes where %1", {raw(rowWhere(objgr, attrgroup, tskid, attrid))}));
}

namespace {

// The key of a text for matching without letter case: its case folding in UTF-8, made byte by byte for an
// ascii text (where only A-Z fold).
QByteArray foldedKey(const QByteArray &utf8)
{
    bool upper = false;
    for (const char c : utf8) {
        if (uchar(c) >= 0x80)
            return QString::fromUtf8(utf8).toCaseFolded().toUtf8();
        upper = upper || (c >= 'A' && c <= 'Z');
    }
    if (!upper)
        return utf8;
    QByteArray key = utf8;
    for (char &c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return key;
}

} // namespace

QStringList openListItems(DbSession &db, int objgr, const QString &typeId, const QStringList &ownItems)
{
    // Each value once whatever its letter case, as the table's collation groups them; kept apart here, since a
    // grouping of the text column makes the server build its temporary table on disk.
    QStringList items = ownItems;
    TMySQLQuery q(db.DBConnection);
    q.SQL << sql(u"select attrname from task_attributes where objgr=%1 and attrtypeid=%2 and attrdeleted=0 and "
                 u"attrname<>''",
                 {objgr, typeId});
    db.OpenQuery(q);
    // When the query fails the list still holds the type's own items, which are sorted and
    // returned.
    if (q.Result) {
        const auto &rows = q.Result->rows;
        QSet<QByteArray> seen;
        seen.reserve(ownItems.size() + qsizetype(rows.size()));
        for (const QString &item : ownItems)
            seen.insert(item.toCaseFolded().toUtf8());
        for (const auto &row : rows)
            if (!row[0].null) {
                // A grown set tells that the key was new, with one lookup instead of a search and
                // an insert. The first spelling wins: own item "Red" with rows "RED", "blue" and
                // "Blue" adds only "blue".
                const auto size = seen.size();
                seen.insert(foldedKey(row[0].value));
                if (seen.size() != size)
                    items << QString::fromUtf8(row[0].value);
            }
        q.Close();
    }
    sortWithoutCase(items);
    return items;
}

void sortWithoutCase(QStringList &texts)
{
    // QString folds each UTF-16 unit and compares the folded units, then the lengths: the folded texts are made
    // once here and compared as units. A text holding a surrogate (or folding out of the basic plane) is
    // compared by QString itself.
    struct Key {
        // The key is a place in the shared buffer, given as offset and length, so no text needs a
        // folded string of its own.
        qsizetype at = 0, size = 0;
        bool plain = true;
    };
    std::vector<char16_t> folded;
    qsizetype units = 0;
    for (const QString &t : texts)
        units += t.size();
    folded.reserve(size_t(units));
    std::vector<Key> keys(size_t(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        Key &k = keys[size_t(i)];
        k.at = qsizetype(folded.size());
        for (const QChar c : texts[i]) {
            const char16_t u = c.unicode();
            if (u < 0x80) {
                folded.push_back(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
                continue;
            }
            const char32_t f = QChar::toCaseFolded(char32_t(u));
            if (c.isSurrogate() || f > 0xffff)
                k.plain = false;
            // One unit is pushed for each unit read, even for a text that is not plain, so the
            // reserved size is enough. The units of such a text are not used in comparing.
            folded.push_back(char16_t(f));
        }
        k.size = qsizetype(folded.size()) - k.at;
    }
    std::vector<int> order(size_t(texts.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Indexes are sorted instead of texts, so keys and texts keep matching positions while the
    // comparison reads both. A text that is the beginning of another comes first, as "ab" before
    // "ABC"; texts equal but for case may end in either order.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const Key &x = keys[size_t(a)], &y = keys[size_t(b)];
        if (x.plain && y.plain)
            return std::u16string_view(folded.data() + x.at, size_t(x.size)) <
                   std::u16string_view(folded.data() + y.at, size_t(y.size));
        return texts[a].compare(texts[b], Qt::CaseInsensitive) < 0;
    });
    QStringList sorted;
    sorted.reserve(texts.size());
    // The texts are moved out only now, since the comparison above may still read them.
    for (const int i : order)
        sorted << std::move(texts[i]);
    texts = std::move(sorted);
}

} // namespace AttrStore
