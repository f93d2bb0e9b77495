#pragma once
// The attribute rows of objects (task_attributes): the default attributes of an object type, the default
// value of a new attribute by value kind, and the single-row writes of the card's attribute lists.
#include <QDateTime>
#include <QString>
#include <vector>

class DbSession;

namespace AttrStore {

// Attribute groups and the type group of their attribute types.
enum TAttrGroup : int { agExtra = 0, agMain = 1, agAddress = 2, agChannel = 3 };
inline int typeGroupOf(int attrgroup) { return attrgroup + 7; }
// Groups 2 and 3 belong to contacts and organisational units only.
inline bool hasAddressGroups(int objgr) { return objgr == 1 || objgr == 3; }

enum TAttrValueKind : int {
    avkText = 0, avkMemo, avkList, avkCounter, avkInteger, avkNumber, avkDate, avkTime, avkRowSrcList,
    avkOpenList, avkReference, avkFilePath, avkHeading
};

// The value settings of an attribute type; found is false when no live type row has the id.
struct TTypeSettings {
    bool found = false;
    int valType = 0, format = 0, typeGroup = 0;
    QString defaultText, rules, rowSource, execPath;
};
TTypeSettings typeSettings(DbSession &db, int objgr, const QString &typeId);

// The time patterns of time formats 0 and 1 (language lines 1224 and 1225).
struct TTimePatterns {
    QString format0 = QStringLiteral("hh:nn:ss"), format1 = QStringLiteral("hh:nn");
};

QString stamp(const QDateTime &now);
// Stamp, two digits of the milliseconds and the sort order modulo 10000: 20 characters.
QString makeAttrId(const QDateTime &now, int sortOrder);

// The live counter value of the type that is the greatest number (all-digit values only, of any length) plus
// one; "1" when there is none.
QString nextCounterValue(DbSession &db, int objgr, const QString &typeId);
// The value of a new attribute: the next counter value, today's date or time for "Now()", else the default.
QString defaultValue(DbSession &db, int objgr, const QString &typeId, const QString &defaultText,
                     const QString &rules, int valType, int format, const QDateTime &now, const TTimePatterns &times);

// The next sort order of the object's group: 0 when the group has no live attribute.
int nextSortOrder(DbSession &db, int objgr, const QString &tskid, int attrgroup);
// Inserts one live attribute; an id already taken is made again with other milliseconds digits. Answers the id, empty on failure.
QString insertAttr(DbSession &db, int objgr, const QString &tskid, int attrgroup, const QString &typeId,
                   const QString &value, int sortOrder, const QDateTime &now);

// True when the object has a live attribute of a live attribute type bound to the object type.
bool hasTypeAttrs(DbSession &db, int objgr, const QString &tskid, const QString &typeId);
// Soft-deletes the object's live attributes of the types bound to the object type (others stay).
void deleteTypeAttrs(DbSession &db, int objgr, const QString &tskid, const QString &typeId, const QDateTime &now);
// Adds one attribute per live attribute type of the group bound to the object type, after the group's rows,
// with its default value. Answers the number of rows inserted; types, when given, the number of bound types
// (an insert that failed counts there too).
int addTypeAttrs(DbSession &db, int objgr, int attrgroup, const QString &tskid, const QString &typeId,
                 const QDateTime &now, const TTimePatterns &times, int *types = nullptr);
// All groups of a new object, in the order main, address, channels (contacts and units), additional.
int addAllTypeAttrs(DbSession &db, int objgr, const QString &tskid, const QString &typeId, const QDateTime &now,
                    const TTimePatterns &times);

// One row of an attribute list: the live attributes of a group joined with their types.
struct TListRow {
    QString attrid, value, typeName, execPath;
    int icon = 0, valType = 0, format = 0;
};
bool listRows(DbSession &db, int objgr, const QString &tskid, int attrgroup, std::vector<TListRow> *rows);

// Single-row writes; each sets the stamp and answers whether the statement succeeded.
bool setValue(DbSession &db, int objgr, int attrgroup, const QString &tskid, const QString &attrid,
              const QString &value, const QString &stamp);
bool setType(DbSession &db, int objgr, int attrgroup, const QString &tskid, const QString &attrid,
             const QString &typeId, const QString &stamp);
bool softDelete(DbSession &db, int objgr, int attrgroup, const QString &tskid, const QString &attrid,
                const QString &stamp);
// Exchanges the sort orders of two rows of the group.
bool swapOrder(DbSession &db, int objgr, int attrgroup, const QString &tskid, const QString &attrid1,
               const QString &attrid2, const QString &stamp);
// The stored value and type of a row (empty when missing).
QString storedValue(DbSession &db, int objgr, int attrgroup, const QString &tskid, const QString &attrid);
QString storedType(DbSession &db, int objgr, int attrgroup, const QString &tskid, const QString &attrid);
// The items of an open list's editor: its own items, then each value of the type in use in the object group
// that neither they nor an earlier value hold whatever the letter case (empty ones aside), all sorted as
// QString compares without letter case.
QStringList openListItems(DbSession &db, int objgr, const QString &typeId, const QStringList &ownItems);
// Sorts the texts as QString::compare without letter case orders them, as std::sort with that comparison would.
void sortWithoutCase(QStringList &texts);

} // namespace AttrStore
