#pragma once
// What the repairs at start finished or undid, kept for the one box the start-up shows after them. A repair
// adds an entry where it traces its outcome; the window takes the whole list once and words it from the
// language file. Thread-safe: a repair may run on the start-up's side thread.
#include <QList>
#include <QString>
#include <functional>

namespace RepairNotice {

struct Entry {
    int what = -1;          // language line naming the operation ("Folder move", "Import of an MS Project file", ...)
    bool completed = false; // finished (true) or undone (false)
    QString detail;         // what it acted on, as stored (a folder path, a file name); may be empty
    int outcome = -1;       // a line of its own in place of completed: %1 the operation's name
};

void add(int what, bool completed, const QString &detail = QString());
// An outcome other than finished or undone (a record set aside, a record lost), told with what the user can do.
void addOutcome(int what, int outcome, const QString &detail = QString());
// The entries added since the last take, in the order added; the list is emptied.
QList<Entry> take();
// Called, on the adding thread and outside the list's lock, after each entry added while it is set: the window
// sets it once the start's box is shown, so that a repair later in the session is told when it runs. Empty
// clears it.
void setTeller(std::function<void()> teller);

} // namespace RepairNotice
