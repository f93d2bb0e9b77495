#pragma once
// The object list's info tip: the text of the hint card of one row, and its title and body.
#include <QString>
#include <functional>

namespace InfoTip {

// Counts the requests for row index: the same row twice in a row is admitted, a third time not until
// the pair is reset (count 0, row -1). Updates count and row as the list's state.
bool admit(int &count, int &row, int index);

// The hint text of a row: subItem(k) gives sub-item k of the row (1 folder, 3 priority, 4 status, 5 to 8 the
// plan and fact dates, 9 result, 35 the deadline analysis); lang gives a language line.
QString compose(const QString &caption, const std::function<QString(int)> &subItem,
                const std::function<QString(int)> &lang);

// Title: the text before the first " - "; body: the text after it (all of it is title when there is none).
void split(const QString &hint, QString &title, QString &body);

// One row of the body: the name up to and including the first ": " (nameWithColon) or before it (name),
// and the value up to the first CR LF. Removes at least one character from body, so loops over it end.
struct TBodyRow {
    QString nameWithColon;
    QString name;
    QString value;
};
TBodyRow takeRow(QString &body);

} // namespace InfoTip
