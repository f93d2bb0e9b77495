#pragma once
// The language table of the source tree (line, English, Russian, role) and the checks that the
// shipped language files must pass.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace LangTable {

struct Row {
    int line = -1;
    QString english;
    QString russian;
    QString role;
};

// A required form of one line: "nonempty", "contains=<token>" or "fields=<n>".
struct Rule {
    int line = -1;
    QString kind;
    QString arg;
};

// Tab-separated, UTF-8, a header row first. Problems are appended to errors ("<file>:<row>: ...").
QMap<int, Row> parseTable(const QString &text, const QString &fileName, QStringList &errors);
QList<Rule> parseRules(const QString &text, const QString &fileName, QStringList &errors);

// Every problem of the table: a missing or empty line, a text that breaks a rule or the form the
// program parses (lines 260, 1219, 1220), a character without a Windows-1251 byte, placeholders
// (%1, %s, %d, %v, %Name%) or a leading or trailing blank that differ between the two languages.
QStringList check(const QMap<int, Row> &rows, const QList<Rule> &rules);

// The lines of one language, 0..last.
QStringList languageLines(const QMap<int, Row> &rows, bool russian);

} // namespace LangTable
