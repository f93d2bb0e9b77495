// The import of an archive file, its members staged side by side over connections of their own.
#include "DbTransfer.h"
#include "DbTransferStaging.h"
#include "DbTransferPipeLoad.h"

#include "DiskSpace.h"

namespace DbTransfer {

using namespace detail;

namespace {

// One member unpacked and split into its statements, which point into its text.
struct MemberText {
    bool read = false, split = false;
    QString error;
    QByteArray utf8;
    qint64 rows = 0;
    std::vector<DbArchive::Statement> statements;
};

MemberText readMember(const ZipArchive &zip, const QString &member)
{
    MemberText m;
    QByteArray raw;
    if (!zip.read(member, raw)) {
        m.error = zip.errorString();
        return m;
    }
    m.read = true;
    m.utf8 = DbArchive::memberUtf8(raw);
    raw = QByteArray();
    m.split = DbArchive::splitMember(m.utf8, m.rows, m.statements, true);
    return m;
}

// The members unpacked and split in order on a thread of their own, ahead of their staging, while less than
// kAheadBytes of text waits (and always the next one).
class MemberQueue {
public:
    MemberQueue(const ZipArchive &zip, const QStringList &members)
        : m_thread([this, &zip, members] { run(zip, members); })
    {
    }
    ~MemberQueue()
    {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    MemberText take()
    {
        std::unique_lock<std::mutex> l(m_mutex);
        m_cv.wait(l, [this] { return !m_ready.empty(); });
        MemberText m = std::move(m_ready.front());
        m_ready.pop_front();
        m_bytes -= m.utf8.size();
        m_cv.notify_all();
        return m;
    }

private:
    void run(const ZipArchive &zip, const QStringList &members)
    {
        for (const QString &member : members) {
            {
                std::unique_lock<std::mutex> l(m_mutex);
                m_cv.wait(l, [this] { return m_stop || m_ready.empty() || m_bytes < kAheadBytes; });
                if (m_stop)
                    return;
            }
            MemberText m = readMember(zip, member);
            const bool read = m.read;
            {
                std::lock_guard<std::mutex> l(m_mutex);
                m_bytes += m.utf8.size();
                m_ready.push_back(std::move(m));
            }
            m_cv.notify_all();
            if (!read)
                return;
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<MemberText> m_ready;
    qsizetype m_bytes = 0;
    bool m_stop = false;
    std::thread m_thread; // last: it starts once the rest is there
};


// How a large member went by one load.
enum class LoadEnd {
    Loaded,         // every row in the staging copy, still locked
    ColumnsChanged, // the column list changed partway: the rows are to go by statements
    Failed,         // the fault in failure
};

// The rows of a large member of one column list into the staging copy, by one LOAD DATA over c. rows is told
// the rows sent at every kFetchRows; its false stops the load (Stopped).
LoadEnd loadMember(PrivateConnection &c, Stager &stager, const QString &folder, const QString &t, const MemberText &text,
                   const QSet<QString> &known, const std::function<bool(qint64)> &rows, Result &failure)
{
    const QString member = DbArchive::memberName(t);
    if (!stager.prepare(t, true, text.rows, true)) {
        failure = fault(Error::Server, t, stager.error());
        return LoadEnd::Failed;
    }
    DbArchive::RowParser parser(t, known);
    DbArchive::RowValues row;
    PipeLoad load;
    qint64 done = 0;
    for (const DbArchive::Statement &st : text.statements) {
        row.clear();
        if (parser.parse(st.text, row) != DbArchive::RowError::None) {
            failure = fault(Error::BadStatement, member, QString(), st.line);
            return LoadEnd::Failed;
        }
        if (done == 0) {
            // The first row goes in alone, so that the load fills a table that holds a row: into an empty one the
            // engine takes a load as one bulk insert outside its log, with one undo record for the whole table,
            // and a kill was seen to leave such a record in a log that its recovery refuses (the server then no
            // longer starts). Into a table that holds a row every row is logged and a kill is undone as usual.
            if (!stager.beginValues(t, parser.columns()) || !stager.addValues(row) || !stager.closeStatements()) {
                failure = fault(Error::Server, t, stager.error());
                return LoadEnd::Failed;
            }
            if (!load.start(c, folder, t, parser.columns())) {
                failure = fault(Error::Server, t, load.error());
                return LoadEnd::Failed;
            }
            if (++done % kFetchRows == 0 && rows && !rows(done)) {
                failure = fault(Error::Stopped, t);
                return LoadEnd::Failed;
            }
            continue;
        }
        if (done > 0 && parser.columnsChanged()) {
            load.end();
            return LoadEnd::ColumnsChanged;
        }
        if (!load.add(row)) {
            load.finish();
            failure = fault(Error::Server, t, load.error());
            return LoadEnd::Failed;
        }
        if (++done % kFetchRows == 0 && rows && !rows(done)) {
            failure = fault(Error::Stopped, t);
            return LoadEnd::Failed;
        }
    }
    if (!load.finish()) {
        failure = fault(Error::Server, t, load.error());
        return LoadEnd::Failed;
    }
    return LoadEnd::Loaded;
}

// The checks of a member as read that come before its rows: false with the fault.
bool memberReadable(const QString &t, const MemberText &text, Result &failure)
{
    const QString member = DbArchive::memberName(t);
    if (!text.read)
        failure = fault(Error::MissingMember, member, text.error);
    else if (!text.split)
        failure = fault(Error::BadStatement, member, QString(), 1);
    else if (text.rows > 0 && qint64(text.statements.size()) != text.rows)
        failure = fault(Error::Truncated, member,
                        QString::number(text.statements.size()) + QStringLiteral(" of ") + QString::number(text.rows));
    else
        return true;
    return false;
}

// A readable member into the staging copy of its table over c: a large member of one column list by one load
// from the file folder (when there is one), else, or at a second column list, row statement by row statement.
// rows is told the rows sent at every kFetchRows (its false stops the run); done: the rows staged.
Result stageMember(PrivateConnection &c, Stager &stager, const QString &folder, const QString &t, const MemberText &text,
                   const std::function<bool(qint64)> &rows, qint64 &done)
{
    const QString member = DbArchive::memberName(t);
    const qint64 n = text.rows;
    done = 0;
    QSet<QString> known;
    if (!stager.columns(t, known))
        return fault(Error::Server, t, stager.error());
    bool loaded = false;
    if (!folder.isEmpty() && Stager::worthStripping(n)) {
        Result failure;
        switch (loadMember(c, stager, folder, t, text, known, rows, failure)) {
        case LoadEnd::Loaded:
            loaded = true;
            done = n;
            break;
        case LoadEnd::ColumnsChanged:
            if (!stager.unlock())
                return fault(Error::Server, t, stager.error());
            break;
        case LoadEnd::Failed:
            return failure;
        }
    }
    if (!loaded && !stager.prepare(t, true, n))
        return fault(Error::Server, t, stager.error());
    DbArchive::RowParser parser(t, known);
    DbArchive::RowValues row;
    for (size_t k = 0; !loaded && k < text.statements.size(); ++k) {
        const DbArchive::Statement &st = text.statements[k];
        row.clear();
        if (parser.parse(st.text, row) != DbArchive::RowError::None)
            return fault(Error::BadStatement, member, QString(), st.line);
        if (parser.columnsChanged() || done == 0) {
            if (!stager.flush() || !stager.beginValues(t, parser.columns()))
                return fault(Error::Server, t, stager.error());
        }
        if (!stager.addValues(row))
            return fault(Error::Server, t, stager.error());
        if (++done % kFetchRows == 0 && rows && !rows(done))
            return fault(Error::Stopped, t);
    }
    if (!stager.finish(t))
        return fault(Error::Server, t, stager.error());
    return Result();
}

// The CPU time of the calling thread, in seconds.
double threadCpu()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A trace line "import <table> <what>" when VANTREL_TRACE is set.
void traceTable(const QString &t, const char *what)
{
    if (StartTimes::enabled())
        StartTimes::mark((QByteArrayLiteral("import ") + t.toUtf8() + ' ' + what).constData());
}

int g_importLanes = -1;

// The members read, and the large ones loaded, side by side: each of a few threads takes the next member in
// table order from a handle of its own on the archive and loads a large one into its staging copy over a
// connection of its own; any other member (and one whose column list changes) is handed over as read, for the
// import to stage over the target's connection. The import takes the tables in order and reports their
// progress itself. A staging copy loaded here is the import's once taken, dropped here otherwise. Under a
// watch of the disk every side connection is watched too, and a full disk stops the loads.
class SideLoads {
public:
    // order: the tables in the order they are taken up.
    SideLoads(PrivateConnection &target, const QString &path, const QString &folder, std::vector<int> order, int threads,
              DiskSpace::TWatch *watch)
        : m_target(target), m_path(path), m_folder(folder), m_order(std::move(order)),
          m_slots(size_t(DbArchive::tables().size())), m_watch(watch)
    {
        for (int k = 0; k < threads; ++k)
            m_threads.emplace_back([this] { run(); });
    }
    ~SideLoads() { end(); }

    // Stops the loads not yet done and waits for every thread; the staging copies not taken stay until end.
    void stop()
    {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        for (std::thread &t : m_threads)
            t.join();
        m_threads.clear();
    }
    // Stops, then drops the staging copies not taken (after the watch, which would stop the drop too).
    void end()
    {
        stop();
        QStringList names;
        for (const QString &t : m_untaken)
            names << ident(stageName(t));
        if (!names.isEmpty())
            m_target.exec(QStringLiteral("DROP TABLE IF EXISTS ") + names.join(u','));
        m_untaken.clear();
    }

    // The member of table i as read, when it is not staged here (it cannot be read, or no connection
    // opened); else, once its row count is known, rowCount is told it, rows every kFetchRows rows sent, and the
    // staging's end: its fault, or a staging copy of done rows that is the caller's from here on (staged).
    Result follow(int i, MemberText &text, bool &staged, qint64 &done, const std::function<void(qint64)> &rowCount,
                  const std::function<void(qint64)> &rows)
    {
        Slot &s = m_slots[size_t(i)];
        staged = false;
        std::unique_lock<std::mutex> l(m_mutex);
        m_cv.wait(l, [&] { return s.announced || s.finished; });
        if (s.announced) {
            const qint64 n = s.rows;
            l.unlock();
            rowCount(n);
            l.lock();
            qint64 told = 0;
            for (;;) {
                m_cv.wait(l, [&] { return s.finished || s.done >= told + kFetchRows; });
                const qint64 done = s.done;
                const bool finished = s.finished;
                l.unlock();
                for (; told + kFetchRows <= done; told += kFetchRows)
                    rows(told + kFetchRows);
                l.lock();
                if (finished)
                    break;
            }
        }
        if (s.staged) {
            m_untaken.removeAll(DbArchive::tables()[i]);
            staged = true;
            done = s.done;
            return s.result;
        }
        text = std::move(s.text);
        return s.result;
    }

private:
    struct Slot {
        bool announced = false; // staging here, rows known
        bool finished = false;
        bool staged = false;
        qint64 rows = 0, done = 0;
        Result result;
        MemberText text;
    };

    void run()
    {
        ZipArchive zip;
        const bool opened = zip.open(m_path, ZipArchive::ReadOnly);
        PrivateConnection c;
        bool tried = false;
        const QStringList &tables = DbArchive::tables();
        for (;;) {
            const size_t next = size_t(m_next.fetch_add(1));
            if (next >= m_order.size())
                return;
            const int i = m_order[next];
            const QString &t = tables[i];
            Slot &s = m_slots[size_t(i)];
            // Stopped: the member taken, and every one after it, ends unread, so that no follow waits for it.
            if (stopped()) {
                publish(s, [&] { s.result = fault(diskFull() ? Error::DiskFull : Error::Server, t); });
                continue;
            }
            traceTable(t, "read begun");
            MemberText text;
            if (opened)
                text = readMember(zip, DbArchive::memberName(t));
            else
                text.error = zip.errorString();
            traceTable(t, "read");
            Result failure;
            if (memberReadable(t, text, failure) && !tried) {
                tried = true;
                if (c.open(m_target.params(), true) && m_watch)
                    m_watch->add(static_cast<unsigned long>(c.queryInt(QStringLiteral("SELECT CONNECTION_ID()"))));
            }
            if (!failure.ok() || !c.isOpen()) {
                publish(s, [&] { s.text = std::move(text); });
                continue;
            }
            publish(s, [&] {
                s.announced = true;
                s.rows = text.rows;
                s.finished = false;
            });
            Result r;
            bool staged = false;
            double laneCpu = 0;
            const bool timed = StartTimes::enabled();
            if (timed)
                c.call([&] { laneCpu = threadCpu(); });
            const double ownCpu = timed ? threadCpu() : 0;
            qint64 done = 0;
            {
                Stager stager(c);
                const auto rows = [&](qint64 sent) {
                    publish(s, [&] { s.done = sent; });
                    return !stopped();
                };
                r = stageMember(c, stager, m_folder, t, text, rows, done);
                traceTable(t, "filled");
                // Written out here, so that the flush before the swap finds little to write.
                if (r.ok() && !c.exec(QStringLiteral("FLUSH TABLES ") + ident(stageName(t))))
                    r = fault(Error::Server, t, c.lastError());
                if (r.ok()) {
                    stager.release(t);
                    staged = true;
                    std::lock_guard<std::mutex> l(m_mutex);
                    m_untaken << t;
                } else if (diskFull()) {
                    // The watch would stop its drop: it goes at the end, once the watch has ended.
                    stager.release(t);
                    std::lock_guard<std::mutex> l(m_mutex);
                    m_untaken << t;
                }
            } // a staging copy not staged whole is dropped here, before the end is told
            text = MemberText();
            if (timed) {
                double after = 0;
                c.call([&] { after = threadCpu(); });
                const QByteArray cpu = " cpu parse " + QByteArray::number(threadCpu() - ownCpu, 'f', 2) + " server " +
                                       QByteArray::number(after - laneCpu, 'f', 2);
                traceTable(t, ((staged ? "staged" : "not staged") + cpu).constData());
            }
            publish(s, [&] {
                s.finished = true;
                s.result = r;
                s.staged = staged;
                s.done = done;
            });
        }
    }
    template <class F> void publish(Slot &s, F &&change)
    {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            change();
            if (!s.announced)
                s.finished = true;
        }
        m_cv.notify_all();
    }
    bool diskFull() const { return m_watch && m_watch->full(); }
    bool stopped()
    {
        if (diskFull())
            return true;
        std::lock_guard<std::mutex> l(m_mutex);
        return m_stop;
    }

    PrivateConnection &m_target;
    const QString m_path, m_folder;
    const std::vector<int> m_order;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Slot> m_slots;
    QStringList m_untaken;
    std::atomic<int> m_next{0};
    bool m_stop = false;
    DiskSpace::TWatch *const m_watch;
    std::vector<std::thread> m_threads; // last: they start once the rest is there
};
} // namespace

bool readHeader(const QString &path, DbArchive::Header &header)
{
    if (!QFileInfo(path).isFile())
        return false;
    ZipArchive zip;
    QByteArray bytes;
    if (!zip.open(path, ZipArchive::ReadOnly) || !zip.read(DbArchive::headerMember(), bytes, 1 << 20))
        return false;
    return DbArchive::parseHeader(bytes, header);
}

Result importArchive(PrivateConnection &target, const QString &path,
                     const std::function<bool(const DbArchive::Header &)> &accept, const Progress &progress,
                     const FailHook &fail)
{
    if (!QFileInfo(path).isFile())
        return fault(Error::NoFile);
    ZipArchive zip;
    if (!zip.open(path, ZipArchive::ReadOnly))
        return fault(Error::NotArchive, QString(), zip.errorString());
    DbArchive::Header header;
    QByteArray bytes;
    if (!zip.read(DbArchive::headerMember(), bytes, 1 << 20) || !DbArchive::parseHeader(bytes, header))
        return fault(Error::NotArchive, DbArchive::headerMember());
    if (accept && !accept(header))
        return fault(Error::Refused);
    if (progress.total)
        progress.total(header.recordCount);
    traceTable(QString(), "begun");
    const QStringList &tables = DbArchive::tables();
    Stager stager(target);
    // Into the embedded server the disk is checked before anything is written and watched while the members
    // are staged, over every connection that writes them.
    std::unique_ptr<DiskSpace::TWatch> watch;
    if (target.params().host.isEmpty() && target.isOpen()) {
        watch = std::make_unique<DiskSpace::TWatch>(target.handle(), true);
        if (watch->full())
            return fault(Error::DiskFull, QString(), DiskSpace::dataFolder());
    }
    const QString loadFolder = PipeLoad::folderOf(target);
    // Into an embedded server the members are read and staged side by side; otherwise they are read ahead in
    // order on one thread and staged here, and only that thread reads the archive from here on. Three side
    // connections were seen as quick as four (the largest member's load is the longest), with less work lost to
    // their contention in the server.
    const int lanes = loadFolder.isEmpty() ? 0
                      : g_importLanes >= 0 ? g_importLanes
                                           : std::clamp(int(std::thread::hardware_concurrency()) / 2, 1, 3);
    std::unique_ptr<MemberQueue> queue;
    std::unique_ptr<SideLoads> side;
    // On the way out the side loads stop while still watched, then the watch ends, and only then are the
    // staging copies dropped (the side's untaken ones, then the stager's).
    struct Ending {
        std::unique_ptr<SideLoads> &side;
        std::unique_ptr<DiskSpace::TWatch> &watch;
        ~Ending()
        {
            if (side)
                side->stop();
            watch.reset();
        }
    } ending{side, watch};
    const auto diskFull = [&] { return watch && watch->full(); };
    // A fault under the watch once the disk is full, or below its reserve before the watch saw it (a write the
    // server refused for want of space), is the full disk's.
    const auto failed = [&](const Result &r) {
        return diskFull() || (watch && !r.ok() && DiskSpace::low())
                   ? fault(Error::DiskFull, r.table, DiskSpace::dataFolder())
                   : r;
    };
    if (lanes > 0) {
        // The largest members first, so that the longest load starts at once and the others share the rest.
        std::vector<int> order(size_t(tables.size()));
        std::vector<qint64> sizes;
        for (int i = 0; i < tables.size(); ++i) {
            order[size_t(i)] = i;
            sizes.push_back(zip.size(DbArchive::memberName(tables[i])));
        }
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return sizes[size_t(x)] > sizes[size_t(y)]; });
        side = std::make_unique<SideLoads>(target, path, loadFolder, std::move(order), lanes, watch.get());
    } else {
        QStringList members;
        for (const QString &t : tables)
            members << DbArchive::memberName(t);
        queue = std::make_unique<MemberQueue>(zip, members);
    }
    qint64 records = 0;
    for (int i = 0; i < tables.size(); ++i) {
        const Result unpacked = tableStep(progress, i, [&]() -> Result {
            const QString &t = tables[i];
            const auto rowsSent = [&](qint64 done) {
                if (progress.rows)
                    progress.rows(i, done);
                return !diskFull();
            };
            // The staging copy filled: its rows counted and taken into the run.
            const auto staged = [&](qint64 done) {
                if (progress.rows)
                    progress.rows(i, done);
                if (Result f = tableStaged(stager, t, done, fail); !f.ok())
                    return f;
                records += done;
                return Result();
            };
            if (diskFull())
                return fault(Error::DiskFull, t);
            if (progress.packing)
                progress.packing(i);
            MemberText text;
            if (side) {
                // A member staged beside this thread: its row count told once known, its rows as they go in.
                bool taken = false;
                qint64 done = 0;
                const Result r = side->follow(
                    i, text, taken, done,
                    [&](qint64 n) {
                        if (progress.tableStart)
                            progress.tableStart(i, n);
                    },
                    rowsSent);
                if (!r.ok())
                    return r;
                if (taken) {
                    stager.adopt(t);
                    traceTable(t, "taken");
                    return staged(done);
                }
            } else {
                text = queue->take();
            }
            if (progress.tableStart && text.read && text.split)
                progress.tableStart(i, text.rows);
            Result failure;
            if (!memberReadable(t, text, failure))
                return failure;
            qint64 done = 0;
            if (Result r = stageMember(target, stager, loadFolder, t, text, rowsSent, done); !r.ok())
                return r;
            text = MemberText();
            // Written out while watched, so that the flush before the swap finds little to write.
            if (watch && !target.exec(QStringLiteral("FLUSH TABLES ") + ident(stageName(t))))
                return fault(Error::Server, t, target.lastError());
            traceTable(t, "staged here");
            return staged(done);
        });
        if (!unpacked.ok())
            return failed(unpacked);
    }
    // The side connections go before the swap, and the watch with them: the swap renames and drops.
    if (side)
        side->stop();
    if (diskFull())
        return failed(Result());
    watch.reset();
    side.reset();
    traceTable(QString(), "swap begun");
    const Result swapped = swapStaged(stager, records, progress, fail);
    traceTable(QString(), "swapped");
    return swapped;
}

void setImportLanes(int lanes) { g_importLanes = lanes; }

} // namespace DbTransfer
