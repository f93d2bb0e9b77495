/*
 * Holds a flat list of rows, each an object with its own texts, images, dates and id, and shows it
 * through Qt's model and view classes. The view turns item pointers into indexes and back; the
 * model owns the rows and passes reads and writes on to them, and a row announces its own changes
 * through the model's dataChanged. A row made from a stored result stays unbuilt until its cells
 * are needed, though its id can be read before that. Rows carry a pointer to their model and their
 * row number, so every change to the model's row vector has to be followed by renumbering, or by
 * detaching the rows that leave.
 */
#include "TskListView.h"

#include "TskListColumns.h"
#include "TskListFill.h"
#include "DateText.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QItemSelectionModel>
#include <algorithm>

namespace {
// Rows do not accept drops by default; flags() of the model allows them only on the invalid index,
// so a drop goes to the list and not into a row.
constexpr Qt::ItemFlags kRowFlags =
    Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;

// Packs the role above the low byte and the column into it: role 260 with column 5 gives 260 * 256
// + 5 = 66565. The 38 columns fit in the byte, so two pairs cannot share a key.
qint64 otherKey(int column, int role) { return (qint64(role) << 8) | qint64(column & 0xff); }
} // namespace

// ---- rows ----

TTskListItem::TTskListItem() : m_flags(kRowFlags)
{
    // -1 stands for no image; data() answers an invalid QVariant for it.
    m_images.fill(-1);
    for (int c = 0; c < kColumns; ++c)
        m_cells << QString();
}

TTskListItem::TTskListItem(TskListFill::TRow &&row) : m_flags(kRowFlags) { take(std::move(row)); }

// Keeps only the id and the place in the result. m_cells stays empty until make() runs, so code
// that reads the cells must call make() first.
TTskListItem::TTskListItem(std::shared_ptr<const TskListFill::TSource> source, int resultRow, QString id)
    : m_source(std::move(source)), m_sourceRow(resultRow), m_id(std::move(id)), m_flags(kRowFlags)
{
    m_images.fill(-1);
}

void TTskListItem::take(TskListFill::TRow &&row)
{
    // Whatever the row held before is replaced, the id included.
    m_cells = std::move(row.cells);
    m_id = std::move(row.id);
    m_images.fill(-1);
    for (int c = 0; c < kImageColumns && c < int(row.images.size()); ++c)
        m_images[size_t(c)] = row.images[size_t(c)];
    m_selectedImage = row.images[0];
    m_indent = row.indent;
    m_dates = row.dates;
    // data() and setText() check the column against kColumns and not against the size of m_cells,
    // so a shorter row is padded with empty texts.
    while (m_cells.size() < kColumns)
        m_cells << QString();
}

void TTskListItem::makeFromSource()
{
    // m_source is emptied before the row is built, so make() does nothing from here on. The local
    // pointer keeps the result alive until take() has finished.
    const std::shared_ptr<const TskListFill::TSource> source = std::move(m_source);
    m_source.reset();
    take(source->row(m_sourceRow));
}

int TTskListItem::columnCount() const
{
    make();
    return int(m_cells.size());
}

TTskListItem::~TTskListItem()
{
    // The model clears m_model before it frees rows itself, so this runs only for a row deleted
    // from outside while it is still in the list.
    if (m_model)
        m_model->forget(this);
}

QString TTskListItem::text(int column) const
{
    make();
    return column >= 0 && column < m_cells.size() ? m_cells[column] : QString();
}

void TTskListItem::setText(int column, const QString &text)
{
    if (column < 0 || column >= kColumns)
        return;
    // The row is built before the write; built later, it would overwrite the new text with the
    // stored one.
    make();
    m_cells[column] = text;
    changed(column);
}

