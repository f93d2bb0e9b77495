#include "TypeFilterFile.h"
#include "Win1251.h"

#include <gtest/gtest.h>

namespace {
QStringList numbered(int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << QStringLiteral(",%1").arg(i, 20, 10, QLatin1Char('0'));
    return l;
}
} // namespace

TEST(TypeFilterFile, LineCounts)
{
    struct Case {
        int lines;
        bool kept;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{54, false}, Case{55, true}, Case{56, false},
                         Case{59, false}, Case{60, true}, Case{61, false}, Case{120, false}}) {
        const QStringList out = TypeFilterFile::normalize(numbered(c.lines));
        ASSERT_EQ(out.size(), TypeFilterFile::kLines) << c.lines;
        if (c.kept) {
            EXPECT_EQ(out.mid(0, c.lines), numbered(c.lines)) << c.lines;
            for (int i = c.lines; i < 60; ++i)
                EXPECT_TRUE(out[i].isEmpty()) << c.lines << " " << i;
        } else {
            for (const QString &l : out)
                EXPECT_TRUE(l.isEmpty()) << c.lines;
        }
    }
}

TEST(TypeFilterFile, LinesAndIds)
{
    EXPECT_EQ(TypeFilterFile::typeFilterLine(1, 0), 11);
    EXPECT_EQ(TypeFilterFile::typeFilterLine(4, 10), 54);
    EXPECT_EQ(TypeFilterFile::statusFilterLine(0), 55);
    EXPECT_EQ(TypeFilterFile::statusFilterLine(4), 59);
    const QString a = "20040101000000000001", b = "20040101000000000002";
    const QString line = TypeFilterFile::join({a, b});
    EXPECT_EQ(line, "," + a + "," + b);
    EXPECT_TRUE(TypeFilterFile::isTicked(line, b));
    EXPECT_FALSE(TypeFilterFile::isTicked(line, "20040101000000000003"));
    EXPECT_EQ(TypeFilterFile::join({}), "");
}
