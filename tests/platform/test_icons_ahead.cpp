#include "ImageList.h"
#include "KillHelper.h"
#include "WorkAhead.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <cstdio>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A wide SVG with a gradient, a stroke and transparency, so that size, aspect and antialiasing all show.
const char kSvg[] = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="12" viewBox="0 0 16 12">
<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#c01c28"/>
<stop offset="1" stop-color="#1a5fb4" stop-opacity="0.6"/></linearGradient></defs>
<rect x="1" y="1" width="14" height="10" rx="2" fill="url(#g)"/>
<circle cx="8" cy="6" r="3.3" fill="none" stroke="#26a269" stroke-width="1.2"/></svg>)svg";

struct Fixture {
    QTemporaryDir dir;
    QString svg = dir.filePath(QStringLiteral("a.svg"));
    QString png = dir.filePath(QStringLiteral("b.png"));
    Fixture()
    {
        QFile f(svg);
        if (f.open(QIODevice::WriteOnly))
            f.write(kSvg);
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(230, 97, 0, 200));
        p.drawEllipse(2, 3, 11, 9);
        p.end();
        image.save(png);
    }
};

// Waits for the pool's tasks without ending its threads (waitForDone ends them).
bool poolIdle()
{
    for (int i = 0; i < 500; ++i) {
        if (QThreadPool::globalInstance()->activeThreadCount() == 0)
            return true;
        QThread::msleep(10);
    }
    return false;
}

// The icon as read at its first use, and the same made while files are read ahead at the sizes given (an SVG
// is drawn ahead; any other file is read at first use all the same).
struct Pair {
    QIcon now, ahead;
};
Pair icons(const QString &path, const QList<QSize> &aheadSizes)
{
    Pair pair;
    pair.now = TImageList::fileIcon(path);
    WorkAhead::setIconSizes(aheadSizes);
    pair.ahead = TImageList::fileIcon(path);
    WorkAhead::setIconSizes({});
    WorkAhead::start();
    EXPECT_TRUE(poolIdle());
    return pair;
}

void expectSame(const QPixmap &a, const QPixmap &b, const std::string &what)
{
    ASSERT_FALSE(a.isNull()) << what;
    EXPECT_EQ(a.size(), b.size()) << what;
    EXPECT_EQ(a.devicePixelRatio(), b.devicePixelRatio()) << what;
    const QImage ia = a.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage ib = b.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(ia == ib) << what << ": the pixels differ";
}

const QIcon::Mode kModes[] = {QIcon::Normal, QIcon::Active, QIcon::Disabled, QIcon::Selected};
const QIcon::State kStates[] = {QIcon::Off, QIcon::On};

} // namespace

// Every mode and state, at a size drawn ahead (also on a screen of twice the density) and at one that was not,
// and in any order of asking: the picture is the one reading the file at first use gives.
TEST(IconsAhead, SamePixelsAsReadAtFirstUse)
{
    Fixture fx;
    for (const QString &path : {fx.svg, fx.png}) {
        const Pair pair = icons(path, {QSize(16, 16), QSize(32, 32)});
        EXPECT_FALSE(pair.ahead.isNull());
        struct Ask {
            QSize size;
            qreal dpr;
        } asks[] = {{QSize(16, 16), 1.0}, {QSize(16, 16), 2.0}, {QSize(20, 20), 1.0}, {QSize(16, 16), 1.0}};
        for (const Ask &ask : asks)
            for (QIcon::Mode mode : kModes)
                for (QIcon::State state : kStates) {
                    const std::string what = path.toStdString() + " " + std::to_string(ask.size.width()) + "@" +
                                             std::to_string(ask.dpr) + " mode " + std::to_string(mode) +
                                             " state " + std::to_string(state);
                    expectSame(pair.ahead.pixmap(ask.size, ask.dpr, mode, state),
                               pair.now.pixmap(ask.size, ask.dpr, mode, state), what);
                    EXPECT_EQ(pair.ahead.actualSize(ask.size, mode, state), pair.now.actualSize(ask.size, mode, state))
                        << what;
                }
        // Drawn by a painter, as menus draw their icons.
        for (QIcon::Mode mode : kModes) {
            QPixmap a(24, 24), b(24, 24);
            a.fill(Qt::white);
            b.fill(Qt::white);
            QPainter pa(&a), pb(&b);
            pair.ahead.paint(&pa, QRect(2, 2, 16, 16), Qt::AlignCenter, mode);
            pair.now.paint(&pb, QRect(2, 2, 16, 16), Qt::AlignCenter, mode);
            pa.end();
            pb.end();
            expectSame(a, b, path.toStdString() + " painted, mode " + std::to_string(mode));
        }
    }
}

