#pragma once
// The server list vantrel.dsl and the listing of the program's databases on a server, for the database
// chooser. The listing runs on the calling thread with connections of its own, so that a window can run it
// on a worker thread and stay responsive while a host does not answer.
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

class DbSession;

namespace DbChooser {


// One line of the server list: "name|host|port|login|password"; the password is the whole rest of the line.
struct Server {
    QString name, host, port = QStringLiteral("3306"), login, password;
    // The port to connect to: the port field, 3306 when it is not a number in 1..65535.
    unsigned portNumber() const;
};
Server parseLine(const QString &line);
QString lineText(const Server &s);

// What makes a server the same server whatever its address was written as.
struct ServerIdentity {
    QString hostname, port, datadir;
    bool valid() const { return !datadir.isEmpty(); }
    bool operator==(const ServerIdentity &o) const
    {
        return hostname == o.hostname && port == o.port && datadir == o.datadir;
    }
};
// The identity of the server of an open session; invalid when it cannot be read.
ServerIdentity identityOf(DbSession &db);

// A database of the program found on a server.
struct Database {
    QString name, uid, title, version, token;
    QString caption() const { return title.isEmpty() ? name : title; }
};

struct Listing {
    enum Status { Unreachable, BadConnection, Ok, Cancelled };
    Status status = Unreachable;
    ServerIdentity server;
    QList<Database> databases;
};

// The databases whose names begin with "vantrel" (case-sensitive) on the server, each with its identity read
// from its own tables; a database that cannot be opened is left out, and so is currentDb when the server is
// current (the same identity). cancel, when set, stops the listing between two databases.
Listing listDatabases(const Server &server, const ServerIdentity &current, const QString &currentDb,
                      const std::atomic<bool> *cancel = nullptr);

// The chooser's connection to one server, without a database, on a thread of its own: its calls run there
// in turn, each answering through a flag the caller watches, so that the caller can stop waiting for a host
// that does not answer. The thread closes the connection and ends once the link is gone and the calls queued
// before are over.
class ServerLink {
public:
    ServerLink();
    ~ServerLink();
    ServerLink(const ServerLink &) = delete;
    ServerLink &operator=(const ServerLink &) = delete;

    using Done = std::shared_ptr<std::atomic<bool>>;
    // Connects to the server; connected tells whether it answered.
    Done connect(const Server &server, std::shared_ptr<bool> connected);
    // The listing of listDatabases over the connection (Unreachable when there is none).
    Done list(const ServerIdentity &current, const QString &currentDb, std::shared_ptr<Listing> out,
              std::shared_ptr<std::atomic<bool>> cancel);
    Done close();

private:
    struct State;
    std::shared_ptr<State> d;
};

// The add-server test: -1 no connection, 0 nothing usable, 1 databases but none of the program's, 2 at
// least one database whose name begins with "vantrel". Runs on the calling thread.
int probeServer(const Server &server);

} // namespace DbChooser
