#include "VersionText.h"

#include <QStringList>

#include <algorithm>

namespace {
long long partNumber(const QStringList &parts, qsizetype i)
{
    if (i >= parts.size())
        return 0;
    long long n = 0;
    for (const QChar c : parts[i].trimmed()) {
        if (!c.isDigit() || c.unicode() > 0x7F)
            break;
        n = std::min<long long>(n * 10 + (c.unicode() - u'0'), 1'000'000'000'000LL);
    }
    return n;
}
} // namespace

int compareVersions(const QString &a, const QString &b)
{
    const QStringList pa = a.split(QLatin1Char('.')), pb = b.split(QLatin1Char('.'));
    const qsizetype n = std::max(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const long long x = partNumber(pa, i), y = partNumber(pb, i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}
