#pragma once
// Column widths of report-style lists: a width of 0 hides the column, which keeps its number.
#include <QHeaderView>
#include <QTreeWidget>

namespace ListColumns {

inline int width(const QTreeWidget *list, int column)
{
    return list->isColumnHidden(column) ? 0 : list->columnWidth(column);
}

inline void setWidth(QTreeWidget *list, int column, int w)
{
    if (w <= 0) {
        list->setColumnHidden(column, true);
        return;
    }
    list->setColumnHidden(column, false);
    list->setColumnWidth(column, w);
}

// A column the user cannot resize.
inline void setFixed(QTreeWidget *list, int column, int w)
{
    list->header()->setSectionResizeMode(column, QHeaderView::Fixed);
    setWidth(list, column, w);
}

} // namespace ListColumns
