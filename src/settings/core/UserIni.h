#pragma once
// The user settings file vantrel.ini: every key, its value form and default, the reader and the writer.
#include "UserSettings.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace UserIni {

QString fileName();

// True for files whose credentials are stored scrambled.
bool scrambledCredentials(const QString &version);

// Gives every setting its default; the ticker position is left as the start-up set it.
void setDefaults(TUserSettings &s, const QString &programDir, TDateTime today);

// Reads the file's lines over s. A value that does not convert leaves the setting as it was and is
// reported through trace; the credentials read are unscrambled when the file's version says so. Dates are
// read in the form of the file's version wherever its line stands; a file without one may hold either form.
void parse(const QStringList &lines, TUserSettings &s, const std::function<void(const QString &)> &trace);

// The whole file, in its fixed order.
QStringList build(const TUserSettings &s);

// Writes the lines through a temporary file and a rename, readable by the owner only.
bool save(const QString &path, const QStringList &lines);

} // namespace UserIni
