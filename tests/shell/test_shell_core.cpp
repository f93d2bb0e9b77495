// The shell's core: colours, appearance slots, the main timer's countdowns and pause guard, the info tip text
// and the desktop wallpaper command.
#include "AppearanceSlots.h"
#include "ColorValue.h"
#include "DesktopWallpaper.h"
#include "InfoTipText.h"
#include "TimerJobs.h"
#include "TimerPauseGuard.h"
#include "UserSettings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <unistd.h>
#include <QImage>
#include <QUrl>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

// ---- colours ----

TEST(ColorValue, RgbAndSystemColours)
{
    // Each role gets a colour of its own, so a system index mapped to the wrong role fails with a
    // triple that shows which role was used instead.
    QPalette pal;
    pal.setColor(QPalette::Base, QColor(1, 2, 3));
    pal.setColor(QPalette::Text, QColor(4, 5, 6));
    pal.setColor(QPalette::Button, QColor(7, 8, 9));
    pal.setColor(QPalette::Dark, QColor(10, 11, 12));
    pal.setColor(QPalette::Light, QColor(13, 14, 15));
    pal.setColor(QPalette::ToolTipBase, QColor(16, 17, 18));
    // Without the system flag 0x80000000 the bytes are red, green, blue from the low end: 20480 is
    // 0x5000, so green is 0x50 = 80. With the flag the rest is an index into the palette:
    // 2147483653 is 0x80000005, index 5, which gives Base.
    const std::pair<quint32, QColor> cases[] = {
        {0x000000FFu, QColor(255, 0, 0)},         // red in the low byte
        {20480u, QColor(0, 80, 0)},                // the list's dark green
        {5242880u, QColor(0, 0, 80)},              // dark blue
        {80u, QColor(80, 0, 0)},                   // dark red
        {0x01FFFFFFu, QColor(255, 255, 255)},      // a high byte without the system flag is not a colour part
        {2147483653u, QColor(1, 2, 3)},            // window colour: the background of input fields
        {0x80000008u, QColor(4, 5, 6)},            // window text
        {0x8000000Fu, QColor(7, 8, 9)},            // button face
        {0x80000003u, QColor(10, 11, 12)},         // inactive caption
        {0x80000013u, QColor(13, 14, 15)},         // inactive caption text
        {0x80000018u, QColor(16, 17, 18)},         // info background
        {0x800000FFu, QColor(0, 0, 0)},            // unknown index: black
    };
    for (const auto &[value, colour] : cases)
        EXPECT_EQ(ColorValue::toQColor(value, pal), colour) << std::hex << value;
    EXPECT_EQ(ColorValue::system(ColorValue::Window), kWindowSystemColor);
}

// ---- appearance slots ----

TEST(AppearanceSlots, StandardLookOnlyForSlotsNotCustomised)
{
    TUserSettings s;
    // All slots start with values unlike the standard look, so a slot that was reset can be told
    // from one left alone.
    for (int i = 0; i < kFormObjSlots; ++i) {
        s.FormObjFontName[i] = "Courier";
        s.FormObjFontSize[i] = 14;
        s.FormObjFontItalic[i] = 1;
    }
    // Slots 2 and 3 differ only in this flag, so the outcome below depends on it and not on the
    // slot's earlier contents: slot 2 goes back to the standard font, slot 3 keeps Courier.
    s.FormObjCustomize[2] = 0;
    s.FormObjCustomize[3] = 1;
    AppearanceSlots::resetUnlessCustomised(s, 2);
    AppearanceSlots::resetUnlessCustomised(s, 3);
    EXPECT_EQ(s.FormObjFontName[2], "MS Sans Serif");
    EXPECT_EQ(s.FormObjFontSize[2], 8);
    EXPECT_EQ(s.FormObjFontItalic[2], 0);
    EXPECT_EQ(s.FormObjBGColor[2], ColorValue::system(ColorValue::Window));
    EXPECT_EQ(s.FormObjFontName[3], "Courier");

    // The tuple holds the slot, its font colour, its background and its bold value. Slots 0 and 1
    // are bold in the standard look, 4 and 5 are not.
    const std::tuple<int, quint32, quint32, int> looks[] = {
        {0, ColorValue::system(19), ColorValue::system(3), 1},
        {1, ColorValue::system(8), ColorValue::system(15), 1},
        {4, ColorValue::system(8), ColorValue::system(5), 0},
        {5, ColorValue::system(8), ColorValue::system(5), 0},
    };
    for (const auto &[slot, font, bg, bold] : looks) {
        AppearanceSlots::resetToStandard(s, slot);
        EXPECT_EQ(s.FormObjFontColor[slot], font) << slot;
        EXPECT_EQ(s.FormObjBGColor[slot], bg) << slot;
        EXPECT_EQ(s.FormObjFontBold[slot], bold) << slot;
    }
}

