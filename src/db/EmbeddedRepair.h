#pragma once
// When the embedded server does not start over the data folder: a copy of the folder kept beside it, the
// engine's own repair (its log set aside, every Aria table recovered by aria_chk), and what the repair did,
// handed to the next start to tell.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace EmbeddedRepair {

struct Table {
    QString name;        // "<database>.<table>"
    qint64 before = -1;  // the rows the table's header counted before the repair; -1 when unknown
    qint64 after = -1;   // the rows the repair kept
};
struct Outcome {
    QString kept;         // the copy of the data folder taken before the repair
    QList<Table> tables;  // every table the repair went over
    QStringList failed;   // tables the repair could not recover
    bool ok() const { return failed.isEmpty(); }
    // The tables that hold fewer rows than their header counted before.
    QList<Table> lost() const;
};

// The engine's repair tool; empty when it is not installed.
QString tool();
// Copies the data folder of the program folder whole into "data-kept-<date>-<time>" beside it (its lock file
// apart); the copy's path, or empty with the reason in error (a partial copy is removed again).
QString keepCopy(const QString &programDir, QString *error = nullptr);
// Sets the engine's log aside (its files go from the data folder: the copy keeps them) and recovers every Aria
// table of the data folder with aria_chk -r. The server must not be running over the folder.
Outcome repair(const QString &programDir, const QString &kept);
// The outcome, written into the data folder for the next start, which takes it (read and removed).
bool save(const QString &programDir, const Outcome &o);
std::optional<Outcome> take(const QString &programDir);

} // namespace EmbeddedRepair
