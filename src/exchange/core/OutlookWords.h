#pragma once
// The words and catalog entries that the MS Outlook files carry, read from the language lines and the current
// object group's catalogs by the window, and the texts of an exchange summary.
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>
#include <vector>

namespace OutlookWords {

// Language lines 1232..1241 in order.
struct Words {
    QString reminderOn, reminderOff;
    QString low, normal, high;
    QString notStarted, inProgress, completed, deferred, waiting;
    static Words fromLines(const QStringList &langLines);
};

// The catalog entries and built-in ids the files map to and from.
struct Catalogs {
    QStringList priorityIds;                          // the priority list in its order
    std::vector<std::pair<QString, QString>> results; // the result list: id, caption
    QString statusAutoBegin, statusExecution, statusDone, statusRemitted, statusCancelled;
    QString completeResultId = QStringLiteral("20020707232351760002");
    QString defaultResultId;                          // the default result of new objects
};

// The priority word of an entry id: its position among n entries, r = i/(n-1) (one entry counts as the middle).
QString priorityWord(const Words &w, const QStringList &priorityIds, const QString &id);
// The entry id of a priority word: the last entry for "low", the first for "high", else the fallback.
QString priorityOfWord(const Words &w, const QStringList &priorityIds, const QString &word, const QString &fallback);

// The text with each token replaced in one pass; nothing put in is looked at again.
QString fill(const QString &text, std::initializer_list<std::pair<QString, QString>> tokens);

} // namespace OutlookWords
