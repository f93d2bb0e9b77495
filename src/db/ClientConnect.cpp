#include "ClientConnect.h"

#include "DbThread.h"
#include "LinkWatch.h"
#include "ProgramDir.h"

#include <QFile>
#include <cstdlib>
#include <mysql.h>

namespace {
bool g_lastUsedOptionFile = false;
// 0: the port the option file names, else the library's default (3306).
unsigned g_port = 0;

// The TLS settings of the option file's [client] group. The client library reads the file at the connect but
// leaves its ssl-* keys unused for a network connection (measured: a server that demands TLS refuses it), so they
// are handed to it as options here.
struct TTls {
    QByteArray key, cert, ca, capath, cipher;
    bool verify = false;
    bool any() const { return !key.isEmpty() || !cert.isEmpty() || !ca.isEmpty() || !capath.isEmpty() || !cipher.isEmpty(); }
};

TTls optionFileTls(const QString &path)
{
    TTls t;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return t;
    bool inClient = false;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            inClient = line == "[client]";
            continue;
        }
        if (!inClient)
            continue;
        const qsizetype eq = line.indexOf('=');
        QByteArray name = (eq < 0 ? line : line.left(eq)).trimmed().toLower().replace('_', '-');
        QByteArray value = eq < 0 ? QByteArray() : line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        if (name.startsWith("loose-"))
            name = name.mid(6);
        if (name == "ssl-key")
            t.key = value;
        else if (name == "ssl-cert")
            t.cert = value;
        else if (name == "ssl-ca")
            t.ca = value;
        else if (name == "ssl-capath")
            t.capath = value;
        else if (name == "ssl-cipher")
            t.cipher = value;
        else if (name == "ssl-verify-server-cert")
            t.verify = value.isEmpty() || value == "1" || value.toLower() == "on" || value.toLower() == "true";
    }
    return t;
}

const char *orNull(const QByteArray &b) { return b.isEmpty() ? nullptr : b.constData(); }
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
        const TTls tls = optionFileTls(optionFilePath());
        if (tls.any())
            mysql_ssl_set(h, orNull(tls.key), orNull(tls.cert), orNull(tls.ca), orNull(tls.capath), orNull(tls.cipher));
        if (tls.verify) {
            const my_bool on = 1;
            mysql_options(h, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
        }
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