TEST(AppearanceSlots, StylesCountOnlyWhenExactlyOne)
{
    TUserSettings s;
    s.FormObjFontName[1] = "DejaVu Sans";
    s.FormObjFontSize[1] = 11;
    // Bold 2 and underline -1 are not zero, yet the font must come out without them. A plain test
    // for non-zero in slotFont would turn both on.
    s.FormObjFontBold[1] = 2;
    s.FormObjFontItalic[1] = 1;
    s.FormObjFontUnderline[1] = -1;
    s.FormObjFontStrikeout[1] = 1;
    const QFont f = AppearanceSlots::slotFont(s, 1);
    EXPECT_EQ(f.family(), "DejaVu Sans");
    EXPECT_EQ(f.pointSize(), 11);
    EXPECT_FALSE(f.bold());
    EXPECT_TRUE(f.italic());
    EXPECT_FALSE(f.underline());
    EXPECT_TRUE(f.strikeOut());
}

// ---- main timer ----

namespace {
// The ticks (1-based) on which a job runs within n ticks.
std::vector<int> runsOf(TUserSettings s, TMainTimerJob job, int n)
{
    // The settings come in by value and the countdowns are new on each call, so cases cannot
    // affect one another. After reload a countdown holds its full interval, and the first run
    // comes after the interval has passed, not on tick 1.
    TMainTimerCountdowns c;
    c.reload(s);
    std::vector<int> runs;
    for (int t = 1; t <= n; ++t)
        for (TMainTimerJob j : c.tick(s, 20000))
            if (j == job)
                runs.push_back(t);
    return runs;
}
} // namespace

TEST(MainTimerCountdowns, IntervalsInTicks)
{
    using J = TMainTimerJob;
    struct Case {
        J job;
        int interval;
        std::vector<int> runs; // within 31 ticks
    };
    // A tick takes 20000 off the countdown and the job runs once nothing is left. With 40001, two
    // ticks leave 1, so the third tick runs it. With 30000, the second tick goes 10000 below zero,
    // and the reload starts again from the full 30000: a carried-over remainder would give runs at
    // 2, 3 and 5 instead of 2, 4 and 6.
    const Case cases[] = {
        {J::NetworkUpdate, 300000, {15, 30}},               // 5 minutes: every 15th tick
        {J::ScanAlarmsUpdate, 360000, {18}},                // 6 minutes
        {J::AlarmsUpdate, 300000, {15, 30}},
        {J::DesktopUpdate, 30000, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30}}, // rounded up to 2 ticks
        {J::NetworkUpdate, 20000, {}},                      // every tick (filled below)
        {J::NetworkUpdate, 1, {}},                          // below one tick: every tick
        {J::AlarmsUpdate, 0, {}},                           // 0: every tick
        {J::ScanAlarmsUpdate, 40001, {3, 6, 9, 12, 15, 18, 21, 24, 27, 30}},
    };
    for (const Case &c : cases) {
        TUserSettings s;
        // All the switches are set because the desktop job is off by default. The other jobs may
        // then fall due in the same ticks, but runsOf keeps just the one asked for.
        s.TimerNetworkUpdateEnabled = s.TimerDesktopUpdateEnabled = s.TimerAlarmsUpdateEnabled =
            s.TimerScanAlarmsUpdateEnabled = 1;
        switch (c.job) {
        case J::AlarmsUpdate: s.TimerAlarmsUpdateInterval = c.interval; break;
        case J::ScanAlarmsUpdate: s.TimerScanAlarmsUpdateInterval = c.interval; break;
        case J::NetworkUpdate: s.TimerNetworkUpdateInterval = c.interval; break;
        case J::DesktopUpdate: s.TimerDesktopUpdateInterval = c.interval; break;
        }
        std::vector<int> expected = c.runs;
        // Cases of one tick or less leave their list empty above and get the ticks 1 to 31 here.
        // An interval of 0 thus means a run on each tick, not a job that is switched off.
        if (c.interval <= 20000)
            for (int t = 1; t <= 31; ++t)
                expected.push_back(t);
        EXPECT_EQ(runsOf(s, c.job, 31), expected) << int(c.job) << " interval " << c.interval;
    }
}

