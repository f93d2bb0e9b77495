#include "StartAhead.h"

#include "DateText.h"
#include "EmbeddedServer.h"
#include "LangFile.h"
#include "ProgramDir.h"
#include "UserIni.h"
#include "Win1251.h"

#include <QFileInfo>

namespace StartAhead {

void beginServer()
{
    // The same reading of the same file as the start-up sequence's, for the two values needed here.
    TUserSettings s;
    UserIni::setDefaults(s, ProgramDir::path(), TDateTime::today());
    QStringList lines;
    const QString ini = ProgramDir::file(UserIni::fileName());
    if (QFileInfo::exists(ini) && Win1251::readLines(ini, lines))
        UserIni::parse(lines, s, [](const QString &) {});
    if (!QFileInfo(ProgramDir::file(LangFile::fileName(s.SystemLangID))).isFile())
        return;
    EmbeddedServer::beginStart(ProgramDir::path(), s.DBCharset);
}

} // namespace StartAhead
