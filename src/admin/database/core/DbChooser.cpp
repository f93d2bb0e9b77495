/*
 * Turns server-list lines into Server values and back, and finds the databases named "vantrel..."
 * on a server. listDatabases and probeServer open a connection for a single call on the calling
 * thread, while ServerLink keeps one open on its own thread and feeds it queued jobs. Both listing
 * paths end in listOn, which selects each candidate database in turn and reads its identity from
 * task_properties. ServerLink and its thread share one State, whose mutex guards the queue and the
 * end flag.
 */
#include "DbChooser.h"

#include "ClientConnect.h"
#include "DbSession.h"
#include "QuietQuery.h"
#include "RowRead.h"
#include "SchemaUpgrade.h"
#include "SqlText.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace DbChooser {

unsigned Server::portNumber() const
{
    bool ok = false;
    const unsigned p = port.trimmed().toUInt(&ok);
    // "70000" parses but is out of range, so it gives 3306 just as "abc" or an empty field does; "
    // 3307 " is trimmed and gives 3307.
    return ok && p >= 1 && p <= 65535 ? p : 3306;
}

Server parseLine(const QString &line)
{
    Server s;
    const QStringList f = line.split(u'|');
    s.name = f.value(0);
    s.host = f.value(1);
    s.port = f.size() > 2 ? f[2] : QString();
    s.login = f.value(3);
    // Bars inside the password are put back: "n|h|3306|root|a|b" gives the password "a|b". Shorter
    // lines leave the fields they lack empty.
    s.password = f.size() > 4 ? f.mid(4).join(u'|') : QString();
    return s;
}

QString lineText(const Server &s)
{
    // The password must stay last, since parseLine can restore a '|' in that field only.
    return s.name + u'|' + s.host + u'|' + s.port + u'|' + s.login + u'|' + s.password;
}

namespace {

using ClientConnect::HereConnection;

// The rows of a statement on a connection of this thread; false when it fails.
bool rows(HereConnection &h, const char *statement, std::vector<QStringList> &out)
{
    out.clear();
    return RowRead::each(h.handle(), statement, [&](const RowRead::Row &row) {
        QStringList r;
        for (unsigned i = 0; i < row.columns; ++i)
            r << row.text(i);
        out.push_back(r);
        return true;
    });
}

QString first(HereConnection &h, const char *statement, int column = 0)
{
    std::vector<QStringList> r;
    return rows(h, statement, r) && !r.empty() ? r.front().value(column) : QString();
}

ServerIdentity identityHere(HereConnection &h)
{
    std::vector<QStringList> r;
    ServerIdentity id;
    if (rows(h, "select @@hostname, @@port, @@datadir", r) && !r.empty()) {
        id.hostname = r.front().value(0);
        id.port = r.front().value(1);
        id.datadir = r.front().value(2);
    }
    return id;
}

} // namespace

ServerIdentity identityOf(DbSession &db)
{
    std::vector<QStringList> r;
    ServerIdentity id;
    // Must read the same three values in the same order as identityHere, because listOn compares
    // the two results field by field.
    if (QuietQuery::select(db.DBConnection, QStringLiteral("select @@hostname, @@port, @@datadir"), &r) && !r.empty()) {
        id.hostname = r.front().value(0);
        id.port = r.front().value(1);
        id.datadir = r.front().value(2);
    }
    return id;
}

namespace {

// The listing over an open connection of this thread.
Listing listOn(HereConnection &h, const ServerIdentity &current, const QString &currentDb, const std::atomic<bool> *cancel)
{
    Listing out;
    auto cancelled = [cancel] { return cancel && cancel->load(); };
    if (!h)
        return out;
    out.server = identityHere(h);
    QStringList names;
    if (!RowRead::column(h.handle(), "show databases", names) || names.empty()) {
        out.status = Listing::BadConnection;
        return out;
    }
    // Two identities that could not be read are both empty and would compare equal; valid() keeps
    // that from hiding a database.
    const bool currentServer = out.server.valid() && out.server == current;
    for (const QString &name : std::as_const(names)) {
        if (cancelled()) {
            // The databases found so far stay in the result.
            out.status = Listing::Cancelled;
            return out;
        }
        if (!name.startsWith(QLatin1String("vantrel")) || (currentServer && name == currentDb))
            continue;
        if (!SqlText::isIdentifier(name))
            continue;
        // The task_properties queries below name no database, so they read whichever one is
        // selected here.
        if (!h.selectDb(name))
            continue;
        Database d;
        d.name = name;
        std::vector<QStringList> idRows;
        // A query that succeeds without a row still lists the database, with empty uid and title;
        // caption() then falls back to the name.
        if (rows(h, "select s2,s3 from task_properties where objgr=1000 and objid=0", idRows) && !idRows.empty()) {
            d.uid = idRows.front().value(0);
            d.title = idRows.front().value(1);
        } else if (h.lastErrno() != 0) {
            continue; // not a database the program can open
        }
        const QString version = first(h, "select s1 from task_properties where objgr=1000 and objid=1");
        d.version = SchemaUpgrade::versionOf(version);
        d.token = first(h, "select s1 from task_properties where objgr=1000 and objid=2");
        out.databases.append(d);
    }
    out.status = Listing::Ok;
    return out;
}

} // namespace

