#pragma once
// Opening a client connection: embedded server when host is empty, otherwise a network server on port 3306 (or
// the port set, or the one my2.cnf names).
#include <QString>

struct st_mysql;
typedef struct st_mysql MYSQL;

namespace ClientConnect {

// The option file handed to the library for network connections: the program folder's "my2.cnf".
QString optionFilePath();

// Runs on the database thread. Answers an open handle or null (the handle closed again).
// Every connection speaks utf8mb4 and pins sql_mode: strict for every table, with backslash escapes.
MYSQL *open(const QString &host, const QString &user, const QString &password);

// As open(), on the calling thread (which has called mysql_thread_init), to the given port of a network
// server: for work that runs off the window's thread and may wait for a host that does not answer.
MYSQL *openHere(const QString &host, const QString &user, const QString &password, unsigned port = 3306);

// A connection opened by openHere on the calling thread, closed with the object; for work on a thread of its own.
class HereConnection {
public:
    HereConnection() = default;
    HereConnection(const QString &host, const QString &user, const QString &password, unsigned port = 3306)
    {
        open(host, user, password, port);
    }
    ~HereConnection() { close(); }
    HereConnection(const HereConnection &) = delete;
    HereConnection &operator=(const HereConnection &) = delete;
    bool open(const QString &host, const QString &user, const QString &password, unsigned port = 3306);
    void close();
    bool selectDb(const QString &name);
    // The number of the last failed call's error, 0 after a success.
    unsigned lastErrno() const;
    MYSQL *handle() const { return m_h; }
    explicit operator bool() const { return m_h != nullptr; }

private:
    MYSQL *m_h = nullptr;
};

// mysql_thread_init and mysql_thread_end around a thread's own use of the library.
struct ThreadScope {
    ThreadScope();
    ~ThreadScope();
    ThreadScope(const ThreadScope &) = delete;
    ThreadScope &operator=(const ThreadScope &) = delete;
};

// The connection's id on its server (for a KILL from another connection), asked on the database thread; 0 when
// it cannot be read.
unsigned long serverId(MYSQL *h);

// The port of network connections made by open(): unless set (or set to 0), the port that the option file
// my2.cnf names in its client section, else 3306.
unsigned defaultPort();
void setDefaultPort(unsigned port);

// The port a network connection was opened on (the option file's when none was given); 0 for the embedded server.
unsigned portOf(MYSQL *h);

// Whether the last open() handed the option file to the library (for tests).
bool lastUsedOptionFile();

// A network connection attempt gives up after this many seconds (the library waits for the system's TCP
// timeout otherwise, minutes for a host that does not answer).
constexpr unsigned kConnectTimeoutSeconds = 5;
// The options open() sets on a handle made by mysql_init before it connects.
void setOptions(MYSQL *h, const QString &host);

} // namespace ClientConnect
