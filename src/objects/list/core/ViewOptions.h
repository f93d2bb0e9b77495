#pragma once
// The user's view options of an object group (task_settings, one row per group and settings key): the row a
// user without one gets from the group's defaults (task_settings_default), and the options the main window
// reads and writes as the user works.
#include "UserScope.h"

#include <QDate>
#include <QString>
#include <array>

class DbSession;

namespace ViewOptions {

// Gives the scope's user a row of the group, copied from the group's defaults, when he has none yet.
void ensureUserRow(DbSession &db, const TUserScope &s);

// The last folder and whether the folder's and the object's property panes are open; a missing value of a
// pane reads as open. found is false without a row.
struct PaneOptions {
    bool found = false;
    QString lastFolder;
    bool folderProperties = true;
    bool objectProperties = true;
};
PaneOptions readPanes(DbSession &db, const TUserScope &s);

bool setLastFolder(DbSession &db, const TUserScope &s, const QString &tfid);
bool setFolderPropertiesShown(DbSession &db, const TUserScope &s, bool shown);
bool setObjectPropertiesShown(DbSession &db, const TUserScope &s, bool shown);

// The whole row as the module switch reads it, and the one-column writes of the list's toggles.
struct TKey {
    int objgr = 0;
    QString grid = QStringLiteral("0000");
    QString userid = QStringLiteral("0000");
};

// The status and work-period filter of one history tab.
struct THistory {
    std::array<int, 5> status{};
    int mode = 0;
    QDate begin, end; // null: not set
};

struct TRow {
    QString lastFolder;
    int showSubfolders = 0;
    std::array<int, 7> showStatus{};
    int workPeriod = 0;
    QDate periodBegin, periodEnd; // null: not set
    int tfShowProperties = 0, tskShowProperties = 0;
    std::array<QString, 10> defaultTypes;
    std::array<THistory, 5> history; // tasks, contacts, objects, org units, communications
};

// The column prefixes of the five history families.
struct THistoryColumns {
    const char *status; // + 0..4
    const char *mode;
    const char *begin, *end;
};
extern const THistoryColumns kHistoryColumns[5];

// The user's row of the group; false when it has none (or the select failed).
bool read(DbSession &db, const TKey &key, TRow &row);
// Makes the user's row of the group from task_settings_default when it has none; true when a row exists after.
bool ensure(DbSession &db, const TKey &key);

// "update task_settings set <column>=<value> where objgr=.. and grid='..' and userid='..'"; column is one
// of the program's names (checked), value an integer, a date ('yyyy-mm-dd') or a text.
QString updateSql(const TKey &key, const QString &column, int value);
QString updateSql(const TKey &key, const QString &column, const QDate &value);
QString updateTextSql(const TKey &key, const QString &column, const QString &value);

// A stored date: NULL, "0000-00-00" or an unreadable text give a null date.
QDate dateOf(const QByteArray &text, bool isNull);

} // namespace ViewOptions
