#pragma once
// The trace log: one entry per event, on disk after every entry, begun afresh each run.
#include <QDateTime>
#include <QString>
#include <QStringList>

class TraceLog {
public:
    void setPath(const QString &path)
    {
        m_path = path;
        m_fileStarted = false;
    }
    QString path() const { return m_path; }
    void setEnabled(bool on) { m_enabled = on; }
    // While held, entries are kept but the file is not touched: a copy that may find the folder in use by
    // another leaves that copy's trace alone. Letting go writes the entries kept so far.
    void hold() { m_held = true; }
    void letGo();
    bool held() const { return m_held; }
    bool enabled() const { return m_enabled; }

    // Appends "<date> <time> <text>" (no time at exactly midnight) and rewrites the file.
    void write(const QString &text);
    const QStringList &lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

    static QString entry(const QDateTime &when, const QString &text);

private:
    void writeFile(const QString &e);

    QString m_path;
    bool m_enabled = false;
    bool m_fileStarted = false;
    bool m_held = false;
    QStringList m_lines;
};
