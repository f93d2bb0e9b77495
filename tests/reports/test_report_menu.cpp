// The reports menu without widgets: the order, group marks, captions and kinds of a report folder tree, the
// most-used entries of a usage file, counting uses (damaged lines included), and the report style list.
#include "ReportMenu.h"
#include "LocaleProvider.h"
#include "QtPrint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Creates an empty file together with its missing parent folders, so a nested path needs no
// separate mkpath. ASSERT_TRUE needs a void function and, on failure, leaves only this helper; the
// calling test runs on.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// "caption kind" per entry, "|" before an entry that begins a group, sub-entries in brackets.
QString shape(const std::vector<ReportMenu::TEntry> &entries)
{
    // Folders recurse into their children, so one string pins order, marks, captions, kinds and
    // nesting of the whole tree. An empty folder gives "[]".
    QStringList out;
    for (const ReportMenu::TEntry &e : entries) {
        QString s = (e.beginGroup ? "|" : "") + e.caption + " " + QString::number(e.kind);
        if (e.kind == rkFolder)
            s += " [" + shape(e.children) + "]";
        out << s;
    }
    return out.join(", ");
}

// Builds n usage lines with rising counters padded to eight digits, so the list is already in
// sorted order. With n = 7 the first line is "99999992_/r/R00.html" and the last
// "99999998_/r/R06.html".
QStringList usage(int n, const QString &ext = ".html")
{
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines << QString("%1_/r/R%2%3").arg(99999999 - n + i, 8, 10, QChar('0')).arg(i, 2, 10, QChar('0')).arg(ext);
    return lines;
}

} // namespace

TEST(ReportMenu, AFolderTreeListsItsReportsByTheTextOfTheirNumbersFoldersFirst)
{
    // The expected order is written for this locale, so it is fixed here and not taken from the
    // machine running the test.
    LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    QTemporaryDir dir;
    const QString r = dir.path() + "/reports0/";
    // The names mix signs, leading blanks, zeros, letter cases and a folder that shares its name
    // with a report. Report.txt has no entry of its own in the expected list.
    for (const char *name : {"2. B.html", "10. J.html", "3. Plans.html", "Report.HTML", "Report.htm", "Report.txt",
                             "chart.addf", "1. sets.OADF", "01.x.html", ".hidden.html", "3. Plans/b.html",
                             "3. Plans/a.html", "3. Plans/deep/1. z.addf", "-2 minus.html", "  7 blank.html"})
        touch(r + name);
    QDir().mkpath(r + "Empty");
    // A mark appears where the number differs from the one before, counting from 0: "deep" opens
    // its list unmarked, while "1. z" is marked although it stands first. "01.x" and "1. sets"
    // both read as 1 and share a group.
    EXPECT_EQ(shape(ReportMenu::folderEntries(r)),
              // The keys sort as texts: "-2" first, "1|" before "10|"; the unnumbered entries count as 0.
              "|-2 minus 1, |Empty 2 [], .hidden 1, chart 3, Report 1, |01.x 1, 1. sets 4, |10. J 1, |2. B 1, "
              "|3. Plans 2 [deep 2 [|1. z 3], a 1, b 1], 3. Plans 1, |  7 blank 1");
    const auto entries = ReportMenu::folderEntries(r);
    EXPECT_EQ(entries[1].path, r + "Empty/");
    EXPECT_EQ(entries[2].path, r + ".hidden.html");
    EXPECT_TRUE(ReportMenu::folderEntries(dir.path() + "/none/").empty());

    // A link that leads back into the tree ends at the depth bound.
    ASSERT_TRUE(QFile::link(r + "3. Plans", r + "3. Plans/deep/loop"));
    // A std::function, because the lambda must call itself by name. It counts nested folder
    // levels, and a list without folders gives 0.
    std::function<int(const std::vector<ReportMenu::TEntry> &)> depth = [&](const std::vector<ReportMenu::TEntry> &e) {
        int d = 0;
        for (const ReportMenu::TEntry &x : e)
            if (x.kind == rkFolder)
                d = std::max(d, 1 + depth(x.children));
        return d;
    };
    // With a bound of 5 the levels are "3. Plans", deep, loop, deep, loop, deep: six folders, one
    // more than the bound.
    EXPECT_EQ(depth(ReportMenu::folderEntries(r, 5)), 6);
}

TEST(ReportMenu, LeadingNumbersReadAsATextToLongConversion)
{
    // Leading blanks and a sign are accepted, reading stops at the first other character, text
    // without leading digits gives 0, and a number too large is held at 2147483647.
    const std::pair<const char *, long> cases[] = {{"10. J.html", 10}, {"01.x", 1}, {"  +7 a", 7}, {"-3x", -3},
                                                   {"abc", 0},         {".5", 0},   {"12", 12},    {"99999999999", 2147483647}};
    for (const auto &[name, number] : cases)
        EXPECT_EQ(ReportMenu::leadingNumber(name), number) << name;
}

