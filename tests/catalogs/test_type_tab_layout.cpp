// The card-tab layout files of object types: the dialog's rows read from a file or from the group's layout,
// the lines written on OK, and what a file shows on the card.
#include "TypeTabLayout.h"

#include <gtest/gtest.h>

using namespace TypeTabLayout;

namespace {
QStringList groupCaptions()
{
    QStringList c;
    for (int n = 0; n < kTabs; ++n)
        c << QString("Tab %1").arg(n);
    return c;
}
TFlags flags(std::initializer_list<int> on)
{
    TFlags f{};
    for (int n : on)
        f[size_t(n)] = true;
    return f;
}
TFlags all() { return flags({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}); }
} // namespace

TEST(TypeTabLayoutTest, OnlyTheNotesTabTickedAndChosenShowsAloneAndOpened)
{
    const QStringList captions = groupCaptions();
    TStart s = fromGroup(0, captions, all());
    ASSERT_EQ(s.rows.size(), 16); // tasks: all but 3, 5 and 6
    EXPECT_EQ(s.defaultTab, 0);
    for (TRow &r : s.rows)
        r.ticked = r.tab == 2;
    const QStringList lines = compose(0, s.rows, "Tab 2", captions);
    ASSERT_EQ(lines.size(), kTabs);
    EXPECT_EQ(lines[0], "0 Tab 0");
    EXPECT_EQ(lines[2], "1 &Tab 2");
    EXPECT_EQ(lines[3], "0 Tab 3"); // not offered
    EXPECT_EQ(relativePath(0, "20051101000200000001"), "types/0/20051101000200000001.tab");

    const TLayout l = parse(lines, all(), captions);
    for (int n = 0; n < kTabs; ++n)
        EXPECT_EQ(l.shown[size_t(n)], n == 2) << n;
    EXPECT_EQ(l.active, 2);
    // Read back by the dialog: the tick, the default, the caption without its marks.
    const TStart again = fromTypeFile(0, lines, captions);
    EXPECT_EQ(again.defaultTab, 2);
    EXPECT_EQ(again.rows[2].caption, "Tab 2");
    EXPECT_TRUE(again.rows[2].ticked);
    EXPECT_FALSE(again.rows[0].ticked);
}

TEST(TypeTabLayoutTest, DefaultGoesByCaptionAndTheLastShownMarkOpens)
{
    const QStringList captions = groupCaptions();
    QList<TRow> rows = fromGroup(1, captions, all()).rows;
    ASSERT_EQ(rows.size(), 18); // contacts: all but 3
    for (TRow &r : rows) {
        if (r.tab == 4 || r.tab == 9 || r.tab == 12)
            r.caption = "Same";
        r.ticked = r.tab != 12;
    }
    const QStringList lines = compose(1, rows, "Same", captions);
    EXPECT_EQ(lines[4], "1 &Same");
    EXPECT_EQ(lines[9], "1 &Same");
    EXPECT_EQ(lines[12], "0 &Same"); // marked though hidden: only a shown line's mark counts
    EXPECT_EQ(parse(lines, all(), captions).active, 9);
    // No default chosen: no mark at all; a hidden default is none in the dialog either.
    for (const QString &line : compose(1, rows, QString(), captions))
        EXPECT_FALSE(line.contains('&')) << line.toStdString();
    EXPECT_EQ(fromTypeFile(1, {"0 Tab 0", "0 &Tab 1"}, captions).defaultTab, -1);
}

TEST(TypeTabLayoutTest, FileShowsOnlyAllowedTabsAndReadsOddFilesSafely)
{
    const QStringList captions = groupCaptions();
    // A tab that the group-wide setting hides may show; a tab that is not allowed never does.
    QStringList lines;
    for (int n = 0; n < kTabs; ++n)
        lines << QString("1 T%1").arg(n);
    lines[7] = "1 &";
    TFlags allowed = all();
    allowed[1] = false;
    const TLayout l = parse(lines, allowed, captions);
    EXPECT_TRUE(l.shown[3]);
    EXPECT_FALSE(l.shown[1]);
    EXPECT_EQ(l.captions[3], "T3");
    EXPECT_EQ(l.captions[7], "Tab 7"); // a shown line without caption keeps the group's
    EXPECT_EQ(l.active, 7);
    // Short and empty lines hide their tabs; the dialog gives a missing line the group caption, unticked.
    const TLayout shortFile = parse({"1 A", "", "1"}, all(), captions);
    EXPECT_TRUE(shortFile.shown[0]);
    EXPECT_FALSE(shortFile.shown[1]);
    EXPECT_TRUE(shortFile.shown[2]);
    EXPECT_FALSE(shortFile.shown[18]);
    EXPECT_EQ(shortFile.active, -1);
    const TStart s = fromTypeFile(3, {"1 A"}, captions);
    ASSERT_EQ(s.rows.size(), kTabs);
    EXPECT_EQ(s.rows[18].caption, "Tab 18");
    EXPECT_FALSE(s.rows[18].ticked);
    // Captions stay on one line each; combo entries name their tab.
    QList<TRow> rows = s.rows;
    rows[0].caption = "Two\r\nlines";
    EXPECT_EQ(compose(3, rows, QString(), captions)[0], "1 Two lines");
    EXPECT_EQ(comboText(11, "Mail"), "12. Mail");
    EXPECT_EQ(comboTab("12. Mail"), 11);
    EXPECT_EQ(comboCaption("12. Mail. Old"), "Mail. Old");
    EXPECT_EQ(comboTab("Mail"), -1);
}
