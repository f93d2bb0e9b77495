/*
 * Shows a table of period columns beside a list and keeps its rows and vertical position in step
 * with that list. The model stores no dates, only a cache entry per row, which is computed from
 * the list's item when a cell is drawn and marked stale when a relevant list cell changes. The
 * delegate turns the image number the model gives for a cell into a picture. The view hides the
 * helper columns, fits the captions and links the two scroll bars under one guard flag. A reset of
 * the list empties the strip until showRows is called again, whereas a new layout keeps the rows
 * and only makes them stale.
 */
#include "GanttStrip.h"

#include "TskListColumns.h"
#include "TskListView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <algorithm>

using namespace TskListColumns;

// ---- model ----

TGanttModel::TGanttModel(TTskListModel *list, QObject *parent) : QAbstractTableModel(parent), m_list(list)
{
    // Without a list there is nothing to follow, and showRows will give no rows.
    if (!list)
        return;
    connect(list, &QAbstractItemModel::modelReset, this, &TGanttModel::listReset);
    connect(list, &QAbstractItemModel::rowsInserted, this, &TGanttModel::listInserted);
    connect(list, &QAbstractItemModel::rowsRemoved, this, &TGanttModel::listRemoved);
    connect(list, &QAbstractItemModel::dataChanged, this, &TGanttModel::listChanged);
}

// The number of columns changes with the layout, hence the full reset. The rows stay, but their
// positions depend on the period count and must be worked out again.
void TGanttModel::setLayout(const Gantt::TLayout &layout)
{
    beginResetModel();
    m_layout = layout;
    for (TCached &c : m_rows)
        c.valid = false;
    endResetModel();
}

// Takes the rules for all rows and starts with a fresh, uncomputed entry for each row the list has
// now; later changes arrive through the list's signals.
void TGanttModel::showRows(const TRules &rules)
{
    beginResetModel();
    m_rules = rules;
    m_rules.period = Gantt::validPeriod(rules.period);
    m_shown = true;
    // m_list turns null when the list model is destroyed, which gives zero rows here.
    m_rows.assign(size_t(m_list ? m_list->rowCount() : 0), TCached());
    endResetModel();
}

void TGanttModel::clearRows()
{
    // A strip that is already empty is not reset again, since each reset makes the view emit
    // rowSelected(-1).
    if (!m_shown && m_rows.empty())
        return;
    beginResetModel();
    m_shown = false;
    m_rows.clear();
    endResetModel();
}

// Computes at once instead of waiting for the next drawing, then has the whole row redrawn.
void TGanttModel::refillRow(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    m_rows[size_t(row)].valid = false;
    compute(row);
    emit dataChanged(index(row, 0), index(row, gotoColumn()));
}

void TGanttModel::removeRowAt(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

// Fills the cache entry of a row if it is stale. It is const because drawing calls it, so m_rows
// is mutable; the caller must have checked the row's range.
void TGanttModel::compute(int row) const
{
    TCached &c = m_rows[size_t(row)];
    if (c.valid)
        return;
    // Set before the item is looked up, so a row without an item is remembered as empty and not
    // looked up again for each cell.
    c.valid = true;
    c.p = Gantt::TPositions();
    TTskListItem *item = m_list ? m_list->item(row) : nullptr;
    if (!item)
        return;
    Gantt::TRowDates d;
    // The order must match the four consecutive list columns from tlcPDB on: k = 2, for instance,
    // reads column 1 + tlcPDB + 2 into factBegin. A missing or invalid date leaves its field
    // unset.
    std::optional<QDate> *dates[4] = {&d.planBegin, &d.planEnd, &d.factBegin, &d.factEnd};
    for (int k = 0; k < 4; ++k) {
        const QVariant v = item->data(1 + tlcPDB + k, TskListRoles::DateRole);
        if (v.isValid() && v.toDate().isValid())
            *dates[k] = v.toDate();
    }
    const QString status = item->text(1 + tlcStatusID);
    // The status strings in the rules start out empty, so without the first test a row with no
    // status would match them and count as running.
    d.running = !status.isEmpty() && (status == m_rules.statusAutoBegin || status == m_rules.statusExecution ||
                                      status == m_rules.statusHandBegin);
    d.pathLength = int(item->text(1 + tlcPath).size());
    c.p = Gantt::positions(m_rules.type, m_rules.period, periodCount(), m_rules.begin, m_rules.today, d);
}

// The reference points into m_rows: use it before rows are added, removed or reset. A row out of
// range gives a shared empty value.
const Gantt::TPositions &TGanttModel::positionsOf(int row) const
{
    static const Gantt::TPositions none;
    if (row < 0 || row >= int(m_rows.size()))
        return none;
    compute(row);
    return m_rows[size_t(row)].p;
}

QString TGanttModel::gotoText(int row) const
{
    const Gantt::TPositions &p = positionsOf(row);
    return p.empty() || row >= int(m_rows.size()) ? QString() : Gantt::gotoText(m_rules.type, p);
}

int TGanttModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

// With 30 periods there are 32 columns: 0 is blank, 1 to 30 are the periods and 31 is the goto
// column.
int TGanttModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : periodCount() + 2; }

