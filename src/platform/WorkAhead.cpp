#include "WorkAhead.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <fontconfig/fontconfig.h>

namespace WorkAhead {

void loadFontConfig()
{
    static std::once_flag once;
    std::call_once(once, [] { std::thread([] { FcInit(); }).detach(); });
}

QImage IconFile::drawn(const QSize &pixels) const
{
    for (const auto &[asked, image] : m_drawn)
        if (asked == pixels)
            return image;
    return QImage();
}

void IconFile::read(const QString &path, const QList<QSize> &svgSizes)
{
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer;
        m_valid = QFileInfo(path).isFile() && renderer.load(path) && renderer.isValid();
        if (m_valid) {
            m_defaultSize = renderer.defaultSize();
            // Drawn as the SVG icon engine draws a pixmap: the document's size scaled into the size asked, on a
            // transparent premultiplied image over its whole area.
            for (const QSize &asked : svgSizes) {
                QSize size = m_defaultSize;
                if (!size.isNull())
                    size.scale(asked, Qt::KeepAspectRatio);
                if (size.isEmpty())
                    continue;
                QImage image(size, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                QPainter p(&image);
                renderer.render(&p);
                p.end();
                m_drawn.append({asked, image});
            }
        }
    }
    m_ready.store(true, std::memory_order_release);
}

namespace {
QList<QSize> g_iconSizes;
// Threads of the pool that read the queue at the start; the rest stay free for the first paint.
constexpr int kReaders = 3;

struct Job {
    std::shared_ptr<IconFile> file;
    QString path;
    QList<QSize> sizes;
};
struct Queue {
    std::mutex m;
    std::condition_variable idle; // the last reader has left
    std::deque<Job> jobs;
    int readers = 0;
    bool started = false;
    bool stopping = false;
};
Queue &queue()
{
    static Queue q;
    return q;
}

// Reads the queue until it is empty.
void readQueue()
{
    Queue &q = queue();
    for (;;) {
        Job job;
        {
            const std::lock_guard<std::mutex> lock(q.m);
            if (q.jobs.empty() || q.stopping) {
                if (--q.readers == 0)
                    q.idle.notify_all();
                return;
            }
            job = std::move(q.jobs.front());
            q.jobs.pop_front();
        }
        job.file->read(job.path, job.sizes);
    }
}

} // namespace

void stop()
{
    Queue &q = queue();
    std::unique_lock<std::mutex> lock(q.m);
    q.stopping = true;
    q.jobs.clear();
    q.idle.wait(lock, [&q] { return q.readers == 0; });
}

void start()
{
    static std::once_flag once;
    std::call_once(once, [] {
        {
            Queue &q = queue();
            const std::lock_guard<std::mutex> lock(q.m);
            q.started = true;
            q.readers = kReaders;
        }
        QThreadPool *pool = QThreadPool::globalInstance();
        pool->start([pool] {
            // The pool makes a thread only while every one it has is busy: the tasks stay until all of them run
            // (or a short while has passed, when other work holds some of the threads). Then the first few read
            // the queue and the others end.
            struct Gate {
                std::mutex m;
                std::condition_variable cv;
                int arrived = 0;
                int wanted = 0;
            };
            auto gate = std::make_shared<Gate>();
            gate->wanted = pool->maxThreadCount() - pool->activeThreadCount() + 1;
            const auto stay = [gate] {
                std::unique_lock<std::mutex> lock(gate->m);
                if (++gate->arrived >= gate->wanted)
                    gate->cv.notify_all();
                else
                    gate->cv.wait_for(lock, std::chrono::milliseconds(30),
                                      [&] { return gate->arrived >= gate->wanted; });
            };
            for (int i = 1; i < std::max(gate->wanted, kReaders); ++i)
                pool->start([stay, i] {
                    stay();
                    if (i < kReaders)
                        readQueue();
                });
            stay();
            readQueue();
        });
    });
}

void setIconSizes(const QList<QSize> &sizes)
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    g_iconSizes.clear();
    for (const QSize &s : sizes) {
        // As QIcon asks its engine on a screen of this ratio.
        g_iconSizes.append(s);
        if (ratio > 1.0)
            g_iconSizes.append(s * ratio);
    }
}

QList<QSize> iconSizes() { return g_iconSizes; }

std::shared_ptr<const IconFile> readIcon(const QString &path, const QList<QSize> &svgSizes)
{
    auto file = std::make_shared<IconFile>();
    Queue &q = queue();
    bool read = false;
    {
        const std::lock_guard<std::mutex> lock(q.m);
        if (q.stopping)
            return file;
        static const bool once = [] {
            if (QCoreApplication::instance())
                qAddPostRoutine(stop);
            return true;
        }();
        Q_UNUSED(once);
        q.jobs.push_back({file, path, svgSizes});
        // Before the start, the queue waits for it; after it, a reader comes when none is at work.
        read = q.started && q.readers == 0;
        if (read)
            ++q.readers;
    }
    if (read)
        QThreadPool::globalInstance()->start(readQueue);
    return file;
}

} // namespace WorkAhead
