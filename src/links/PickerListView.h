#pragma once
// The object list of a link picker as a view over a model of its rows (PickerRows), with the drawing of its
// cells: the images by number, the caption's indent, fonts and colours by tree level.
#include "PickerRows.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <vector>

class TImageList;
struct TUserSettings;

class TPickerListModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setRows(std::vector<PickerRows::TRow> rows);
    void setTitles(const QStringList &titles);
    const PickerRows::TRow *row(int r) const;
    // The first row of the object, or -1.
    int rowOf(const QString &tskid) const;

private:
    std::vector<PickerRows::TRow> m_rows;
    QStringList m_titles;
};

class TPickerListDelegate : public QStyledItemDelegate {
public:
    TPickerListDelegate(const TUserSettings *settings, const TImageList *images, QObject *parent);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    const TUserSettings *m_settings;
    const TImageList *m_images;
};

// The list: whole rows selected, one at a time, read-only; the name column shown second.
class TPickerListView : public QTreeView {
public:
    TPickerListView(const TUserSettings *settings, const TImageList *images, QWidget *parent);
    TPickerListModel *listModel() const { return m_model; }
    // The selected row, or -1.
    int currentRow() const;

private:
    TPickerListModel *m_model;
};