Listing listDatabases(const Server &server, const ServerIdentity &current, const QString &currentDb,
                      const std::atomic<bool> *cancel)
{
    ClientConnect::ThreadScope thread;
    HereConnection h(server.host, server.login, server.password, server.portNumber());
    if (!h)
        return Listing();
    return listOn(h, current, currentDb, cancel);
}

struct ServerLink::State {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::function<void(HereConnection &)>> jobs;
    bool gone = false;

    Done post(std::function<void(HereConnection &)> job)
    {
        // Set only after the job returns, so the caller may read the job's output once it sees
        // true, and not before.
        auto done = std::make_shared<std::atomic<bool>>(false);
        {
            std::lock_guard<std::mutex> l(mutex);
            jobs.push_back([job = std::move(job), done](HereConnection &h) {
                job(h);
                *done = true;
            });
        }
        cv.notify_all();
        return done;
    }
    void run()
    {
        ClientConnect::ThreadScope thread;
        HereConnection h;
        for (;;) {
            std::function<void(HereConnection &)> job;
            {
                std::unique_lock<std::mutex> l(mutex);
                cv.wait(l, [this] { return gone || !jobs.empty(); });
                // Waking with an empty queue means gone is set; jobs queued earlier have all run
                // by then.
                if (jobs.empty())
                    break;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // Runs without the mutex, so post() and the destructor do not block while a host is
            // slow to answer.
            job(h);
        }
        h.close();
    }
};

ServerLink::ServerLink() : d(std::make_shared<State>())
{
    // The detached thread holds its own reference to State, which therefore outlives the link if a
    // job is still running.
    std::thread([state = d] { state->run(); }).detach();
}

ServerLink::~ServerLink()
{
    {
        // Setting the flag under the mutex keeps the thread from missing the wake-up between its
        // check and its wait.
        std::lock_guard<std::mutex> l(d->mutex);
        d->gone = true;
    }
    d->cv.notify_all();
}

ServerLink::Done ServerLink::connect(const Server &server, std::shared_ptr<bool> connected)
{
    // Everything is captured by value, as the job may run after the caller has stopped waiting.
    return d->post([server, connected](HereConnection &h) {
        *connected = h.open(server.host, server.login, server.password, server.portNumber());
    });
}

ServerLink::Done ServerLink::list(const ServerIdentity &current, const QString &currentDb,
                                  std::shared_ptr<Listing> out, std::shared_ptr<std::atomic<bool>> cancel)
{
    return d->post([current, currentDb, out, cancel](HereConnection &h) { *out = listOn(h, current, currentDb, cancel.get()); });
}

ServerLink::Done ServerLink::close()
{
    // Queued like the others, so it waits for earlier jobs and interrupts none.
    return d->post([](HereConnection &h) { h.close(); });
}

int probeServer(const Server &server)
{
    ClientConnect::ThreadScope thread;
    HereConnection h(server.host, server.login, server.password, server.portNumber());
    if (!h)
        return -1;
    QStringList names;
    int answer = 0;
    if (RowRead::column(h.handle(), "show databases", names))
        for (const QString &name : std::as_const(names)) {
            // qMax keeps a 2 already found: "vantrel1" followed by "test" still answers 2.
            answer = qMax(answer, 1);
            if (name.startsWith(QLatin1String("vantrel")))
                answer = 2;
        }
    return answer;
}

} // namespace DbChooser
