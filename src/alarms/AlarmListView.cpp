/*
 * Holds the alarm list as a flat table model and shows it in a tree view that passes row
 * selection, clicks and double clicks on to the main window through callbacks. Rows enter as a
 * whole through setRows, which resets the model, while setImage changes one cell in place. The
 * view creates its own model and reads keys, texts and images straight from it, so both sides work
 * with the same row numbers.
 */
#include "AlarmListView.h"

#include "ImageList.h"
#include "ItemData.h"

#include <QHeaderView>
#include <QMouseEvent>

// A valid parent has no children, which keeps the tree view to a single level.
int TAlarmListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int TAlarmListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant TAlarmListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_rows.size() || index.column() >= kColumns)
        return {};
    const TAlarmListRow &r = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return r.text[index.column()];
    case Qt::DecorationRole: {
        const int image = r.image[index.column()];
        // Without an image list the cell stays blank, but ImageIndexRole still reports the index.
        if (image >= 0 && Images)
            return Images->pixmap(image);
        return {};
    }
    case ItemData::DataRole:
        // The key is attached to column 0 only; asking another column for it gives an empty
        // QVariant.
        return index.column() == 0 ? QVariant(r.key) : QVariant();
    case ItemData::ImageIndexRole:
        return r.image[index.column()] >= 0 ? QVariant(r.image[index.column()]) : QVariant();
    default:
        return {};
    }
}

QVariant TAlarmListModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumns)
        return m_headers[section];
    return QAbstractTableModel::headerData(section, o, role);
}

// Takes DisplayRole only. Qt's default role here is EditRole, so a caller that leaves the role out
// gets false and the caption stays.
bool TAlarmListModel::setHeaderData(int section, Qt::Orientation o, const QVariant &value, int role)
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns)
        return false;
    m_headers[section] = value.toString();
    emit headerDataChanged(o, section, section);
    return true;
}

// The reset also drops the view's current row and selection without calling RowSelected; a caller
// that wants a row selected afterwards calls selectRow.
void TAlarmListModel::setRows(std::vector<TAlarmListRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void TAlarmListModel::setImage(int r, int column, int image)
{
    if (r < 0 || size_t(r) >= m_rows.size() || column < 0 || column >= kColumns)
        return;
    m_rows[size_t(r)].image[column] = image;
    // The signal spans the whole row, so every cell of it is refreshed although one image changed.
    const QModelIndex first = index(r, 0), last = index(r, kColumns - 1);
    emit dataChanged(first, last);
}

// Model is declared before m_header, so the header wrapper receives a finished pointer.
TAlarmListView::TAlarmListView(QWidget *parent, const char *name, TImageList *images)
    : QTreeView(parent), Model(new TAlarmListModel(this)), m_header{Model}
{
    setObjectName(QLatin1String(name));
    Model->Images = images;
    setModel(Model);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setItemsExpandable(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(true);
    // Connected after setModel, because setModel gives the view a new selection model and a
    // connection to the earlier one would be lost.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &cur) {
        if (cur.isValid() && RowSelected)
            RowSelected(cur.row());
    });
}

// A current row need not be selected, for instance after Ctrl+click took the selection off it;
// that case answers -1 too.
int TAlarmListView::selectedRow() const
{
    const QModelIndex cur = currentIndex();
    if (!cur.isValid() || !selectionModel()->isRowSelected(cur.row(), QModelIndex()))
        return -1;
    return cur.row();
}

// A row out of range is ignored. Moving to another row calls RowSelected through the connection
// above; selecting the row that is already current does not.
void TAlarmListView::selectRow(int r)
{
    if (r < 0 || r >= rowCount())
        return;
    const QModelIndex i = Model->index(r, 0);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(i);
}

// Runs after the base class has handled the release, and also for a release over the empty area,
// so Clicked must cope with no selected row.
void TAlarmListView::mouseReleaseEvent(QMouseEvent *e)
{
    QTreeView::mouseReleaseEvent(e);
    if (Clicked)
        Clicked();
}

// The release that ends a double click still reaches mouseReleaseEvent, so Clicked follows
// DoubleClicked.
void TAlarmListView::mouseDoubleClickEvent(QMouseEvent *e)
{
    QTreeView::mouseDoubleClickEvent(e);
    if (indexAt(e->position().toPoint()).isValid() && DoubleClicked)
        DoubleClicked();
}
