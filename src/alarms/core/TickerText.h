#pragma once
// The ticker's texts and geometry without the window: the parts of a ticker line, the header, the cut of a
// long message, the place of the strip in the work area and the line under the mouse.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QFontMetrics;

namespace TickerText {

// The alarm of a line: one digit of objgr, 20 characters of tskid, then taid up to the first "-".
struct TKey {
    int objgr = 0;
    QString tskid;
    int taid = 0;
};
bool parseKey(const QString &line, TKey &key);

// The characters of a line's date field: 10, or the locale's longest short date when that is longer.
int dateFieldLength();

// What a line shows: the date (its field without the blanks after it) and time (5), the source ("Start", "End", ... or userSource for
// an alarm without " :: ") and the message.
struct TParts {
    QString date, time, source, message;
};
TParts parts(const QString &line, const QString &userSource);

// before, the count and after, joined without separators.
QString header(const QString &before, int count, const QString &after);

// A message longer than 45 characters: its first 50 characters, shortened until it ends left of dateX - 16
// when drawn at labelEnd + 4, then "...". Shorter ones as they are.
QString cutMessage(const QString &message, const QFontMetrics &metrics, int labelEnd, int dateX);

// The stored place when the whole strip lies inside the work area and neither value is negative; otherwise
// 10 pixels from the work area's bottom-right corner.
QPoint placement(int left, int top, const QSize &size, const QRect &workArea);

// The index of the line under x: the outgoing line (two before next) left of width - offset, else the
// incoming one (one before next); each step back from 0 wraps to the last line. -1 when there are no lines.
int lineAt(int x, int width, int scrollOffset, int nextLineIndex, int lineCount);

} // namespace TickerText
