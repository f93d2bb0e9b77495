/*
 * Corrects values from the settings dialogs before they are stored. The functions keep no state;
 * the numeric ones replace a bad value with a fallback or a limit, while parseInt reports it by an
 * empty result.
 */
#include "SettingsRules.h"

#include <iterator>

namespace SettingsRules {

std::optional<int> parseInt(const QString &text)
{
    bool ok = false;
    // toInt also fails on an empty text and on a number outside the range of int.
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

int intervalFromMinutes(int minutes, int fallbackMs)
{
    if (minutes < 1)
        return fallbackMs;
    // kMaxMinutes is 35791: 35791 * 60000 = 2147460000 still fits an int, one minute more would
    // overflow.
    if (minutes > kMaxMinutes)
        minutes = kMaxMinutes;
    return minutes * 60000;
}

TDivider divider(int len, int off, const QString &ch)
{
    TDivider d;
    d.len = len < 0 ? 80 : len;
    d.off = off;
    // The upper limit goes first because it can be negative: length 10 gives -10, which the next
    // check lifts to 0.
    if (d.off > d.len - 20)
        d.off = d.len - 20;
    if (d.off < 0)
        d.off = 0;
    d.ch = ch.size() == 1 ? ch : QStringLiteral("-");
    return d;
}

int alignCount(int value) { return value < 0 || value > 20 ? 4 : value; }

int maximizeDelta(int value) { return value < 0 ? 0 : value; }

int fixedColumnWidth(int column)
{
    if (column >= 6 && column <= 9)
        return 102;
    if (column >= 12 && column <= 15)
        return 50;
    if (column == 16)
        return 400;
    return 16; // 2, 4, 5, 10, 11
}

int startColumnWidth(int column)
{
    // The stored path (3), the folder id (17) and the folder path (18) are the list's own data, never shown.
    static const int kWidths[] = {260, 60, 90, 0, 90, 90, 90, 90, 80, 80, 80, 80, 90, 90, 90, 90, 60, 0, 0};
    return column >= 0 && column < int(std::size(kWidths)) ? kWidths[column] : 0;
}

bool groupHasCardTab(int group, int tab)
{
    if (tab < 0 || tab > 18 || group < 0 || group > 4)
        return false;
    if (group == 3)
        return true;
    if (tab == 3)
        return false;
    if (tab == 5 || tab == 6)
        return group == 1;
    return true;
}

int moduleAfterSections(int module, const std::array<bool, 8> &sections)
{
    bool off = false;
    // Modules 0 to 4 are their own section index. A module not named here is not switched off and
    // comes back unchanged.
    if (module >= 0 && module <= 4)
        off = !sections[module];
    else if (module == 101)
        off = !sections[6];
    else if (module == 100)
        off = !sections[7];
    if (!off)
        return module;
    for (int g = 0; g <= 4; ++g)
        if (sections[g])
            return g;
    return module;
}

} // namespace SettingsRules
