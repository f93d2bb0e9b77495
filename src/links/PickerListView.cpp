/*
 * Shows the picker's rows as a flat table that looks like a tree. The model owns the rows and
 * hands out texts, ids and image numbers; the delegate turns the numbers into icons and picks
 * font, colour and indent from the row's level and the user settings. To do so it goes back from
 * the index to the whole row, so the view, its model and its delegate have to be used together.
 * New content comes in through setRows, which replaces all rows at once.
 */
#include "PickerListView.h"

#include "ColorValue.h"
#include "ImageList.h"
#include "UserSettings.h"

#include <QHeaderView>
#include <QItemSelectionModel>

using namespace PickerRows;

namespace {
// A role of its own carries the image number, so the base delegate does not take the number for an
// icon; initStyleOption looks the icon up.
constexpr int kImageRole = Qt::UserRole + 40;

// The level colours of the expand column when per-level fonts are off ($00BBGGRR).
quint32 levelColor(int level, bool *bold)
{
    *bold = level == 1;
    // The bytes run blue, green, red, so 0x005000 is a dark green, 0x500000 a dark blue and
    // 0x000050 a dark red. Other levels are black, and level 1 stands out by bold type.
    switch (level) {
    case 2: return 0x005000;
    case 3: return 0x500000;
    case 4: return 0x000050;
    default: return 0;
    }
}
} // namespace

// Only the invisible root has rows. Giving 0 for a valid parent keeps the view from looking for
// children under a row.
int TPickerListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int TPickerListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : pcCount; }

QVariant TPickerListModel::data(const QModelIndex &index, int role) const
{
    const TRow *r = row(index.row());
    if (!r || index.column() < 0 || index.column() >= pcCount)
        return QVariant();
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return r->cells[size_t(c)];
    case Qt::UserRole:
        return r->id;
    case kImageRole:
        switch (c) {
        case pcName: return r->typeImage;
        // A negative number means that the row has no expand box, and an invalid value makes the
        // delegate draw no image.
        case pcExpand: return r->expandImage >= 0 ? QVariant(r->expandImage) : QVariant();
        case pcFolder: return r->folderImage;
        case pcStatus: return r->statusImage;
        default: return QVariant();
        }
    default:
        return QVariant();
    }
}

QVariant TPickerListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_titles.size())
        return m_titles[section];
    return QVariant();
}

Qt::ItemFlags TPickerListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void TPickerListModel::setRows(std::vector<TRow> rows)
{
    // The reset makes the view drop its indexes and its selection, so currentRow gives -1
    // afterwards. Pointers got from row() before the call are no longer valid.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void TPickerListModel::setTitles(const QStringList &titles)
{
    m_titles = titles;
    emit headerDataChanged(Qt::Horizontal, 0, pcCount - 1);
}

const TRow *TPickerListModel::row(int r) const { return r >= 0 && r < int(m_rows.size()) ? &m_rows[size_t(r)] : nullptr; }

int TPickerListModel::rowOf(const QString &tskid) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == tskid)
            return int(i);
    return -1;
}

TPickerListDelegate::TPickerListDelegate(const TUserSettings *settings, const TImageList *images, QObject *parent)
    : QStyledItemDelegate(parent), m_settings(settings), m_images(images)
{
}

void TPickerListDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base class fills in text, font and palette first; what follows changes only the parts
    // that differ.
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant image = index.data(kImageRole);
    if (image.isValid() && m_images) {
        const QIcon icon = m_images->icon(image.toInt());
        if (!icon.isNull()) {
            option->icon = icon;
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->decorationSize = QSize(TImageList::ImageSize, TImageList::ImageSize);
        }
    }
    // The cast is unchecked, so the index must come straight from a TPickerListModel and not from
    // a proxy model.
    const auto *model = static_cast<const TPickerListModel *>(index.model());
    const TRow *r = model ? model->row(index.row()) : nullptr;
    if (!r || !m_settings)
        return;
    const TUserSettings &s = *m_settings;
    const int level = r->level();
    // Settings entries go by level: 0 to 10 have their own, deeper levels share entry 11 and
    // negative ones use 0. Level 14 therefore gives 11.
    const size_t slot = size_t(level > 10 ? 11 : std::max(level, 0));
    QFont font = option->font;
    bool coloured = false;
    quint32 colour = 0;
    // Font and colour may come from different entries. A size of 0 or less keeps the size the
    // option already had.
    auto entryFont = [&](size_t e, size_t colourEntry) {
        font.setFamily(s.ObjTreeFontName[e]);
        if (s.ObjTreeFontSize[e] > 0)
            font.setPointSize(s.ObjTreeFontSize[e]);
        font.setBold(s.ObjTreeFontBold[e] == 1);
        font.setItalic(s.ObjTreeFontItalic[e] == 1);
        font.setUnderline(s.ObjTreeFontUnderline[e] == 1);
        font.setStrikeOut(s.ObjTreeFontStrikeout[e] == 1);
        colour = s.ObjTreeFontColor[colourEntry];
        coloured = true;
    };
    // The expand column takes the level's own entry under any nonzero ObjTreeCustomize. The other
    // columns change only when it is 1: they all use the font of entry 0, and the mask decides
    // whether the colour follows the level. A caption on level 3 then has font 0 and colour 3.
    if (index.column() == pcExpand) {
        if (s.ObjTreeCustomize != 0) {
            entryFont(slot, slot);
        } else {
            bool bold = false;
            colour = levelColor(level, &bold);
            font.setBold(bold);
            coloured = true;
        }
    } else if (s.ObjTreeCustomize == 1) {
        entryFont(0, s.ObjTreeItemsColorMask != 0 ? slot : 0);
    }
    option->font = font;
    option->fontMetrics = QFontMetrics(font);
    // A selected row keeps the highlight colours of the palette.
    if (coloured && !(option->state & QStyle::State_Selected))
        option->palette.setColor(QPalette::Text, ColorValue::toQColor(colour, option->palette));
    // Moving the left edge shifts icon and text together; an indent of 2 moves them by two image
    // widths.
    if (index.column() == pcName && r->indent > 0)
        option->rect.setLeft(option->rect.left() + r->indent * TImageList::ImageSize);
}

TPickerListView::TPickerListView(const TUserSettings *settings, const TImageList *images, QWidget *parent)
    : QTreeView(parent), m_model(new TPickerListModel(this))
{
    setModel(m_model);
    setItemDelegate(new TPickerListDelegate(settings, images, this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(true);
    // A width of 0 marks a column that is hidden but stays in the model. The name's 300 is only a
    // start value, as that column stretches to fill the view.
    const int widths[pcCount] = {300, 9, 16, 16, 102, 102, 0, 0, 0, 0, 0, 0};
    for (int c = 0; c < pcCount; ++c) {
        setColumnWidth(c, widths[c]);
        if (widths[c] == 0)
            header()->hideSection(c);
    }
    header()->setSectionResizeMode(pcName, QHeaderView::Stretch);
    // The expand column first, like the box of a tree.
    header()->moveSection(header()->visualIndex(pcName), 1);
}

int TPickerListView::currentRow() const
{
    // Whole rows are selected, so a selection yields one index for its row, and single selection
    // leaves at most one row.
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}
