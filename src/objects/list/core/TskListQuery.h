#pragma once
// The one SELECT of the object list of a folder under every filter in force, in its plain and its
// changed-since form. Building it runs only small auxiliary selects (performer links, the unit walk, the
// id lists of the text searches), through the services the caller hands in.
#include "UserScope.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

class DbSession;

namespace TskListQuery {

// Folder kinds by the first twelve characters of the folder path.
inline const QString kTopPath = QStringLiteral("00001.");
inline const QString kFilterRoot = QStringLiteral("00001.00001.");
inline const QString kFolderRoot = QStringLiteral("00001.00002.");
inline const QString kSearchResults = QStringLiteral("00001.00003.");

// Everything of the window the statement depends on, read at the moment of the build.
struct TInputs {
    TUserScope scope;              // TFormMain::CurrentScope: the group, the current user and his user group
    QString tfid, tfpath;          // CurrentTFID, CurrentTFPath
    QDate today;                   // the local clock

    int workPeriod = 5;            // TWorkPeriod
    QDate periodBegin, periodEnd;  // the custom period (an unset bound is 1899-12-30)
    std::array<int, 7> showStatus{1, 1, 1, 1, 1, 1, 1};
    QString statusExecution, statusDone, statusRemitted, statusCancelled, statusAutoBegin, statusHandBegin;

    bool typeFilterOn = false;     // the type filter button enabled and its first entry not ticked
    QStringList typeIds;           // the ids of the ticked entries, in menu order

    int showSubfolders = 1;
    bool folderStatusFilterOn = false; // the first entry of the folder-status pop-up not ticked
    QStringList folderStatusIds;
    QString tskTFPath, tskPath;    // CurrentTskTFPath, CurrentTskPath

    bool performerCurUser = false, performerSubusers = false;

    bool folderFilterPressed = false; // ToolButtonTFApplyFilter
    QString folderFilter;             // the text of eTFFilter
    QString folderName;               // for the message when the filter fails
    bool searchInFolder = false;      // dxBarButtonSearchSwichAllFolder enabled and pressed
    QString searchText, activeSearchText;
    int textSearchType = 1;
    bool stdFilterOn = false;         // the combo enabled with an entry above 0 chosen
    QString stdFilterCondition;
    QString stdFilterName;
    int universalSearchMode = 0;
    QString universalSearchExpr;
    int quickSearchScope = 0;
    QString userTaskFolders;       // the user's folders as FolderTree::userTaskFolders reads them at the build
};

// What the build asks of the database and of the text search.
struct TServices {
    // The first column of every row, quoted, comma-separated; empty for no row or a failure.
    std::function<QString(const QString &sql)> quotedList;
    // The text search condition on a column for the search text; empty when none.
    std::function<QString(const QString &column)> searchWhere;
    // An id list "tskid IN (...,'-')" of the objects of the group with a matching side-table row; empty for none.
    std::function<QString(const QString &table, const QString &condition)> idList;
    // The rows of the unit walk: tskid, tskpath, grid, uid, uldeleted (a missing link: empty grid and uid);
    // false when the select failed.
    std::function<bool(std::vector<QStringList> &rows)> unitRows;
};

// Where an applied expression came from, so the user can be told which one failed.
enum class TSource { None, FolderFilter, StdFilter, UniversalSearch, QuickSearch };

struct TBuild {
    QString sql;                   // empty: nothing to list
    QString activeSearchText;      // ActiveSearchText after the build
    TSource source = TSource::None;    // the last expression applied
    QString sourceName;                // its folder or standard filter
    QString refused;                   // why an expression or type condition was refused (nothing is listed)
    QString refusedWord;               // the word of an expression that the condition fence refused
    bool namesInCode = false;          // sql is the lean form (leanHead): the catalog names are not joined
    bool stopped = false;              // the time limit ended a statement of the build (sql is then empty)
    int soughtCap = 0;                 // the quick search's words outgrew this cap of what a row costs (refusedWord
                                       // the word that did; nothing is listed)
};

struct TArgs {
    QString changedSince;
    bool currentSubtreeOnly = false;
    bool useTypeCondition = false;
    QString typeCondition;
    // The lean form where it lists the same rows: no expression and no folder-status filter, which may name
    // the joined tables' columns. The caller then resolves the catalog and folder names of the rows itself.
    bool namesInCode = false;
};

TBuild build(const TInputs &in, const TArgs &args, const TServices &services);

// The select list with FROM and the fixed joins up to W, and the tail after it.
QString selectHead(int group);
QString statementTail();
// The lean form: the tasks' own columns that the list reads, the ids of the joined names among them; its tail.
QString leanHead(int group);
QString leanTail();

// The bounds of the work period of in.workPeriod on in.today; false for none (mode 5 or another value).
bool periodBounds(const TInputs &in, QDate &b, QDate &e);

// The clause pieces.
QString workPeriodClause(const TInputs &in);
QString statusClause(const TInputs &in);
QString typeClause(const QStringList &ids);
// A type condition from a caller: " and (tsktypeid='<20 digits>' or ...)"; false for anything else.
bool isTypeCondition(const QString &condition);
// "tskid IN (" + list + ",'-')", or "tskid IN ('-')" for an empty list.
QString idIn(const QString &quotedList);

// The unit walk: the ids of the units of the user and of every unit below them, quoted, comma-separated.
QString unitWalk(const std::vector<QStringList> &rows, int grid, int uid);
// The select of the walk.
QString unitWalkStatement();
// The performer selects.
QString currentUserStatement(int group, int grid, int uid);
QString subusersStatement(int group, const QString &unitList);

// The services over a session on the main connection: every failure counts as no rows. searchWhere is left
// to the caller (it reports syntax faults).
TServices sessionServices(DbSession &db, int group);
// The first column of every row of sql, quoted and comma-separated; empty for no row or a failure.
QString queryQuotedList(DbSession &db, const QString &sql);

} // namespace TskListQuery
