#include "VersionText.h"

#include <gtest/gtest.h>

TEST(VersionText, ComparesPartByPartAsNumbers)
{
    struct Case {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"1.2.10.0", "1.2.7.32", 1},  {"1.2.7.100", "1.2.7.31", 1}, {"1.2.7.31", "1.2.7.31", 0},
        {"1.2.7", "1.2.7.0", 0},      {"1.2.7", "1.2.7.1", -1},     {"2", "1.99.99.99", 1},
        {"1.2.07.31", "1.2.7.31", 0}, {"", "0", 0},                 {"1.2.7.31b", "1.2.7.31", 0},
    };
    for (const Case &c : cases) {
        const int r = compareVersions(c.a, c.b), back = compareVersions(c.b, c.a);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " " << c.a;
    }
}
