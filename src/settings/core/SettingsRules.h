#pragma once
// The write-back rules of the settings dialogs: numbers as typed, intervals, the notes divider, the caption
// style, the fixed widths of the list columns and the card tabs each object group has.
#include <QString>
#include <array>
#include <limits>
#include <optional>

namespace SettingsRules {

// A decimal integer as typed (blanks around it and a sign allowed); none for anything else.
std::optional<int> parseInt(const QString &text);

// Minute boxes: the setting in minutes, and back in milliseconds; below 1 minute gives the fallback.
constexpr int kMaxMinutes = std::numeric_limits<int>::max() / 60000;
constexpr int minutesOf(int ms) { return ms / 60000; }
int intervalFromMinutes(int minutes, int fallbackMs);
constexpr int kNetworkFallbackMs = 60000;
constexpr int kDesktopFallbackMs = 60000;
constexpr int kAlarmsFallbackMs = 20000;
constexpr int kScanAlarmsFallbackMs = 25000;

// The divider inserted into notes: a negative length becomes 80; the offset is at most length - 20, then not
// below 0; the character is "-" unless exactly one character was given.
struct TDivider {
    int len = 80;
    int off = 3;
    QString ch = QStringLiteral("-");
};
TDivider divider(int len, int off, const QString &ch);

// Blanks per level of the caption style: outside 0 to 20 becomes 4.
int alignCount(int value);
// Enlargement of the maximised notes editor: below 0 becomes 0.
int maximizeDelta(int value);

// The list columns that have a box in the administrator settings, and the width a checked box stores.
constexpr std::array<int, 14> kColumnBoxes{2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
int fixedColumnWidth(int column);
// The width of object-list column 0 to 18 in the record a new installation starts with.
int startColumnWidth(int column);

// The card tabs a group has: tasks, objects and communications all but 3, 5 and 6; contacts all but 3;
// organisational units all.
bool groupHasCardTab(int group, int tab);

// The module after the sections changed: an object group, the alarms or the catalogs module whose section is
// now off gives way to the first shown object group 0 to 4 (unchanged when none is shown).
int moduleAfterSections(int module, const std::array<bool, 8> &sections);

} // namespace SettingsRules
