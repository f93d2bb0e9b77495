#pragma once
// Copies of the settings files: the user settings, the administrator record and the quick folders.
#include <QString>
#include <QStringList>

namespace SettingsBackup {

// The files, in the order they are copied.
const QStringList &fileNames();

// Copies each file that exists in the source folder into the target folder, replacing a file there
// through a temporary file and a rename. Nothing is copied between two spellings of one folder.
// Answers the names of the files that exist but could not be copied.
QStringList copyFiles(const QString &fromFolder, const QString &toFolder);

} // namespace SettingsBackup
