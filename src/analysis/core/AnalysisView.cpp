/*
 * Works out what the analysis window shows without touching a window: captions, tips, colours, bar
 * geometry and file names. The functions are independent and keep no state between calls, except
 * TTipState, which remembers the last tipped row. The tip text reads sub-items by the positions in
 * which TAnalysisRows appends them.
 */
#include "AnalysisView.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace AnalysisView {

int dayKind(const QDate &day, const QDate &today)
{
    if (day < today)
        return 0;
    return day == today ? 1 : 2;
}

QString calendarCaption(const QString &prefix, const QString &todayOpen, const QDate &day, const QDate &today,
                        const std::function<QString(const QDate &)> &dateText)
{
    QString c = prefix + dateText(day);
    if (dayKind(day, today) != 1)
        c += todayOpen + dateText(today) + u')';
    return c;
}

QString tipText(const TAnalysisRow &row, const TTipTexts &texts)
{
    // A missing index gives an empty text, so a row with few sub-items is read without harm.
    auto sub = [&](int k) { return row.subItems.value(k); };
    if (sub(kFolderItem).isEmpty())
        return texts.groupPrefix + row.caption + QStringLiteral(" - -");
    static const QString crlf = QStringLiteral("\r\n");
    const QString values[8] = {row.caption, sub(3), sub(4), sub(9), sub(5), sub(6), sub(7), sub(8)};
    QString t = sub(kFolderItem) + QStringLiteral(" - ");
    for (int i = 0; i < 8; ++i)
        t += texts.labels[i] + QStringLiteral(": ") + values[i] + crlf;
    const QString comment = sub(kAnalysisConclusion);
    if (!comment.isEmpty())
        t += QStringLiteral(":  ") + crlf + texts.commentHeading + crlf + comment;
    return t;
}

bool TTipState::allow(int row)
{
    // Three calls for row 5 count 0, 1, 2 and give true, true, false. Refused calls go on
    // counting, so the row stays refused until another row or a reset.
    if (row == lastIndex)
        ++repeatCount;
    else
        repeatCount = 0;
    if (repeatCount > 1)
        return false;
    lastIndex = row;
    return true;
}

QColor colourOf(const QString &text, const QColor &fallback)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < 0 || v > 0xFFFFFF)
        return fallback;
    // The low byte is red: 255 gives pure red, 16711680 pure blue.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

double percentOf(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

TIndicatorLayout indicatorLayout(int x, int w, int t, int v, int a, int b, int rightTextWidth, double percent)
{
    TIndicatorLayout l;
    const int barWidth = w - (a + 1) - b;
    l.leftText = QPoint(x, t - 1 + v);
    l.rightText = QPoint(x + w - rightTextWidth - 4, t - 1 + v);
    // Too narrow for a frame: the rectangles stay empty and just the text positions are set.
    if (barWidth < 4)
        return l;
    l.frame = QRect(QPoint(x + a, t + 1 + v), QPoint(x + a + barWidth - 2, t + 6 + v));
    l.inside = QRect(QPoint(x + a + 1, t + 2 + v), QPoint(x + a + barWidth - 3, t + 5 + v));
    const double p = qBound(0.0, percent, 100.0);
    // The inside is barWidth - 3 pixels wide. With w=100, a=40, b=45 the bar width is 14, the
    // inside 11, and 50 % gives 5 pixels, rounded down.
    const int length = int(p * 0.01 * (barWidth - 3));
    if (length > 0)
        l.bar = QRect(x + a + 1, t + 2 + v, length, 4);
    return l;
}

QString withoutOutlineNumber(const QString &caption)
{
    // The digits need a point before the space, so "1.3. Plan" becomes "Plan" while "2024 Plan"
    // stays.
    static const QRegularExpression number(QStringLiteral("^(\\d+\\.)+ "));
    QString c = caption;
    c.remove(number);
    return c;
}

QString completeSaveName(const QString &name, const QString &filter, int filterIndex)
{
    // Just a three-letter extension can be kept, in either case: "a.PNG" stays if the filter has
    // "*.png", but "a.jpeg" gets another extension appended.
    const QString suffix = QFileInfo(name).suffix();
    if (!suffix.isEmpty() && suffix.size() + 1 == 4 && name.endsWith(u'.' + suffix) &&
        filter.contains(QStringLiteral("*.") + suffix.toLower()))
        return name;
    // The entry's pattern follows its (2 x index - 1)-th "|"; its extension starts after "*.".
    const QStringList parts = filter.split(u'|');
    // For "PNG|*.png|JPEG|*.jpg" and index 2 this takes part 3, "*.jpg", and from it "jpg". An
    // index below 1 counts as 1.
    const QString pattern = parts.value(2 * qMax(1, filterIndex) - 1);
    const QString ext = pattern.mid(2, 3);
    return ext.isEmpty() ? name : name + u'.' + ext;
}

} // namespace AnalysisView
