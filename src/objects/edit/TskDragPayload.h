#pragma once
// What a dragged object carries: its group, folder id, id, path and folder path, and the list it comes from (the
// object list or the multi-link window's list, which adds the next action of the link). A list takes drops only
// from the lists it names, so a drag of any other kind links nothing.
#include <QMimeData>
#include <QString>

namespace TskDrag {

inline const QString kMime = QStringLiteral("application/x-vantrel-object");
inline const QString kFromObjectList = QStringLiteral("objectlist");
// The list of the docked multi-link window.
inline const QString kFromLinkWindow = QStringLiteral("linkwindow");

struct Payload {
    int objgr = -1;
    QString tfid, id, path, tfpath;
    QString source;
    QString nextAction;
    bool fromObjectList() const { return source == kFromObjectList; }
    bool fromLinkWindow() const { return source == kFromLinkWindow; }
};

// One line per field, in a fixed order; ids and paths hold no line breaks.
inline QMimeData *encode(const Payload &p)
{
    auto *m = new QMimeData;
    const QStringList f{QString::number(p.objgr), p.tfid, p.id, p.path, p.tfpath, p.source, p.nextAction};
    m->setData(kMime, f.join(QLatin1Char('\n')).toUtf8());
    return m;
}

inline bool decode(const QMimeData *m, Payload *p)
{
    if (!m || !m->hasFormat(kMime))
        return false;
    const QStringList f = QString::fromUtf8(m->data(kMime)).split(QLatin1Char('\n'));
    if (f.size() < 6)
        return false;
    bool ok = false;
    p->objgr = f[0].toInt(&ok);
    if (!ok)
        return false;
    p->tfid = f[1];
    p->id = f[2];
    p->path = f[3];
    p->tfpath = f[4];
    p->source = f[5];
    p->nextAction = f.value(6);
    return true;
}

} // namespace TskDrag
