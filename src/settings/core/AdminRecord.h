#pragma once
// The administrator settings record vantrel.adm: a fixed little-endian binary record of 509 bytes.
// Older forms hold 498 bytes (no quick-search and roll-up fields) or 504 bytes (no roll-up flags).
#include "AdminSettings.h"

#include <QByteArray>
#include <QString>

namespace AdminRecord {

constexpr int kSize = 509;
constexpr int kSizeNoQuickSearch = 498;
constexpr int kSizeNoRollUp = 504;

QString fileName();

// The start values, set before the file is read.
void setStartValues(TAdminSettings &a);
// Reads a record of any length over the start values: the bytes it has, up to 509, are taken.
void decode(const QByteArray &bytes, TAdminSettings &a);
QByteArray encode(const TAdminSettings &a);
// CardTabAllowed and the flags forced off whatever the file says.
void applyFixedMasks(TAdminSettings &a);

// Start values, the file, the fixed masks. False (error says why) when the file cannot be read.
bool load(const QString &path, TAdminSettings &a, QString *error = nullptr);
// Writes the current form through a temporary file and a rename; bytes of a longer file after the
// record stay in place. False (error says why) when it cannot be written.
bool save(const QString &path, const TAdminSettings &a, QString *error = nullptr);

} // namespace AdminRecord
