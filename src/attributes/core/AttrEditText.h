#pragma once
// The texts of the in-place editors of attribute values: the edit mask of masked text, the number settings of
// integers and numbers, and the texts they commit.
#include <QString>

namespace AttrEditText {

// An edit mask of the form "mask;keep literals;blank": 0 a digit, 9 a digit or blank, L/l a letter, A/a a
// letter or digit, C/c any character, # a digit or sign (capitals required), > and < letter case, \ the next
// character as a literal, every other character a literal. Keep literals 0 drops them from the text.
struct TMask {
    QString qtMask;     // the same mask in Qt's input-mask syntax, with its blank character
    QString literals;   // per position of the shown text: the literal there, or a null character
    bool keepLiterals = true;
    QChar blank = u'_';
};
TMask parseMask(const QString &rules);
// The committed text of a masked edit showing shown: blanks become spaces at the end trimmed, and without
// keep literals the literal positions are dropped.
QString maskText(const TMask &mask, const QString &shown);

// The regular expression an integer of base 2, 10 or 16 is typed in.
QString integerPattern(int base);
// Number settings of a number type by format (0 float, 1 to 3 currency) and rules (decimals, thousands
// separator, decimal separator, currency symbol).
struct TNumberFormat {
    bool currency = false;
    int decimals = 2;
    QString thousands = QStringLiteral(" ");
    QString decimal;
    QString symbol;
};
TNumberFormat numberFormat(int format, const QString &rules, QChar systemDecimal);
// The regular expression a number of those settings is typed in.
QString numberPattern(const TNumberFormat &f);
// The committed text: a number of format 1 loses every blank.
QString numberCommitText(int format, const QString &text);

} // namespace AttrEditText

#include <QDateTime>
namespace AttrEditText {
// A time value in the regional time form, "hh:nn:ss" or "hh:nn"; now when none reads.
QTime readTime(const QString &text);
} // namespace AttrEditText
