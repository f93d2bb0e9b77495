/*
 * Splits a ticker line into its alarm key and its visible parts, and works out where things go on
 * the strip. A line is read from its front by fixed widths: the key up to the first dash, then the
 * date and time fields, then the source and message. The functions keep no state, and the geometry
 * comes in as arguments.
 */
#include "TickerText.h"

#include "DateText.h"

#include <QFontMetrics>
#include <algorithm>

namespace TickerText {

namespace {
constexpr int kKeyGroupDigits = 1, kIdLength = 20;
constexpr int kDateLength = 10, kTimeLength = 5;
constexpr int kCutFrom = 45, kCutTo = 50;
constexpr int kCornerGap = 10;
} // namespace

bool parseKey(const QString &line, TKey &key)
{
    const qsizetype dash = line.indexOf(QLatin1Char('-'));
    // The dash must stand at index 22 or later, so that at least one character is left for taid; a
    // line without a dash gives -1 and fails here too.
    if (dash < kKeyGroupDigits + kIdLength + 1)
        return false;
    bool okGroup = false, okNumber = false;
    key.objgr = line.left(kKeyGroupDigits).toInt(&okGroup);
    key.tskid = line.mid(kKeyGroupDigits, kIdLength);
    key.taid = line.mid(kKeyGroupDigits + kIdLength, dash - kKeyGroupDigits - kIdLength).toInt(&okNumber);
    return okGroup && okNumber;
}

int dateFieldLength() { return std::max(kDateLength, LongestDisplayDateLength()); }

TParts parts(const QString &line, const QString &userSource)
{
    TParts p;
    // Without a dash indexOf gives -1, and the text is taken from index 0, the whole line.
    QString rest = line.mid(line.indexOf(QLatin1Char('-')) + 1);
    const int dateLength = dateFieldLength();
    p.date = rest.left(dateLength);
    while (p.date.endsWith(QLatin1Char(' ')))
        p.date.chop(1);
    p.time = rest.mid(dateLength, kTimeLength);
    rest = rest.mid(dateLength + kTimeLength);
    const QLatin1String sep(" :: ");
    const qsizetype at = rest.indexOf(sep);
    if (at >= 0) {
        p.source = rest.left(at);
        p.message = rest.mid(at + sep.size());
    } else {
        p.source = userSource;
        p.message = rest;
    }
    return p;
}

QString header(const QString &before, int count, const QString &after)
{
    return before + QString::number(count) + after;
}

QString cutMessage(const QString &message, const QFontMetrics &metrics, int labelEnd, int dateX)
{
    if (message.size() <= kCutFrom)
        return message;
    QString cut = message.left(kCutTo);
    // The width is measured anew after each dropped character; with no room at all only the dots
    // remain.
    while (!cut.isEmpty() && metrics.horizontalAdvance(cut) + labelEnd + 4 >= dateX - 16)
        cut.chop(1);
    return cut + QStringLiteral("...");
}

QPoint placement(int left, int top, const QSize &size, const QRect &area)
{
    if (top < 0 || area.height() < top + size.height() || left < 0 || area.width() < left + size.width())
        return {area.left() + area.width() - size.width() - kCornerGap,
                area.top() + area.height() - size.height() - kCornerGap};
    return {left, top};
}

int lineAt(int x, int width, int scrollOffset, int nextLineIndex, int lineCount)
{
    if (lineCount <= 0)
        return -1;
    int i = nextLineIndex;
    // With 5 lines and next index 0, two steps give 4, then 3.
    for (int steps = x < width - scrollOffset ? 2 : 1; steps > 0; --steps)
        i = i <= 0 ? lineCount - 1 : i - 1;
    return std::min(i, lineCount - 1);
}

} // namespace TickerText