TEST(MainTimerCountdowns, SwitchesAndOrder)
{
    TUserSettings s; // defaults: desktop off, the others on
    EXPECT_EQ(runsOf(s, TMainTimerJob::DesktopUpdate, 100), std::vector<int>{});
    EXPECT_TRUE(MainTimer::anyJobEnabled(s));

    // A switch other than exactly 1 is off and keeps the countdown as it stands.
    TMainTimerCountdowns c;
    c.reload(s);
    // The switch changes after the reload, when both countdowns stand at 300000. One tick then
    // takes the alarms countdown to 280000, while the network countdown must stay at 300000.
    s.TimerNetworkUpdateEnabled = 2;
    c.tick(s, 20000);
    EXPECT_EQ(c.TimerNetworkUpdateCountdown, 300000);
    EXPECT_EQ(c.TimerAlarmsUpdateCountdown, 280000);

    // Several jobs in one tick come in their fixed order.
    TUserSettings all;
    all.TimerNetworkUpdateEnabled = all.TimerDesktopUpdateEnabled = all.TimerAlarmsUpdateEnabled =
        all.TimerScanAlarmsUpdateEnabled = 1;
    // With intervals of exactly one tick, all four jobs fall due in the first call, which makes
    // their order visible in a single result.
    all.TimerNetworkUpdateInterval = all.TimerDesktopUpdateInterval = all.TimerAlarmsUpdateInterval =
        all.TimerScanAlarmsUpdateInterval = 20000;
    TMainTimerCountdowns d;
    d.reload(all);
    const std::vector<TMainTimerJob> order = {TMainTimerJob::AlarmsUpdate, TMainTimerJob::ScanAlarmsUpdate,
                                              TMainTimerJob::NetworkUpdate, TMainTimerJob::DesktopUpdate};
    EXPECT_EQ(d.tick(all, 20000), order);
    EXPECT_EQ(d.TimerNetworkUpdateCountdown, 20000); // reloaded with its interval

    // With all switches at 0, anyJobEnabled must agree with tick: it reports no job, and fifty
    // ticks return empty lists.
    TUserSettings none;
    none.TimerNetworkUpdateEnabled = none.TimerDesktopUpdateEnabled = none.TimerAlarmsUpdateEnabled =
        none.TimerScanAlarmsUpdateEnabled = 0;
    EXPECT_FALSE(MainTimer::anyJobEnabled(none));
    TMainTimerCountdowns e;
    e.reload(none);
    for (int t = 0; t < 50; ++t)
        EXPECT_TRUE(e.tick(none, 20000).empty());
}

namespace {
// Counts the calls that the guard makes on its owner. The guard needs these two methods by name,
// so no real timer is involved.
struct FakeTimerOwner {
    int pauses = 0, resumes = 0;
    void PauseTimerMain() { ++pauses; }
    void ResumeTimerMain() { ++resumes; }
};
} // namespace

