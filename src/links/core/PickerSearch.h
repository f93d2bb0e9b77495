#pragma once
// The text search of a link picker: in the search-results folder its condition over the names, or over every
// text of the objects (comment, result, next action, attribute values, notes and alarm messages), narrowed by
// the search scope and, in every scope, limited to the folders the user holds rights on.
#include <QList>
#include <QString>
#include <functional>

class DbSession;

namespace PickerSearch {

// The condition on one column for the search text; empty for a blank, termless or malformed text.
using TWhere = std::function<QString(const QString &column)>;
// "tskid IN ('id',...,'-')" for the objects of a side table that meet a condition; empty when there are none.
using TIdList = std::function<QString(const QString &table, const QString &condition)>;

struct TInputs {
    int pobjgr = 0;
    QString activeSearchText; // empty: no search started yet
    QString searchText;       // the text taken when the search was started
    int searchType = 1;       // 1: every text of the objects; otherwise the names only
    int scope = 0;            // 1: the user's own objects, 2: his and his subordinates'; otherwise all
    QString permittedPathsSQL; // " or tsktfpath like '...%'" for each folder the user holds rights on
    int grid = 0, uid = 0;
};

struct TResult {
    QString condition;        // "(...)" with the scope appended; empty: no statement
    QString activeSearchText; // what the search in force becomes
    QString refusedWord;      // the word that took the search's words past what a row may cost (no statement)
    int soughtCap = 0;        // that cap
};

// The search's condition. where and idList answer for the picker's own search text and group.
TResult condition(DbSession &db, const TInputs &in, const TWhere &where, const TIdList &idList);

// The lookup of a side table's objects of the group: "select tskid from <table> where objgr=.. and <condition>".
QString idList(DbSession &db, const QString &table, int pobjgr, const QString &condition);

} // namespace PickerSearch
