#include "StartAhead.h"

#include "DateText.h"
#include "EmbeddedServer.h"
#include "LangFile.h"
#include "LoginAhead.h"
#include "LoginCore.h"
#include "ProgramDir.h"
#include "UserIni.h"
#include "Win1251.h"

#include <QFileInfo>

namespace StartAhead {

void beginServer()
{
    // The same reading of the same file as the start-up sequence's, for the values needed here.
    TUserSettings s;
    UserIni::setDefaults(s, ProgramDir::path(), TDateTime::today());
    QStringList lines;
    const QString ini = ProgramDir::file(UserIni::fileName());
    if (QFileInfo::exists(ini) && Win1251::readLines(ini, lines))
        UserIni::parse(lines, s, [](const QString &) {});
    if (!QFileInfo(ProgramDir::file(LangFile::fileName(s.SystemLangID))).isFile())
        return;
    // The remembered login's password check begins right after the server's start, on the database thread,
    // while the window is still being built; the login takes its answer when the rows are the same.
    std::function<void()> checkLogin;
    if (s.HostName.isEmpty() && s.ProgramFirstStart != 1)
        if (const QString password = rememberedPassword(s.DefaultUserName, s.DefaultUserSignature); !password.isEmpty())
            checkLogin = [db = s.DBName, user = s.DBUser, pwd = s.DBPwd, login = s.DefaultUserName, password] {
                LoginCore::checkAheadEarly(db, user, pwd, login, password);
            };
    EmbeddedServer::beginStart(ProgramDir::path(), s.DBCharset, std::move(checkLogin));
}

} // namespace StartAhead
