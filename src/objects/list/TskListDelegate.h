#pragma once
// The drawing of the object list's cells: fonts and colours by tree level, the indent of the caption, the
// images by number, and the two analysis bars in the indicator column.
#include <QStyledItemDelegate>

#include "TskListView.h"

class TFormMain;

class TTskListDelegate : public QStyledItemDelegate {
public:
    TTskListDelegate(TFormMain *main, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // One analysis bar in the cell rect: the six fields of the group from first, dy 0 or 8.
    void drawBar(QPainter &p, const QModelIndex &index, int first, const QRect &cell, int dy) const;

    // In-place renaming of the caption: the rights test, then the bare name without the outline number.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    TFormMain *m_main;
};
