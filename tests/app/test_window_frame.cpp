// Windows and boxes as a real window manager frames them (openbox on an X server of the test's own, at the
// screen size the test is started with): each frame, title bar included, on the screen; each box wide enough
// for its whole title with the program's name after it; a box opened over a step window that stays on top
// stands in front of it. The frame is read from the X server, as the manager states it.
#include "ImportExportDatabaseForm.h"
#include "LangFile.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "ResourceCalendarForm.h"
#include "ScreenFit.h"
#include "SynchronizeDatabaseForm.h"
#include "TestEnv.h"
#include "Win1251.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// The X server's view of the desktop.
class XView {
public:
    XView() : d(XOpenDisplay(nullptr)) {}
    ~XView()
    {
        if (d)
            XCloseDisplay(d);
    }
    bool ok() const { return d != nullptr; }
    // The window's X window now (a change of its flags makes a new one).
    static Window xid(const QWidget *w) { return Window(w->windowHandle() ? w->windowHandle()->winId() : w->winId()); }
    // The window's frame on the root window: its client area grown by the extents the manager set; empty while
    // the manager has not framed it.
    QRect frame(const QWidget *w) const
    {
        const Window win = xid(w);
        const std::vector<long> ext = longs(win, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        XWindowAttributes a;
        int x = 0, y = 0;
        Window child = 0;
        if (ext.size() != 4 || !XGetWindowAttributes(d, win, &a) ||
            !XTranslateCoordinates(d, win, DefaultRootWindow(d), 0, 0, &x, &y, &child))
            return QRect();
        return QRect(QPoint(x, y), QSize(a.width, a.height)).marginsAdded(
            QMargins(int(ext[0]), int(ext[2]), int(ext[1]), int(ext[3])));
    }
    // Asks the manager to move the window's client area to (x, y) of the root window, as another client may.
    void move(const QWidget *w, int x, int y) const
    {
        XMoveWindow(d, xid(w), x, y);
        XSync(d, False);
    }
    // The clients from the bottom of the stack to its top.
    std::vector<long> stacking() const
    {
        return longs(DefaultRootWindow(d), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    }

private:
    std::vector<long> longs(Window win, const char *name, Atom kind) const
    {
        XSync(d, False);
        Atom type = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char *data = nullptr;
        std::vector<long> v;
        if (XGetWindowProperty(d, win, XInternAtom(d, name, False), 0, 4096, False, kind, &type, &format, &n, &after,
                               &data) == Success &&
            data && format == 32)
            v.assign(reinterpret_cast<long *>(data), reinterpret_cast<long *>(data) + n);
        if (data)
            XFree(data);
        return v;
    }
    Display *d;
};

// Handles events until the manager has framed the window and left it where it is for a moment.
QRect framed(const XView &x, const QWidget *w)
{
    QElapsedTimer t;
    t.start();
    QRect last;
    qint64 since = 0;
    while (t.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        const QRect now = x.frame(w);
        if (now != last) {
            last = now;
            since = t.elapsed();
        } else if (!now.isEmpty() && t.elapsed() - since > 400) {
            return now;
        }
    }
    return last;
}

QRect room() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// The width the title bar needs for the whole caption with the program's name after it, as the placing rule
// counts it, bounded by the screen.
int titleNeed(const QWidget *w, const QRect &frame, const QRect &inner)
{
    return qMin(ScreenFit::titleWidth(w), room().width() - (frame.width() - inner.width()));
}

QStringList languageFile(const char *file)
{
    QStringList lines;
    Win1251::readLines(QStringLiteral(VANTREL_BIN_DIR "/") + QLatin1String(file), lines);
    LangFile::prepare(lines);
    return lines;
}

class WindowFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.ok());
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        program = QGuiApplication::applicationDisplayName();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Vantrel"));
        TestEnv::resetBoxes();
        TestEnv::resetDialogs();
    }
    void TearDown() override
    {
        MsgDlg::setBoxResponder(nullptr);
        MsgDlg::setDialogResponder(nullptr);
        TestEnv::resetDialogs();
        TestEnv::resetBoxes();
        QGuiApplication::setApplicationDisplayName(program);
    }
    // Shows a real box through the message layer; look is called on it once the manager framed it, then the
    // box is closed.
    void realBox(const QString &text, const QString &caption, const std::function<void(QMessageBox *)> &look)
    {
        MsgDlg::setBoxResponder(nullptr);
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QMessageBox *box = nullptr;
            for (int i = 0; i < 200 && !box; ++i) {
                box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box)
                    QApplication::processEvents(QEventLoop::AllEvents, 20);
            }
            if (!box)
                return;
            framed(x, box);
            look(box);
            seen = true;
            box->done(QMessageBox::Ok);
        });
        MsgDlg::show(text, caption, MsgDlg::Ok, MsgDlg::Information);
        EXPECT_TRUE(seen) << caption.toStdString();
    }
    XView x;
    QString program;
};

} // namespace

