#pragma once
// The key of a catalog leaf: "<object group>-<type group>", followed by ":" and an object type's id for a
// catalog bound to that type.
#include <QString>

struct TCatalogKey {
    int objgr = -1;
    int typegroup = -1;
    QString potTypeId; // empty: the entries common to all object types

    bool valid() const { return objgr >= 0 && typegroup >= 0; }
    QString text() const;
    static TCatalogKey parse(const QString &key);
};

namespace CatalogKey {
// Type groups of task_types.
enum : int {
    tgFolderTypes = 1,
    tgObjectTypes = 2,
    tgPriorities = 3,
    tgStatuses = 4,
    tgResults = 5,
    tgNextActions = 6,
    tgAttrExtra = 7,
    tgAttrMain = 8,
    tgAttrAddress = 9,
    tgAttrChannels = 10,
    tgFolderStatuses = 11,
};
inline bool isAttrGroup(int typegroup) { return typegroup >= tgAttrExtra && typegroup <= tgAttrChannels; }
QString common(int objgr, int typegroup);
QString bound(int objgr, int typegroup, const QString &typeId);
} // namespace CatalogKey
