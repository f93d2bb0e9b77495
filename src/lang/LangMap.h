#pragma once
// The text map of the main window: which language line goes to which control and property.
#include <QString>
#include <vector>

class QObject;

enum class TLangProp { Caption, Hint, Column, Title };

struct TLangMapEntry {
    int line;
    QString control;   // objectName
    TLangProp prop;
    int column = 0;    // for Column
};

// Every entry, in no particular order (none of them depends on another).
const std::vector<TLangMapEntry> &LangTextMap();

namespace LangApply {
// Puts the text into the control's property: an action's text or tool tip, a menu's title, a tab page's
// caption, a label's or button's text, a widget's tool tip, a list column's title, a dialog's title.
// False when the control has no such property.
bool setText(QObject *control, TLangProp prop, int column, const QString &text);
// Reads the property back (as the user sees it).
QString text(const QObject *control, TLangProp prop, int column);
} // namespace LangApply
