/*
 * Turns the choices in a picker's filter controls into check marks, ids, hints and pressed flags,
 * working on plain values alone. clickEntry() and checkedIds() share the rule that entry 0 means
 * no restriction, and a click, period or performer entry out of range falls back to the
 * unrestricted choice.
 */
#include "PickerFilters.h"

#include "DateText.h"

namespace PickerFilters {

namespace {
constexpr int kPeriodHint = 209;    // 209..214 by kind
constexpr int kPerformerHint = 243; // 243..245 by entry
} // namespace

TMenu clickEntry(std::vector<bool> checked, int clicked, const QStringList &captions, const QString &prefix,
                 const QString &allText)
{
    TMenu out;
    if (checked.empty())
        checked.push_back(true);
    QStringList names;
    if (clicked <= 0 || clicked >= int(checked.size())) {
        std::fill(checked.begin(), checked.end(), false);
        checked[0] = true;
    } else {
        // From {1,0,0} a click on 2 gives {0,0,1}; a second click on 2 leaves nothing checked, so
        // entry 0 comes back.
        checked[0] = false;
        checked[size_t(clicked)] = !checked[size_t(clicked)];
        // A missing caption still adds an empty name, so names is empty only when no entry after 0
        // is checked.
        for (size_t k = 1; k < checked.size(); ++k)
            if (checked[k])
                names << captions.value(qsizetype(k));
        if (names.isEmpty())
            checked[0] = true;
    }
    out.checked = std::move(checked);
    out.pressed = !names.isEmpty();
    out.hint = prefix + u' ' + (names.isEmpty() ? allText : names.join(QStringLiteral(", ")));
    return out;
}

QStringList checkedIds(const std::vector<bool> &checked, const QStringList &ids)
{
    if (checked.empty() || checked[0])
        return {};
    QStringList out;
    for (size_t k = 1; k < checked.size(); ++k)
        if (checked[k] && qsizetype(k) - 1 < ids.size())
            out << ids[qsizetype(k) - 1];
    return out;
}

TButton periodButton(int kind, TDateTime begin, TDateTime end, const TLang &lang)
{
    if (kind < 0 || kind >= kPeriodKinds)
        kind = kNoPeriod;
    TButton out;
    out.hint = lang(kPeriodHint + kind);
    // Only the closing bracket is added here; the opening one has to come from the language line.
    if (kind == 0)
        out.hint += DateToDisplayText(begin) + QStringLiteral(" - ") + DateToDisplayText(end) + u')';
    out.pressed = kind != kNoPeriod;
    return out;
}

TButton performerButton(int entry, const TLang &lang)
{
    if (entry < 0 || entry >= kPerformerEntries)
        entry = 0;
    return {lang(kPerformerHint + entry), entry != 0};
}

} // namespace PickerFilters
