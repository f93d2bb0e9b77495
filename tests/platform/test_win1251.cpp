#include "Win1251.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(Win1251, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = Win1251::decode(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(Win1251::encode(text), all);
    EXPECT_TRUE(Win1251::canEncode(text));
}

TEST(Win1251, CyrillicAndUnencodable)
{
    EXPECT_EQ(Win1251::encode(QStringLiteral("Задача №1")), QByteArray("\xC7\xE0\xE4\xE0\xF7\xE0 \xB9" "1"));
    EXPECT_EQ(Win1251::decode(QByteArray("\xA8\xB8")), QStringLiteral("Ёё"));
    EXPECT_EQ(Win1251::encode(QStringLiteral("a€b")), QByteArray("a\x88" "b"));
    EXPECT_EQ(Win1251::encode(QStringLiteral("日")), QByteArray("?"));
    EXPECT_FALSE(Win1251::canEncode(QStringLiteral("日")));
}

TEST(Win1251, LineEndings)
{
    struct Case {
        const char *text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\n", {""}},
        {"a\r\r\nb", {"a", "", "b"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Win1251::splitLines(QString::fromLatin1(c.text)), c.lines) << c.text;
    EXPECT_EQ(Win1251::joinLines({"x", "Я"}), QByteArray("x\r\n\xDF\r\n"));
}

TEST(Win1251, FileWrittenWithModeAndReadBack)
{
    QTemporaryDir dir;
    const QString p = dir.filePath("f.ini");
    ASSERT_TRUE(Win1251::writeLines(p, {"Ключ=Значение", "b"}, 0600));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QStringList lines;
    ASSERT_TRUE(Win1251::readLines(p, lines));
    EXPECT_EQ(lines, QStringList({"Ключ=Значение", "b"}));
    EXPECT_FALSE(Win1251::readLines(dir.filePath("missing"), lines));
    EXPECT_FALSE(Win1251::writeLines(dir.filePath("no/such/folder/f"), {"a"}));
}
