#include "LinkWatch.h"

#include "ClientConnect.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <errmsg.h>
#include <map>
#include <mutex>
#include <mysql.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace LinkWatch {

namespace {
std::atomic<double> g_probeSeconds{10.0};
std::atomic<unsigned long> g_wakes{0};

struct TPlace {
    QByteArray host, user, password;
    unsigned port = 3306;
};

using Clock = std::chrono::steady_clock;

Clock::duration probeInterval()
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(probeSeconds()));
}

// A connection to the place with the session's own client options (the option file and what it sets, such as
// TLS), bounded by the connect time-out in every wait; 0 when it connected, else the library's error number.
unsigned connectAs(const TPlace &p)
{
    MYSQL *h = mysql_init(nullptr);
    if (!h)
        return CR_OUT_OF_MEMORY;
    ClientConnect::setOptions(h, QString::fromUtf8(p.host));
    // After the option file, so that the file cannot lift the bounds.
    const unsigned timeout = ClientConnect::kConnectTimeoutSeconds;
    mysql_options(h, MYSQL_OPT_READ_TIMEOUT, &timeout);
    mysql_options(h, MYSQL_OPT_WRITE_TIMEOUT, &timeout);
    const bool connected = mysql_real_connect(h, p.host.constData(), p.user.constData(), p.password.constData(),
                                              nullptr, p.port, nullptr, 0) != nullptr;
    const unsigned err = connected ? 0 : mysql_errno(h);
    mysql_close(h);
    return err;
}

// Whether the server answered a new connection: any answer of the server counts (a refused login, too many
// connections); only no connection at all, or no greeting within the connect time-out, does not.
bool answers(const TPlace &p)
{
    const unsigned err = connectAs(p);
    return err == 0 || !(err == CR_CONN_HOST_ERROR || err == CR_CONNECTION_ERROR || err == CR_SERVER_LOST ||
                         err == CR_SERVER_GONE_ERROR || err == CR_UNKNOWN_HOST || err == CR_SERVER_LOST_EXTENDED);
}
} // namespace

struct TRunning::TState {
    TPlace place;
    int socket = -1;
    Clock::time_point next;
    int unanswered = 0;
    bool done = false;
    bool cut = false;
};

namespace {

// One thread watches every running statement of a network handle. It lives to the end of the process and asks
// the servers on connections of its own. A statement that starts is woken for only when its first probe is due
// before the time the thread sleeps to: while network handles are open the thread looks at least once a probe
// interval, so the statements of a session never wake it.
struct TWatcher {
    std::mutex mutex;
    std::condition_variable wake;
    // The time the thread sleeps to (max: until woken; min: not asleep).
    Clock::time_point sleepsTo = Clock::time_point::min();
    std::vector<std::shared_ptr<TRunning::TState>> watched;
    std::map<MYSQL *, TPlace> places;

    static TWatcher &instance()
    {
        static TWatcher *w = [] {
            auto *made = new TWatcher;
            std::thread([made] { made->run(); }).detach();
            return made;
        }();
        return *w;
    }

    void run()
    {
        mysql_thread_init();
        std::unique_lock lock(mutex);
        while (true) {
            if (watched.empty()) {
                if (places.empty()) {
                    sleepsTo = Clock::time_point::max();
                    wake.wait(lock);
                } else {
                    sleepsTo = Clock::now() + probeInterval();
                    wake.wait_until(lock, sleepsTo);
                }
                sleepsTo = Clock::time_point::min();
                continue;
            }
            const std::shared_ptr<TRunning::TState> state = *std::min_element(
                watched.begin(), watched.end(), [](const auto &a, const auto &b) { return a->next < b->next; });
            sleepsTo = state->next;
            const std::cv_status slept = wake.wait_until(lock, state->next);
            sleepsTo = Clock::time_point::min();
            if (slept != std::cv_status::timeout)
                continue;
            if (std::find(watched.begin(), watched.end(), state) == watched.end() || Clock::now() < state->next)
                continue;
            const TPlace place = state->place;
            lock.unlock();
            const bool answered = answers(place);
            lock.lock();
            if (std::find(watched.begin(), watched.end(), state) == watched.end())
                continue;
            state->unanswered = answered ? 0 : state->unanswered + 1;
            state->next = Clock::now() + probeInterval();
            if (state->unanswered >= 2) {
                // The blocked read of the statement returns at once and the statement fails as lost.
                ::shutdown(state->socket, SHUT_RDWR);
                state->cut = true;
                watched.erase(std::find(watched.begin(), watched.end(), state));
            }
        }
    }
};

} // namespace

double probeSeconds() { return g_probeSeconds; }
void setProbeSeconds(double s) { g_probeSeconds = s; }
unsigned long wakes() { return g_wakes; }

unsigned probeConnect(const QString &host, const QString &user, const QString &password, unsigned port)
{
    return connectAs(TPlace{host.toUtf8(), user.toUtf8(), password.toUtf8(), port});
}

void remember(MYSQL *h, const QString &host, const QString &user, const QString &password, unsigned port)
{
    TWatcher &w = TWatcher::instance();
    std::lock_guard lock(w.mutex);
    if (host.isEmpty())
        w.places.erase(h);
    else
        w.places[h] = TPlace{host.toUtf8(), user.toUtf8(), password.toUtf8(), port};
}

void forget(MYSQL *h)
{
    TWatcher &w = TWatcher::instance();
    std::lock_guard lock(w.mutex);
    w.places.erase(h);
}

void keepAlive(MYSQL *h)
{
    const int fd = static_cast<int>(mysql_get_socket(h));
    if (fd < 0)
        return;
    const int on = 1, idle = 10, interval = 5, count = 3;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

TRunning::TRunning(MYSQL *h)
{
    if (!h)
        return;
    TWatcher &w = TWatcher::instance();
    std::lock_guard lock(w.mutex);
    const auto it = w.places.find(h);
    if (it == w.places.end())
        return;
    m_state = std::make_shared<TState>();
    m_state->place = it->second;
    m_state->socket = static_cast<int>(mysql_get_socket(h));
    m_state->next = Clock::now() + probeInterval();
    w.watched.push_back(m_state);
    if (m_state->next < w.sleepsTo) {
        ++g_wakes;
        w.wake.notify_one();
    }
}

TRunning::~TRunning()
{
    if (!m_state)
        return;
    TWatcher &w = TWatcher::instance();
    {
        std::lock_guard lock(w.mutex);
        const auto it = std::find(w.watched.begin(), w.watched.end(), m_state);
        if (it != w.watched.end())
            w.watched.erase(it);
    }
}

bool TRunning::cut() const { return m_state && m_state->cut; }

} // namespace LinkWatch