TEST(ReportMenu, TheMostUsedMenuShowsTwentyLinesCutBeforeTheMiddleFromEightOn)
{
    // Captions are joined by single blanks and contain none themselves, so the number of blanks
    // plus one is the number of entries.
    auto marks = [](const QStringList &lines) {
        QStringList out;
        for (const ReportMenu::TEntry &e : ReportMenu::topEntries(lines))
            out << (e.beginGroup ? "|" : "") + e.caption;
        return out.join(" ");
    };
    EXPECT_EQ(marks(usage(7)), "R00 R01 R02 R03 R04 R05 R06");
    EXPECT_EQ(marks(usage(8)), "R00 R01 R02 R03 |R04 R05 R06 R07");
    QStringList l25 = usage(25);
    EXPECT_EQ(marks(l25).count(' ') + 1, 20);
    // The mark falls at half of the lines shown, not of the lines given: 25 lines are cut to 20,
    // so it stands before R10.
    EXPECT_TRUE(marks(l25).contains(" R09 |R10 "));
    // A line of another kind of file is left out but counts toward the twenty.
    l25[3] = "99999990_/r/notes.txt";
    EXPECT_EQ(marks(l25).count(' ') + 1, 19);
    // The entries keep the order of the lines, the extension decides the kind whatever its letter
    // case, and the path is what follows the counter and its underscore.
    const auto top = ReportMenu::topEntries({"99999999_/r/c.addf", "99999999_/r/a.OADF", "99999999_/r/t.html"});
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].kind, rkChart);
    EXPECT_EQ(top[1].kind, rkAnalysis);
    EXPECT_EQ(top[2].path, "/r/t.html");
}

// Counters run down from 99999999, so an ascending sort of the lines puts the most used report
// first. The return value tells whether a damaged line was met, not whether the use was counted.
TEST(ReportMenu, CountingAUseLowersItsCounterAndSortsAndRepairsADamagedLine)
{
    LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    QStringList lines;
    EXPECT_FALSE(ReportMenu::countUse(lines, "/r/B.html"));
    EXPECT_EQ(lines, QStringList{"99999999_/r/B.html"});
    ReportMenu::countUse(lines, "/r/B.html");
    ReportMenu::countUse(lines, "/r/a.html");
    ReportMenu::countUse(lines, "/R/a.html"); // another letter case is another line
    // Equal counters leave the order to the path. A plain sort by character code would put
    // "/R/a.html" first, since 'R' comes before 'r'.
    EXPECT_EQ(lines, QStringList({"99999998_/r/B.html", "99999999_/r/a.html", "99999999_/R/a.html"}));

    // A counter stops at zero: z stays at 00000000 while y drops from 1 to 0, and the tie is then
    // settled by path.
    lines = QStringList{"00000000_/r/z.html", "00000001_/r/y.html"};
    ReportMenu::countUse(lines, "/r/z.html");
    ReportMenu::countUse(lines, "/r/y.html");
    EXPECT_EQ(lines, QStringList({"00000000_/r/y.html", "00000000_/r/z.html"}));

    // A damaged counter does not stop the report: the line counts as new.
    lines = QStringList{"0000x012_/r/d.html", "00000005_/r/e.html", "junk"};
    EXPECT_TRUE(ReportMenu::countUse(lines, "/r/d.html"));
    // The letter in the counter makes d start again at 99999999, which moves it behind e. The line
    // "junk" is kept and sorts after the digits.
    EXPECT_EQ(lines, QStringList({"00000005_/r/e.html", "99999999_/r/d.html", "junk"}));

    // Through the file: created when missing, written whole.
    QTemporaryDir dir;
    const QString file = dir.path() + "/vantrel_0.trl";
    ASSERT_TRUE(ReportMenu::countUseInFile(file, "/r/B.html"));
    ASSERT_TRUE(ReportMenu::countUseInFile(file, "/r/B.html"));
    QFile f(file);
    // Opened without the Text flag, so the line ending is compared as the bytes written. The
    // counter 99999998 also shows that the second call read back what the first had stored.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "99999998_/r/B.html\r\n");
    EXPECT_FALSE(ReportMenu::countUseInFile(dir.path() + "/no/such/folder/vantrel_0.trl", "/r/B.html"));
}

TEST(ReportMenu, StyleLinesStayInsideTheStyleFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/repstylus/";
    touch(folder + "blue.css");
    touch(dir.path() + "/outside.css");
    // Starts as true so that the check for false below proves the call sets it.
    bool defaulted = true;
    // Each line is split at its first bar, so "new.css|A|B" has the caption "A|B"; without a bar
    // the whole line is the caption and the path is the folder itself. The path part is appended
    // to the folder, even one that begins with a slash. new.css is listed although no such file
    // was created.
    const auto s = ReportMenu::styles({"blue.css|Blue", "whole line", "../outside.css|Out", "/etc/passwd|Abs",
                                       "sub/../blue.css|Again", "|Folder", "new.css|A|B"},
                                      folder, "Standard", &defaulted);
    EXPECT_FALSE(defaulted);
    QStringList got;
    for (const auto &x : s)
        got << x.path.mid(folder.size()) + "=" + x.caption;
    EXPECT_EQ(got, QStringList({"blue.css=Blue", "=whole line", "/etc/passwd=Abs", "sub/../blue.css=Again", "=Folder",
                                "new.css=A|B"}));

    // An empty list yields a single entry for st.css with the given caption, though that file does
    // not exist here.
    const auto d = ReportMenu::styles({}, folder, "Standard", &defaulted);
    EXPECT_TRUE(defaulted);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].path, folder + "st.css");
    EXPECT_EQ(d[0].caption, "Standard");
    ReportMenu::styles({"../x.css|Out"}, folder, "Standard", &defaulted);
    EXPECT_TRUE(defaulted);
}
