/*
 * Checks the conversions between folder paths, built from segments of five digits and a dot, and
 * outline numbers such as "1.3.". Each conversion table runs every case through both TreePaths and
 * TFormMain, so the two entry points must keep giving the same result. The last test covers what
 * TreePaths alone reads from a path: folder kind, depth, parent and root.
 */
#include "DateValue.h"
#include "Mainunit.h"
#include "TreePaths.h"

#include <gtest/gtest.h>

TEST(TreePaths, PathToOutlineNumber)
{
    const std::pair<const char *, const char *> cases[] = {
        {"00001.00003.", "1.3."},
        {"00001.00002.00010.", "1.2.10."},
        {"", ""},
        {"00001.00002.00010.00", "1.2.10."},    // 20 characters: the first 18
        {"00001", ""},                          // no whole segment
        {"99999.00000.", "99999.0."},
        {"00001x00002x", "1.2."},               // the sixth character is not looked at
    };
    for (const auto &[path, number] : cases) {
        EXPECT_EQ(TreePaths::toOutlineNumber(path), number) << path;
        EXPECT_EQ(TFormMain::PathToOutlineNumber(path), number) << path;
    }
    // Only the sixth character of a segment is ignored; a non-digit among the first five throws
    // instead of giving a partial number.
    EXPECT_THROW(TreePaths::toOutlineNumber("00001.0000a."), EConvertError);
    EXPECT_THROW(TFormMain::PathToOutlineNumber("abcdef"), EConvertError);
}

// The width is a minimum, not a fixed size: at width 2, segment 00001 becomes "01" but 00123 stays
// "123". Zero and negative widths add no padding.
TEST(TreePaths, PathToPaddedOutlineNumber)
{
    struct Case {
        const char *path;
        int width;
        const char *number;
    };
    const Case cases[] = {
        {"00001.00012.", 2, "01.12."}, {"00001.00012.", 0, "1.12."}, {"00001.00012.", 1, "1.12."},
        {"00001.00012.", -3, "1.12."}, {"00123.", 2, "123."},       {"00001.", 5, "00001."},
        {"00001.", 7, "0000001."},     {"", 3, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TreePaths::toPaddedOutlineNumber(c.path, c.width), c.number) << c.path << " " << c.width;
        EXPECT_EQ(TFormMain::PathToPaddedOutlineNumber(c.path, c.width), c.number) << c.path << " " << c.width;
    }
    EXPECT_THROW(TreePaths::toPaddedOutlineNumber("0000 .", 2), EConvertError);
}

// Each part is left-padded with zeros to five characters, and a longer one keeps its last five, so
// "123456." and "23456." give the same path. Digits are not checked here, and a missing final dot
// is supplied.
TEST(TreePaths, OutlineNumberToPath)
{
    const std::pair<const char *, const char *> cases[] = {
        {"1.3.", "00001.00003."}, {"12.", "00012."},       {"123456.", "23456."}, {".", "00000."},
        {"", ""},                 {"1..2.", "00001.00000.00002."}, {"ab.", "000ab."},
        {"1.3", "00001.00003."},  {"7", "00007."},
    };
    for (const auto &[number, path] : cases) {
        EXPECT_EQ(TreePaths::fromOutlineNumber(number), path) << number;
        EXPECT_EQ(TFormMain::OutlineNumberToPath(number), path) << number;
    }
    // Both ways for every path the program makes.
    for (const char *path : {"00001.", "00001.00002.00003.", "99999.00001.", "00010.00100.01000.10000."})
        EXPECT_EQ(TreePaths::fromOutlineNumber(TreePaths::toOutlineNumber(path)), path);
}

TEST(TreePaths, FolderKindsAndLevels)
{
    using K = TreePaths::FolderKind;
    // Under 00001 the second segment decides the kind, and deeper folders inherit it; the same
    // segments under 00002 give Other.
    const std::pair<const char *, K> kinds[] = {
        {"00001.00001.", K::Filter},         {"00001.00001.00004.00001.", K::Filter},
        {"00001.00002.", K::Ordinary},       {"00001.00002.00001.", K::Ordinary},
        {"00001.00003.", K::SearchResults},  {"00001.", K::Other},
        {"00001.00004.", K::Other},          {"00002.00002.00001.", K::Other},
        {"", K::Other},
    };
    for (const auto &[path, kind] : kinds)
        EXPECT_EQ(TreePaths::folderKind(path), kind) << path;
    // The ordinary root itself holds no objects, only folders below it do.
    EXPECT_FALSE(TreePaths::holdsObjects("00001.00002."));
    EXPECT_TRUE(TreePaths::holdsObjects("00001.00002.00001."));
    EXPECT_FALSE(TreePaths::holdsObjects("00001.00001.00001."));
    EXPECT_FALSE(TreePaths::holdsObjects("00001.00003."));
    // 39 levels still accept a subfolder, 40 do not, so 40 is the deepest level.
    QString deep;
    for (int i = 0; i < 39; ++i)
        deep += TreePaths::segment(i + 1);
    EXPECT_TRUE(TreePaths::canHoldSubfolder(deep));
    EXPECT_FALSE(TreePaths::canHoldSubfolder(deep + "00001."));
    EXPECT_EQ(TreePaths::level(deep), 39);
    EXPECT_TRUE(TreePaths::isParked("00002.00001."));
    EXPECT_TRUE(TreePaths::isParked("00003."));
    EXPECT_FALSE(TreePaths::isParked("00001.00002."));
    EXPECT_EQ(TreePaths::segment(1), "00001.");
    EXPECT_EQ(TreePaths::segment(99999), "99999.");
    // The segment index counts from zero.
    EXPECT_EQ(TreePaths::segmentNumber("00001.00042.", 1), 42);
    EXPECT_EQ(TreePaths::parentPath("00001.00003.00002."), "00001.00003.");
    // Like parentPath this drops the last segment, but it adds a leading dot, so a top-level
    // folder gives "." and not an empty string.
    EXPECT_EQ(TreePaths::rootPath("00001.00003.00002."), ".00001.00003.");
    EXPECT_EQ(TreePaths::rootPath("00005."), ".");
    EXPECT_EQ(TreePaths::parentPath(""), "");
}
