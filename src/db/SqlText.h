#pragma once
// Pieces of SQL statements made from values.
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace SqlText {

// Escapes a text for a quoted literal: \0 \n \r \\ ' " and Ctrl-Z get a backslash.
QString escape(const QString &text);
// The escaped text in single quotes.
QString quoted(const QString &text);
// The same appended to out.
void appendQuoted(QString &out, const QString &text);
// The texts quoted and joined by commas, for an IN list.
QString quotedList(const QStringList &texts);
// A number with a point whatever the locale.
QString number(double v);
// True for a plain identifier: letters, digits, '_' and '$', at most 64 characters, not empty.
bool isIdentifier(const QString &name);
// The identifier in backticks (a backtick inside doubled). Callers check isIdentifier first where it matters.
QString identifier(const QString &name);

// One value of a statement built by sql(): a text goes in quoted and escaped, a number with a point,
// and program-made SQL (a column list, a condition built by the program) as it stands through raw().
class Arg {
public:
    Arg(const QString &text) : m_piece(quoted(text)) {}
    Arg(const char *text) : m_piece(quoted(QString::fromUtf8(text))) {}
    Arg(int v) : m_piece(QString::number(v)) {}
    Arg(long v) : m_piece(QString::number(v)) {}
    Arg(long long v) : m_piece(QString::number(v)) {}
    Arg(unsigned v) : m_piece(QString::number(v)) {}
    Arg(unsigned long v) : m_piece(QString::number(v)) {}
    Arg(unsigned long long v) : m_piece(QString::number(v)) {}
    Arg(double v) : m_piece(number(v)) {}
    Arg(bool) = delete;
    const QString &piece() const { return m_piece; }

private:
    friend Arg raw(const QString &sql);
    struct Raw {};
    Arg(Raw, const QString &sql) : m_piece(sql) {}
    QString m_piece;
};
// Program-made SQL pasted as it stands: never a value typed by a user or read from a file.
inline Arg raw(const QString &sql) { return Arg(Arg::Raw{}, sql); }

// The statement of a pattern with %1..%99 replaced by the pieces of args, in one pass: nothing pasted is
// looked at again, so a value holding "%1" stays as it is. A "%" not followed by the number of an
// argument stays as it is ("like 'a%'", "%%").
QString sql(QStringView pattern, std::initializer_list<Arg> args);

} // namespace SqlText
