#pragma once
// The report-template interpreter without a window: the report object, the linked-data loops and their
// records, the field tags of a line and the walk of a template's block tags. The window hands in what it
// shows (the captured current folder and object, captions, options, filters) and gets the output lines or
// the refusal to show.
#include "ReportRecords.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <QHash>
#include <QSet>
#include <functional>
#include <memory>
#include <vector>

#include "Tmysqlqueryunit.h"

class DbSession;

// What a report reads of the main window besides the current folder and object.
struct TReportEnv {
    int group = 0;                      // CurrentObjectGR
    int grid = 0;                       // CurrentGRID
    int uid = -1;                       // CurrentUID: linked objects of folders he may not view are left out
    QString imageBase;                  // the icon folder, ending in "/"
    QString cssFile;                    // DefaultReportCSSFile
    bool publish = false;               // the output goes to a published archive: [CSS_FILE] is the file name
    std::array<QString, 19> pageNames;  // captions of the card's tabs
    std::array<QString, 13> fieldNames; // captions of the card's field labels
    std::array<bool, 3> optionDown{};   // MenuGenerateReportOptions1..3
    QString workPeriodHint;             // the hint of ToolButtonTskWorkPeriod
    // The filter fragments of the five history tabs, by the linking object's group (0 tasks .. 4 mails).
    std::array<QString, 5> historyWhere;
    std::vector<QString> userNames;     // UserNames by uid
    QChar decimalSeparator = QLatin1Char('.');
    // The language texts by line number.
    std::function<QString(int line)> lang;
    // DateToDisplayText of a date.
    std::function<QString(const QDate &)> dateText;
    // FormatDuration(tfid, unit, toUnit, value); toUnit -1 keeps the unit.
    std::function<QString(const QString &tfid, int unit, int toUnit, double value)> formatDuration;
    // The ParentEffortUnit of the calendar held at the moment of the call.
    std::function<int()> parentEffortUnit;
    // BuildTskListSQL("", currentSubtreeOnly, useTypeCondition, typeCondition).
    std::function<QString(bool currentSubtreeOnly, bool useTypeCondition, const QString &typeCondition)> listSql;
    // The most steps one walk may take before it is refused (every template line visited is one step).
    long long stepBudget = 200000000;
};

// The current folder and object as the main window shows them when a report starts.
struct TReportCapture {
    QString tfName, tfComment, tfPath; // eTFName, eTFComment, CurrentTFPath
    int tfIcon = 0;                    // the image of the folder type chosen in cbeTFType
    QString tskID, tskPath, tskTFID, tskTFPath; // CurrentTskID, CurrentTskPath, CurrentTskTFID, CurrentTskTFPath
    int hasChildren = 0, expanded = 0;          // CurrentTskHasChildren, CurrentTskExpanded
    QString tskName;                            // eTskName
    QString typeID, typeName;                   // cbeTskType: the id, the caption and the image
    int typeIcon = 0;
    QString listFolderCell;                     // sub-item 1 of the selected list row
    int listFolderIcon = 0;                     // its image
    QString priorityName, statusName, resultName, nextActionName;
    int priorityIcon = 0, statusIcon = 0, resultIcon = 0, nextActionIcon = 0;
    QString resultText, nextActionText, comment;        // eTskResult, eTskNextaction, eTskComment
    QString pdbText, pdeText, fdbText, fdeText;         // sub-items 5..8
    QString pcostText, fcostText, pdurText, fdurText;   // sub-items 11..14
};

// The ancestors of an object: their names, and their outline numbers with their names, from the parent up.
struct TReportRootNames {
    QString names, outlines;
};

