/*
 * Shows the rows of an analysis as a flat, read-only list. The model keeps a pointer to a row
 * vector it does not own and answers each role from it. The delegate leaves ordinary cells to the
 * base class and draws the two-line and bar cells with the AnalysisPicture routines that also make
 * the picture. The view passes resizing, double clicks, mouse moves and tips to callbacks, each
 * skipped while unset. The vector must stay alive while it is set, and setRows must be called
 * again when its contents change.
 */
#include "SummuryList.h"

#include "AnalysisPicture.h"
#include "ImageList.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

const std::vector<TAnalysisRow> &noRows()
{
    // rows() returns a reference, so the empty vector must outlive the call.
    static const std::vector<TAnalysisRow> none;
    return none;
}

// The columns the delegate draws itself.
bool ownDrawn(int column)
{
    // data() returns no text or image for these columns, so whatever they show comes from paint();
    // column 9 gets just its background.
    return column == 6 || column == 7 || column == 9 || column == 10 || column == 12 || column == 14;
}

} // namespace

// ---- model ----

TSummuryModel::TSummuryModel(QObject *parent) : QAbstractTableModel(parent) {}

void TSummuryModel::setRows(const std::vector<TAnalysisRow> *rows)
{
    // The pointer changes between the two reset calls, so that views drop their indexes and
    // selection before they read the new rows. A null pointer gives an empty list.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

const std::vector<TAnalysisRow> &TSummuryModel::rows() const { return m_rows ? *m_rows : noRows(); }

const TAnalysisRow *TSummuryModel::row(int r) const
{
    const auto &all = rows();
    // The sign is tested before the cast to size_t; an invalid index, whose row is -1, thus ends
    // as null.
    return r >= 0 && size_t(r) < all.size() ? &all[size_t(r)] : nullptr;
}

int TSummuryModel::rowCount(const QModelIndex &parent) const
{
    // A tree view asks for the children of each row; answering with the full count there would
    // nest the list in itself without end.
    return parent.isValid() ? 0 : int(rows().size());
}

int TSummuryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : AnalysisView::kColumns;
}

QVariant TSummuryModel::data(const QModelIndex &index, int role) const
{
    const TAnalysisRow *r = row(index.row());
    if (!r)
        return {};
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (c == 0)
            return r->caption;
        return ownDrawn(c) ? QVariant() : QVariant(r->subItems.value(c - 1));
    case Qt::DecorationRole: {
        // Column 0 has its own image; the others are shifted by one, so column 5 takes
        // subImages[4]. Columns past the sub-items get -1, no image.
        const int image = c == 0 ? r->image : (c - 1 < kAnalysisSubItems ? r->subImages[size_t(c - 1)] : -1);
        if (image < 0 || !m_images || ownDrawn(c))
            return {};
        const QPixmap pm = m_images->pixmap(image);
        return pm.isNull() ? QVariant() : QVariant(pm);
    }
    case Qt::FontRole:
        // Group titles bold; task names regular and never in the small face.
        if (c == 0)
            return AnalysisPicture::font(AnalysisPicture::TFace::SansSerif, 8, r->indent == 0);
        return AnalysisPicture::font(AnalysisPicture::TFace::SmallFonts, 7);
    case Qt::ForegroundRole: return QColor(Qt::black);
    case Qt::UserRole: return r->indent;
    default: return {};
    }
}

QVariant TSummuryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return m_captions.value(section);
    if (role == Qt::TextAlignmentRole && (section >= 12 && section <= 15))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

// ---- delegate ----

TSummuryDelegate::TSummuryDelegate(TSummuryModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

void TSummuryDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TAnalysisRow *row = m_model->row(index.row());
    const int c = index.column();
    painter->save();
    // Nothing of a cell paints over its neighbours.
    painter->setClipRect(option.rect);
    if (!row || !ownDrawn(c)) {
        QStyleOptionViewItem opt = option;
        // The view's own indentation is 0, so the name is moved here: a row with indent 2 starts
        // 32 pixels further right.
        if (c == 0 && row)
            opt.rect.adjust(row->indent * 16, 0, 0, 0);
        QStyledItemDelegate::paint(painter, opt, index);
    } else {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        opt.icon = QIcon();
        const QWidget *w = option.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        // The style's panel goes down first, so that selection and focus colours stay visible
        // behind the drawn text and bars.
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, w);
        const int x = option.rect.left(), t = option.rect.top(), width = option.rect.width();
        // The bars are drawn directly, not through paintCell, because paintCell passes no brush
        // callback and BarBrush would be lost. The second group sits 8 pixels below the first.
        if (c == 10) {
            AnalysisPicture::paintIndicator(*painter, *row, kAnalysisGroup1, x, width, t, 0, BarBrush);
            AnalysisPicture::paintIndicator(*painter, *row, kAnalysisGroup2, x, width, t, 8, BarBrush);
        } else if (c != 9) {
            // The two-line cells read nothing from the input, so one empty input serves them all.
            static const AnalysisPicture::TInput plain;
            AnalysisPicture::paintCell(*painter, plain, *row, c, x, t, width);
        }
    }
    // Grid lines at the cell's right and bottom edges.
    painter->setClipping(false);
    painter->setPen(QColor(224, 224, 224));
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

QSize TSummuryDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(option);
    Q_UNUSED(index);
    // 16 pixels of content and one for the grid line, the same minimum that rowHeights uses for
    // the picture.
    return QSize(16, 17);
}

// ---- view ----

TSummuryListView::TSummuryListView(QWidget *parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Holds because sizeHint gives the same height for every row; the view then need not measure
    // each one.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, move events arrive only while a button is held, and MouseMoved would miss
    // plain hovering.
    setMouseTracking(true);
    setIconSize(QSize(16, 16));
    setIndentation(0);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    header()->setSectionsClickable(false);
    header()->setStretchLastSection(false);
}

int TSummuryListView::selectedRow() const
{
    // There is no selection model until a model has been set on the view.
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TSummuryListView::resizeEvent(QResizeEvent *e)
{
    // The base class lays out the view first, so the callback sees the new geometry.
    QTreeView::resizeEvent(e);
    if (Resized)
        Resized();
}

void TSummuryListView::mouseDoubleClickEvent(QMouseEvent *e)
{
    QTreeView::mouseDoubleClickEvent(e);
    if (DoubleClicked)
        DoubleClicked();
}

bool TSummuryListView::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::MouseMove && MouseMoved) {
        const QPoint p = static_cast<QMouseEvent *>(e)->position().toPoint();
        MouseMoved(p.x(), p.y());
    } else if (e->type() == QEvent::ToolTip && InfoTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const QModelIndex at = indexAt(help->pos());
        // A tip asked for below the last row is passed on as row -1.
        const QString tip = InfoTip(at.isValid() ? at.row() : -1);
        if (ShowTip)
            ShowTip(tip, help->globalPos());
        // The tip event ends here, which keeps the default tool tip from appearing; mouse moves go
        // on to the base class.
        return true;
    }
    return QTreeView::viewportEvent(e);
}
