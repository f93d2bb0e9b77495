#pragma once
// The statement of a link picker's object list: the objects of the target group in the selected folder (or in
// it and its sub-folders) under the period, status, type and performer filters; in the search-results folder
// the objects of every folder that the search condition finds, under the same period, status and type filters.
#include <QDate>
#include <QString>
#include <QStringList>

class DbSession;

namespace PickerListQuery {

struct TFilter {
    int pobjgr = 0;
    QString selTFID, selTFPath;   // the selected folder; empty id: none
    int workPeriod = 5;           // TWorkPeriod: 0 custom .. 4 current year, 5 none
    QDate periodBegin, periodEnd; // the custom period
    QStringList statusIds;        // the checked statuses; empty: all
    QStringList typeIds;          // the checked types; empty: all
    int foldersFilter = 1;        // 1: the sub-folders too
    bool performerUserOnly = false, performerUserAndSubusers = false;
    QString searchCondition;      // the search's condition in the search-results folder; empty: no search
    int grid = 0, uid = 0;        // the current user
    QDate today;
};

// The first and last day of a period kind relative to today; false for none (5) and unknown kinds.
bool periodBounds(int kind, const QDate &begin, const QDate &end, const QDate &today, QDate &first, QDate &last);
// " and (...)" over the plan dates for the period, empty for none.
QString periodCondition(int kind, const QDate &begin, const QDate &end, const QDate &today);
// " and (column='id' or ...)" for the checked ids; empty for none.
QString idCondition(const QString &column, const QStringList &ids);
// " and tskid IN ('id',...,'-')" for the ids (the dash matches no object).
QString idListCondition(const QStringList &ids);

// The units linked to the user and every unit below one of them in the same folder, each id once; the user's
// units are those he has a live user link to (a unit without any link belongs to nobody). ok false: the read
// failed (then there are none).
QStringList subordinateUnits(DbSession &db, int grid, int uid, bool *ok = nullptr);
// The objects of group pobjgr linked as performers to the user's own units, or to the units of the walk.
QStringList userObjects(DbSession &db, int pobjgr, int grid, int uid);
QStringList subordinateObjects(DbSession &db, int pobjgr, int grid, int uid);
// The objects of group pobjgr linked as performers to one of the units.
QStringList objectsOfUnits(DbSession &db, int pobjgr, const QStringList &units);

// The whole statement, or empty when nothing is listed: no folder, the group's top folder, the folder above the
// filter folders, or the search-results folder without a search condition.
QString statement(DbSession &db, const TFilter &f);

} // namespace PickerListQuery
