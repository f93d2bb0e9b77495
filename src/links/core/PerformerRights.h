#pragma once
// The rights an organisational unit linked as performer gives its members on the linking object.
#include "UserScope.h"

#include <QList>
#include <QString>

class DbSession;

namespace PerformerRights {

// The members of a unit: its live user links, else those of its nearest live ancestor unit in the same folder
// that has any. failed: a member query failed; then there are no members (the walk does not go on upward).
struct TMembers {
    QList<int> uids;
    bool failed = false;
};
TMembers unitMembers(DbSession &db, const QString &unitTfid, const QString &unitId);

// Grant: every member without a live row on the object gets one with all five rights (a removed row is revived).
// Revoke: every member's row on the object is marked removed, unless the member is also a member of another
// unit the object still links to as performer.
void update(DbSession &db, int grid, bool revoke, const QString &unitTfid, const QString &unitId, int objgr,
            const QString &tfid, const QString &tskid, const QString &stamp);

} // namespace PerformerRights
