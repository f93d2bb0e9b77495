#pragma once
// Reading values of result columns, as the old client code did.
#include <QByteArray>
#include <QString>

namespace SqlValue {

// Leading blanks, an optional sign and the leading digits; 0 when the text does not begin so.
long long leadingInt(const QByteArray &text);
long long leadingInt(const QString &text);
// leadingInt held to the range of int.
int leadingInt32(const QByteArray &text);
int leadingInt32(const QString &text);
// Leading blanks, then as much as forms a decimal number with a point and an optional exponent; 0 otherwise.
double leadingFloat(const QByteArray &text);

} // namespace SqlValue