QVariant TTskListItem::data(int column, int role) const
{
    if (column < 0 || column >= kColumns)
        return QVariant();
    // Answered ahead of make(), so a search by id, as in itemOfId(), walks the list without
    // building its rows.
    if (role == ItemData::DataRole && column == 0)
        return m_id;
    make();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_cells[column];
    case ItemData::ImageIndexRole:
        return m_images[size_t(column)] >= 0 ? QVariant(m_images[size_t(column)]) : QVariant();
    case ItemData::DataRole:
        if (column == 0)
            return m_id;
        break;
    case ItemData::SelectedIndexRole:
        if (column == 0)
            return m_selectedImage;
        break;
    case TskListRoles::IndentRole:
        if (column == 0)
            return m_indent > 0 ? QVariant(m_indent) : QVariant();
        break;
    case TskListRoles::DateRole:
        // Column tlcPDB + 1 gives k = 0 and tlcPDB + 4 gives k = 3. Other columns go on to
        // m_other.
        if (const int k = column - 1 - TskListColumns::tlcPDB; k >= 0 && k < 4)
            return m_dates[size_t(k)].isValid() ? QVariant(m_dates[size_t(k)]) : QVariant();
        break;
    default:
        break;
    }
    // A role that was never set gives an invalid QVariant here.
    return m_other.value(otherKey(column, role));
}

void TTskListItem::setData(int column, int role, const QVariant &value)
{
    if (column < 0 || column >= kColumns)
        return;
    // As in setText(), building after the write would lose the new value.
    make();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        m_cells[column] = value.toString();
        break;
    case ItemData::ImageIndexRole:
        m_images[size_t(column)] = value.isValid() ? value.toInt() : -1;
        break;
    case ItemData::DataRole:
        if (column == 0) {
            m_id = value.toString();
            // Leaves without changed(), so a new id sends no dataChanged.
            return;
        }
        m_other.insert(otherKey(column, role), value);
        break;
    case ItemData::SelectedIndexRole:
        if (column == 0) {
            m_selectedImage = value.isValid() ? value.toInt() : -1;
            break;
        }
        m_other.insert(otherKey(column, role), value);
        break;
    case TskListRoles::IndentRole:
        if (column == 0) {
            m_indent = value.toInt();
            break;
        }
        // An indent for a column other than 0 passes through the date case, whose role test
        // rejects it, and ends in m_other like any other role.
        [[fallthrough]];
    case TskListRoles::DateRole:
        if (const int k = column - 1 - TskListColumns::tlcPDB; role == TskListRoles::DateRole && k >= 0 && k < 4) {
            m_dates[size_t(k)] = value.toDate();
            break;
        }
        [[fallthrough]];
    default:
        // An invalid value removes the entry instead of storing it.
        if (value.isValid())
            m_other.insert(otherKey(column, role), value);
        else
            m_other.remove(otherKey(column, role));
        break;
    }
    changed(column);
}

TTskListView *TTskListItem::treeWidget() const { return m_model ? m_model->view() : nullptr; }

void TTskListItem::changed(int column)
{
    // A row that is not in a list has nobody to notify, so it can be filled before it is added
    // without sending signals.
    if (!m_model || m_row < 0)
        return;
    const QModelIndex i = m_model->index(m_row, column);
    emit m_model->dataChanged(i, i);
}

// ---- model ----

TTskListModel::TTskListModel(TTskListView *view) : QAbstractTableModel(view), m_view(view) {}

TTskListModel::~TTskListModel()
{
    // The row vector is destroyed after this body. Without the detaching, each row's destructor
    // would call forget() on a model that is already being torn down.
    for (auto &r : m_rows)
        r->m_model = nullptr;
}

int TTskListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int TTskListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : TTskListItem::kColumns; }

QVariant TTskListModel::data(const QModelIndex &index, int role) const
{
    // The row is tested against the present count, since an index kept from before a rebuild may
    // lie past the end; the item tests the column itself.
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return QVariant();
    return m_rows[size_t(index.row())]->data(index.column(), role);
}

bool TTskListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return false;
    // The item sends dataChanged from its own setData(), so the model sends none here.
    m_rows[size_t(index.row())]->setData(index.column(), role, value);
    return true;
}

Qt::ItemFlags TTskListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return Qt::ItemIsDropEnabled;
    return m_rows[size_t(index.row())]->flags();
}

QVariant TTskListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= TTskListItem::kColumns)
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_titles[size_t(section)];
    if (role == Qt::DecorationRole && !m_icons[size_t(section)].isNull())
        return m_icons[size_t(section)];
    return QVariant();
}

