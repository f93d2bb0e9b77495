// Build step: checks the language table and writes vantrel.eng and vantrel.rus (Windows-1251, CR LF).
// Usage: vantrel_langgen <texts.tsv> <lines-required.txt> <vantrel.eng> <vantrel.rus>
#include "LangTable.h"
#include "Win1251.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {
bool readUtf8(const QString &path, QString &text)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    text = QString::fromUtf8(f.readAll());
    return true;
}

void report(const QString &s) { std::fprintf(stderr, "langgen: %s\n", s.toUtf8().constData()); }
} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        report(QStringLiteral("usage: vantrel_langgen <texts.tsv> <lines-required.txt> <vantrel.eng> <vantrel.rus>"));
        return 2;
    }
    const QString tablePath = QString::fromLocal8Bit(argv[1]);
    const QString rulesPath = QString::fromLocal8Bit(argv[2]);
    QString tableText, rulesText;
    if (!readUtf8(tablePath, tableText)) {
        report(tablePath + QStringLiteral(": cannot be read"));
        return 1;
    }
    if (!readUtf8(rulesPath, rulesText)) {
        report(rulesPath + QStringLiteral(": cannot be read"));
        return 1;
    }
    QStringList errors;
    const auto rows = LangTable::parseTable(tableText, QFileInfo(tablePath).fileName(), errors);
    const auto rules = LangTable::parseRules(rulesText, QFileInfo(rulesPath).fileName(), errors);
    errors << LangTable::check(rows, rules);
    if (!errors.isEmpty()) {
        for (const QString &e : errors)
            report(e);
        report(QStringLiteral("%1 problem(s) in the language table; no language file written").arg(errors.size()));
        return 1;
    }
    if (!Win1251::writeLines(QString::fromLocal8Bit(argv[3]), LangTable::languageLines(rows, false)) ||
        !Win1251::writeLines(QString::fromLocal8Bit(argv[4]), LangTable::languageLines(rows, true))) {
        report(QStringLiteral("cannot write the language files"));
        return 1;
    }
    return 0;
}
