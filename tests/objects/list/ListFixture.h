#pragma once
// A task database with a few folders, objects, organisational units and their links, for the list statement.
#include "DbSession.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace ListFixture {

// Folders of group 0.
inline const QString kRoot = QStringLiteral("20020714175428900002"); // 00001.00002.
inline const QString kA = QStringLiteral("20261201000000000001");    // 00001.00002.00001.  status 1
inline const QString kB = QStringLiteral("20261201000000000002");    // 00001.00002.00001.00001.  status 2
inline const QString kC = QStringLiteral("20261201000000000003");    // 00001.00002.00002.
inline const QString kF = QStringLiteral("20261201000000000004");    // 00001.00001.00001. (filter folder)
inline const QString kSearch = QStringLiteral("20010114175528901001");
inline const QString kPathA = QStringLiteral("00001.00002.00001.");
inline const QString kPathB = QStringLiteral("00001.00002.00001.00001.");
inline const QString kPathC = QStringLiteral("00001.00002.00002.");
inline const QString kFolderStatus2 = QStringLiteral("20051012134601770002");

// Built-in ids of group 0.
inline const QString kExec = QStringLiteral("20020707232105570001");
inline const QString kDone = QStringLiteral("20020707232106980002");
inline const QString kRemitted = QStringLiteral("20020707232107600003");
inline const QString kCancelled = QStringLiteral("20020707232107410004");
inline const QString kAutoBegin = QStringLiteral("19970525020707191997");
inline const QString kHandBegin = QStringLiteral("20040608231957330007");
inline const QString kTypeTask = QStringLiteral("20051101000200000001");
inline const QString kTypeProject = QStringLiteral("20020811140543850004"); // deleted in the fixture

// Objects: their ids are "2026120200000000000n".
QString tsk(int n);
// User 5 is bound to unit 1; unit 2 lies below unit 1; unit 3 is bound to user 5 by a deleted link; unit 4
// has no binding. Tasks 1 and 3 are linked to units 1 and 2, task 5 to unit 3.
constexpr int kUser = 5;

std::unique_ptr<DbSession> session();

} // namespace ListFixture
