#include "LangFile.h"

namespace LangFile {

QString fileName(int systemLangId)
{
    return systemLangId == 1 ? QStringLiteral("vantrel.eng") : QStringLiteral("vantrel.rus");
}

QStringList tipsFiles(int systemLangId)
{
    return {QStringLiteral("vantrel.tts"),
            QStringLiteral("tips/%1/vantrel.tts").arg(systemLangId == 1 ? QLatin1String("eng") : QLatin1String("rus"))};
}

QString programName(const QString &line260)
{
    const qsizetype bar = line260.indexOf(u'|');
    QString name = bar < 0 ? QString() : line260.left(bar);
    const qsizetype colon = name.indexOf(u':');
    // Without a colon only the first character goes.
    name.remove(0, colon < 0 ? 1 : colon + 2);
    return name;
}

QString prepare(QStringList &lines)
{
    QString name;
    if (lines.size() > kProgramNameLine) {
        name = programName(lines[kProgramNameLine]);
        lines[kProgramNameLine] = name;
    }
    const QString quoted = u'\'' + name + u'\'';
    for (QString &l : lines)
        l.replace(QStringLiteral("%ProgramName%"), quoted, Qt::CaseSensitive);
    return name;
}

namespace {

// Cuts the items of a comma-ended list; a tail without its comma is no item.
QStringList items(const QString &line, QString &tail)
{
    QStringList out;
    QString rest = line;
    while (!rest.isEmpty()) {
        const qsizetype comma = rest.indexOf(u',');
        if (comma < 0) {
            tail = rest;
            break;
        }
        out << rest.left(comma);
        rest.remove(0, comma + 1);
    }
    return out;
}

// The number before the first "-", 0..12; -1 when there is none.
int kindNumber(const QString &item, qsizetype dash)
{
    if (dash <= 0)
        return -1;
    bool ok = false;
    const int n = item.left(dash).trimmed().toInt(&ok, 10);
    return ok && n >= 0 && n < kValueKinds ? n : -1;
}

} // namespace

TValueKinds parseValueKinds(const QString &kindsLine, const QString &formatsLine)
{
    TValueKinds k;
    QString tail;
    for (const QString &item : items(kindsLine, tail)) {
        const qsizetype dash = item.indexOf(u'-');
        const int n = kindNumber(item, dash);
        if (n < 0) {
            k.skipped << item;
            continue;
        }
        k.names << item;
        k.formats[n] = QStringList{item.mid(dash + 1)};
        k.created[n] = true;
    }
    if (!tail.isEmpty())
        k.skipped << tail;
    tail.clear();
    for (const QString &item : items(formatsLine, tail)) {
        const qsizetype dash = item.indexOf(u'-');
        const qsizetype dash2 = dash < 0 ? -1 : item.indexOf(u'-', dash + 1);
        const int n = kindNumber(item, dash);
        if (n < 0 || dash2 < 0 || !k.created[n]) {
            k.skipped << item;
            continue;
        }
        k.formats[n] << item.mid(dash2 + 1);
    }
    if (!tail.isEmpty())
        k.skipped << tail;
    return k;
}

QString withKey(const QString &text, const QString &keyText)
{
    return text + QStringLiteral(" (") + keyText + u')';
}

QString fillTwo(const QString &text, const QString &first, const QString &second)
{
    QString s = text;
    s.replace(QStringLiteral("%1"), first);
    s.replace(QStringLiteral("%2"), second);
    return s;
}

QString beforeParen(const QString &text)
{
    const qsizetype p = text.indexOf(u'(');
    return p < 0 ? QString() : text.left(p);
}

} // namespace LangFile
