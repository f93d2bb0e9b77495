/*
 * Converts catalog keys to text and back. text() chooses the short or the bound form by whether
 * potTypeId is empty, and parse() accepts both, so a valid key survives the round trip.
 */
#include "CatalogKey.h"

QString CatalogKey::common(int objgr, int typegroup)
{
    return QString::number(objgr) + QLatin1Char('-') + QString::number(typegroup);
}

QString CatalogKey::bound(int objgr, int typegroup, const QString &typeId)
{
    return common(objgr, typegroup) + QLatin1Char(':') + typeId;
}

QString TCatalogKey::text() const
{
    return potTypeId.isEmpty() ? CatalogKey::common(objgr, typegroup) : CatalogKey::bound(objgr, typegroup, potTypeId);
}

TCatalogKey TCatalogKey::parse(const QString &key)
{
    // Returned unchanged on malformed text, so valid() is false. "0-8:X" gives group 0, type group
    // 8 and potTypeId "X".
    TCatalogKey k;
    const int dash = key.indexOf(QLatin1Char('-'));
    if (dash <= 0)
        return k;
    const int colon = key.indexOf(QLatin1Char(':'), dash + 1);
    bool ok1 = false, ok2 = false;
    const int g = key.left(dash).toInt(&ok1);
    const int tg = key.mid(dash + 1, colon < 0 ? -1 : colon - dash - 1).toInt(&ok2);
    if (!ok1 || !ok2)
        return k;
    k.objgr = g;
    k.typegroup = tg;
    if (colon >= 0)
        k.potTypeId = key.mid(colon + 1);
    return k;
}
