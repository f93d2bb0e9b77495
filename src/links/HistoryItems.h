#pragma once
// The rows of a linked-history statement as list items: five texts, the row's key, and its pictures.
#include "LinkStore.h"

#include <QList>

class QTreeWidgetItem;
class TImageList;

QList<QTreeWidgetItem *> HistoryItems(const QList<LinkStore::THistoryRow> &rows, const TImageList *images);