TEST(TimerPauseGuard, ResumesOnEveryWayOut)
{
    // One owner serves the whole test, so the counts add up from block to block and each expected
    // number includes the earlier guards.
    FakeTimerOwner o;
    {
        // The guard pauses in its constructor. The enclosing block ends its life before the next
        // check, so the resume counted there comes from its destructor.
        TimerPauseGuard g(o);
        EXPECT_EQ(o.pauses, 1);
        EXPECT_EQ(o.resumes, 0);
    }
    EXPECT_EQ(o.resumes, 1);

    // The guard lives inside the lambda, so either return destroys it before the caller goes on.
    // The call with true leaves from within the branch and must still raise the resumes from 1 to
    // 2.
    auto earlyReturn = [&o](bool leave) {
        TimerPauseGuard g(o);
        if (leave)
            return 1;
        return 2;
    };
    earlyReturn(true);
    EXPECT_EQ(o.resumes, 2);

    // The exception is caught outside the lambda, so unwinding destroys the guard on the way. The
    // third resume is therefore counted before the check that follows.
    EXPECT_THROW(([&o] {
                     TimerPauseGuard g(o);
                     throw std::runtime_error("failed");
                 }()),
                 std::runtime_error);
    EXPECT_EQ(o.resumes, 3);

    {
        TimerPauseGuard g(o);
        // Resumes at once, while the guard still exists. The count reaches 4 here and must still
        // be 4 after the block, so the destructor has to know that the resume was already done.
        g.resumeNow();
        EXPECT_EQ(o.resumes, 4);
    }
    EXPECT_EQ(o.resumes, 4); // once only

    {
        TimerPauseGuard g(o);
        // After dismiss the destructor leaves the timer paused. That is why the totals end at five
        // pauses but four resumes.
        g.dismiss();
    }
    EXPECT_EQ(o.resumes, 4);
    EXPECT_EQ(o.pauses, 5);
}

// ---- info tip ----

namespace {
// Returns the entry's number in place of its text, so the expected strings below show which
// language entry labels which line.
QString lang(int n) { return QStringLiteral("L%1").arg(n); }
} // namespace

TEST(InfoTip, TextOfARow)
{
    // The keys are the numbers by which compose asks for a row's fields. The text does not follow
    // their order: 9 comes after 4 and before 5, 6 and 7. Key 8 is present but empty, and its
    // label L42 is still written.
    QMap<int, QString> sub{{1, "Folder A"}, {3, "High"}, {4, "Open"}, {5, "01.02.2024"}, {6, "02.02.2024"},
                           {7, "03.02.2024"}, {8, ""}, {9, "ok"}};
    // The map is captured by reference, so the changes to sub further down reach the later compose
    // calls. A key that is not in the map, such as 35 at first, yields an empty string.
    auto item = [&sub](int k) { return sub.value(k); };
    EXPECT_EQ(InfoTip::compose("Task 1", item, lang),
              "Folder A - L344: Task 1\r\nL345: High\r\nL346: Open\r\nL45: ok\r\nL39: 01.02.2024\r\nL40: 02.02.2024\r\n"
              "L41: 03.02.2024\r\nL42: \r\n");
    // A text under key 35 adds a further block after the L42 line. Its own line break at the end
    // is kept, and none is added.
    sub[35] = "Late: 3 days\r\n";
    EXPECT_TRUE(InfoTip::compose("Task 1", item, lang).endsWith("L42: \r\n:  \r\n Аналитика:  \r\nLate: 3 days\r\n"));
    // An empty key 1 selects the short group form. The remaining fields, key 35 included, are
    // still filled but must not appear in it.
    sub[1] = "";
    EXPECT_EQ(InfoTip::compose("Group", item, lang), "Группа :: Group - -");
}

TEST(InfoTip, TitleBodyAndRows)
{
    QString title, body;
    // The text is cut at the first \" - \" alone, so later separators stay in the body. With no
    // separator the whole text becomes the title and the body is emptied, even though it still
    // held \"a - b\" from the call before.
    InfoTip::split("Folder - a - b", title, body);
    EXPECT_EQ(title, "Folder");
    EXPECT_EQ(body, "a - b");
    InfoTip::split("no separator", title, body);
    EXPECT_EQ(title, "no separator");
    EXPECT_TRUE(body.isEmpty());

    // takeRow removes the row it returns from the string, so repeated calls walk through the body.
    // A row is cut at its first \": \", which leaves the second one in the value \"x: y\". The
    // last row has neither separator nor line break and comes back as a value with an empty name.
    QString rows = "Name: x: y\r\nEmpty: \r\nbroken row";
    InfoTip::TBodyRow r = InfoTip::takeRow(rows);
    EXPECT_EQ(r.name, "Name");
    EXPECT_EQ(r.nameWithColon, "Name: ");
    EXPECT_EQ(r.value, "x: y");
    r = InfoTip::takeRow(rows);
    EXPECT_EQ(r.name, "Empty");
    EXPECT_EQ(r.value, "");
    r = InfoTip::takeRow(rows);
    EXPECT_EQ(r.name, "");
    EXPECT_EQ(r.value, "broken row");
    EXPECT_TRUE(rows.isEmpty());

    // Every pass takes something, whatever the body holds.
    for (QString junk : {QString("\r\n\r\n"), QString(": : :"), QString("\r"), QString("a")}) {
        // The limit of 100 passes turns a takeRow that removes nothing into a failed check instead
        // of an endless loop.
        int passes = 0;
        while (!junk.isEmpty() && passes < 100) {
            InfoTip::takeRow(junk);
            ++passes;
        }
        EXPECT_TRUE(junk.isEmpty());
        EXPECT_LT(passes, 100);
    }
}

