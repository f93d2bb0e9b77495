#include "Glyphs.h"

#include "ImageList.h"

#include <QFileInfo>
#include <QHash>

// Registers the resource compiled from the icon maps, once (outside any namespace, as Qt requires).
static void initBuiltinIcons()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(builtin_icons);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace Glyphs {

QIcon glyph(const QString &name)
{
    initBuiltinIcons();
    static QHash<QString, QIcon> made;
    if (const auto it = made.constFind(name); it != made.constEnd())
        return *it;
    QIcon icon;
    for (const char *suffix : {".svg", ".png"}) {
        const QString file = QStringLiteral(":/builtin/glyph/") + name + QLatin1String(suffix);
        if (QFileInfo(file).isFile()) {
            icon = TImageList::fileIcon(file);
            break;
        }
    }
    made.insert(name, icon);
    return icon;
}

} // namespace Glyphs
