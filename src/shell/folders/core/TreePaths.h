#pragma once
// Folder and object paths: runs of six-character segments, five digits and a point ("00001.00003."),
// and the outline numbers shown for them ("1.3.").
#include <QString>

namespace TreePaths {

constexpr int kSegmentLength = 6;
constexpr int kMaxFolderPathLength = 240; // 40 levels
constexpr int kMaxObjectPathLength = 180; // 30 levels

// The top folder of every object group and its three fixed children.
inline QString topFolderPath() { return QStringLiteral("00001."); }
inline QString filterRootPath() { return QStringLiteral("00001.00001."); }
inline QString ordinaryRootPath() { return QStringLiteral("00001.00002."); }
inline QString searchResultsPath() { return QStringLiteral("00001.00003."); }

// The kind of a folder, told by the first 12 characters of its path.
enum class FolderKind { Other, Filter, Ordinary, SearchResults };
FolderKind folderKind(const QString &tfpath);
// Objects are made only in ordinary folders below the root.
bool holdsObjects(const QString &tfpath);
// A subfolder is made only under a folder whose path is shorter than 240 characters.
bool canHoldSubfolder(const QString &tfpath);
// Paths under "00002." and "00003." are parked for the length of one renumbering.
bool isParked(const QString &path);

int level(const QString &path);
// The segment of a number: 5 digits with leading zeros and a point.
QString segment(int number);
// The number of segment i (from 0); throws EConvertError when it is not a decimal number.
int segmentNumber(const QString &path, int i);
// The path less its last segment.
QString parentPath(const QString &path);
// The object's tskrootpath: a point and the parent's path.
QString rootPath(const QString &path);

// Each segment's number without leading zeros and a point; characters after the last whole segment are
// ignored. Throws EConvertError when a segment is not a decimal number.
QString toOutlineNumber(const QString &path);
// The same, each number padded with zeros to the width (0 or less pads nothing).
QString toPaddedOutlineNumber(const QString &path, int width);
// Each piece up to a point becomes the last five characters of "00000" + piece and a point; a last
// piece without a point counts as a segment too.
QString fromOutlineNumber(const QString &number);

} // namespace TreePaths
