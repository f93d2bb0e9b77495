#include "TraceLog.h"

#include "LocaleProvider.h"

#include <QDateTime>
#include <QFile>

QString TraceLog::entry(const QDateTime &when, const QString &text)
{
    QString stamp = LocaleProvider::formatShortDate(when.date());
    if (when.time() != QTime(0, 0))
        stamp += u' ' + LocaleProvider::formatTime(when.time());
    return stamp + u' ' + text;
}

void TraceLog::write(const QString &text)
{
    if (!m_enabled)
        return;
    const QString e = entry(QDateTime::currentDateTime(), text);
    m_lines << e;
    if (m_path.isEmpty())
        return;
    // The file always holds exactly this run's entries: the first one starts it afresh, later ones are added.
    QFile f(m_path);
    const bool first = !m_fileStarted;
    if (!f.open(first ? (QIODevice::WriteOnly | QIODevice::Truncate) : (QIODevice::WriteOnly | QIODevice::Append)))
        return;
    m_fileStarted = true;
    QString t = e;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    f.write(t.toUtf8() + "\r\n");
}
