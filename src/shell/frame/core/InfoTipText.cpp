/*
 * Composes the hint of a list row as one string and takes it apart again: split cuts off the
 * title, then repeated takeRow calls consume the body. The separators are shared, so a change to
 * one affects both directions.
 */
#include "InfoTipText.h"

namespace InfoTip {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kSep = QStringLiteral(" - ");
const QString kColon = QStringLiteral(": ");
} // namespace

// From count 0 and row -1, three requests for row 4 give count 0, 1 and 2, and the third is
// refused. A request for another row sets count back to 0 and is admitted.
bool admit(int &count, int &row, int index)
{
    if (index == row)
        ++count;
    else
        count = 0;
    if (count > 1)
        return false;
    row = index;
    return true;
}

QString compose(const QString &caption, const std::function<QString(int)> &subItem,
                const std::function<QString(int)> &lang)
{
    const QString folder = subItem(1);
    // A row without a folder gets a short text, which split turns into the caption part as title
    // and "-" as body.
    if (folder.isEmpty())
        return QStringLiteral("Группа :: ") + caption + QStringLiteral(" - -");
    QString tip = folder + kSep;
    auto add = [&](int line, const QString &value) { tip += lang(line) + kColon + value + kCrLf; };
    add(344, caption);
    add(345, subItem(3));
    add(346, subItem(4));
    add(45, subItem(9));
    add(39, subItem(5));
    add(40, subItem(6));
    add(41, subItem(7));
    add(42, subItem(8));
    const QString analysis = subItem(35);
    // The leading colon lets takeRow find a separator at once, giving a row with an empty name;
    // the heading then forms a row of its own.
    if (!analysis.isEmpty())
        tip += QStringLiteral(":  ") + kCrLf + QStringLiteral(" Аналитика:  ") + kCrLf + analysis;
    return tip;
}

void split(const QString &hint, QString &title, QString &body)
{
    const qsizetype p = hint.indexOf(kSep);
    if (p < 0) {
        title = hint;
        body.clear();
        return;
    }
    title = hint.left(p);
    body = hint.mid(p + kSep.size());
}

TBodyRow takeRow(QString &body)
{
    TBodyRow r;
    qsizetype p = body.indexOf(kColon);
    if (p < 0) {
        // No name: the whole remaining row is the value.
        r.nameWithColon.clear();
        r.name.clear();
    } else {
        r.nameWithColon = body.left(p + kColon.size());
        r.name = body.left(p);
        body.remove(0, p + kColon.size());
    }
    const qsizetype e = body.indexOf(kCrLf);
    // The last row may lack a CR LF; emptying body here ends the caller's loop.
    if (e < 0) {
        r.value = body;
        body.clear();
    } else {
        r.value = body.left(e);
        body.remove(0, e + kCrLf.size());
    }
    return r;
}

} // namespace InfoTip
