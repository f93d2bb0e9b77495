/*
 * Builds the text of the repair notice from language lines: each entry picks a pattern and fills
 * in what was repaired, and a detail wraps that line in a second pattern.
 */
#include "RepairBox.h"

#include <QRegularExpression>
#include <QStringList>

namespace RepairBox {

namespace {
constexpr int kHead = 1927, kSessionHead = 1855, kCompleted = 1928, kUndone = 1929, kWithDetail = 1930;

QString shown(const QString &detail)
{
    // Each group needs its closing dot, so "00002.00010" is returned unchanged.
    static const QRegularExpression path(QStringLiteral("^([0-9]{5}\\.)+$"));
    if (!path.match(detail).hasMatch())
        return detail;
    QStringList numbers;
    // The closing dot leaves an empty last part, which would turn 2.10 into 2.10.0 if kept.
    for (const QString &s : detail.split(u'.', Qt::SkipEmptyParts))
        numbers << QString::number(s.toInt());
    return numbers.join(u'.');
}

// Without a second value, a %2 in the pattern is dropped.
QString filled(QString line, const QString &one, const QString &two = QString())
{
    // One pass, so that a %2 inside the first value stays as it is.
    QString out;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'%' && i + 1 < line.size() && (line[i + 1] == u'1' || line[i + 1] == u'2')) {
            out += line[i + 1] == u'1' ? one : two;
            ++i;
        } else {
            out += line[i];
        }
    }
    return out;
}
} // namespace

QString text(const QList<RepairNotice::Entry> &entries, const std::function<QString(int)> &lang, bool atStart)
{
    if (entries.isEmpty())
        return QString();
    QStringList lines{lang(atStart ? kHead : kSessionHead)};
    for (const RepairNotice::Entry &e : entries) {
        // An outcome of 0 or more is itself the language line's number; a negative one falls back
        // on completed.
        QString line = filled(lang(e.outcome >= 0 ? e.outcome : e.completed ? kCompleted : kUndone), lang(e.what));
        if (!e.detail.isEmpty())
            line = filled(lang(kWithDetail), line, shown(e.detail));
        lines << line;
    }
    return lines.join(u'\n');
}

} // namespace RepairBox
