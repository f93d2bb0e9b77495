/*
 * Works on folder and object paths as plain strings, with no state and no database. Because a
 * segment is always six characters, level and parent are mere length arithmetic, which holds only
 * for paths of whole segments. Outline numbers are made through segmentNumber, which throws on a
 * bad digit; the way back in fromOutlineNumber checks nothing.
 */
#include "TreePaths.h"

#include "DateValue.h"

namespace TreePaths {

FolderKind folderKind(const QString &tfpath)
{
    // Two segments; a shorter path such as "00001." matches no root and is Other.
    const QString head = tfpath.left(12);
    if (head == filterRootPath())
        return FolderKind::Filter;
    if (head == ordinaryRootPath())
        return FolderKind::Ordinary;
    if (head == searchResultsPath())
        return FolderKind::SearchResults;
    return FolderKind::Other;
}

bool holdsObjects(const QString &tfpath)
{
    // Three segments are 18 characters, which shuts out the ordinary root itself.
    return folderKind(tfpath) == FolderKind::Ordinary && tfpath.size() >= 3 * kSegmentLength;
}

bool canHoldSubfolder(const QString &tfpath) { return tfpath.size() < kMaxFolderPathLength; }

bool isParked(const QString &path)
{
    return path.startsWith(QLatin1String("00002.")) || path.startsWith(QLatin1String("00003."));
}

int level(const QString &path) { return int(path.size() / kSegmentLength); }

// The width 5 is a minimum: 100000 would give seven characters and shift the segments after it.
QString segment(int number) { return QStringLiteral("%1.").arg(number, 5, 10, QLatin1Char('0')); }

int segmentNumber(const QString &path, int i)
{
    const QStringView digits = QStringView(path).mid(kSegmentLength * i, 5);
    int n = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            throw EConvertError(("'" + digits.toString() + "' is not a valid integer value").toStdString());
        n = n * 10 + (c.unicode() - u'0');
    }
    if (digits.isEmpty())
        throw EConvertError("'' is not a valid integer value");
    return n;
}

// A negative count would make left() return the whole string, hence the clamp to 0.
QString parentPath(const QString &path) { return path.left(qMax<qsizetype>(0, path.size() - kSegmentLength)); }

QString rootPath(const QString &path) { return u'.' + parentPath(path); }

QString toOutlineNumber(const QString &path) { return toPaddedOutlineNumber(path, 0); }

QString toPaddedOutlineNumber(const QString &path, int width)
{
    const int n = level(path);
    QString out;
    out.reserve(n * (qMax(width, 5) + 1));
    for (int i = 0; i < n; ++i) {
        char digits[12];
        int at = int(sizeof digits);
        // The second condition lets the loop run once for 0, so "00000." becomes "0." and not ".".
        for (int number = segmentNumber(path, i); number > 0 || at == int(sizeof digits); number /= 10)
            digits[--at] = char('0' + number % 10);
        // Width 3 puts one zero before 12; a width of 0 gives a negative count and no zeros.
        for (int zeros = width - (int(sizeof digits) - at); zeros > 0; --zeros)
            out.append(u'0');
        out.append(QLatin1StringView(digits + at, qsizetype(sizeof digits) - at)).append(u'.');
    }
    return out;
}

QString fromOutlineNumber(const QString &number)
{
    QString out;
    QString rest = number;
    while (!rest.isEmpty()) {
        const qsizetype dot = rest.indexOf(u'.');
        const QString piece = dot < 0 ? rest : rest.left(dot);
        // "3" becomes "00003.", an empty piece "00000.", and "123456" keeps only "23456.".
        out += (QStringLiteral("00000") + piece).right(5) + u'.';
        rest = dot < 0 ? QString() : rest.mid(dot + 1);
    }
    return out;
}

} // namespace TreePaths
