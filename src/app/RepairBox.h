#pragma once
// The one box of the start-up that lists what its repairs finished or undid.
#include "RepairNotice.h"

#include <QList>
#include <QString>
#include <functional>

namespace RepairBox {

constexpr int kCaption = 1926;

// The box's text: its head, then one line per entry in the order given; empty without entries. lang gives a
// language line by its number. A detail that is a stored path is shown as its number ("00002.00010." as 2.10).
QString text(const QList<RepairNotice::Entry> &entries, const std::function<QString(int)> &lang);

} // namespace RepairBox
