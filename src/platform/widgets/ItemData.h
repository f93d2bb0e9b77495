#pragma once
// What the rows of trees and lists carry besides their texts: the data text other code compares, and the
// numbers of their images in an image list (the picture itself is the item's icon).
#include <QTreeWidgetItem>

#include "ImageList.h"

namespace ItemData {

constexpr int DataRole = Qt::UserRole;              // the item's data text (a folder id, an alarm key, ...)
constexpr int ImageIndexRole = Qt::UserRole + 1;    // image number, -1 for none
constexpr int SelectedIndexRole = Qt::UserRole + 2; // image number shown while selected

inline QString data(const QTreeWidgetItem *item) { return item ? item->data(0, DataRole).toString() : QString(); }
inline int imageIndex(const QTreeWidgetItem *item)
{
    if (!item)
        return -1;
    const QVariant v = item->data(0, ImageIndexRole);
    return v.isValid() ? v.toInt() : -1;
}

// Sets the image numbers and the icon of column 0: image normally, selected while the item is selected.
inline void setImages(QTreeWidgetItem *item, const TImageList *list, int image, int selected)
{
    item->setData(0, ImageIndexRole, image);
    item->setData(0, SelectedIndexRole, selected);
    if (!list)
        return;
    QIcon icon;
    const QPixmap normal = list->pixmap(image);
    const QPixmap open = list->pixmap(selected);
    if (!normal.isNull())
        icon.addPixmap(normal, QIcon::Normal);
    if (!open.isNull())
        icon.addPixmap(open, QIcon::Selected);
    item->setIcon(0, icon);
}
inline void setImage(QTreeWidgetItem *item, const TImageList *list, int image) { setImages(item, list, image, image); }

} // namespace ItemData
