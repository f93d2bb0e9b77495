#pragma once
// The object a date shift acts on, by its id: its place and the user's right on it read as the card's writes read
// them, under the shift's lock.
#include "CardRow.h"
#include "DateShift.h"

class DbSession;

namespace CardRow {

// at, when given, holds what the read under the lock found (Failed until it ran).
DateShift::Chosen shiftChoice(DbSession &db, const TUserScope &scope, int objgr, const QString &tfid,
                              const QString &tskid, int right, TWrite *at = nullptr);

} // namespace CardRow
