#pragma once
// The card-tab layout of one object type: the file types/<g>/<typeid>.tab beside the program, 19 lines, line n
// for card tab n: "1" shown or "0" hidden, a blank, "&" on the tab that opens first, then the caption.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace TypeTabLayout {

constexpr int kTabs = 19;
using TFlags = std::array<bool, kTabs>;

// "types/<g>/<typeid>.tab", relative to the program folder.
QString relativePath(int group, const QString &typeId);
// The tabs the setup dialog offers for the group.
bool offered(int group, int tab);

// A row of the setup dialog: its tab number, caption and tick.
struct TRow {
    int tab = 0;
    QString caption;
    bool ticked = false;
};
struct TStart {
    QList<TRow> rows;   // the offered tabs in tab order
    int defaultTab = -1; // the tab chosen to open first, -1 none
};
// The rows from a type file's lines (a missing line: the group caption, not ticked).
TStart fromTypeFile(int group, const QStringList &lines, const QStringList &groupCaptions);
// The rows without a type file: the group captions, ticked where the group shows the tab; the first ticked
// row is the default.
TStart fromGroup(int group, const QStringList &groupCaptions, const TFlags &groupShown);
// The 19 lines written on OK: every offered tab whose caption equals defaultCaption gets "&" (none for an
// empty one); a tab not offered is "0 " and its group caption.
QStringList compose(int group, const QList<TRow> &rows, const QString &defaultCaption,
                    const QStringList &groupCaptions);

// The entry of the default-tab combo: tab number + 1, ". ", caption; and the tab it names (-1 for none).
QString comboText(int tab, const QString &caption);
int comboTab(const QString &text);
QString comboCaption(const QString &text);

// What a file shows: a tab not allowed is hidden; the last shown line marked "&" is the active tab (-1 none).
// A short or empty line hides its tab; a shown line without caption keeps the group caption.
struct TLayout {
    TFlags shown{};
    std::array<QString, kTabs> captions;
    int active = -1;
};
TLayout parse(const QStringList &lines, const TFlags &allowed, const QStringList &groupCaptions);

} // namespace TypeTabLayout
