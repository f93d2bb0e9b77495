#pragma once
// A task folder of ten tasks with notes, attributes of every group, links to objects of every group, tasks and a
// contact linking back, alarms and users, and an engine set up over it as the main window would set it up.
#include "DbSession.h"
#include "ReportEngine.h"

#include <QString>
#include <memory>

namespace ReportFixture {

inline const QString kFolder = QStringLiteral("20261215000000000101"); // 00001.00002.00001.
inline const QString kFolderPath = QStringLiteral("00001.00002.00001.");
// Ids of the folders of the linked groups.
QString folderOf(int group);
// Task n (1..10) of the folder, and the linked objects of the other groups.
QString task(int n);
inline const QString kUnit = QStringLiteral("20261215000000003001");
inline const QString kContact = QStringLiteral("20261215000000001001");
inline const QString kObject = QStringLiteral("20261215000000002001");
inline const QString kMail = QStringLiteral("20261215000000004001");
// A catalog row id of group g, type group tg, number n.
QString typeId(int g, int tg, int n);

// Tasks: 1 "00001." expanded parent; 2 "00001.00001." collapsed parent; 3 below 2 (hidden in the loop);
// 4 "00001.00002."; 5..10 "00002." .. "00007.". Their names, dates and values are in the fixture's source.
std::unique_ptr<DbSession> session();

// The language texts of the table, English or Russian.
const QStringList &langLines(bool russian);

// An engine over the session: the tasks module, icons under "/img/", dates as dd.MM.yyyy, durations as
// "<value> <unit> to <shown unit>", the user names
// "Admin", "Ann & Bob", and the list statement of the fixture's folder.
std::unique_ptr<TReportEngine> engine(DbSession &db, bool russian = false);

// The capture of task 1 as the main window shows it.
TReportCapture captureTask1();

} // namespace ReportFixture
