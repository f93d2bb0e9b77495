/*
 * Converts the administrator settings between TAdminSettings and a fixed byte image, and reads and
 * writes that image as a file. load sets the start values, lays the file's bytes over them through
 * decode and ends with applyFixedMasks, so the masks win over the file. save goes the other way
 * through encode. Both directions share the offsets below, so a change of layout has to be made in
 * decode and encode together.
 */
#include "AdminRecord.h"
#include "SettingsRules.h"

#include <QFile>
#include <QSaveFile>

namespace {

// The fields lie back to back, so the offsets depend on the array sizes: 8 section bytes, 5 * 19
// card flags up to 103, 5 * 3 folder flags up to 118, then 5 * 19 widths of 4 bytes up to 498.
constexpr int kCardTabOffset = 8;
constexpr int kFolderTabOffset = 103;
constexpr int kColumnOffset = 118;
constexpr int kMaskStartOffset = 498;
constexpr int kMaskEndOffset = 499;
constexpr int kScopeOffset = 500;
constexpr int kRollUpOffset = 504;

// Low byte first: 2C 01 00 00 gives 300. The quint8 cast keeps a byte above 7F from being
// sign-extended over the higher ones.
qint32 int32At(const QByteArray &b, int at)
{
    quint32 v = 0;
    for (int k = 3; k >= 0; --k)
        v = (v << 8) | quint8(b[at + k]);
    return qint32(v);
}

void putInt32(QByteArray &b, int at, qint32 value)
{
    const quint32 v = quint32(value);
    for (int k = 0; k < 4; ++k)
        b[at + k] = char((v >> (8 * k)) & 0xFF);
}

} // namespace

namespace AdminRecord {

QString fileName() { return QStringLiteral("vantrel.adm"); }

void setStartValues(TAdminSettings &a) { a = TAdminSettings(); }

void decode(const QByteArray &bytes, TAdminSettings &a)
{
    // Encoding the current values first supplies the bytes a short record lacks: with 498 bytes,
    // the quick-search and roll-up fields keep what a held before.
    QByteArray image = encode(a);
    const qsizetype n = qMin<qsizetype>(bytes.size(), kSize);
    image.replace(0, n, bytes.left(n));
    for (int i = 0; i < kSections; ++i)
        a.SectionSwitches[i] = image[i] != 0;
    for (int g = 0; g < kAdminGroups; ++g) {
        for (int t = 0; t < kCardTabs; ++t)
            a.CardTabFlags[g][t] = image[kCardTabOffset + kCardTabs * g + t] != 0;
        for (int t = 0; t < kFolderTabs; ++t)
            a.FolderTabFlags[g][t] = image[kFolderTabOffset + kFolderTabs * g + t] != 0;
        for (int c = 0; c < kListColumns; ++c)
            a.ColumnWidths[g][c] = int32At(image, kColumnOffset + 4 * kListColumns * g + 4 * c);
        a.RollUpEnabled[g] = image[kRollUpOffset + g] != 0;
    }
    a.QuickSearchMaskStart = image[kMaskStartOffset] != 0;
    a.QuickSearchMaskEnd = image[kMaskEndOffset] != 0;
    a.QuickSearchScope = int32At(image, kScopeOffset);
}

QByteArray encode(const TAdminSettings &a)
{
    QByteArray b(kSize, '\0');
    for (int i = 0; i < kSections; ++i)
        b[i] = char(a.SectionSwitches[i]);
    for (int g = 0; g < kAdminGroups; ++g) {
        for (int t = 0; t < kCardTabs; ++t)
            b[kCardTabOffset + kCardTabs * g + t] = char(a.CardTabFlags[g][t]);
        for (int t = 0; t < kFolderTabs; ++t)
            b[kFolderTabOffset + kFolderTabs * g + t] = char(a.FolderTabFlags[g][t]);
        for (int c = 0; c < kListColumns; ++c)
            putInt32(b, kColumnOffset + 4 * kListColumns * g + 4 * c, a.ColumnWidths[g][c]);
        b[kRollUpOffset + g] = char(a.RollUpEnabled[g]);
    }
    b[kMaskStartOffset] = char(a.QuickSearchMaskStart);
    b[kMaskEndOffset] = char(a.QuickSearchMaskEnd);
    putInt32(b, kScopeOffset, a.QuickSearchScope);
    return b;
}

void applyFixedMasks(TAdminSettings &a)
{
    // A page is offered only where the group has that tab at all (tasks have no address or channel tabs).
    for (int g = 0; g < kAdminGroups; ++g)
        for (int t = 0; t < kCardTabs; ++t) {
            a.CardTabAllowed[g][t] = SettingsRules::groupHasCardTab(g, t);
            if (!a.CardTabAllowed[g][t])
                a.CardTabFlags[g][t] = false;
        }
    for (auto &g : a.FolderTabFlags)
        g[ftPrivileges] = false;
    a.SectionSwitches[3] = false;
    a.SectionSwitches[4] = false;
    // Must follow the first loop, which would otherwise set CardTabAllowed anew for these pages.
    for (int g = 0; g <= 2; ++g)
        for (int t : {ctPerformers, ctUsers, ctMail, ctPerformerHistory, ctMailHistory, ctPermission}) {
            a.CardTabFlags[g][t] = false;
            a.CardTabAllowed[g][t] = false;
        }
}

bool load(const QString &path, TAdminSettings &a, QString *error)
{
    setStartValues(a);
    QFile f(path);
    bool ok = f.open(QIODevice::ReadOnly);
    if (ok) {
        const QByteArray bytes = f.read(kSize);
        // No bytes can mean an empty file or a failed read, and error() tells them apart. An empty
        // file counts as read and leaves the start values.
        ok = f.error() == QFileDevice::NoError;
        if (ok)
            decode(bytes, a);
    }
    if (!ok && error)
        *error = f.errorString();
    // Runs after a failure too, so the caller gets start values with the masks applied.
    applyFixedMasks(a);
    return ok;
}

bool save(const QString &path, const TAdminSettings &a, QString *error)
{
    QByteArray data = encode(a);
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.size() > kSize) {
        // For a 600-byte file this carries over the last 91 bytes.
        old.seek(kSize);
        data += old.readAll();
    }
    // Windows does not replace a file that is still open, so this comes before commit.
    old.close();
    QSaveFile f(path);
    const bool ok = f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.commit();
    if (!ok && error)
        *error = f.errorString();
    return ok;
}

} // namespace AdminRecord
