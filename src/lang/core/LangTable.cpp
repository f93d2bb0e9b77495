#include "LangTable.h"

#include "LangFile.h"
#include "Win1251.h"

namespace LangTable {

namespace {

QStringList rowsOf(const QString &text)
{
    QString t = text;
    if (t.startsWith(QChar(0xFEFF)))
        t.remove(0, 1);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList rows = t.split(u'\n');
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

QString where(const QString &fileName, int row) { return QStringLiteral("%1:%2: ").arg(fileName).arg(row); }

bool lineNumber(const QString &field, int &n)
{
    bool ok = false;
    n = field.trimmed().toInt(&ok, 10);
    return ok;
}

// Number of "|"-separated alternatives.
int fieldCount(const QString &text) { return int(text.count(u'|')) + 1; }

void checkText(int line, const char *language, const QString &text, const QList<Rule> &rules, QStringList &out)
{
    const QString at = QStringLiteral("line %1 (%2): ").arg(line).arg(QLatin1String(language));
    if (text.isEmpty()) {
        out << at + QStringLiteral("the text is empty");
        return;
    }
    if (!Win1251::canEncode(text))
        out << at + QStringLiteral("a character has no Windows-1251 byte: ") + text;
    if (text != text.trimmed() && text.trimmed().isEmpty())
        out << at + QStringLiteral("the text is only blanks");
    for (const Rule &r : rules) {
        if (r.line != line)
            continue;
        if (r.kind == u"contains" && !text.contains(r.arg))
            out << at + QStringLiteral("must contain \"%1\": ").arg(r.arg) + text;
        else if (r.kind == u"fields" && fieldCount(text) != r.arg.toInt())
            out << at + QStringLiteral("must have %1 \"|\"-separated fields: ").arg(r.arg) + text;
    }
    if (line == LangFile::kProgramNameLine) {
        const qsizetype bar = text.indexOf(u'|');
        const QString first = bar < 0 ? QString() : text.left(bar);
        if (bar < 0 || !first.contains(QStringLiteral(": ")) || LangFile::programName(text).trimmed().isEmpty())
            out << at + QStringLiteral("must be \"label: name|label: name\": ") + text;
    }
}

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The placeholders a text carries, sorted: %1..%99, %s, %d, %v and %Name% (two or more characters).
QStringList placeholders(const QString &text)
{
    QStringList out;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'%')
            continue;
        qsizetype j = i + 1;
        while (j < text.size() && isNameChar(text[j]))
            ++j;
        if (j - i > 2 && j < text.size() && text[j] == u'%' && text[i + 1].isLetter()) {
            out << text.mid(i, j - i + 1);
            i = j;
            continue;
        }
        const QChar c = text[i + 1];
        if (c.isDigit()) {
            qsizetype k = i + 1;
            while (k < text.size() && k < i + 3 && text[k].isDigit())
                ++k;
            out << text.mid(i, k - i);
            i = k - 1;
        } else if (c == u's' || c == u'd' || c == u'v') {
            out << text.mid(i, 2);
            i += 1;
        }
    }
    out.sort();
    return out;
}

void checkPlaceholders(const Row &row, QStringList &out)
{
    const QStringList en = placeholders(row.english);
    const QStringList ru = placeholders(row.russian);
    if (en != ru)
        out << QStringLiteral("line %1: the placeholders differ between the languages: english \"%2\", russian \"%3\"")
                   .arg(row.line)
                   .arg(en.join(u' '), ru.join(u' '));
    // Texts joined to others in code carry their blanks at the edges; both languages need the same.
    const auto edge = [](const QString &t, bool front) {
        return !t.isEmpty() && (front ? t.front() : t.back()) == u' ';
    };
    for (bool front : {true, false})
        if (edge(row.english, front) != edge(row.russian, front))
            out << QStringLiteral("line %1: only one language has a %2 blank")
                       .arg(row.line)
                       .arg(front ? QStringLiteral("leading") : QStringLiteral("trailing"));
}

void checkValueKinds(const Row &kinds, const Row &formats, QStringList &out)
{
    for (bool ru : {false, true}) {
        const char *language = ru ? "russian" : "english";
        const LangFile::TValueKinds k =
            LangFile::parseValueKinds(ru ? kinds.russian : kinds.english, ru ? formats.russian : formats.english);
        for (const QString &s : k.skipped)
            out << QStringLiteral("lines %1/%2 (%3): malformed item \"%4\"")
                       .arg(LangFile::kValueKindsLine)
                       .arg(LangFile::kValueFormatsLine)
                       .arg(QLatin1String(language), s);
        for (int n = 0; n < LangFile::kValueKinds; ++n)
            if (!k.created[n])
                out << QStringLiteral("line %1 (%2): value kind %3 is not named")
                           .arg(LangFile::kValueKindsLine)
                           .arg(QLatin1String(language))
                           .arg(n);
        if (k.names.size() != LangFile::kValueKinds)
            out << QStringLiteral("line %1 (%2): %3 kinds named, each of 0..12 once expected")
                       .arg(LangFile::kValueKindsLine)
                       .arg(QLatin1String(language))
                       .arg(k.names.size());
    }
}

} // namespace

