/*
 * Maps between a task's priority entry and the priority words of an Outlook file, picks the words
 * by number from the language lines, and fills the tokens of a text.
 */
#include "OutlookWords.h"

namespace OutlookWords {

Words Words::fromLines(const QStringList &l)
{
    const auto at = [&](int i) { return i < l.size() ? l[i] : QString(); };
    Words w;
    w.reminderOn = at(1232);
    w.reminderOff = at(1233);
    w.low = at(1234);
    w.normal = at(1235);
    w.high = at(1236);
    w.notStarted = at(1237);
    w.inProgress = at(1238);
    w.completed = at(1239);
    w.deferred = at(1240);
    w.waiting = at(1241);
    return w;
}

QString priorityWord(const Words &w, const QStringList &ids, const QString &id)
{
    const int i = int(ids.indexOf(id));
    if (i < 0)
        return w.normal;
    // A single entry is set to 0.5 because n-1 would be 0. Five entries give 0 and 0.25 (high),
    // 0.5 (normal), 0.75 and 1 (low); an even count has no entry at exactly 0.5.
    const double r = ids.size() == 1 ? 0.5 : double(i) / double(ids.size() - 1);
    return r > 0.5 ? w.low : r == 0.5 ? w.normal : w.high;
}

QString priorityOfWord(const Words &w, const QStringList &ids, const QString &word, const QString &fallback)
{
    if (ids.isEmpty())
        return fallback;
    if (word == w.low)
        return ids.last();
    if (word == w.high)
        return ids.first();
    return fallback;
}

QString fill(const QString &text, std::initializer_list<std::pair<QString, QString>> tokens)
{
    QString out;
    out.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        bool hit = false;
        for (const auto &[token, value] : tokens) {
            // The first token that matches wins, so a longer token must stand before its own
            // prefix. An empty token would match without moving i, and the loop would never end.
            if (!token.isEmpty() && QStringView(text).mid(i).startsWith(token)) {
                out += value;
                i += int(token.size());
                hit = true;
                break;
            }
        }
        if (!hit)
            out += text[i++];
    }
    return out;
}

} // namespace OutlookWords
