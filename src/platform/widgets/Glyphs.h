#pragma once
// The glyphs of commands and buttons, built into the program (icons/glyphs.tsv).
#include <QIcon>
#include <QString>

namespace Glyphs {

// The glyph of a name; a null icon for a name without one. Read at its first use; one icon per name.
QIcon glyph(const QString &name);

} // namespace Glyphs
