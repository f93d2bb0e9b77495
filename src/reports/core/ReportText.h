#pragma once
// The small texts of a report: HTML escaping of values, runs of "&nbsp;", the icon element, numbers with two
// decimals and the number an attribute value holds.
#include <QChar>
#include <QString>

namespace ReportText {

// & < > " ' as character references, so a value never adds markup to a page.
QString escape(const QString &value);
// "&nbsp;" n times; empty for n of 0 or less.
QString nbsp(int n);
// <img src='<base><icon>.gif' border=0 width=16 height=16 alt='<alt>'> with the base, icon and alt escaped.
QString iconElement(const QString &imageBase, const QString &icon, const QString &alt);
inline QString iconElement(const QString &imageBase, int icon, const QString &alt)
{
    return iconElement(imageBase, QString::number(icon), alt);
}
// "%.2f" with the given decimal separator.
QString twoDecimals(double v, QChar separator);
// The number a text holds: its digits and decimal separators read as one decimal number (a second separator
// ends it), negative when a minus sign stands before the first digit; 0 when it holds no digit.
double attrNumber(const QString &text, QChar separator);

} // namespace ReportText
