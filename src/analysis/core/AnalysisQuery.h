#pragma once
// The statement of an analysis group: a filter-set line's condition with the analysis macros expanded into
// the select of the group's objects, run on the analysis view's own connection.
#include "Tmysqlqueryunit.h"

#include <QDate>
#include <QString>
#include <map>
#include <tuple>
#include <memory>

class TMySQLDB;

// The columns of the group select, by position.
enum TAnalysisColumn : int {
    acTFID, acTskID, acTskPath, acTskTFPath, acTypeID, acTypeName, acTypeIcon, acPriorityID, acPriorityName,
    acPriorityIcon, acStatusID, acStatusName, acStatusIcon, acName, acComment, acResultID, acResultName,
    acResultIcon, acResult, acNextActionID, acNextActionName, acNextActionIcon, acNextAction, acPDateB, acPTimeB,
    acFDateB, acFTimeB, acPDateE, acPTimeE, acFDateE, acFTimeE, acPDuration, acFDuration, acPCost, acFCost,
    acProtected, acHasChildren, acExpanded, acLastModified, acDeleted, acLevel, acTFName, acTFTypeIcon,
    acPDurUnits, acPDurUnitsMul, acFDurUnits, acFDurUnitsMul, acColumnCount
};

// A group statement: the select, or why none runs.
struct TAnalysisStatement {
    QString sql;   // empty: no statement
    bool none = false; // the condition "-": the header alone, no statement
    QString fault;     // the condition cannot be pasted (or a statement it needs failed): the group fails
    QString refusedWord; // the word of the condition that the condition fence refused
    int notesCut = 0;    // a pattern over the notes looked at their first characters only: how many
};

// The steps of an analysis by their names. The analysis window gives its own, each a thin call of the core
// function of the same name; without them the core calls its own functions.
class TAnalysisSteps {
public:
    virtual ~TAnalysisSteps() = default;
    virtual void LoadUserFolderPathFilter(int objgr) = 0;
    virtual QString MakeTskIDInList(int objgr, const QString &table, const QString &condition) = 0;
    virtual QString BuildAnalysisSQL(int objgr, const QString &expression, const QString &orderBy) = 0;
    virtual void AddGroupHeader(const QString &title, int icon) = 0;
    virtual void AddGroupTasks(int keepEmpty, int objgr, const QString &orderBy, const QString &expression, int tree,
                               int subtree) = 0;
};

class TAnalysisQuery {
public:
    TAnalysisQuery();
    ~TAnalysisQuery();
    TAnalysisQuery(const TAnalysisQuery &) = delete;
    TAnalysisQuery &operator=(const TAnalysisQuery &) = delete;

    // The steps the analysis calls; null: the core functions below.
    TAnalysisSteps *Steps = nullptr;

    // The analysis view's own connection; null or unconnected: no statement runs and every group fails.
    std::unique_ptr<TMySQLDB> AnalysisDB;
    // Opens AnalysisDB anew on the database (an empty host is the embedded server); false when it did not connect.
    bool Connect(const QString &host, const QString &user, const QString &password, const QString &database);
    void Close();
    bool Connected() const;

    // The task statuses the status macros stand for (the built-in statuses of the tasks group).
    QString ExecutionStatusID, DoneStatusID, RemittedStatusID, CancelledStatusID, AutoBeginStatusID, HandBeginStatusID;
    void SetStatusIDs();

    // What the macros read: the analysis date, today (when not set, the clock's date at each expansion), the
    // main window's current folder path and user.
    QDate AnalysisDate;
    QDate Today;
    QString CurrentTFPath;
    int CurrentGRID = 0;
    int CurrentUID = 0;

    // The folder condition of the current user, "concat(ttsk.tfid) IN (...)" over the ids of the folders he may
    // see (FolderTree::userTaskFolders); UserFolderPathFailed when its statement failed.
    QString UserFolderPathFilter;
    bool UserFolderPathFailed = false;
    void LoadUserFolderPathFilter(int objgr);
    // At the start of each run: the folder conditions are read again (through Steps when set).
    void BeginRun();
    // The folders of a group that the current user may see, as every view of objects is limited to them:
    // "(concat(ttsk.tfid) IN (...))", "tsktfpath=''" for none; read once per group and run (false when the
    // read failed).
    bool FolderRights(int objgr, QString &condition);
    std::map<std::tuple<int, int, int>, QString> FolderRightsRead; // by group, user group and user

    // The id condition of the objects that table's rows of group objgr meeting condition name: a sub-select.
    static QString MakeTskIDInList(int objgr, const QString &table, const QString &condition);

    // The condition with every macro expanded, "and " in front (empty for an empty condition); fault tells why
    // it cannot be pasted.
    QString ExpandCondition(int objgr, const QString &expression, QString *fault = nullptr, QString *refusedWord = nullptr);
    // The macros of the analysis conditions, alltext included.
    static const QStringList &Macros();
    TAnalysisStatement Statement(int objgr, const QString &expression, const QString &orderBy);
    // The group select; empty for "-" and for a condition that cannot be pasted. The statement with why none
    // runs is kept in LastStatement.
    QString BuildAnalysisSQL(int objgr, const QString &expression, const QString &orderBy);
    TAnalysisStatement LastStatement;
    // The characters of the notes the last expanded condition looked at, where it could not search them whole.
    int LastNotesCut = 0;

    // Runs a select on AnalysisDB: the rows (NULLs kept) or false with the server's error.
    // The statement carries the time limit; stopped tells whether the limit stopped it.
    bool Select(const QString &sql, TMySQLResult &result, QString *error = nullptr, bool *stopped = nullptr);
};
