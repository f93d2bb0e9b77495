#include "ClientConnect.h"

#include "DbThread.h"
#include "LinkWatch.h"
#include "ProgramDir.h"

#include <cstdlib>
#include <mysql.h>

namespace {
bool g_lastUsedOptionFile = false;
// 0: the port the option file names, else the library's default (3306).
unsigned g_port = 0;
} // namespace

namespace ClientConnect {

QString optionFilePath()
{
    return ProgramDir::file(QStringLiteral("my2.cnf"));
}

bool lastUsedOptionFile() { return g_lastUsedOptionFile; }

unsigned defaultPort() { return g_port; }
void setDefaultPort(unsigned port) { g_port = port; }

unsigned portOf(MYSQL *h) { return h ? h->port : 0; }

void setOptions(MYSQL *h, const QString &host)
{
    if (!host.isEmpty()) {
        mysql_options(h, MYSQL_OPT_USE_REMOTE_CONNECTION, nullptr);
        const QByteArray cnf = optionFilePath().toLocal8Bit();
        mysql_options(h, MYSQL_READ_DEFAULT_FILE, cnf.constData());
        // After the option file, so that a file cannot lift the bound.
        const unsigned timeout = kConnectTimeoutSeconds;
        mysql_options(h, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    } else {
        mysql_options(h, MYSQL_OPT_USE_EMBEDDED_CONNECTION, nullptr);
    }
    mysql_options(h, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // Strict for every table: a value too long for its column (or not of its type) is refused by the server,
    // never stored cut; backslash escapes stay on (no NO_BACKSLASH_ESCAPES).
    mysql_options(h, MYSQL_INIT_COMMAND, "SET SESSION sql_mode='STRICT_ALL_TABLES'");
}

MYSQL *openHere(const QString &host, const QString &user, const QString &password, unsigned port)
{
    MYSQL *h = mysql_init(nullptr);
    if (!h)
        return nullptr;
    const QByteArray hostB = host.toUtf8();
    const QByteArray userB = user.toUtf8();
    const QByteArray pwdB = password.toUtf8();
    g_lastUsedOptionFile = !host.isEmpty();
    setOptions(h, host);
    if (!mysql_real_connect(h, host.isEmpty() ? nullptr : hostB.constData(), userB.constData(), pwdB.constData(),
                            nullptr, port, nullptr, 0)) {
        mysql_close(h);
        return nullptr;
    }
    // An option file may name another character set; the program's texts are utf8mb4.
    mysql_set_character_set(h, "utf8mb4");
    // The port the library took (the option file's when none was given), for the link watch's own connections.
    LinkWatch::remember(h, host, user, password, port ? port : h->port);
    if (!host.isEmpty())
        LinkWatch::keepAlive(h);
    return h;
}

MYSQL *open(const QString &host, const QString &user, const QString &password)
{
    MYSQL *h = nullptr;
    DbThread::call([&] { h = openHere(host, user, password, g_port); });
    return h;
}

unsigned long serverId(MYSQL *h)
{
    unsigned long id = 0;
    DbThread::call([&] {
        if (mysql_query(h, "select connection_id()") == 0) {
            if (MYSQL_RES *r = mysql_store_result(h)) {
                if (MYSQL_ROW row = mysql_fetch_row(r))
                    id = row[0] ? std::strtoul(row[0], nullptr, 10) : 0;
                mysql_free_result(r);
            }
        }
    });
    return id;
}

bool HereConnection::open(const QString &host, const QString &user, const QString &password, unsigned port)
{
    close();
    m_h = openHere(host, user, password, port);
    return m_h != nullptr;
}

void HereConnection::close()
{
    if (m_h)
        mysql_close(m_h);
    m_h = nullptr;
}

bool HereConnection::selectDb(const QString &name)
{
    return m_h && mysql_select_db(m_h, name.toUtf8().constData()) == 0;
}

unsigned HereConnection::lastErrno() const { return m_h ? mysql_errno(m_h) : 0; }

ThreadScope::ThreadScope() { mysql_thread_init(); }
ThreadScope::~ThreadScope() { mysql_thread_end(); }

} // namespace ClientConnect
