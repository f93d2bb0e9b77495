#pragma once
// Record ids of one import kept apart: ids made in one quick run repeat once the running counter passes its
// last four digits within one hundredth of a second.
#include <QSet>
#include <QString>

namespace ImportIds {

// The id, or when it is taken already the next one above it that is free (its first sixteen digits, the time
// to the hundredth, counted up); the result is added to taken. An id that is not all digits is kept as it is.
QString unique(const QString &id, QSet<QString> &taken);

} // namespace ImportIds