// A drawing made ahead is used without the file: still there when the file is gone, and the same picture.
TEST(IconsAhead, DrawnAheadNeedsNoFileAtFirstUse)
{
    Fixture fx;
    const QIcon now = TImageList::fileIcon(fx.svg);
    const QPixmap expected = now.pixmap(QSize(16, 16), 1.0, QIcon::Disabled);
    const Pair pair = icons(fx.svg, {QSize(16, 16)});
    ASSERT_TRUE(QFile::remove(fx.svg));
    expectSame(pair.ahead.pixmap(QSize(16, 16), 1.0, QIcon::Disabled), expected, "drawn ahead");
    // Another size reads the file at its first use, as always: now there is none.
    EXPECT_TRUE(pair.ahead.pixmap(QSize(24, 24)).isNull());
}

// A file that cannot be read gives a null icon either way; one read ahead says so without being read again.
TEST(IconsAhead, UnreadableFileGivesNullIcon)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.svg"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<svg nonsense");
    f.close();
    for (const QString &path : {broken, dir.filePath(QStringLiteral("missing.png"))}) {
        const Pair pair = icons(path, {QSize(16, 16)});
        EXPECT_TRUE(pair.ahead.pixmap(16, 16).isNull()) << path.toStdString();
        EXPECT_TRUE(pair.ahead.isNull()) << path.toStdString();
        EXPECT_EQ(pair.ahead.isNull(), pair.now.pixmap(16, 16).isNull()) << path.toStdString();
    }
}

// Once started, the pool has all its threads: as many tasks running at once as it allows make no new thread.
// The tasks that made them are gone at once, leaving the pool free.
TEST(IconsAhead, ThreadPoolStartedWithoutHoldingIt)
{
    const auto threads = [] { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
    QThreadPool *pool = QThreadPool::globalInstance();
    WorkAhead::start();
    WorkAhead::start();
    ASSERT_TRUE(poolIdle());

    const qsizetype before = threads();
    QSemaphore arrived, leave;
    const int n = pool->maxThreadCount();
    for (int i = 0; i < n; ++i)
        pool->start([&] {
            arrived.release();
            leave.tryAcquire(1, 5000);
        });
    EXPECT_TRUE(arrived.tryAcquire(n, 5000));
    EXPECT_EQ(threads(), before);
    leave.release(n);
    EXPECT_TRUE(poolIdle());
}

// Run by the test below in a process of its own (the stop is for good): icons slow to read are queued and the
// reading stopped once the first is drawn; how many were drawn then, how many a while later, of how many.
TEST(IconsAheadStopHelper, Run)
{
    if (qEnvironmentVariableIsEmpty("VANTREL_ICONS_STOP_HELPER"))
        GTEST_SKIP() << "run by the stop test";
    QTemporaryDir dir;
    QByteArray heavy = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 1000 1000\">";
    for (int i = 0; i < 20000; ++i)
        heavy += "<circle cx=\"" + QByteArray::number(i % 1000) + "\" cy=\"" + QByteArray::number(i / 20) +
                 "\" r=\"3\" fill=\"#1a5fb4\" fill-opacity=\"0.5\"/>";
    heavy += "</svg>";
    std::vector<std::shared_ptr<const WorkAhead::IconFile>> files;
    for (int i = 0; i < 24; ++i) {
        QFile f(dir.filePath(QString::number(i) + ".svg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(heavy) == heavy.size());
        f.close();
        files.push_back(WorkAhead::readIcon(f.fileName(), {QSize(16, 16), QSize(20, 20)}));
    }
    const auto ready = [&files] {
        int n = 0;
        for (const auto &f : files)
            n += f->ready() ? 1 : 0;
        return n;
    };
    WorkAhead::start();
    for (int i = 0; i < 2000 && ready() == 0; ++i)
        QThread::msleep(5);
    WorkAhead::stop();
    const int atStop = ready();
    QThread::msleep(1000);
    std::printf("ready atStop=%d later=%d of=%d\n", atStop, ready(), int(files.size()));
    std::fflush(stdout);
}

// The program's end stops the reading: the reads under way end before the stop returns (a worker that went on
// drawing while the toolkit's objects went crashed the program), and what was still queued is dropped.
TEST(IconsAhead, StopWaitsForTheReadsUnderWayAndDropsTheRest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    KillHelper h;
    h.startHelper(dir.path(), "IconsAheadStopHelper.Run", {{"VANTREL_ICONS_STOP_HELPER", KillHelper::flag(true)}});
    ASSERT_TRUE(h.waitFor("ready ")) << h.ending() << h.out.constData();
    const int atStop = h.value("ready ", "atStop");
    EXPECT_GE(atStop, 1) << h.out.constData();
    EXPECT_EQ(h.value("ready ", "later"), atStop) << h.out.constData();
    EXPECT_LT(atStop, h.value("ready ", "of")) << h.out.constData();
    EXPECT_TRUE(h.p.waitForFinished(60000));
}
