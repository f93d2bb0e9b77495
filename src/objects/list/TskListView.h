#pragma once
// The object list as a view over a model of its rows. A row is a TTskListItem: the 38 cell texts, the image
// numbers, the object id and the caption's indent; no widget item per cell. The view keeps the calls of a
// report-style list that the other code addresses rows with (top-level items, current item, item at a point).
#include <QAbstractTableModel>
#include <QDate>
#include <QIcon>
#include <QStringList>
#include <QTreeView>
#include <array>
#include <memory>
#include <vector>

#include "ItemData.h"

#include <QHash>

namespace TskListRoles {
constexpr int IndentRole = Qt::UserRole + 3; // column 0: the row's indent in image widths
// Columns of the four dates (plan begin to fact end): the stored date as a QDate, invalid when unset.
constexpr int DateRole = Qt::UserRole + 4;
}

class TTskListModel;
class TTskListView;

namespace TskListFill {
struct TRow;
class TSource;
}

class TTskListItem {
public:
    static constexpr int kColumns = 38;
    static constexpr int kImageColumns = 12;

    TTskListItem();
    explicit TTskListItem(TskListFill::TRow &&row);
    // A row of a stored result, made when it is first read.
    TTskListItem(std::shared_ptr<const TskListFill::TSource> source, int resultRow, QString id);
    ~TTskListItem(); // a row deleted by its handle leaves the list, as a list item does
    TTskListItem(const TTskListItem &) = delete;
    TTskListItem &operator=(const TTskListItem &) = delete;

    int columnCount() const;
    QString text(int column) const;
    void setText(int column, const QString &text);
    // Qt::DisplayRole/EditRole: the text; ItemData roles: id (column 0), image numbers; IndentRole (column 0).
    QVariant data(int column, int role) const;
    void setData(int column, int role, const QVariant &value);
    Qt::ItemFlags flags() const { return m_flags; }
    void setFlags(Qt::ItemFlags f) { m_flags = f; }

    TTskListView *treeWidget() const;

private:
    friend class TTskListModel;
    friend class TTskListView;
    void changed(int column);
    void make() const { if (m_source) const_cast<TTskListItem *>(this)->makeFromSource(); }
    void makeFromSource();
    void take(TskListFill::TRow &&row);

    std::shared_ptr<const TskListFill::TSource> m_source;
    int m_sourceRow = -1;

    QStringList m_cells;
    std::array<int, kColumns> m_images;
    int m_selectedImage = -1;
    int m_indent = 0;
    QString m_id;
    std::array<QDate, 4> m_dates;    // plan begin, plan end, fact begin, fact end; null when unset
    QHash<qint64, QVariant> m_other; // any other role, by role and column
    Qt::ItemFlags m_flags;
    TTskListModel *m_model = nullptr;
    int m_row = -1;
};

class TTskListModel : public QAbstractTableModel {
public:
    explicit TTskListModel(TTskListView *view);
    ~TTskListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) override;

    TTskListItem *item(int row) const;
    int rowOf(const TTskListItem *item) const; // -1 for an item that is not (or no longer) a row
    void setRows(std::vector<std::unique_ptr<TTskListItem>> rows);
    void append(std::vector<std::unique_ptr<TTskListItem>> rows);
    void clear();
    TTskListView *view() const { return m_view; }

private:
    friend class TTskListItem;
    void renumber(int from);
    void forget(TTskListItem *item);

    TTskListView *m_view;
    std::vector<std::unique_ptr<TTskListItem>> m_rows;
    std::array<QString, TTskListItem::kColumns> m_titles;
    std::array<QIcon, TTskListItem::kColumns> m_icons;
};

// The header captions and icons, addressed as a header item is.
class TTskListHeaderItem {
public:
    explicit TTskListHeaderItem(TTskListModel *model) : m_model(model) {}
    QString text(int column) const;
    void setText(int column, const QString &text);
    QIcon icon(int column) const;
    void setIcon(int column, const QIcon &icon);

private:
    TTskListModel *m_model;
};

class TTskListView : public QTreeView {
    Q_OBJECT
public:
    explicit TTskListView(QWidget *parent = nullptr);

    TTskListModel *listModel() const { return m_model; }
    int columnCount() const { return TTskListItem::kColumns; }
    TTskListHeaderItem *headerItem() { return &m_header; }

    int topLevelItemCount() const { return m_model->rowCount(); }
    TTskListItem *topLevelItem(int row) const { return m_model->item(row); }
    int indexOfTopLevelItem(const TTskListItem *item) const { return m_model->rowOf(item); }
    TTskListItem *currentItem() const;
    // The first row of the object id, or null.
    TTskListItem *itemOfId(const QString &id) const;
    void setCurrentItem(TTskListItem *item);
    QList<TTskListItem *> selectedItems() const;
    TTskListItem *itemAt(const QPoint &p) const;
    TTskListItem *itemFromIndex(const QModelIndex &index) const { return index.isValid() ? m_model->item(index.row()) : nullptr; }
    QModelIndex indexFromItem(const TTskListItem *item, int column = 0) const;
    void scrollToItem(const TTskListItem *item, QAbstractItemView::ScrollHint hint = EnsureVisible);
    void editItem(TTskListItem *item, int column = 0);
    QRect visualItemRect(const TTskListItem *item) const;
    // Replaces every row at once (the list's rebuild); the current item is cleared without a signal.
    void setRows(std::vector<std::unique_ptr<TTskListItem>> rows);
    void addTopLevelItems(std::vector<std::unique_ptr<TTskListItem>> rows);
    // Appends one row (cells from column 0) and answers it.
    TTskListItem *addTopLevelItem(const QStringList &cells = QStringList());
    void clear();
    // True while the rows are laid out: the item heights are measured then, and nothing reads a width.
    bool measuringRows() const { return m_measuringRows; }
    void doItemsLayout() override;
    // The width a date column needs to show the locale's longest date whole in the list's font.
    int dateColumnWidth() const;

signals:
    void currentItemChanged(TTskListItem *current, TTskListItem *previous);
    void itemClicked(TTskListItem *item, int column);
    void itemDoubleClicked(TTskListItem *item, int column);

private:
    TTskListModel *m_model;
    TTskListHeaderItem m_header;
    bool m_measuringRows = false;
};

namespace ItemData {
inline QString data(const TTskListItem *item) { return item ? item->data(0, DataRole).toString() : QString(); }
inline int imageIndex(const TTskListItem *item)
{
    if (!item)
        return -1;
    const QVariant v = item->data(0, ImageIndexRole);
    return v.isValid() ? v.toInt() : -1;
}
} // namespace ItemData