QVariant TGanttModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return QVariant();
    const int c = index.column();
    // The first cell drawn in a row computes its positions; the row's other cells reuse them from
    // the cache.
    if (role == GanttRoles::ImageRole && c >= 1 && c <= periodCount()) {
        const Gantt::TPositions &p = positionsOf(index.row());
        if (p.empty())
            return QVariant();
        // A negative number means no picture, which goes out as an invalid value so that the
        // delegate draws nothing.
        const int image = Gantt::cellImage(p, c);
        return image >= 0 ? QVariant(image) : QVariant();
    }
    if (role == Qt::DisplayRole && c == gotoColumn()) {
        const QString text = gotoText(index.row());
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    return QVariant();
}

QVariant TGanttModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    // Captions count from 0 and period columns from 1.
    if (section >= 1 && section <= periodCount())
        return m_layout.captions[section - 1];
    if (section == gotoColumn())
        return QStringLiteral("GC");
    return QString();
}

Qt::ItemFlags TGanttModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void TGanttModel::listReset() { clearRows(); }

// Keeps strip row i equal to list row i. With rows 2 to 3 inserted, the old row 2 becomes row 4
// and keeps its computed positions; first may equal the row count, which appends. Child rows do
// not count.
void TGanttModel::listInserted(const QModelIndex &parent, int first, int last)
{
    if (!m_shown || parent.isValid() || first < 0 || first > int(m_rows.size()) || last < first)
        return;
    beginInsertRows(QModelIndex(), first, last);
    m_rows.insert(m_rows.begin() + first, size_t(last - first + 1), TCached());
    endInsertRows();
}

void TGanttModel::listRemoved(const QModelIndex &parent, int first, int last)
{
    if (!m_shown || parent.isValid() || first < 0 || first >= int(m_rows.size()))
        return;
    // The strip can hold fewer rows than the list did: with 4 strip rows, a removal of 2 to 5
    // takes only 2 and 3.
    last = std::min(last, int(m_rows.size()) - 1);
    beginRemoveRows(QModelIndex(), first, last);
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
    endRemoveRows();
}

void TGanttModel::listChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (!m_shown || !topLeft.isValid() || !bottomRight.isValid())
        return;
    // Only the cells a row's positions are made of.
    auto within = [&](int column) { return column >= topLeft.column() && column <= bottomRight.column(); };
    // The path, the status and the four dates are all that compute reads from an item. A new
    // column read there must be added here, or its changes will not reach the strip.
    bool matters = within(1 + tlcPath) || within(1 + tlcStatusID);
    for (int k = 0; k < 4 && !matters; ++k)
        matters = within(1 + tlcPDB + k);
    if (!matters)
        return;
    // Clipped to the rows the strip has; first exceeds last when the change lies wholly beyond
    // them.
    const int first = std::max(topLeft.row(), 0), last = std::min(bottomRight.row(), int(m_rows.size()) - 1);
    if (first > last)
        return;
    // Rows are only marked stale; the redraw asked for below computes those that are on screen.
    for (int r = first; r <= last; ++r)
        m_rows[size_t(r)].valid = false;
    emit dataChanged(index(first, 0), index(last, gotoColumn()));
}