QMap<int, Row> parseTable(const QString &text, const QString &fileName, QStringList &errors)
{
    QMap<int, Row> rows;
    const QStringList lines = rowsOf(text);
    for (int i = 1; i < lines.size(); ++i) { // row 1 is the header
        const QStringList f = lines[i].split(u'\t');
        Row r;
        if (f.size() < 3 || !lineNumber(f[0], r.line)) {
            errors << where(fileName, i + 1) + QStringLiteral("expected \"line<TAB>english<TAB>russian<TAB>role\"");
            continue;
        }
        if (f.size() > 4) {
            errors << where(fileName, i + 1) + QStringLiteral("line %1 has more than four fields").arg(r.line);
            continue;
        }
        if (r.line < 0 || r.line > LangFile::kLastLine) {
            errors << where(fileName, i + 1) + QStringLiteral("line number %1 is outside 0..%2").arg(r.line).arg(LangFile::kLastLine);
            continue;
        }
        if (rows.contains(r.line)) {
            errors << where(fileName, i + 1) + QStringLiteral("line %1 is given twice").arg(r.line);
            continue;
        }
        r.english = f[1];
        r.russian = f[2];
        r.role = f.size() > 3 ? f[3] : QString();
        rows.insert(r.line, r);
    }
    return rows;
}

QList<Rule> parseRules(const QString &text, const QString &fileName, QStringList &errors)
{
    QList<Rule> rules;
    const QStringList lines = rowsOf(text);
    for (int i = 0; i < lines.size(); ++i) {
        const QString l = lines[i].trimmed();
        if (l.isEmpty() || l.startsWith(u'#'))
            continue;
        const qsizetype tab = lines[i].indexOf(u'\t');
        Rule r;
        if (tab < 0 || !lineNumber(lines[i].left(tab), r.line)) {
            if (i == 0)
                continue; // a header row
            errors << where(fileName, i + 1) + QStringLiteral("expected \"line<TAB>rule\"");
            continue;
        }
        const QString rule = lines[i].mid(tab + 1);
        const qsizetype eq = rule.indexOf(u'=');
        r.kind = (eq < 0 ? rule : rule.left(eq)).trimmed();
        r.arg = eq < 0 ? QString() : rule.mid(eq + 1);
        bool numeric = false;
        if (r.kind == u"fields")
            r.arg.toInt(&numeric);
        const bool known = r.kind == u"nonempty" || (r.kind == u"contains" && !r.arg.isEmpty()) ||
                           (r.kind == u"fields" && numeric);
        if (!known) {
            errors << where(fileName, i + 1) + QStringLiteral("unknown rule \"%1\"").arg(rule);
            continue;
        }
        rules << r;
    }
    return rules;
}

QStringList check(const QMap<int, Row> &rows, const QList<Rule> &rules)
{
    QStringList out;
    for (int line = 0; line <= LangFile::kLastLine; ++line) {
        const auto it = rows.constFind(line);
        if (it == rows.cend()) {
            out << QStringLiteral("line %1: missing").arg(line);
            continue;
        }
        checkText(line, "english", it->english, rules, out);
        checkText(line, "russian", it->russian, rules, out);
        checkPlaceholders(*it, out);
    }
    for (const Rule &r : rules)
        if (r.line < 0 || r.line > LangFile::kLastLine)
            out << QStringLiteral("rule for line %1: outside 0..%2").arg(r.line).arg(LangFile::kLastLine);
    if (rows.contains(LangFile::kValueKindsLine) && rows.contains(LangFile::kValueFormatsLine))
        checkValueKinds(rows[LangFile::kValueKindsLine], rows[LangFile::kValueFormatsLine], out);
    return out;
}

QStringList languageLines(const QMap<int, Row> &rows, bool russian)
{
    QStringList lines;
    for (int line = 0; line <= LangFile::kLastLine; ++line) {
        const auto it = rows.constFind(line);
        lines << (it == rows.cend() ? QString() : (russian ? it->russian : it->english));
    }
    return lines;
}

} // namespace LangTable
