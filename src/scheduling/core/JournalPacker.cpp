#include "JournalPacker.h"

#include <QByteArray>

namespace TaskStore {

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
            if (m_queue.empty())
                return;
            next = std::move(m_queue.front());
            m_queue.pop_front();
        }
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

QString JournalPacker::unpack(const QString &packed)
{
    const auto decoded = QByteArray::fromBase64Encoding(packed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return QString();
    return QString::fromLatin1(qUncompress(*decoded));
}

} // namespace TaskStore
