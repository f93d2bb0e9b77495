#pragma once
// The folder navigation history: the folders visited across the object modules (at most twenty, the oldest
// dropped first) and the entry shown now. Entries are numbered from 1; entry i is kept at index i - 1.
#include <QList>
#include <QString>
#include <array>

namespace FolderHistory {

constexpr int kMaxEntries = 20;

using TGroups = std::array<int, kMaxEntries>;
using TTexts = std::array<QString, kMaxEntries>;

// The history as the main window keeps it, member by member.
struct THistory {
    TGroups &gr;
    TTexts &tfid;
    TTexts &caption;
    int &count;
    int &pos;
};

// Records the visit of folder tfid of the group. An entry is appended unless the last entry already names that
// folder; beyond twenty the oldest entry is dropped. Either way the position becomes the last entry, which is the
// folder shown. Answers true when an entry was appended.
bool recordVisit(THistory h, int group, const QString &tfid, const QString &caption);

// The entries the back menu offers (position - 1 down to 1) and the forward menu offers (position + 1 up to
// count), nearest first.
QList<int> backEntries(int pos);
QList<int> forwardEntries(int pos, int count);

} // namespace FolderHistory