TEST(InfoTip, OneRowAtMostTwiceUntilReset)
{
    // Both variables belong to the caller and admit updates them. Row -1 matches no real row, so
    // the first call for row 4 begins a new count.
    int count = 0, row = -1;
    EXPECT_TRUE(InfoTip::admit(count, row, 4));
    EXPECT_TRUE(InfoTip::admit(count, row, 4));
    EXPECT_FALSE(InfoTip::admit(count, row, 4));
    EXPECT_FALSE(InfoTip::admit(count, row, 4));
    EXPECT_TRUE(InfoTip::admit(count, row, 5)); // another row starts afresh
    // Row 5 has been admitted once by now, so without this reset just one of the next two calls
    // would pass. Both variables go back to their starting values together.
    count = 0;
    row = -1; // the timer's reset
    EXPECT_TRUE(InfoTip::admit(count, row, 5));
    EXPECT_TRUE(InfoTip::admit(count, row, 5));
    EXPECT_FALSE(InfoTip::admit(count, row, 5));
}

// ---- desktop wallpaper ----

TEST(DesktopWallpaper, CommandOfTheRunningDesktop)
{
    // The space in the path shows that it travels as one argument, without quotes or escaping,
    // both as a plain path and inside the file address.
    const QString file = "/tmp/a b/desk.png";
    // The desktop name may be a list separated by colons, as in XDG_CURRENT_DESKTOP, so GNOME has
    // to be found behind the first entry.
    auto gnome = DesktopWallpaper::commandFor("ubuntu:GNOME", file);
    EXPECT_EQ(gnome.program, "gsettings");
    EXPECT_EQ(gnome.arguments, QStringList({"set", "org.gnome.desktop.background", "picture-uri", "file:///tmp/a b/desk.png"}));
    EXPECT_EQ(DesktopWallpaper::commandFor("KDE", file).arguments, QStringList({file}));
    EXPECT_EQ(DesktopWallpaper::commandFor("XFCE", file).program, "xfconf-query");
    EXPECT_EQ(DesktopWallpaper::commandFor("MATE", file).arguments.last(), file);
    // An empty or unknown desktop name gives a command whose valid() is false. Check it before
    // using the program and its arguments.
    EXPECT_FALSE(DesktopWallpaper::commandFor("", file).valid());
    EXPECT_FALSE(DesktopWallpaper::commandFor("sway", file).valid());
}

