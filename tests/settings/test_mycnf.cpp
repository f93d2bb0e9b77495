#include "MyCnf.h"

#include <gtest/gtest.h>

TEST(MyCnf, CharsetLine)
{
    const QString opt = MyCnf::optionName() + "=";
    struct Case {
        QStringList in;
        QStringList out;
        bool changed;
    };
    const Case cases[] = {
        {{}, {"[mysqld]", opt + "utf8mb4"}, true},
        {{"[mysqld]", opt + "utf8mb4", "port=3306"}, {"[mysqld]", opt + "utf8mb4", "port=3306"}, false},
        {{"[mysqld]", opt + " utf8mb4 "}, {"[mysqld]", opt + " utf8mb4 "}, false},
        {{"[client]", "port=3306", "[mysqld]", opt + "latin1", "datadir=/x"},
         {"[client]", "port=3306", "[mysqld]", opt + "utf8mb4", "datadir=/x"},
         true},
        {{"[mysqld]", "#" + opt + "latin1"}, {"[mysqld]", "#" + opt + "latin1", "[mysqld]", opt + "utf8mb4"}, true},
        {{opt + "utf8mb4", opt + "latin1", opt + "cp1251"}, {opt + "utf8mb4", opt + "utf8mb4", opt + "cp1251"}, true},
        {{opt}, {opt + "utf8mb4"}, true},
        {{opt + "UTF8MB4"}, {opt + "utf8mb4"}, true},
        {{MyCnf::optionName()}, {MyCnf::optionName(), "[mysqld]", opt + "utf8mb4"}, true},
        {{"x", " " + opt + "latin1"}, {"x", " " + opt + "latin1", "[mysqld]", opt + "utf8mb4"}, true},
    };
    for (const Case &c : cases) {
        QStringList lines = c.in;
        EXPECT_EQ(MyCnf::ensureCharset(lines, "utf8mb4"), c.changed) << c.in.join("|").toStdString();
        EXPECT_EQ(lines, c.out) << c.in.join("|").toStdString();
    }
}
