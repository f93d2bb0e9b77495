#pragma once
// The one box of the start-up that lists what its repairs finished or undid, and the box of a repair that runs
// later in the session (an import's, the alarm pass's), told when it runs.
#include "RepairNotice.h"

#include <QList>
#include <QString>
#include <functional>

namespace RepairBox {

constexpr int kCaption = 1926;
constexpr int kSessionCaption = 1854;

// The box's text: its head (the start's, or the session's), then one line per entry in the order given; empty
// without entries. lang gives a language line by its number. A detail that is a stored path is shown as its
// number ("00002.00010." as 2.10).
QString text(const QList<RepairNotice::Entry> &entries, const std::function<QString(int)> &lang, bool atStart = true);

} // namespace RepairBox
