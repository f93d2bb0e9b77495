#pragma once
// The pipe load of the database transfer: one LOAD DATA from a pipe in an embedded server's file folder.
// Inside the database transfer only: not for other callers.
#include "DbTransfer.h"
#include "DbTransferStaging.h"

#include "ClientConnect.h"
#include "DbThread.h"
#include "NewDatabase.h"
#include "SqlText.h"
#include "StartTimes.h"
#include "TableCheck.h"
#include "ZipArchive.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DbTransfer::detail {

// The rows of one table sent to an embedded server by one LOAD DATA that reads a pipe in the server's file
// folder, written here as they are read, the rows never written to a file. The staging copy holds a row before
// the load (see loadMember), so that the engine logs each row.
class PipeLoad {
public:
    // The file folder of an embedded target; empty for a network server or when statements may read no file.
    static QString folderOf(PrivateConnection &c)
    {
        if (!c.params().host.isEmpty())
            return QString();
        bool ok = false;
        const QString folder = c.queryString(QStringLiteral("SELECT @@secure_file_priv"), &ok);
        if (!ok || folder.isEmpty() || !QFileInfo(folder).isDir())
            return QString();
        // One process opens the data folder: a pipe of another process was left by a run that did not stop.
        QDir dir(folder);
        const QString own = QStringLiteral("load-") + QString::number(qint64(::getpid())) + u'-';
        for (const QFileInfo &f : dir.entryInfoList({QStringLiteral("load-*.pipe")}, QDir::System | QDir::Hidden))
            if (!f.fileName().startsWith(own) && !f.isFile() && !f.isDir() && !f.isSymLink())
                QFile::remove(f.filePath());
        return dir.absolutePath() + u'/';
    }

    PipeLoad() : m_state(std::make_shared<State>()) {}
    ~PipeLoad() { end(); }
    PipeLoad(const PipeLoad &) = delete;
    PipeLoad &operator=(const PipeLoad &) = delete;

    // Makes the pipe and starts the statement, which waits for it on the database thread.
    bool start(PrivateConnection &c, const QString &folder, const QString &table, const QStringList &cols)
    {
        static std::atomic<int> serial{0};
        m_path = folder + QStringLiteral("load-") + QString::number(qint64(::getpid())) + u'-' +
                 QString::number(++serial) + QStringLiteral(".pipe");
        const QByteArray path = QFile::encodeName(m_path);
        ::unlink(path.constData());
        if (::mkfifo(path.constData(), 0600) != 0) {
            m_error = QStringLiteral("cannot make ") + m_path;
            return false;
        }
        QStringList names;
        for (const QString &col : cols)
            names << ident(col);
        QByteArray sql = (QStringLiteral("LOAD DATA INFILE ") + SqlText::quoted(m_path) + QStringLiteral(" INTO TABLE ") +
                          ident(stageName(table)) +
                          QStringLiteral(" CHARACTER SET utf8mb4 FIELDS TERMINATED BY '\\t' ENCLOSED BY '' ESCAPED BY "
                                         "'\\\\' LINES TERMINATED BY '\\n' STARTING BY '' (") +
                          names.join(u',') + u')')
                             .toUtf8();
        if (!c.isOpen()) {
            m_error = QStringLiteral("no connection");
            return false;
        }
        m_c = &c;
        m_running = true;
        c.post([conn = &c, state = m_state, sql = std::move(sql)] {
            state->ok = conn->execHere(sql, &state->error);
            state->done = true;
        });
        // The pipe opens once the statement reads it; a statement refused before that never does.
        for (;;) {
            m_fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (m_fd >= 0)
                break;
            if (errno != ENXIO || m_state->done) {
                wait();
                m_error = m_state->error.isEmpty() ? QStringLiteral("the server did not read ") + m_path : m_state->error;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        m_opened = true;
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
        m_buffer.reserve(kPipeBytes + (1 << 16));
        return true;
    }
    // One row of the column list as a line: fields by tabs, NULL as \N, a whole number as its value.
    bool add(const DbArchive::RowValues &row)
    {
        const char *data = row.bytes.constData();
        for (size_t i = 0; i < row.cells.size(); ++i) {
            const DbArchive::RowValues::Cell &c = row.cells[i];
            if (i)
                m_buffer.append('\t');
            if (c.null)
                m_buffer.append("\\N", 2);
            else if (c.whole)
                m_buffer.append(QByteArray::number(c.value));
            else
                appendField(data + c.offset, c.length);
        }
        m_buffer.append('\n');
        return m_buffer.size() < kPipeBytes || send();
    }
    // Every row written, the pipe closed, the statement's end awaited; false with the server's text.
    bool finish()
    {
        const bool sent = send();
        wait();
        if (m_error.isEmpty() && !(sent && m_state->ok))
            m_error = m_state->error.isEmpty() ? QStringLiteral("the rows did not reach the server") : m_state->error;
        return sent && m_state->ok;
    }
    // Ends a load that is not finished: the statement gets the rows written so far, which are never swapped in.
    void end()
    {
        wait();
        if (!m_path.isEmpty())
            ::unlink(QFile::encodeName(m_path).constData());
        m_path.clear();
    }
    QString error() const { return m_error; }

private:
    struct State {
        std::atomic<bool> done{false};
        bool ok = false;
        QString error;
    };
    static constexpr qsizetype kPipeBytes = 1 << 20;

    void appendField(const char *p, qsizetype n)
    {
        const char *run = p, *end = p + n;
        for (; p < end; ++p) {
            char esc;
            switch (*p) {
            case '\\': esc = '\\'; break;
            case '\t': esc = 't'; break;
            case '\n': esc = 'n'; break;
            case '\0': esc = '0'; break;
            default: continue;
            }
            m_buffer.append(run, p - run);
            m_buffer.append('\\');
            m_buffer.append(esc);
            run = p + 1;
        }
        m_buffer.append(run, end - run);
    }
    // The buffer into the pipe. The server ends its read early only on a fault, which finish reports; the
    // broken pipe is not let end the process.
    bool send()
    {
        if (m_fd < 0)
            return false;
        sigset_t pipe, before;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, &before);
        const char *p = m_buffer.constData();
        qsizetype left = m_buffer.size();
        bool ok = true;
        while (left > 0) {
            const ssize_t n = ::write(m_fd, p, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = false;
                break;
            }
            p += n;
            left -= n;
        }
        if (!ok) {
            const timespec none{0, 0};
            while (sigtimedwait(&pipe, nullptr, &none) == SIGPIPE) {
            }
            ::close(m_fd);
            m_fd = -1;
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        m_buffer.clear();
        return ok;
    }
    void wait()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (!m_running)
            return;
        // A statement that has not opened the pipe yet is let read an empty one.
        if (!m_opened)
            while (!m_state->done) {
                const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        m_c->call([] {});
        m_running = false;
    }

    std::shared_ptr<State> m_state;
    PrivateConnection *m_c = nullptr;
    QString m_path, m_error;
    int m_fd = -1;
    bool m_running = false, m_opened = false;
    QByteArray m_buffer;
};

} // namespace DbTransfer::detail
