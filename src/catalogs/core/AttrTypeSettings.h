#pragma once
// The value settings of attribute types: the quote markers of stored texts, item lists, and which settings
// row applies to a value kind and format.
#include <QString>
#include <QStringList>

namespace AttrTypeSettings {

// "|!|" for a double quote, "|+|" for an apostrophe, "|/|" for a bar; decoding gives back exactly the text
// that was encoded.
QString encodeMarkers(const QString &text);
QString decodeMarkers(const QString &text);

// The items of a row source ("a";"b";"c"). ok is false for a malformed list; the items read before the
// fault are answered.
QStringList parseItemList(const QString &rowSource, bool *ok = nullptr);

// Rows of the settings list: 0 kind, 1 format, 2 rules, 3 row source, 4 default, 5 error message.
bool rowApplies(int row, int kind, int format);

// The display path of a folder reference (characters from the 22nd), empty when it is shorter.
QString referencePath(const QString &rowSource);

} // namespace AttrTypeSettings