// ---- delegate ----

TGanttDelegate::TGanttDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

// Converted once on first use and then kept, so painting a cell costs no image conversion.
const std::vector<QPixmap> &TGanttDelegate::images() const
{
    if (m_images.empty())
        for (const QImage &image : Gantt::makeImages())
            m_images.push_back(QPixmap::fromImage(image));
    return m_images;
}

// Does not call the base class, so a cell shows the selection colour and its picture but no text.
void TGanttDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    const QVariant v = index.data(GanttRoles::ImageRole);
    if (!v.isValid())
        return;
    const int n = v.toInt();
    const std::vector<QPixmap> &pictures = images();
    if (n < 0 || n >= int(pictures.size()))
        return;
    // Centres the picture vertically in the row; horizontally it starts at the cell's left edge.
    const int top = option.rect.top() + (option.rect.height() - Gantt::kImageHeight) / 2;
    painter->drawPixmap(option.rect.left(), top, pictures[size_t(n)]);
}

QSize TGanttDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(Gantt::kColumnWidth, rowHeight);
}

// ---- view ----

TGanttView::TGanttView(TTskListView *list, QWidget *parent)
    : QTableView(parent), m_list(list), m_model(new TGanttModel(list ? list->listModel() : nullptr, this)),
      m_delegate(new TGanttDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lets the rows become as low as those of the list, below the style's own minimum.
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultSectionSize(Gantt::kColumnWidth);
    horizontalHeader()->setHighlightSections(false);
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Makes the vertical scroll bar count in rows, which syncFromList and syncToList rely on when
    // they treat its value as a row number.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    // A click keeps the horizontal position: only the goto steps and the card move it.
    setAutoScroll(false);
    if (list)
        setFont(list->font());
    // Must come after setModel, which gives the view a new selection model.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) { emit rowSelected(current.isValid() ? current.row() : -1); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { emit rowDoubleClicked(); });
    // The header keeps the hidden marks of a reset model's sections by their numbers: the goto column of an
    // earlier layout would hide a period column of this one.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        showPeriodColumns();
        syncFromList();
        // The rows went with their selection.
        emit rowSelected(-1);
    });
    if (list) {
        connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { syncFromList(); });
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { syncToList(); });
        // A scroll bar clamps a value beyond its range, so a position set before the range has
        // grown is set once more here.
        connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { syncFromList(); });
    }
}

// The width goes in first because the reset in setLayout already runs showPeriodColumns, which
// reads it. The font comes last, as it needs both the new captions and the width.
void TGanttView::applyLayout(const Gantt::TLayout &layout, int columnWidth)
{
    horizontalHeader()->setDefaultSectionSize(columnWidth);
    m_model->setLayout(layout);
    showPeriodColumns();
    fitHeaderFont();
}

void TGanttView::showPeriodColumns()
{
    QHeaderView *h = horizontalHeader();
    const int last = m_model->gotoColumn();
    const int width = h->defaultSectionSize();
    for (int c = 0; c < h->count(); ++c) {
        // With 3 periods the goto column is 4, so columns 1 to 3 show and 0 and 4 are hidden.
        const bool hide = c == 0 || c >= last;
        if (h->isSectionHidden(c) != hide)
            h->setSectionHidden(c, hide);
        if (!hide && h->sectionSize(c) != width)
            h->resizeSection(c, width);
    }
}

// Asks the header's style, so the result includes the margins the style adds around the text.
int TGanttView::captionWidth(const QString &text, const QFont &font) const
{
    const QHeaderView *h = horizontalHeader();
    QStyleOptionHeader opt;
    opt.initFrom(h);
    opt.text = text;
    opt.fontMetrics = QFontMetrics(font);
    return h->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), h).width();
}

