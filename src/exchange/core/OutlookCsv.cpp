/*
 * Turns the lines of an Outlook file into rows whose values stand in the order of the expected
 * names, and quotes values for writing. read() splits the expected header and the file's first
 * line with the same splitNames(), pairs the pieces by exact text, then takes each record field by
 * field, drawing in further lines while a quoted field is open. On an error the table has no rows,
 * so error has to be looked at first.
 */
#include "OutlookCsv.h"

namespace OutlookCsv {

// Only a quote followed by a comma ends a piece, so a comma within a quoted name survives:
// "a,b","c" gives "a,b" and "c". The comma added at the end closes the last quoted name like the
// others.
QStringList splitNames(const QString &header)
{
    QStringList names;
    QString rest = header + u',';
    while (!rest.isEmpty()) {
        const int at = rest.indexOf(QStringLiteral("\","));
        if (at < 0) {
            // No quote before a comma: the rest up to each comma.
            for (const QString &p : rest.left(rest.size() - 1).split(u','))
                names << p;
            break;
        }
        names << rest.left(at + 1);
        rest.remove(0, at + 2);
    }
    return names;
}

namespace {

// Splits a header line of the file by the same rule as the expected names.
QStringList headerPieces(const QString &line) { return splitNames(line); }

} // namespace

Table read(const QStringList &input, const QString &expectedHeader)
{
    Table t;
    t.expected = splitNames(expectedHeader);
    if (input.size() < 2) {
        t.error = ReadError::TooShort;
        return t;
    }
    const QStringList pieces = headerPieces(input[0]);
    std::vector<int> columnOfPiece(size_t(pieces.size()), -1);
    std::vector<int> pieceOfName(size_t(t.expected.size()), -1);
    // A name that stands twice in the file's header is served by its last column; the earlier one
    // keeps -1 in columnOfPiece and its values are dropped.
    for (int p = 0; p < pieces.size(); ++p) {
        const int n = int(t.expected.indexOf(pieces[p]));
        if (n >= 0)
            pieceOfName[size_t(n)] = p;
    }
    for (size_t n = 0; n < pieceOfName.size(); ++n)
        if (pieceOfName[n] >= 0)
            columnOfPiece[size_t(pieceOfName[n])] = int(n);
    // Only the first expected name is indispensable; another one missing just leaves its value
    // empty in every row.
    if (t.expected.isEmpty() || pieceOfName[0] < 0) {
        t.error = ReadError::NoFirstColumn;
        return t;
    }
    const int fields = int(pieces.size());
    int i = 1;
    while (i < input.size()) {
        Row row;
        row.line = i + 1;
        row.values = QStringList(QList<QString>(t.expected.size()));
        QString rest = input[i];
        ++i;
        // The header sets the number of fields: those a line lacks stay empty, those beyond are
        // dropped.
        for (int f = 0; f < fields; ++f) {
            QString value;
            if (rest.isEmpty()) {
                // empty field
            } else if (rest.startsWith(u',')) {
                rest.remove(0, 1);
            } else if (rest.startsWith(u'"')) {
                bool inside = false;
                int pos = 0;
                // A doubled quote flips inside twice and so changes nothing. When a line ends
                // inside quotes the next one is appended and pos stays put, so the scan resumes at
                // the joint: "a and b",c become the fields a%br%b and c.
                for (;;) {
                    if (pos >= rest.size()) {
                        if (f == fields - 1 && !inside)
                            break;
                        if (i >= input.size()) {
                            if (inside) {
                                t.error = ReadError::UnclosedQuote;
                                t.errorLine = row.line;
                                t.rows.clear();
                                return t;
                            }
                            break;
                        }
                        if (!inside)
                            break;
                        rest += QStringLiteral("%br%") + input[i];
                        ++i;
                        continue;
                    }
                    const QChar c = rest[pos];
                    if (c == u'"')
                        inside = !inside;
                    else if (c == u',' && !inside)
                        break;
                    ++pos;
                }
                QString scanned = rest.left(pos);
                value = scanned.mid(1, scanned.size() >= 2 && scanned.endsWith(u'"') ? scanned.size() - 2 : -1);
                value.replace(QStringLiteral("\"\""), QStringLiteral("\""));
                rest.remove(0, pos < rest.size() ? pos + 1 : pos);
            } else {
                const int comma = rest.indexOf(u',');
                if (comma < 0) {
                    value = rest;
                    rest.clear();
                } else {
                    value = rest.left(comma);
                    rest.remove(0, comma + 1);
                }
            }
            // A column nobody expects still had to be parsed, to bring rest to the next field.
            const int n = columnOfPiece[size_t(f)];
            if (n >= 0)
                row.values[n] = value;
        }
        t.rows.push_back(std::move(row));
    }
    return t;
}

QString quoted(const QString &value, bool doubled)
{
    QString v = value;
    if (doubled)
        v.replace(u'"', QStringLiteral("\"\""));
    return u'"' + v + u'"';
}

// An empty value leaves nothing between the commas, which read() takes back as an empty field.
QString quotedOrEmpty(const QString &value, bool doubled) { return value.isEmpty() ? QString() : quoted(value, doubled); }

QString refusalText(const QString &line1229, const QString &line1230, const QString &header)
{
    QString text = line1229;
    text.replace(QStringLiteral("%fd%"), QStringLiteral(","));
    const QStringList names = splitNames(header);
    return text + u' ' + (names.isEmpty() ? QString() : names.first()) + QStringLiteral(". ") + line1230 + u' ' + header;
}

} // namespace OutlookCsv
