#pragma once
// The rules of a link picker's filter controls: the checks of a status or type menu after a click on one of its
// entries with the hint and pressed state of its button, and the hints of the period and performer buttons.
#include "DateValue.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace PickerFilters {

// A language line by its number.
using TLang = std::function<QString(int)>;

// A status or type menu: entry 0 stands for every status or type, entry k for the id on line k-1 of its list.
struct TMenu {
    std::vector<bool> checked; // one per entry
    bool pressed = false;      // some entry other than entry 0 is checked
    QString hint;              // the prefix line, a blank, then the checked captions or the all line
};

// After a click on entry `clicked`: entry 0 checks itself alone; another entry flips, and when none is left
// checked entry 0 is checked again. captions: one per entry.
TMenu clickEntry(std::vector<bool> checked, int clicked, const QStringList &captions, const QString &prefix,
                 const QString &allText);

// The ids of the checked entries after entry 0; empty when entry 0 is checked or nothing is.
QStringList checkedIds(const std::vector<bool> &checked, const QStringList &ids);

// The period button: the hint of the kind (custom: the dates follow) and whether it is pressed.
struct TButton {
    QString hint;
    bool pressed = false;
};
TButton periodButton(int kind, TDateTime begin, TDateTime end, const TLang &lang);
// The performer button for entry 0 (all), 1 (the user's) or 2 (the user's and his subordinates').
TButton performerButton(int entry, const TLang &lang);

// The kinds and entries the pickers have; a saved value outside them is not one of theirs.
constexpr int kPeriodKinds = 6, kPerformerEntries = 3;
constexpr int kNoPeriod = 5;

} // namespace PickerFilters