void TGanttView::fitHeaderFont()
{
    // The period captions keep the strip's font while the widest fits a period column, else a smaller one.
    QHeaderView *h = horizontalHeader();
    const QFont base = font();
    const int room = h->defaultSectionSize();
    const QStringList &captions = m_model->layout().captions;
    auto widest = [&](const QFont &f) {
        int w = 0;
        // Captions of one period differ only in their digits and month names: a sample of them serves.
        const int step = std::max<int>(1, int(captions.size()) / 64);
        for (int i = 0; i < captions.size(); i += step)
            w = std::max(w, captionWidth(captions[i], f));
        return w;
    };
    QFont f = base;
    // A font set in pixels reports a point size of -1 and is shrunk in whole pixels instead.
    if (base.pointSizeF() > 0) {
        // Each pass tests the size set by the pass before. From 9 points with captions that fit at
        // 8, it sets 9, 8.5 and 8, then stops. At the lower limit it ends even if the captions are
        // still too wide.
        for (qreal size = base.pointSizeF(); size >= kMinCaptionPoints && widest(f) > room; size -= 0.5)
            f.setPointSizeF(size);
    } else {
        for (int size = base.pixelSize(); size >= kMinCaptionPixels && widest(f) > room; --size)
            f.setPixelSize(size);
    }
    if (h->font() != f)
        h->setFont(f);
}

// Tries the height of the list's first row as laid out, then its size hint, and last a height from
// the strip's own font, which also serves an empty list.
void TGanttView::followRowHeight()
{
    int h = 0;
    if (m_list && m_list->listModel()->rowCount() > 0) {
        h = m_list->visualRect(m_list->listModel()->index(0, 0)).height();
        if (h <= 0)
            h = m_list->sizeHintForRow(0);
    }
    if (h <= 0)
        h = fontMetrics().height() + 4;
    // The delegate gets the same height, so its size hint agrees with the header's row size.
    m_delegate->rowHeight = h;
    verticalHeader()->setDefaultSectionSize(h);
}

int TGanttView::currentRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (!rows.isEmpty())
        return rows.first().row();
    return -1;
}

void TGanttView::selectRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Column 0 is hidden, so the current cell goes to the first period column when there is one.
    const QModelIndex i = m_model->index(row, m_model->periodCount() > 0 ? 1 : 0);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Gives the list row at the top of its viewport. A list that scrolls by item has that number in
// its scroll bar; one that scrolls by pixel is asked which item lies at the top edge, with 0 for
// none.
int TGanttView::listTopRow() const
{
    if (!m_list)
        return 0;
    if (m_list->verticalScrollMode() == QAbstractItemView::ScrollPerItem)
        return m_list->verticalScrollBar()->value();
    const QModelIndex top = m_list->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void TGanttView::syncFromList()
{
    if (m_syncing || !m_list)
        return;
    // Moving one scroll bar signals the other direction as well; the flag stops syncToList from
    // answering and moving the list again.
    m_syncing = true;
    verticalScrollBar()->setValue(listTopRow());
    m_syncing = false;
}

void TGanttView::syncToList()
{
    if (m_syncing || !m_list)
        return;
    m_syncing = true;
    const int row = verticalScrollBar()->value();
    // A list that scrolls by pixel cannot take a row number as its value, so the row is scrolled
    // to the top instead, provided the list still has it.
    if (m_list->verticalScrollMode() == QAbstractItemView::ScrollPerItem)
        m_list->verticalScrollBar()->setValue(row);
    else if (row < m_list->listModel()->rowCount())
        m_list->scrollTo(m_list->listModel()->index(row, 0), QAbstractItemView::PositionAtTop);
    m_syncing = false;
}

// An empty text hides the note; without a label set by setNoteLabel nothing happens.
void TGanttView::setCappedNote(const QString &text)
{
    if (!m_note)
        return;
    m_note->setText(text);
    m_note->setVisible(!text.isEmpty());
}