// The work calendar is the tallest dialog: framed by the manager at either screen size, its title bar and
// frame stay on the screen, in both languages.
TEST_F(WindowFrame, TheWorkCalendarsTitleBarIsOnTheScreen)
{
    TFormMain w;
    for (const char *file : {"vantrel.rus", "vantrel.eng"}) {
        SCOPED_TRACE(file);
        w.LangStrings = languageFile(file);
        ASSERT_GT(w.LangStrings.size(), 2000);
        TResourceCalendarForm calendar(&w);
        calendar.ApplyTexts([&w](int n) { return w.Lang(n); });
        QRect frame;
        MsgDlg::setDialogResponder([&](QDialog *d) {
            d->show();
            frame = framed(x, d);
            d->hide();
            return int(QDialog::Rejected);
        });
        MsgDlg::execDialog(&calendar);
        ASSERT_FALSE(frame.isEmpty());
        EXPECT_TRUE(room().contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                            << frame.height() << " on " << room().width() << "x" << room().height();
        // Opened a second time, as the user does, it is whole again.
        MsgDlg::execDialog(&calendar);
        EXPECT_TRUE(room().contains(frame)) << frame.x() << "," << frame.y();
    }
}

// Boxes whose title is longer than their text needs: each is as wide as its title bar must be for the caption
// and the program's name, and on the screen, in both languages.
TEST_F(WindowFrame, MessageBoxesAreWideEnoughForTheirWholeTitle)
{
    // The captions seen cut: the report (charts of an empty folder), delete object, the login, the pack, and
    // the exchange's summary.
    struct Case {
        int caption;
        int text;
    };
    const Case cases[] = {{268, 2419}, {201, 200}, {38, 37}, {203, 204}, {2900, 2901}};
    for (const char *file : {"vantrel.rus", "vantrel.eng"}) {
        const QStringList lines = languageFile(file);
        ASSERT_GT(lines.size(), 2000);
        for (const Case &c : cases) {
            const QString caption = lines.value(c.caption), text = lines.value(c.text);
            SCOPED_TRACE(std::string(file) + ": " + caption.toStdString());
            realBox(text.left(40), caption, [&](QMessageBox *box) {
                const QRect frame = x.frame(box);
                ASSERT_FALSE(frame.isEmpty());
                EXPECT_TRUE(room().contains(frame));
                EXPECT_GE(box->width(), titleNeed(box, frame, box->geometry())) << box->width();
            });
        }
    }
}

// The synchronisation's step window stays on top of the others while it runs; a box it opens stands in front
// of it, not behind.
TEST_F(WindowFrame, ABoxOpenedDuringTheSynchronisationStandsInFrontOfItsStepWindow)
{
    TFormMain w;
    w.LangStrings = languageFile("vantrel.eng");
    w.show();
    framed(x, &w);
    TSynchronizeDatabaseForm sync(&w);
    sync.SetMode(1);
    sync.show();
    framed(x, &sync);
    ASSERT_TRUE(sync.windowFlags() & Qt::WindowStaysOnTopHint);
    realBox(QStringLiteral("12"), w.Lang(1630), [&](QMessageBox *box) {
        const std::vector<long> stack = x.stacking();
        const auto at = [&](const QWidget *v) {
            return std::find(stack.begin(), stack.end(), long(XView::xid(v))) - stack.begin();
        };
        ASSERT_LT(at(&sync), qsizetype(stack.size()));
        ASSERT_LT(at(box), qsizetype(stack.size()));
        EXPECT_GT(at(box), at(&sync));
    });
    sync.hide();
}

// The windows of the database runs in every mode, framed: whole on the screen and as wide as their title.
TEST_F(WindowFrame, DatabaseWindowsAreWholeWithTheirTitle)
{
    TFormMain w;
    for (const char *file : {"vantrel.rus", "vantrel.eng"}) {
        SCOPED_TRACE(file);
        w.LangStrings = languageFile(file);
        TImportExportDatabaseForm transfer(&w);
        for (int mode = 0; mode < 6; ++mode) {
            transfer.SetMode(mode);
            transfer.show();
            const QRect frame = framed(x, &transfer);
            EXPECT_TRUE(room().contains(frame)) << mode;
            EXPECT_GE(transfer.width(), titleNeed(&transfer, frame, transfer.geometry())) << mode;
            transfer.hide();
        }
        TSynchronizeDatabaseForm sync(&w);
        for (int mode = 0; mode < 2; ++mode) {
            sync.SetMode(mode);
            sync.show();
            const QRect frame = framed(x, &sync);
            EXPECT_TRUE(room().contains(frame)) << mode << ": " << frame.x() << "," << frame.y() << " " << frame.width()
                                                << "x" << frame.height();
            EXPECT_GE(sync.width(), titleNeed(&sync, frame, sync.geometry())) << mode;
            sync.hide();
        }
    }
}

// A window the desktop leaves partly off the screen while it opens (a late frame, a placement of the manager's
// own) comes back whole on the screen by itself.
TEST_F(WindowFrame, AWindowMovedOffTheScreenWhileItOpensComesBackWhole)
{
    TFormMain w;
    w.LangStrings = languageFile("vantrel.eng");
    TSynchronizeDatabaseForm sync(&w);
    sync.SetMode(0);
    sync.show();
    ASSERT_TRUE(room().contains(framed(x, &sync)));
    x.move(&sync, room().right() - 100, room().bottom() - 100);
    const QRect frame = framed(x, &sync);
    EXPECT_TRUE(room().contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                        << frame.height();
    sync.hide();
}
