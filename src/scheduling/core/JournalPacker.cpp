/*
 * Packs batches on a worker thread and unpacks them again. add queues a batch and wakes the
 * worker, which compresses outside the lock, so that adding does not wait for it; finish lets it
 * empty the queue, joins it and only then hands out the results, which therefore need no lock.
 * Batches must be added before finish, as nothing packs them afterwards.
 */
#include "JournalPacker.h"

#include <QByteArray>
#include <zlib.h>

namespace TaskStore {

// The thread uses the mutex, queue and flag at once, so m_thread must stay the last member
// declared.
JournalPacker::JournalPacker() : m_thread([this] { run(); }) {}

JournalPacker::~JournalPacker() { finish(); }

void JournalPacker::add(QString tuples)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(tuples));
    }
    m_wake.notify_one();
}

QStringList JournalPacker::finish()
{
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_wake.notify_one();
    // Not joinable on a second call, as when the destructor follows finish.
    if (m_thread.joinable())
        m_thread.join();
    return m_packed;
}

void JournalPacker::run()
{
    for (;;) {
        QString next;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_done || !m_queue.empty(); });
            // An empty queue ends the worker, not m_done alone, so batches still waiting are
            // packed first.
            if (m_queue.empty())
                return;
            next = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // "(1),(2),(3)" has two joints and counts 3; an empty batch counts 0.
        m_counts << int(next.count(QLatin1String("),(")) + (next.isEmpty() ? 0 : 1));
        m_packed << pack(next);
    }
}

QString JournalPacker::pack(const QString &tuples)
{
    // The tuples hold ASCII only (ids, dates, numbers): Latin-1 keeps them byte for byte.
    QByteArray text = tuples.toLatin1();
    text.replace("),(", ")\n(");
    return QString::fromLatin1(qCompress(text, 1).toBase64());
}

QString JournalPacker::unpack(const QString &packed, qsizetype maxChars, bool *ok)
{
    *ok = false;
    const auto decoded = QByteArray::fromBase64Encoding(packed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // qCompress's form: the size unpacked (4 bytes, big-endian), then a zlib stream.
    if (!decoded || decoded.decoded.size() < 5)
        return QString();
    const QByteArray &in = decoded.decoded;
    const quint32 told = (quint32(uchar(in[0])) << 24) | (quint32(uchar(in[1])) << 16) | (quint32(uchar(in[2])) << 8) |
                         quint32(uchar(in[3]));
    if (qsizetype(told) > maxChars)
        return QString();
    QByteArray out(qsizetype(told), Qt::Uninitialized);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return QString();
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData() + 4));
    z.avail_in = uInt(in.size() - 4);
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    int r = inflate(&z, Z_FINISH);
    // With the buffer exactly full, inflate may still have the end of the stream to read; the
    // spare byte gives it room, and if that byte gets used the data is longer than told.
    if (r != Z_STREAM_END && z.avail_out == 0) {
        // The size told is filled: the stream must end with no byte more.
        char extra = 0;
        z.next_out = reinterpret_cast<Bytef *>(&extra);
        z.avail_out = 1;
        r = inflate(&z, Z_FINISH);
        if (z.avail_out == 0)
            r = Z_DATA_ERROR;
        z.avail_out = 0;
    }
    // Whole: the stream ends exactly at the size told, with nothing after it.
    const bool whole = r == Z_STREAM_END && z.avail_out == 0 && z.avail_in == 0;
    inflateEnd(&z);
    if (!whole)
        return QString();
    *ok = true;
    return QString::fromLatin1(out);
}

} // namespace TaskStore
