#pragma once
// Runs the program in its folder until its trace shows an entry, and times it.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// The program and the files it ships with, copied into a program folder.
inline bool copyProgram(const QTemporaryDir &dir, const QString &binDir)
{
    // The program with the tests' answering hook, under the shipped program's name.
    if (!QFile::copy(QStringLiteral(VANTREL_TEST_PROGRAM), dir.filePath(QStringLiteral("vantrel"))))
        return false;
    for (const char *f : {"vantrel.eng", "vantrel.rus", "vantrel.adm.default", "db.tsf", "db.dbz"})
        if (!QFile::copy(binDir + QLatin1Char('/') + QLatin1String(f), dir.filePath(QLatin1String(f))))
            return false;
    return true;
}

// Milliseconds from the process start to the entry; -1 when it did not come within a minute.
inline double runProgramTo(const QTemporaryDir &dir, const QByteArray &entry)
{
    QFile::remove(dir.filePath("trace.log"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VANTREL_TEST_ANSWER_BOXES", "1");
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(dir.filePath("vantrel"), {});
    bool done = false;
    while (!done && t.elapsed() < 60000 && p.state() != QProcess::NotRunning) {
        QFile f(dir.filePath("trace.log"));
        if (f.open(QIODevice::ReadOnly))
            done = f.readAll().contains(entry);
        if (!done)
            p.waitForFinished(2);
    }
    const double ms = done ? double(t.elapsed()) : -1;
    p.terminate();
    p.waitForFinished(20000);
    return ms;
}
