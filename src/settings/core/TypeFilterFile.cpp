/*
 * Keeps the filter lines at a fixed count, so that a line number can stand for a group and slot.
 */
#include "TypeFilterFile.h"

#include "Win1251.h"

namespace TypeFilterFile {

QString fileName() { return QStringLiteral("vantrel.tfs"); }

QStringList normalize(const QStringList &lines)
{
    QStringList out = lines;
    // The status lines sit at the end, so the old lines keep their numbers; the added ones are 55
    // to 59.
    if (out.size() == kOldLines) {
        for (int i = kOldLines; i < kLines; ++i)
            out << QString();
        return out;
    }
    if (out.size() == kLines)
        return out;
    out.clear();
    for (int i = 0; i < kLines; ++i)
        out << QString();
    return out;
}

bool isTicked(const QString &line, const QString &id) { return line.contains(u',' + id); }

QString join(const QStringList &ids)
{
    QString out;
    // Ids 4 and 7 give ",4,7"; no ids give an empty line.
    for (const QString &id : ids)
        out += u',' + id;
    return out;
}

bool save(const QString &path, const QStringList &lines) { return Win1251::writeLines(path, lines); }

} // namespace TypeFilterFile
