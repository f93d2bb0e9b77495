#pragma once
// The disk under the embedded server's data folder. A full disk makes the server wait, without a word, until
// space is freed, and may leave it no room to undo: a long write checks the disk before it begins and is
// watched while it runs, and stops while a reserve is still free. A network server's disk cannot be seen from
// here: there the write's statements are watched for the server's wait for free space, and stopped in it.
#include <QString>
#include <memory>

struct st_mysql;
typedef struct st_mysql MYSQL;

namespace DiskSpace {

// The embedded server's data folder.
QString dataFolder();
// The bytes free for the program on the file system of the path; -1 when it cannot be read.
qint64 freeBytes(const QString &path);
// The space a long write leaves free (tests lower it).
qint64 reserve();
void setReserve(qint64 bytes);
// The disk of the data folder has less than the reserve free.
bool low();

// Watches the disk of the data folder for as long as it lives, while a long write runs on the connection of
// the embedded server and on those added: once the reserve is reached, the statement that runs then on each and
// every one after it are stopped (KILL QUERY from a connection of the watch's own). On a network server's
// connection it reads the state of the statements on the write's database instead (from a connection of its own
// to that server, as the write's account), and once one waits for the server's disk it stops the write's and
// every one there that waits, another member's included (see stoppedOnServer). Made after the write's lock;
// before the write is undone, undoing().
class TWatch {
public:
    // needed: what the write will take at least, free over the reserve before it begins.
    TWatch(MYSQL *connection, bool embedded, qint64 needed = 0);
    ~TWatch();
    TWatch(const TWatch &) = delete;
    TWatch &operator=(const TWatch &) = delete;
    // The disk was low at the start or became so: the write must stop and be undone.
    bool full() const;
    // Another connection of the same server that the write uses (by its connection id), stopped with it.
    void add(unsigned long connectionId);
    // The write is undone from here on. On a network server the watch stays, and stops only a statement that
    // waits for space (the undo's own included); the embedded watch ends, keeping full().
    void undoing();

    struct TState;

private:
    std::shared_ptr<TState> m_state;
};

// A watch that found the disk full lives: the write's statements not sent yet are not sent.
bool stopping();
// Set when a watch found the disk full; taken (and cleared) by the window that tells the user, or only read.
bool takeFull();
bool fullSeen();
// Where the last watch that fired found the disk full: the data folder, or the network server (its host).
bool fullOnServer();
QString fullPlace();
// The message line that tells it, with the place for its %1.
int fullLine();

// The named lock of a network server that a watch holds while it stops other members' statements on database.
QString tellLock(const QString &database);
// A statement on the network connection h just failed as stopped: true when the server said its disk is full
// (diskError) or a watch stopped it for the server's full disk (the lock of its database is held). Then the
// full disk is seen there, as a watch of this program would see it, and the writes this program watches on
// that database stop. Called on the connection's thread.
bool stoppedOnServer(MYSQL *h, const QString &database, bool diskError);
// The network servers' watches alive in this program.
int watching();

// The processlist state of a statement that waits for the server's disk to have space again.
inline constexpr char kWaitingForSpace[] = "Waiting for someone to free space";

} // namespace DiskSpace