TEST(DesktopWallpaper, PortalFirstThenAnInstalledToolElseTheFileKept)
{
    using DesktopWallpaper::TOutcome;
    using DesktopWallpaper::TPortalAnswer;
    QTemporaryDir dir;
    const QString file = dir.filePath("desktop.bmp");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QStringList traced;
    auto trace = [&traced](const QString &t) { traced << t; };
    QList<DesktopWallpaper::TCommand> ran;
    QStringList portal;
    TPortalAnswer answer = TPortalAnswer::Set;
    bool toolWorks = true, toolInstalled = true;
    DesktopWallpaper::TServices s;
    // The three services replace the real portal, process start and tool lookup. They capture by
    // reference, so changing answer, toolWorks or toolInstalled between two calls of apply changes
    // what the next call meets, and portal and ran keep growing over the whole test.
    s.portal = [&](const QString &f) {
        portal << f;
        return answer;
    };
    s.run = [&](const DesktopWallpaper::TCommand &c) {
        ran << c;
        return toolWorks;
    };
    s.installed = [&](const QString &) { return toolInstalled; };

    // A portal runs: it takes the picture, no tool is started.
    EXPECT_EQ(DesktopWallpaper::apply(picture, file, "GNOME", trace, s), TOutcome::Set);
    EXPECT_EQ(portal, QStringList{file});
    EXPECT_TRUE(ran.isEmpty());
    // Reads the file back from disk, which shows that apply wrote a real BMP of 40 by 30 before it
    // handed the path on.
    QImageReader r(file);
    EXPECT_EQ(r.format(), "bmp");
    EXPECT_EQ(r.read().size(), QSize(40, 30));
    EXPECT_TRUE(traced.isEmpty());

    // No portal: the desktop's tool, with the picture's address.
    answer = TPortalAnswer::NoPortal;
    EXPECT_EQ(DesktopWallpaper::apply(picture, file, "GNOME", trace, s), TOutcome::Set);
    ASSERT_EQ(ran.size(), 1);
    EXPECT_EQ(ran[0].arguments.last(), QUrl::fromLocalFile(file).toString());

    // A tool that is not installed, or no tool for this desktop: the picture stays written, one trace entry.
    toolInstalled = false;
    // The file is left over from the calls above. Removing it makes the exists check prove that
    // this call wrote the picture although no service could take it.
    QFile::remove(file);
    EXPECT_EQ(DesktopWallpaper::apply(picture, file, "GNOME", trace, s), TOutcome::NoService);
    EXPECT_EQ(ran.size(), 1);
    EXPECT_TRUE(QFile::exists(file));
    toolInstalled = true;
    EXPECT_EQ(DesktopWallpaper::apply(picture, file, "", trace, s), TOutcome::NoService);
    // One entry comes from the missing tool and one from the unknown desktop. The successful calls
    // before them added none.
    ASSERT_EQ(traced.size(), 2);
    EXPECT_TRUE(traced[1].endsWith(file));

    // A refusal is not reported as success: the portal's, then the tool's.
    answer = TPortalAnswer::Failed;
    // A portal that refuses ends the attempt: a tool is installed and would work here, yet ran
    // stays at 1. Only NoPortal leads on to the tool.
    EXPECT_EQ(DesktopWallpaper::apply(picture, file, "KDE", trace, s), TOutcome::Failed);
    EXPECT_EQ(ran.size(), 1);
    answer = TPortalAnswer::NoPortal;
    toolWorks = false;
    EXPECT_EQ(DesktopWallpaper::apply(picture, file, "KDE", trace, s), TOutcome::Failed);
    EXPECT_EQ(ran.size(), 2);
    // A picture that cannot be written is neither handed to the portal nor to a tool.
    portal.clear();
    // The missing folders make the write fail. A tool counts as installed at this point, so the
    // unchanged lists show that the failed write alone stopped apply.
    EXPECT_EQ(DesktopWallpaper::apply(picture, dir.filePath("no/such/dir/x.bmp"), "GNOME", trace, s), TOutcome::NotWritten);
    EXPECT_TRUE(portal.isEmpty());
    EXPECT_EQ(ran.size(), 2);
}