// The steps of a run by their names. The report window gives its own, each a thin call of the engine's core
// function of the same name; without them the engine calls its core directly.
class TReportSteps {
public:
    virtual ~TReportSteps() = default;
    virtual void CaptureCurrentValues(const TReportCapture &c) = 0;
    virtual void LoadObjectRow(TMySQLQuery &q) = 0;
    virtual TReportRootNames MakeRootNames(int objgr, const QString &tfid, const QString &path) = 0;
    virtual void LoadTskNotesText() = 0;
    virtual void LoadTskAttrList() = 0;
    virtual void LoadLoopRow(TMySQLQuery &q) = 0;
    virtual void LoadSubObjectAttrList(int objgr, const QString &tskid) = 0;
    virtual QString SubstituteFieldTags(const QString &line) = 0;
};

// A refused report: the message box to show.
struct TReportRefusal {
    int line = -1;   // the language line of the text; -1 for the type-check text
    QString text, caption;
};

class TReportEngine {
public:
    explicit TReportEngine(DbSession &db);
    ~TReportEngine();
    TReportEngine(const TReportEngine &) = delete;
    TReportEngine &operator=(const TReportEngine &) = delete;

    TReportEnv Env;
    // The steps the run calls; null: the core functions below.
    TReportSteps *Steps = nullptr;

    // Expands a template (its lines without line ends) for the captured current object: the whole-text
    // substitutions, the filter lines, the capture, the type check and the walk. False with the refusal set
    // when the report is refused; the output lines are then empty.
    bool Expand(const QStringList &templateLines, const TReportCapture &capture, QStringList &output,
                TReportRefusal &refusal);
    // Steps the last walk took and statements the report ran.
    long long LastSteps() const { return m_steps; }
    long long Statements() const { return m_statements; }

    // ---- the report object ----
    void CaptureCurrentValues(const TReportCapture &c);
    // Loads the next shown row of the objects loop's query; ObjLoopRowLoaded tells whether it did.
    void LoadObjectRow(TMySQLQuery &q);
    using TRootNames = TReportRootNames;
    TRootNames MakeRootNames(int objgr, const QString &tfid, const QString &path);
    void LoadTskNotesText();
    void LoadTskAttrList();

    QString RepTFName, RepTFComment, RepTFOutline;
    int RepTFIcon = 0;
    QString RepTskOutline, RepTskName, RepTskRootNames, RepTskRootOutlines;
    int RepTskLevel = 1;
    QString RepTskShift1, RepTskShift2, RepTskShift4, RepTskShift8;
    QString RepTskID;
    int RepTskTypeIcon = 0;
    QString RepTskTypeName;
    int RepTskExpandedIcon = kIconNoChildren;
    QString RepTskTFOutline, RepTskTFName;
    int RepTskTFIcon = 0;
    QString RepTskPath;
    int RepTskPriorityIcon = 0;
    QString RepTskPriorityName;
    int RepTskStatusIcon = 0;
    QString RepTskStatusName;
    QString RepTskPDBText, RepTskPDEText, RepTskFDBText, RepTskFDEText;
    int RepTskResultIcon = 0;
    QString RepTskResultName, RepTskResultText;
    int RepTskNextActionIcon = 0;
    QString RepTskNextActionName, RepTskNextActionText;
    QString RepTskPCostText, RepTskFCostText, RepTskPDurationText, RepTskFDurationText;
    QString RepTskComment, RepTskTFID, RepTskTFPath;
    TRepAttrList RepTskAttrList;
    QString RepTskNotesText;
    TRepSumList RepAttrSumList;

    QString ObjLoopLastPath, ObjLoopLastTFID;
    bool ObjLoopRowLoaded = false, ObjLoopSkipping = false;

    // ---- the linked-data loops ----
    int RepLoopKind = rlNone;
    // Loads the current row of the linked-data query into the record of RepLoopKind and moves the query on.
    void LoadLoopRow(TMySQLQuery &q);
    void LoadSubObjectAttrList(int objgr, const QString &tskid);
    // Empties the record of a kind: texts empty, icons 686 (of an attribute record only its icon, type and value).
    void ResetLoopRecord(int kind);
    // The rights condition of the linked-object loops.
    QString viewed() const;
    // The count and row statements of a kind for the report object.
    QString CountStatement(int kind) const;
    QString RowStatement(int kind) const;

