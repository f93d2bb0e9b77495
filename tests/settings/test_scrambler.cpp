#include "Scrambler.h"
#include "Win1251.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(Scrambler, EveryByteValueRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        const QString one = Win1251::decode(QByteArray(1, char(b)));
        const QString s = Scrambler::scramble(one);
        ASSERT_EQ(s.size(), 2);
        EXPECT_EQ(Scrambler::unscramble(s), one) << b;
        all += char(b);
    }
    // Every byte at every position of a long text, both ways.
    const QString text = Win1251::decode(all + all + all);
    const QString s = Scrambler::scramble(text);
    ASSERT_EQ(s.size(), 2 * text.size());
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]*$").match(s).hasMatch());
    EXPECT_EQ(Scrambler::unscramble(s), text);
}

TEST(Scrambler, Properties)
{
    EXPECT_EQ(Scrambler::scramble(""), "");
    EXPECT_EQ(Scrambler::unscramble(""), "");
    EXPECT_EQ(Scrambler::scramble("root|kiwa"), Scrambler::scramble("root|kiwa"));
    const QString aaa = Scrambler::scramble("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    EXPECT_NE(aaa.mid(0, 2), aaa.mid(2, 2)); // the pair depends on the position
    const QString s = Scrambler::scramble("Пароль 1");
    EXPECT_EQ(Scrambler::unscramble(s), "Пароль 1");
    EXPECT_EQ(Scrambler::unscramble(s.left(s.size() - 1)), "");
    EXPECT_NE(Scrambler::unscramble(s.toLower()), "Пароль 1");
    // Other characters are not rejected: they decode to something.
    EXPECT_EQ(Scrambler::unscramble("ZZ!!").size(), 2);
    // The keys start afresh on every call.
    EXPECT_EQ(Scrambler::scramble("ab").left(2), Scrambler::scramble("a"));
}
