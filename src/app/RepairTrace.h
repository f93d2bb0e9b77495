#pragma once
// The trace lines of the start-up repairs: written where a repair runs, and where the start-up takes a run of
// them made ahead. Empty when there is nothing to say.
#include <QString>

namespace RepairTrace {

inline QString parkedFolders(int n)
{
    return n > 0 ? QStringLiteral("Folder moves and deletions repaired: ") + QString::number(n) : QString();
}
inline QString parkedObjects(int n)
{
    return n > 0 ? QStringLiteral("Object renumberings repaired: ") + QString::number(n) : QString();
}
inline QString operations(int n)
{
    return n > 0 ? QStringLiteral("Object operations repaired: ") + QString::number(n) : QString();
}
inline QString projectStart(int n) { return n < 0 ? QStringLiteral("Project start could not be repaired") : QString(); }

} // namespace RepairTrace
