#include "Glyphs.h"

#include "ImageList.h"

#include <QFile>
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
    // The theme's name of each glyph, from the table the build writes beside them.
    static const QHash<QString, QString> themed = [] {
        QHash<QString, QString> h;
        QFile f(QStringLiteral(":/builtin/glyph/names.tsv"));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &line : f.readAll().split('\n'))
                if (const int tab = line.indexOf('\t'); tab > 0)
                    h.insert(QString::fromLatin1(line.left(tab)), QString::fromLatin1(line.mid(tab + 1)));
        return h;
    }();
    QIcon icon;
    for (const char *suffix : {".svg", ".png"}) {
        const QString file = QStringLiteral(":/builtin/glyph/") + name + QLatin1String(suffix);
        if (QFileInfo(file).isFile()) {
            icon = TImageList::fileIcon(file, themed.value(name));
            break;
        }
    }
    made.insert(name, icon);
    return icon;
}

} // namespace Glyphs
