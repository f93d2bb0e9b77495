#include "HotKeys.h"

#include <gtest/gtest.h>

TEST(HotKeys, DefaultSlots)
{
    const auto &d = HotKeys::defaults();
    const std::pair<int, const char *> named[] = {
        {0, "Alt+M"},  {1, "Alt+["},  {2, "Alt+]"},  {3, "Alt+T"},  {4, "Alt+C"},      {5, "Alt+N"},
        {6, "Alt+1"},  {14, "Alt+9"}, {15, "Alt+0"}, {16, "Alt+Q"}, {17, "Alt+W"},     {18, "Alt+E"},
        {19, "Alt+R"}, {20, "Ctrl+Alt+]"}, {21, "Ctrl+Alt+1"}, {29, "Ctrl+Alt+9"}, {30, "Ctrl+Alt+0"}, {31, "Alt+A"},
    };
    for (const auto &[slot, text] : named)
        EXPECT_EQ(HotKeys::toSequence(d[slot]).toString(QKeySequence::PortableText), text) << slot;
    EXPECT_EQ(d[0], 32845);
    EXPECT_EQ(d[20], 49373);
    EXPECT_EQ(d[31], 32833);
    TUserSettings s;
    for (int n = 0; n < kHotKeySlots; ++n)
        EXPECT_EQ(s.HotKeyEnabled[n], 1);
}

TEST(HotKeys, ValuesAndQtKeysBothWays)
{
    // Every virtual key Qt can name, with every modifier, maps back to the same value.
    int named = 0;
    for (int vk = 1; vk < 256; ++vk) {
        for (TShortCut mods : {0, 0x2000, 0x4000, 0x8000, 0xE000}) {
            const TShortCut v = TShortCut(vk | mods);
            const QKeyCombination k = HotKeys::toQt(v);
            if (k.key() == Qt::Key_unknown)
                continue;
            ++named;
            EXPECT_EQ(HotKeys::fromQt(k), v) << vk << " " << mods;
            EXPECT_EQ(HotKeys::fromSequence(HotKeys::toSequence(v)), v) << vk << " " << mods;
        }
    }
    EXPECT_GT(named, 5 * 120);
    struct Case {
        TShortCut value;
        QKeyCombination key;
    };
    const Case cases[] = {
        {0x8000 | 'M', Qt::ALT | Qt::Key_M},
        {0x4000 | 0x2000 | 0x70, Qt::CTRL | Qt::SHIFT | Qt::Key_F1},
        {0x87, QKeyCombination(Qt::Key_F24)},
        {0x2E, QKeyCombination(Qt::Key_Delete)},
        {0x60, Qt::KeypadModifier | Qt::Key_0},
        {0x6B, Qt::KeypadModifier | Qt::Key_Plus},
        {0xBB, QKeyCombination(Qt::Key_Equal)},
        {0xDB | 0x8000, Qt::ALT | Qt::Key_BracketLeft},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(HotKeys::toQt(c.value), c.key) << c.value;
        EXPECT_EQ(HotKeys::fromQt(c.key), c.value) << c.value;
    }
    // Keys Qt reports with their shifted character.
    EXPECT_EQ(HotKeys::fromQt(Qt::SHIFT | Qt::Key_Exclam), 0x2000 | '1');
    EXPECT_EQ(HotKeys::fromQt(Qt::CTRL | Qt::Key_BraceRight), 0x4000 | 0x2000 | 0xDD);
    EXPECT_EQ(HotKeys::fromQt(Qt::SHIFT | Qt::Key_Backtab), 0x2000 | 0x09);
    EXPECT_EQ(HotKeys::fromQt(QKeyCombination(Qt::Key_Enter)), 0x0D);
    // No value: no key, an unnamed key, the Meta modifier, an unknown virtual key.
    EXPECT_EQ(HotKeys::fromQt(QKeyCombination()), 0);
    EXPECT_EQ(HotKeys::fromQt(QKeyCombination(Qt::Key_Shift)), 0);
    EXPECT_EQ(HotKeys::fromQt(Qt::META | Qt::Key_A), 0);
    EXPECT_TRUE(HotKeys::toSequence(0).isEmpty());
    EXPECT_TRUE(HotKeys::toSequence(0x8000).isEmpty());
    EXPECT_TRUE(HotKeys::toSequence(0x8000 | 0xFF).isEmpty());
}

TEST(HotKeys, SwitchesOfTheSlots)
{
    TUserSettings s;
    HotKeys::Plan p = HotKeys::plan(s);
    for (int n = 0; n < 16; ++n) {
        EXPECT_TRUE(p.globalHotKeys[n].enabled) << n;
        EXPECT_EQ(p.globalHotKeys[n].key, s.HotKeyValue[n]);
    }
    EXPECT_EQ(p.selectForCard, 49373);
    EXPECT_EQ(p.quickFolders[0], 49201);
    EXPECT_EQ(p.quickFolders[9], 49200);
    EXPECT_EQ(p.addEvent, 32833);

    s.HotKeyEnabled[7] = 0; // governs nothing
    s.HotKeyEnabled[22] = 0;
    p = HotKeys::plan(s);
    EXPECT_TRUE(p.globalHotKeys[7].enabled);
    EXPECT_EQ(p.quickFolders[1], 49202);

    s.HotKeyEnabled[6] = 0;
    s.HotKeyEnabled[21] = 0;
    s.HotKeyEnabled[3] = 0;
    s.HotKeyEnabled[20] = 0;
    s.HotKeyEnabled[31] = 2;
    s.HotKeyValue[0] = 0;
    p = HotKeys::plan(s);
    for (int n = 6; n < 16; ++n)
        EXPECT_FALSE(p.globalHotKeys[n].enabled) << n;
    EXPECT_FALSE(p.globalHotKeys[3].enabled);
    EXPECT_TRUE(p.globalHotKeys[0].enabled); // on, binding no key
    EXPECT_EQ(p.globalHotKeys[0].key, 0);
    EXPECT_EQ(p.selectForCard, 0);
    for (TShortCut q : p.quickFolders)
        EXPECT_EQ(q, 0);
    EXPECT_EQ(p.addEvent, 0);

    s.HotKeyEnabled[17] = 0;
    EXPECT_EQ(HotKeys::statusChangeShortCut(s, 0), 32849);
    EXPECT_EQ(HotKeys::statusChangeShortCut(s, 1), 0);
    EXPECT_EQ(HotKeys::statusChangeShortCut(s, 3), 32850);
    EXPECT_EQ(HotKeys::statusChangeShortCut(s, 4), 0);
}
