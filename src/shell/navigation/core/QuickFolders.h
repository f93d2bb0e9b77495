#pragma once
// The ten quick-folder slots and their file vantrel.sfg beside the program: one line per slot, the group digit,
// the 20-character folder id and the caption, with no separators.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class DbSession;

namespace QuickFolders {

constexpr int kSlots = 10;
constexpr int kEmptyGroup = 9;
inline const QString kEmptyID = QStringLiteral("00112233445566778899");

inline QString fileName() { return QStringLiteral("vantrel.sfg"); }

struct TSlot {
    int group = kEmptyGroup;
    QString tfid = kEmptyID;
    QString caption;
    bool empty() const { return group == kEmptyGroup; }
};
using TSlots = std::array<TSlot, kSlots>;

TSlots emptySlots(const QString &emptyCaption);

// A record id as the program makes them: exactly twenty digits.
bool isRecordID(const QString &id);

// The slot of one line. A line that does not follow the format (no group digit 0-4 or 9, an id that is not a
// record id) gives an empty slot and sets *damaged; an empty slot always takes emptyCaption.
TSlot parseLine(const QString &line, const QString &emptyCaption, bool *damaged = nullptr);
// The first ten lines; missing lines are empty slots. damagedLines gets the 1-based numbers of damaged lines.
TSlots parse(const QStringList &lines, const QString &emptyCaption, QList<int> *damagedLines = nullptr);
// Ten lines, slot 0 first; a line break inside a caption becomes a blank so each slot stays one line.
QStringList format(const TSlots &entries);

// Reads the file; false (and every slot empty) when it does not exist or cannot be read.
bool load(const QString &path, const QString &emptyCaption, TSlots &entries, QList<int> *damagedLines = nullptr);
// Replaces the file (a temporary file, then a rename).
bool save(const QString &path, const TSlots &entries);

// The digit of slot k in every menu: "1" to "9" for slots 0 to 8, "0" for slot 9.
QString digit(int slot);
// The menu label of a slot: its digit, a blank and the caption.
QString label(int slot, const QString &caption);
// The slot of digit d: d - 1 for 1 to 9, slot 9 for 0; -1 for anything else.
int slotOfDigit(int d);

// The folder is a live folder of the group (a slot or history entry may name one deleted since).
bool folderExists(DbSession &db, int group, const QString &tfid);

} // namespace QuickFolders