bool TTskListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= TTskListItem::kColumns)
        return false;
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        m_titles[size_t(section)] = value.toString();
    else if (role == Qt::DecorationRole)
        m_icons[size_t(section)] = value.value<QIcon>();
    else
        return false;
    emit headerDataChanged(orientation, section, section);
    return true;
}

TTskListItem *TTskListModel::item(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].get() : nullptr;
}

int TTskListModel::rowOf(const TTskListItem *item) const
{
    // Compared by address only: a handle kept across a rebuild may point to a row that is gone.
    if (!item)
        return -1;
    // The item's m_row would save this scan, but reading it would touch a row that may already be
    // freed. Each call costs up to one pass over the list.
    const auto it = std::find_if(m_rows.begin(), m_rows.end(), [item](const auto &r) { return r.get() == item; });
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

// Rows before from keep their numbers. After row 2 of 5 is removed, the old rows 3 and 4 become 2
// and 3. It also attaches new rows to the model, and runs before the closing signal so that
// listeners find correct numbers.
void TTskListModel::renumber(int from)
{
    for (int r = from; r < int(m_rows.size()); ++r) {
        m_rows[size_t(r)]->m_model = this;
        m_rows[size_t(r)]->m_row = r;
    }
}

void TTskListModel::forget(TTskListItem *item)
{
    const int row = rowOf(item);
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    (void)m_rows[size_t(row)].release(); // being deleted by its owner
    // The pointer in this slot is null after release(), so erasing it does not delete the row a
    // second time.
    m_rows.erase(m_rows.begin() + row);
    renumber(row);
    endRemoveRows();
}

void TTskListModel::setRows(std::vector<std::unique_ptr<TTskListItem>> rows)
{
    beginResetModel();
    // Detached rows do not call forget() when they are deleted later, when the model already holds
    // other rows.
    for (auto &r : m_rows)
        r->m_model = nullptr;
    // The old rows and the result they were made from are freed once the new rows are drawn.
    auto old = std::make_shared<std::vector<std::unique_ptr<TTskListItem>>>(std::move(m_rows));
    m_rows = std::move(rows);
    renumber(0);
    endResetModel();
    // The queued call holds the old rows, so pointers to them stay valid until the event loop runs
    // it, although rowOf() already answers -1 for them.
    if (!old->empty())
        QMetaObject::invokeMethod(this, [old] { old->clear(); }, Qt::QueuedConnection);
}

void TTskListModel::append(std::vector<std::unique_ptr<TTskListItem>> rows)
{
    // beginInsertRows() takes an inclusive last row, so an empty batch has no valid range. With 10
    // rows present, 3 new ones are announced as 10 to 12.
    if (rows.empty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    for (auto &r : rows)
        m_rows.push_back(std::move(r));
    renumber(first);
    endInsertRows();
}

void TTskListModel::clear() { setRows({}); }

// ---- header ----

QString TTskListHeaderItem::text(int column) const
{
    return m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}
void TTskListHeaderItem::setText(int column, const QString &text)
{
    m_model->setHeaderData(column, Qt::Horizontal, text, Qt::DisplayRole);
}
QIcon TTskListHeaderItem::icon(int column) const
{
    return m_model->headerData(column, Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
}
void TTskListHeaderItem::setIcon(int column, const QIcon &icon)
{
    m_model->setHeaderData(column, Qt::Horizontal, icon, Qt::DecorationRole);
}

// ---- view ----

TTskListView::TTskListView(QWidget *parent) : QTreeView(parent), m_model(new TTskListModel(this)), m_header(m_model)
{
    // setModel() creates the selection model, so it has to come before the connection to
    // selectionModel() below.
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // The view takes one row's height for all of them, so rows must not differ in height.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(true);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                // Either pointer is null when there is no such row, for example before the first
                // row becomes current.
                emit currentItemChanged(itemFromIndex(current), itemFromIndex(previous));
            });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        if (TTskListItem *item = itemFromIndex(i))
            emit itemClicked(item, i.column());
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        if (TTskListItem *item = itemFromIndex(i))
            emit itemDoubleClicked(item, i.column());
    });
}

