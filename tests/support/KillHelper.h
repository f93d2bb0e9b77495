#pragma once
// The helper process of a kill test: this test program again, running one helper test over a program folder
// that the test gives, and telling each step on its standard output, one line each.
#include "ChildSignal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <csignal>
#include <cstring>
#include <initializer_list>
#include <string>
#include <sys/types.h>
#include <utility>

struct KillHelper {
    QProcess p;
    QByteArray out;

    // Starts the helper test filter over dir; a variable with a null value is not set.
    void startHelper(const QString &dir, const char *filter,
                     std::initializer_list<std::pair<const char *, QString>> vars)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VANTREL_TEST_PROGRAM_DIR"), dir);
        for (const auto &v : vars)
            if (!v.second.isNull())
                env.insert(QString::fromLatin1(v.first), v.second);
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QLatin1String(filter)});
    }
    static QString flag(bool on) { return on ? QStringLiteral("1") : QString(); }
    // A whole line that starts with the text.
    bool has(const QByteArray &start) const
    {
        const qsizetype at = out.lastIndexOf(start);
        return at >= 0 && (at == 0 || out[at - 1] == '\n') && out.indexOf('\n', at) > at;
    }
    // Reads until the output holds the line or the process ended.
    bool waitFor(const QByteArray &start, int ms = 60000, int pollMs = 50)
    {
        QElapsedTimer t;
        t.start();
        while (!has(start) && t.elapsed() < ms) {
            if (p.state() == QProcess::NotRunning) {
                out += p.readAllStandardOutput();
                return has(start);
            }
            p.waitForReadyRead(pollMs);
            out += p.readAllStandardOutput();
        }
        return has(start);
    }
    // How the helper stands, for a failure message: still running, its exit code, or the crash.
    std::string ending() const
    {
        if (p.state() != QProcess::NotRunning)
            return "helper still running";
        if (p.exitStatus() == QProcess::CrashExit)
            return "helper crashed (" + p.errorString().toStdString() + ")";
        return "helper exited with code " + std::to_string(p.exitCode());
    }
    void kill()
    {
        ChildSignal::send(p, SIGKILL);
        p.waitForFinished(10000);
        out += p.readAllStandardOutput();
    }
    // The value of key on the last line that starts with prefix; -1 when there is none.
    int value(const char *prefix, const char *key) const
    {
        const QStringList lines = QString::fromUtf8(out).split('\n');
        for (qsizetype i = lines.size() - 1; i >= 0; --i)
            if (lines[i].startsWith(QLatin1String(prefix)))
                for (const QString &part : lines[i].split(' '))
                    if (part.startsWith(QLatin1String(key) + '='))
                        return part.mid(int(strlen(key)) + 1).toInt();
        return -1;
    }
    // The last line that starts with prefix.
    QString line(const char *prefix) const
    {
        const QStringList lines = QString::fromUtf8(out).split('\n');
        for (qsizetype i = lines.size() - 1; i >= 0; --i)
            if (lines[i].startsWith(QLatin1String(prefix)))
                return lines[i];
        return QString();
    }
};
