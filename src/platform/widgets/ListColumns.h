#pragma once
// Column widths of report-style lists: a width of 0 hides the column, which keeps its number.
#include <QHeaderView>
#include <QIcon>
#include <QTreeView>

namespace ListColumns {

inline int width(const QTreeView *list, int column)
{
    return list->isColumnHidden(column) ? 0 : list->columnWidth(column);
}

inline void setWidth(QTreeView *list, int column, int w)
{
    if (w <= 0) {
        list->setColumnHidden(column, true);
        return;
    }
    list->setColumnHidden(column, false);
    list->setColumnWidth(column, w);
}

// The header's caption and icon of a column, for any report-style list.
inline QString title(const QTreeView *list, int column)
{
    return list->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}
inline void setTitle(QTreeView *list, int column, const QString &text)
{
    list->model()->setHeaderData(column, Qt::Horizontal, text, Qt::DisplayRole);
}
inline QIcon icon(const QTreeView *list, int column)
{
    return list->model()->headerData(column, Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
}

// A column the user cannot resize.
inline void setFixed(QTreeView *list, int column, int w)
{
    list->header()->setSectionResizeMode(column, QHeaderView::Fixed);
    setWidth(list, column, w);
}

} // namespace ListColumns