namespace {

// A wallpaper portal on a private bus: records the calls and answers each request with code.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Wallpaper")

public:
    explicit FakePortal(QDBusConnection bus) : m_bus(bus) {}
    QStringList calls;
    // The response code sent for the next requests: the test expects 0 to come back as Set and 1
    // as Failed.
    uint code = 0;

public slots:
    // Qt exports the slot under its own name, so name and parameter types must match the D-Bus
    // method. The last parameter is not part of the D-Bus signature: Qt fills it with the incoming
    // call, from which answer() takes the sender.
    QDBusObjectPath SetWallpaperURI(const QString &parent, const QString &uri, const QVariantMap &options,
                                    const QDBusMessage &msg)
    {
        Q_UNUSED(parent);
        // A requested preview would add a word to the record, so the comparison in the test also
        // shows that none was asked for.
        calls << "uri " + uri + " " + options.value("set-on").toString() +
                     (options.value("show-preview").toBool() ? " preview" : "");
        return answer(msg, options);
    }
    QDBusObjectPath SetWallpaperFile(const QString &parent, const QDBusUnixFileDescriptor &fd,
                                     const QVariantMap &options, const QDBusMessage &msg)
    {
        Q_UNUSED(parent);
        QFile f;
        QByteArray head;
        // The descriptor in fd is closed by its owner, so QFile gets a duplicate that it may close
        // itself. The first two bytes of a BMP file are \"BM\", enough to show that the picture's
        // content arrived.
        if (f.open(::dup(fd.fileDescriptor()), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            head = f.read(2);
        calls << "file " + QString::fromLatin1(head) + " " + options.value("set-on").toString();
        return answer(msg, options);
    }

private:
    QDBusObjectPath answer(const QDBusMessage &msg, const QVariantMap &options)
    {
        // The request path is built from the caller's unique name and its token, so the caller can
        // work it out before the call: \":1.42\" becomes \"1_42\".
        QString sender = msg.service().mid(1).replace('.', '_');
        const QString path = "/org/freedesktop/portal/desktop/request/" + sender + "/" +
                             options.value("handle_token").toString();
        const uint c = code;
        QDBusConnection bus = m_bus;
        // The signal waits for the next turn of the event loop, so the method's reply carrying the
        // path goes out first. The lambda holds copies, and a later change of code does not alter
        // an answer already under way.
        QTimer::singleShot(0, [bus, path, c]() mutable {
            QDBusMessage signal = QDBusMessage::createSignal(path, "org.freedesktop.portal.Request", "Response");
            signal << c << QVariantMap();
            bus.send(signal);
        });
        return QDBusObjectPath(path);
    }
    QDBusConnection m_bus;
};

} // namespace

TEST(DesktopWallpaper, PortalCallOverAPrivateBus)
{
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    QProcess daemon;
    // With --nofork the daemon stays the process that QProcess started, so terminate() at the end
    // reaches it. It prints its address to standard output, where the test reads it.
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(daemon.waitForStarted());
    ASSERT_TRUE(daemon.waitForReadyRead(5000));
    const QString address = QString::fromLatin1(daemon.readLine()).trimmed();
    {
        // Both ends are separate named connections to the private bus, so the session bus of the
        // machine is not touched. The block around them drops these handles before
        // disconnectFromBus, since a connection stays open while a handle to it exists.
        QDBusConnection service = QDBusConnection::connectToBus(address, "vantrel_portal_service");
        QDBusConnection client = QDBusConnection::connectToBus(address, "vantrel_portal_client");
        ASSERT_TRUE(service.isConnected() && client.isConnected());
        QTemporaryDir dir;
        const QString file = dir.filePath("desktop.bmp");
        QImage(8, 8, QImage::Format_RGB32).save(file, "bmp");

        // No portal on the bus yet.
        EXPECT_EQ(DesktopWallpaper::callPortalOn(client, file, 5000), DesktopWallpaper::TPortalAnswer::NoPortal);

        FakePortal portal(service);
        // The object is registered before the service name, so whoever sees the name can already
        // reach the object. Its slots run in this thread, so callPortalOn must let events be
        // handled while it waits for the answer.
        ASSERT_TRUE(service.registerObject("/org/freedesktop/portal/desktop", &portal, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService("org.freedesktop.portal.Desktop"));
        EXPECT_EQ(DesktopWallpaper::callPortalOn(client, file, 5000), DesktopWallpaper::TPortalAnswer::Set);
        ASSERT_EQ(portal.calls.size(), 1);
        // The picture itself goes over the bus where it passes file descriptors, else its address.
        if (client.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing)
            EXPECT_EQ(portal.calls[0], "file BM background");
        else
            EXPECT_EQ(portal.calls[0], "uri " + QUrl::fromLocalFile(file).toString() + " background");

        portal.code = 1; // the user or the desktop refused
        EXPECT_EQ(DesktopWallpaper::callPortalOn(client, file, 5000), DesktopWallpaper::TPortalAnswer::Failed);
        service.unregisterService("org.freedesktop.portal.Desktop");
    }
    QDBusConnection::disconnectFromBus("vantrel_portal_service");
    QDBusConnection::disconnectFromBus("vantrel_portal_client");
    // The daemon is stopped after both connections are gone, and the wait lets it end before its
    // QProcess is destroyed.
    daemon.terminate();
    daemon.waitForFinished(3000);
}

#include "test_shell_core.moc"
