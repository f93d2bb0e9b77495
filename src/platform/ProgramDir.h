#pragma once
// The program folder: the executable's folder, ending in "/". Tests point it at a temporary folder.
#include <QString>

namespace ProgramDir {

QString path();
// A file or folder beside the program: path() + relative.
QString file(const QString &relative);
void setOverride(const QString &folder);

} // namespace ProgramDir
