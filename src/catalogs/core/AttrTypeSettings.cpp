/*
 * Converts between the encoded texts of an entry's settings and their plain form. encodeMarkers
 * replaces quotes and bars with three-character markers and decodeMarkers undoes it, so a text
 * survives the round trip: |!| is encoded as |/|!|/| and reads back as |!|. The other functions
 * take a row source apart, as a quoted list or a reference, and tell which value rows a kind and
 * format use. No state is kept between calls.
 */
#include "AttrTypeSettings.h"

// A bar is written as "|/|" too, so that a typed marker comes back as typed.
QString AttrTypeSettings::encodeMarkers(const QString &text)
{
    QString s;
    s.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            s += QLatin1String("|!|");
        else if (c == QLatin1Char('\''))
            s += QLatin1String("|+|");
        else if (c == QLatin1Char('|'))
            s += QLatin1String("|/|");
        else
            s += c;
    }
    return s;
}

// One pass from the left: a marker is three characters; any other bar stands for itself.
QString AttrTypeSettings::decodeMarkers(const QString &text)
{
    QString s;
    s.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('|') && i + 2 < text.size() && text.at(i + 2) == QLatin1Char('|')) {
            const QChar m = text.at(i + 1);
            const QChar plain = m == QLatin1Char('!')   ? QLatin1Char('"')
                                : m == QLatin1Char('+') ? QLatin1Char('\'')
                                : m == QLatin1Char('/') ? QLatin1Char('|')
                                                        : QChar();
            if (!plain.isNull()) {
                s += plain;
                i += 2;
                continue;
            }
        }
        s += text.at(i);
    }
    return s;
}

// Splits "a";"b" into a and b. A semicolon after the last item is accepted, and empty text gives
// an empty list with ok true. On malformed text ok is false, but the items read up to that point
// are still returned.
QStringList AttrTypeSettings::parseItemList(const QString &rowSource, bool *ok)
{
    QStringList items;
    QString rest = rowSource;
    bool good = true;
    while (!rest.isEmpty()) {
        if (rest.at(0) != QLatin1Char('"')) {
            good = false;
            break;
        }
        const int p = rest.indexOf(QLatin1String("\";"));
        if (p < 0) {
            if (rest.size() < 2 || rest.back() != QLatin1Char('"')) {
                good = false;
                break;
            }
            items << rest.mid(1, rest.size() - 2);
            rest.clear();
        } else {
            items << rest.mid(1, p - 1);
            rest = rest.mid(p + 2);
        }
    }
    if (ok)
        *ok = good;
    return items;
}

bool AttrTypeSettings::rowApplies(int row, int kind, int format)
{
    switch (row) {
    case 0:
    case 1:
    case 5:
        return true;
    case 2:
        return (kind == 0 && format == 1) || (kind == 5 && format >= 1 && format <= 3) || (kind == 6 && format == 3) ||
               (kind == 7 && format == 2) || (kind == 10 && format == 1);
    case 3:
        return (kind == 2 && format == 1) || kind == 8 || kind == 9 || kind == 10;
    case 4:
        return kind != 11 && kind != 12;
    default:
        return false;
    }
}

QString AttrTypeSettings::referencePath(const QString &rowSource)
{
    // The path starts at the 22nd character, so a shorter text has none.
    return rowSource.size() < 22 ? QString() : rowSource.mid(21);
}
