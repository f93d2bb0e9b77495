/*
 * Makes one trial connection and sorts a failure into a cause that can be told to the user. check
 * connects on the database thread with the options and default port of ClientConnect, then selects
 * the database as a second step. The error number of whichever step failed goes through classify,
 * and the handle is closed on success and failure alike.
 */
#include "ConnectCause.h"

#include "ClientConnect.h"
#include "DbThread.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

namespace ConnectCause {

// Client library (CR_) and server (ER_) numbers do not overlap, so one switch takes both.
Cause classify(unsigned code)
{
    switch (code) {
    case 0: return Cause::None;
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case CR_UNKNOWN_HOST:
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED: return Cause::Unreachable;
    case ER_ACCESS_DENIED_ERROR:
    case ER_HOST_NOT_PRIVILEGED:
    case ER_ACCESS_DENIED_NO_PASSWORD_ERROR:
    case ER_ACCOUNT_HAS_BEEN_LOCKED:
    case ER_MUST_CHANGE_PASSWORD_LOGIN: return Cause::AccountRefused;
    case ER_BAD_DB_ERROR:
    case ER_DBACCESS_DENIED_ERROR:
    case ER_WRONG_DB_NAME: return Cause::NoDatabase;
    default: return Cause::Other;
    }
}

Result check(const QString &host, const QString &user, const QString &password, const QString &database)
{
    Result r;
    const QByteArray hostB = host.toUtf8(), userB = user.toUtf8(), pwdB = password.toUtf8(),
                     dbB = database.toUtf8();
    DbThread::call([&] {
        MYSQL *h = mysql_init(nullptr);
        if (!h) {
            r.cause = Cause::Other;
            r.text = QStringLiteral("out of memory");
            return;
        }
        ClientConnect::setOptions(h, host);
        // Must run before mysql_close, because the error number and text live in the handle.
        auto failed = [&] {
            r.code = mysql_errno(h);
            r.text = QString::fromUtf8(mysql_error(h));
            r.cause = classify(r.code);
            // None means success to the caller, so a failed step that left error number 0 is
            // reported as Other.
            if (r.cause == Cause::None)
                r.cause = Cause::Other;
        };
        if (!mysql_real_connect(h, host.isEmpty() ? nullptr : hostB.constData(), userB.constData(), pwdB.constData(),
                                nullptr, ClientConnect::defaultPort(), nullptr, 0))
            failed();
        else if (mysql_select_db(h, dbB.constData()) != 0)
            failed();
        mysql_close(h);
    });
    return r;
}

} // namespace ConnectCause