TTskListItem *TTskListView::currentItem() const { return itemFromIndex(currentIndex()); }

QModelIndex TTskListView::indexFromItem(const TTskListItem *item, int column) const
{
    // A pointer to a row that is gone gives an invalid index, which the methods built on this one
    // treat as nothing to do or an empty answer.
    const int row = m_model->rowOf(item);
    return row < 0 ? QModelIndex() : m_model->index(row, column);
}

TTskListItem *TTskListView::itemOfId(const QString &id) const
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (TTskListItem *row = topLevelItem(i); ItemData::data(row) == id)
            return row;
    return nullptr;
}

void TTskListView::setCurrentItem(TTskListItem *item)
{
    const QModelIndex i = indexFromItem(item);
    if (!i.isValid()) {
        // Null or an unknown row drops only the current index; the selected rows stay selected.
        selectionModel()->clearCurrentIndex();
        return;
    }
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QList<TTskListItem *> TTskListView::selectedItems() const
{
    QList<TTskListItem *> out;
    // Answers the rows in the selection model's order, which need not be top to bottom.
    for (const QModelIndex &i : selectionModel()->selectedRows())
        if (TTskListItem *item = itemFromIndex(i))
            out << item;
    return out;
}

TTskListItem *TTskListView::itemAt(const QPoint &p) const { return itemFromIndex(indexAt(p)); }

void TTskListView::scrollToItem(const TTskListItem *item, QAbstractItemView::ScrollHint hint)
{
    const QModelIndex i = indexFromItem(item);
    if (i.isValid())
        scrollTo(i, hint);
}

void TTskListView::editItem(TTskListItem *item, int column)
{
    const QModelIndex i = indexFromItem(item, column);
    if (i.isValid())
        edit(i);
}

QRect TTskListView::visualItemRect(const TTskListItem *item) const
{
    const QModelIndex i = indexFromItem(item);
    // This is the rectangle of the cell in column 0, not of the whole row.
    return i.isValid() ? visualRect(i) : QRect();
}

void TTskListView::setRows(std::vector<std::unique_ptr<TTskListItem>> rows)
{
    // Blocks only what the selection model sends out. It still reacts to the model's reset and
    // drops its current index and selection, but no currentItemChanged goes out with rows that are
    // leaving.
    const QSignalBlocker block(selectionModel());
    m_model->setRows(std::move(rows));
}

void TTskListView::addTopLevelItems(std::vector<std::unique_ptr<TTskListItem>> rows) { m_model->append(std::move(rows)); }

TTskListItem *TTskListView::addTopLevelItem(const QStringList &cells)
{
    auto row = std::make_unique<TTskListItem>();
    // Writes the cells directly, as the row is not yet in a model and already has all 38 texts.
    // Cells past the last column are ignored.
    for (int c = 0; c < cells.size() && c < TTskListItem::kColumns; ++c)
        row->m_cells[c] = cells[c];
    // Taken before the moves: they pass on ownership but leave the row at the same address, so the
    // answer stays valid while the model keeps the row.
    TTskListItem *out = row.get();
    std::vector<std::unique_ptr<TTskListItem>> rows;
    rows.push_back(std::move(row));
    m_model->append(std::move(rows));
    return out;
}

void TTskListView::clear() { setRows({}); }

void TTskListView::doItemsLayout()
{
    // The flag covers just the base class's layout; size hints asked at other times find it off.
    m_measuringRows = true;
    QTreeView::doItemsLayout();
    m_measuringRows = false;
}

int TTskListView::dateColumnWidth() const
{
    // As the delegate lays a cell's text out: the style's margin on both sides, and the grid line.
    const QFontMetrics fm(font());
    int text = 0;
    for (const QString &date : LongestDisplayDates())
        text = std::max(text, fm.horizontalAdvance(date));
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // With a longest date of 60 pixels and a style margin of 2, margin is 3 and the column gets 60
    // + 6 + 2 = 68.
    return text + 2 * margin + 2;
}
