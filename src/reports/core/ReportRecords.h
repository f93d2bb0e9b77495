#pragma once
// The records a report keeps for its tags: the rows of the linked-data loops, the attribute lists of the
// report object and of a linked object, and the report-wide attribute sums. Values are kept as read; they
// are escaped for HTML only when a tag writes them.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

// The kind of the active linked-data loop.
enum TReportLoopKind : int {
    rlNone = -1,
    rlPerformers = 0,
    rlContacts = 1,
    rlObjects = 2,
    rlTasks = 3,
    rlMails = 4,
    rlAttributesMain = 5,
    rlAttributesAdd = 6,
    rlAttributesCnt = 7,
    rlAttributesAdr = 8,
    rlTaskHistory = 9,
    rlContactHistory = 10,
    rlObjectHistory = 11,
    rlPerformerHistory = 12,
    rlMailHistory = 13,
    rlAlarms = 14,
    rlUsers = 15,
};
constexpr int kReportLoopKinds = 16;

// The icon of an empty row and of an object without children; 684 and 685 mark expanded and collapsed parents.
constexpr int kIconNoChildren = 686;
constexpr int kIconExpanded = 684;
constexpr int kIconCollapsed = 685;

struct TRepLinkedRow {
    QString Name, Outline, FolderName, FolderOutline;
    int Icon = kIconNoChildren;
    QString TypeName;
};

struct TRepAttrRow {
    int Icon = kIconNoChildren;
    QString TypeName, Value;
    int Level = 1;
    QString Shift1, Shift2, Shift4, Shift8;
};

struct TRepHistoryRow {
    QString Outline, Name, TypeName;
    int TypeIcon = kIconNoChildren;
    QString FolderOutline, FolderName;
    int FolderIcon = kIconNoChildren;
    QString FolderTypeName, StatusName;
    int StatusIcon = kIconNoChildren;
    QString PDBText, PDEText, FDBText, FDEText;
};

struct TRepAlarmRow {
    QString Message;
    int Icon = kIconNoChildren;
    QString EventText;
    int EventIcon = kIconNoChildren;
    QString ActionText;
    int ActionIcon = kIconNoChildren;
    QString StatusText;
    int StatusIcon = kIconNoChildren;
    QString UserName;
    int UserIcon = kIconNoChildren;
};

// One attribute type of an object's attribute list: its name, level (2 for a name beginning " - "), its icon
// as stored and its values in their order.
struct TRepAttrRecord {
    QString TypeName;
    int Level = 1;
    QString IconText;
    QStringList Values;
};

// The attribute list of one object: the main group's types first, then the additional group's, each by type
// id; a name finds its record without a scan.
class TRepAttrList {
public:
    void clear();
    bool isEmpty() const { return m_records.empty(); }
    const std::vector<TRepAttrRecord> &records() const { return m_records; }
    // The record of a type name; null when the object has no attribute of that type.
    const TRepAttrRecord *find(const QString &typeName) const;
    // Adds a row of a group's statement (rows by type id): a new record when the type id differs from the
    // previous row of the same group (newGroup starts a group afresh), else one more value.
    void add(const QString &typeId, const QString &typeName, const QString &iconText, const QString &value,
             bool newGroup);

private:
    std::vector<TRepAttrRecord> m_records;
    QHash<QString, int> m_byName; // the first record of a name
    QString m_lastTypeId;
    bool m_haveLast = false;
};

// The attribute sums of one report: each attribute (object id and attribute id) counts once, its value rounded
// to two decimals as the list writes it; the total of a type name is kept as the values come.
class TRepSumList {
public:
    void clear();
    // False when the key was already counted (nothing changes).
    bool add(const QString &key, const QString &typeName, double value);
    double total(const QString &typeName) const { return m_totals.value(typeName, 0.0); }
    int size() const { return int(m_keys.size()); }

private:
    QSet<QString> m_keys;
    QHash<QString, double> m_totals;
};
