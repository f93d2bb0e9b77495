#include "StartAhead.h"

#include "DateText.h"
#include "EmbeddedServer.h"
#include "LangFile.h"
#include "LoginAhead.h"
#include "LoginCore.h"
#include "LoginRows.h"
#include "NewDatabase.h"
#include "ProgramDir.h"
#include "StartTimes.h"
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
    // On the embedded server the program database is made from the package (when missing) right after the
    // server's start, as the start-up sequence would (the database of a first start or that of the settings);
    // the sequence takes the outcome when its values are the same.
    const bool firstStart = s.ProgramFirstStart == 1;
    const bool embedded = firstStart || s.HostName.isEmpty();
    const QString dbName = firstStart ? QStringLiteral("vantrelpe") : s.DBName;
    // The remembered login's password check begins on the database thread, while the window is still being
    // built: on a database that is there before the database is ensured, on one made now after it. The login
    // takes its answer when the rows are the same. A first start's wizard finds that database on the embedded
    // server with no account.
    // It begins even before the server's start from the rows that are known already: a new database's from the
    // package, an existing one's from the copy the last login kept beside the tables.
    std::function<void()> checkLogin;
    if (embedded)
        if (const QString password = rememberedPassword(s.DefaultUserName, s.DefaultUserSignature); !password.isEmpty()) {
            const std::optional<std::vector<LoginRows::Row>> known =
                firstStart ? LoginRows::fromPackage(ProgramDir::path(), s.DefaultUserName)
                           : LoginRows::readCache(LoginRows::cacheFile(ProgramDir::path()), dbName, s.DefaultUserName);
            if (known)
                LoginCore::checkAheadBefore(*known, s.DefaultUserName, password);
            checkLogin = [db = dbName, user = firstStart ? QString() : s.DBUser, pwd = firstStart ? QString() : s.DBPwd,
                          login = s.DefaultUserName, password] {
                LoginCore::checkAheadEarly(db, user, pwd, login, password);
            };
        }
    std::function<void()> ahead;
    if (embedded)
        ahead = [db = dbName, user = s.DBUser, pwd = s.DBPwd, folder = ProgramDir::path(), then = std::move(checkLogin)] {
            if (then)
                then();
            const NewDatabase::Outcome made = NewDatabase::ensureAhead(db, user, pwd, folder);
            StartTimes::mark("program database ensured after the server's start");
            if (then && (made == NewDatabase::Outcome::Created || made == NewDatabase::Outcome::Remade))
                then();
        };
    EmbeddedServer::beginStart(ProgramDir::path(), s.DBCharset, std::move(ahead));
}

} // namespace StartAhead