    std::array<TRepLinkedRow, 5> RepLinkedRows;  // by kind 0..4: performers, contacts, objects, tasks, mails
    TRepLinkedRow &RepPerformerRow = RepLinkedRows[0];
    TRepLinkedRow &RepContactRow = RepLinkedRows[1];
    TRepLinkedRow &RepObjectRow = RepLinkedRows[2];
    TRepLinkedRow &RepTaskRow = RepLinkedRows[3];
    TRepLinkedRow &RepMailRow = RepLinkedRows[4];
    std::array<TRepAttrRow, 4> RepAttrRows;      // by kind 5..8: main, additional, contact, address
    std::array<TRepHistoryRow, 5> RepHistoryRows; // by kind 9..13: tasks, contacts, objects, performers, mails
    TRepHistoryRow &RepTaskHistoryRow = RepHistoryRows[0];
    TRepAlarmRow RepAlarmRow;
    QString RepUserName;
    int RepAttrLevel = 1, RepAttrValueKind = -1;
    TRepAttrList RepSubObjectAttrList;

    // ---- the field tags ----
    QString SubstituteFieldTags(const QString &line) const;

    // ---- helpers shared by the loaders (public for the tests) ----
    // "-" or the short date, then ", " and "hh:nn" when a time is set; an unreadable date gives "-", an
    // unreadable time adds nothing.
    QString DateTimeText(const QByteArray &date, bool dateNull, const QByteArray &time, bool timeNull) const;
    // The alarm's date and time: a missing date counts as the first day of the date scale, a missing time as
    // midnight; an unreadable date gives "-".
    QString AlarmEventText(const QByteArray &date, bool dateNull, const QByteArray &time, bool timeNull) const;
    // The user name of a uid; empty outside the table.
    QString UserName(int uid) const;

private:
    // What the rows of an open loop need besides their own columns, read for all its rows when it opens:
    // the ancestors' names, the notes and the attribute lists, by id.
    struct TLoopRead {
        bool active = false;
        int objgr = 0;
        QSet<QString> nameKeys;          // tfid "\n" path of every ancestor asked for
        QHash<QString, QString> names;   // of those found
        QSet<QString> ids;               // the rows' ids
        QHash<QString, QString> notes;   // stored notes of those that have them
        QHash<QString, std::vector<QStringList>> attrs[2]; // rows of the main [0] and additional [1] group
        void clear() { *this = TLoopRead(); }
    };
    // The field of a column of q's current row; the column is looked up once per result.
    TMySQLQuery::TMySQLField &column(TMySQLQuery &q, const char *name);
    class TCoreSteps;
    TReportSteps &step();
    // Reads for every row of q (ids in idColumn; ancestors of tfid/path when pathColumn is given).
    void readLoopRows(const TMySQLQuery &q, TLoopRead &read, int objgr, const char *idColumn,
                      const char *tfidColumn, const char *pathColumn, bool notes);
    bool walk(const QStringList &lines, QStringList &output, TReportRefusal &refusal);
    void refuse(TReportRefusal &r, int line) const;
    void loadAttrGroup(const QString &tskid, int objgr, bool main, TRepAttrList &list, bool sums);
    QString shifts(int level, int factor) const;
    bool selectRows(const QString &sql, std::vector<QStringList> &rows);
    QString queryString(const QString &sql);
    int queryInt(const QString &sql);

    DbSession &m_db;
    std::unique_ptr<TCoreSteps> m_core;
    TLoopRead m_objectsRead, m_linkedRead;
    QStringList m_columnsOf;                // the column names the cache below holds
    QHash<const char *, int> m_columnAt;    // by the name's literal
    bool m_useType = false;
    QString m_typeCondition;
    long long m_steps = 0;
    long long m_statements = 0;
    mutable QString m_tagLine, m_tagKey; // the buffers SubstituteFieldTags builds a line and looks a tag up in
};
