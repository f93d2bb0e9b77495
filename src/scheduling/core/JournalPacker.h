#pragma once
// The follower chain's journal packed on a thread of its own while the write stages its rows: each batch of
// staged tuples ("(...),(...)") becomes one line a tuple, compressed and in base64 text, so that the journal the
// write puts on disk before its first change is small.
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace TaskStore {

class JournalPacker {
public:
    JournalPacker();
    ~JournalPacker();
    JournalPacker(const JournalPacker &) = delete;
    JournalPacker &operator=(const JournalPacker &) = delete;

    void add(QString tuples);
    // Every batch added, packed, in the order added; the worker has ended.
    QStringList finish();
    // The tuples of each batch, after finish().
    const QList<int> &counts() const { return m_counts; }

    static QString pack(const QString &tuples);
    // The tuples of a packed batch, one a line. ok false (and nothing) when the text is not a whole packed
    // batch or would unpack to more than maxChars characters: no more than that is ever held.
    static QString unpack(const QString &packed, qsizetype maxChars, bool *ok);

private:
    void run();
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QString> m_queue;
    bool m_done = false;
    QStringList m_packed; // written by the worker only, read after it ended
    QList<int> m_counts;
    std::thread m_thread;
};

} // namespace TaskStore
