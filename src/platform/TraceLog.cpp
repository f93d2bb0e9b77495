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
    if (m_path.isEmpty() || m_held)
        return;
    writeFile(e);
}

void TraceLog::letGo()
{
    if (!m_held)
        return;
    m_held = false;
    m_fileStarted = false;
    if (!m_path.isEmpty() && !m_lines.isEmpty())
        writeFile(m_lines.last());
}

void TraceLog::writeFile(const QString &e)
{
    // The file always holds exactly this run's entries: it is written whole until a write succeeds, then each
    // entry is added; a failed write has the next one write the whole list again.
    const bool whole = !m_fileStarted;
    m_fileStarted = false;
    QFile f(m_path);
    if (!f.open(whole ? (QIODevice::WriteOnly | QIODevice::Truncate) : (QIODevice::WriteOnly | QIODevice::Append)))
        return;
    QByteArray data;
    for (const QString &line : whole ? m_lines : QStringList{e}) {
        QString t = line;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
        data += t.toUtf8() + "\r\n";
    }
    m_fileStarted = f.write(data) == data.size() && f.flush();
}
