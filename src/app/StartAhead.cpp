#include "StartAhead.h"

#include "DateText.h"
#include "DbSession.h"
#include "DbThread.h"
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
    // The same reading of the same file as the start-up sequence's, for the two values needed here.
    TUserSettings s;
    UserIni::setDefaults(s, ProgramDir::path(), TDateTime::today());
    QStringList lines;
    const QString ini = ProgramDir::file(UserIni::fileName());
    if (QFileInfo::exists(ini) && Win1251::readLines(ini, lines))
        UserIni::parse(lines, s, [](const QString &) {});
    if (!QFileInfo(ProgramDir::file(LangFile::fileName(s.SystemLangID))).isFile())
        return;
    if (!EmbeddedServer::beginStart(ProgramDir::path(), s.DBCharset))
        return;
    // The password check of the remembered login begins on the database thread right after the server's start,
    // over a connection of its own, while the window is built: only on the program's own database that exists
    // already, and not after an unclean stop (the tables are checked before anything reads them).
    const QString login = s.DefaultUserName, signature = s.DefaultUserSignature;
    if (s.ProgramFirstStart == 1 || !s.HostName.isEmpty() || login.isEmpty() || signature.isEmpty() ||
        !EmbeddedServer::lastStopWasClean() || !QFileInfo(ProgramDir::file(QStringLiteral("data/") + s.DBName)).isDir())
        return;
    DbThread::post([login, signature, user = s.DBUser, pwd = s.DBPwd, name = s.DBName] {
        if (!EmbeddedServer::queuedStartSucceeded())
            return;
        const QString password = rememberedPassword(login, signature);
        if (password.isEmpty())
            return;
        DbSession db;
        db.DBUser = user;
        db.DBPwd = pwd;
        db.DBName = name;
        if (!db.Open())
            return;
        LoginCore::checkAhead(db, login, password);
        db.Close();
    });
}

} // namespace StartAhead
