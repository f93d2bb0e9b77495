#include "AdminRecord.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A record whose byte i is pattern(i).
QByteArray pattern(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + 3) & 0xFF);
    return b;
}

} // namespace

TEST(AdminRecord, SizesOfTheOlderForms)
{
    struct Case {
        int size;
        bool maskStart, maskEnd;
        qint32 scope;
        bool rollUp0, rollUp1;
    };
    QByteArray all(AdminRecord::kSize, '\0');
    all[498] = 1;
    all[499] = 0;
    all[500] = 2; // scope 2, little-endian
    all[504] = 0;
    all[505] = 1;
    const Case cases[] = {
        {0, false, true, 0, true, false},   {100, false, true, 0, true, false}, {498, false, true, 0, true, false},
        {499, true, true, 0, true, false},  {502, true, false, 2, true, false}, {504, true, false, 2, true, false},
        {506, true, false, 2, false, true}, {509, true, false, 2, false, true},
    };
    for (const Case &c : cases) {
        TAdminSettings a;
        AdminRecord::setStartValues(a);
        AdminRecord::decode(all.left(c.size), a);
        EXPECT_EQ(a.QuickSearchMaskStart, c.maskStart) << c.size;
        EXPECT_EQ(a.QuickSearchMaskEnd, c.maskEnd) << c.size;
        EXPECT_EQ(a.QuickSearchScope, c.scope) << c.size;
        EXPECT_EQ(a.RollUpEnabled[0], c.rollUp0) << c.size;
        EXPECT_EQ(a.RollUpEnabled[1], c.rollUp1) << c.size;
    }
}

TEST(AdminRecord, FieldOffsetsAndLittleEndianWidths)
{
    QByteArray b(AdminRecord::kSize, '\0');
    b[2] = 1;                       // section 2
    b[8 + 19 * 4 + 18] = 1;         // group 4, privileges page
    b[103 + 3 * 1 + 1] = 1;         // group 1, filter page
    b[118 + 76 * 2 + 4 * 5] = char(0x2C); // group 2, column 5 = 300
    b[118 + 76 * 2 + 4 * 5 + 1] = char(0x01);
    for (int k = 0; k < 4; ++k)
        b[118 + 76 * 4 + 4 * 18 + k] = char(0xFF); // group 4, column 18 = -1
    TAdminSettings a;
    AdminRecord::setStartValues(a);
    AdminRecord::decode(b, a);
    EXPECT_TRUE(a.SectionSwitches[2]);
    EXPECT_TRUE(a.CardTabFlags[4][18]);
    EXPECT_TRUE(a.FolderTabFlags[1][1]);
    EXPECT_EQ(a.ColumnWidths[2][5], 300);
    EXPECT_EQ(a.ColumnWidths[4][18], -1);
    EXPECT_EQ(AdminRecord::encode(a), b);
}

TEST(AdminRecord, EveryByteOneKeepsTheForcedFlagsOff)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("vantrel.adm");
    writeBytes(path, QByteArray(AdminRecord::kSize, '\1'));
    TAdminSettings a;
    ASSERT_TRUE(AdminRecord::load(path, a));
    EXPECT_FALSE(a.SectionSwitches[3]);
    EXPECT_FALSE(a.SectionSwitches[4]);
    for (int s : {0, 1, 2, 5, 6, 7})
        EXPECT_TRUE(a.SectionSwitches[s]) << s;
    for (int g = 0; g < 5; ++g) {
        EXPECT_FALSE(a.FolderTabFlags[g][ftPrivileges]);
        EXPECT_TRUE(a.FolderTabFlags[g][ftFilter]);
        for (int t = 0; t < kCardTabs; ++t) {
            // The six tabs held off in groups 0 to 2, and the tabs the group does not have at all: users (3)
            // but for units, address and channels (5, 6) for tasks, objects and communications.
            const bool forced = (g <= 2 && (t == 1 || t == 3 || t == 11 || t == 15 || t == 16 || t == 18)) ||
                                (g != 3 && t == 3) || ((g == 0 || g == 2 || g == 4) && (t == 5 || t == 6));
            EXPECT_EQ(a.CardTabFlags[g][t], !forced) << g << " " << t;
            EXPECT_EQ(a.CardTabAllowed[g][t], !forced) << g << " " << t;
        }
        EXPECT_EQ(a.ColumnWidths[g][0], 0x01010101);
    }
    // A flag byte other than 1 reads as on.
    writeBytes(path, QByteArray(AdminRecord::kSize, '\x7F'));
    ASSERT_TRUE(AdminRecord::load(path, a));
    EXPECT_TRUE(a.SectionSwitches[0]);
    EXPECT_TRUE(a.RollUpEnabled[4]);
}

TEST(AdminRecord, MissingFileGivesStartValuesAndAReason)
{
    QTemporaryDir dir;
    TAdminSettings a;
    a.SectionSwitches.fill(true);
    QString error;
    EXPECT_FALSE(AdminRecord::load(dir.filePath("vantrel.adm"), a, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(a.SectionSwitches[0]);
    EXPECT_EQ(a.ColumnWidths[0][0], 0);
    EXPECT_TRUE(a.QuickSearchMaskEnd);
    EXPECT_TRUE(a.RollUpEnabled[0]);
    EXPECT_FALSE(a.RollUpEnabled[1]);
    EXPECT_TRUE(a.CardTabAllowed[3][18]);
    EXPECT_FALSE(a.CardTabAllowed[0][18]);
}

TEST(AdminRecord, SaveWritesTheCurrentFormAndKeepsATail)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("vantrel.adm");
    // Over an older short form: the full record.
    writeBytes(path, pattern(498));
    TAdminSettings a;
    ASSERT_TRUE(AdminRecord::load(path, a));
    ASSERT_TRUE(AdminRecord::save(path, a));
    EXPECT_EQ(fileBytes(path).size(), AdminRecord::kSize);
    // Over a longer file: bytes after the record stay.
    const QByteArray longer = pattern(600);
    writeBytes(path, longer);
    ASSERT_TRUE(AdminRecord::load(path, a));
    ASSERT_TRUE(AdminRecord::save(path, a));
    const QByteArray written = fileBytes(path);
    ASSERT_EQ(written.size(), 600);
    EXPECT_EQ(written.mid(509), longer.mid(509));
    // Written and read back: the same bytes, the forced flags apart.
    TAdminSettings b;
    ASSERT_TRUE(AdminRecord::load(path, b));
    EXPECT_EQ(AdminRecord::encode(b), written.left(509));
    TAdminSettings expected;
    AdminRecord::setStartValues(expected);
    AdminRecord::decode(longer, expected);
    AdminRecord::applyFixedMasks(expected);
    EXPECT_EQ(AdminRecord::encode(expected), written.left(509));
    EXPECT_EQ(written.at(3), 0); // section 3 forced off
}

TEST(AdminRecord, FailedWriteIsReportedAndLeavesTheFile)
{
    QTemporaryDir dir;
    TAdminSettings a;
    AdminRecord::setStartValues(a);
    QString error;
    EXPECT_FALSE(AdminRecord::save(dir.filePath("no/such/folder/vantrel.adm"), a, &error));
    EXPECT_FALSE(error.isEmpty());
}
