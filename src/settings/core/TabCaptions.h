#pragma once
// The card-tab caption files vantrel_<g>.tab: 19 lines, line j the caption of card tab j in the modules of
// object group g, Windows-1251 with CR LF.
#include <QMap>
#include <QString>
#include <QStringList>

namespace TabCaptions {

constexpr int kLines = 19;

// "vantrel_<g>.tab" (in the program folder).
QString fileName(int group);

// The captions the editor starts from: line j of the file when it holds one, else line j of current.
QStringList startCaptions(const QStringList &fileLines, bool fileExists, const QStringList &current);

// The 19 lines to write: the edited caption of each tab the group has, line j of current for the others.
// Line breaks inside a caption become blanks, so the file keeps its 19 lines.
QStringList compose(int group, const QMap<int, QString> &edited, const QStringList &current);

} // namespace TabCaptions
