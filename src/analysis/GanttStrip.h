#pragma once
// The Gantt strip beside the object list: a view over the list's own rows (one strip row per list row, one
// vertical scroll), with one column per period of the current layout. A row's positions are worked out from
// the dates the list's model holds when the row is first drawn or asked for; a delegate draws only the cells
// on screen.
#include "GanttCore.h"

#include <QAbstractTableModel>
#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <vector>

class TTskListModel;
class TTskListView;
class QLabel;

namespace GanttRoles {
constexpr int ImageRole = Qt::UserRole + 1; // a period cell: its image number, invalid for none
}

class TGanttModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TGanttModel(TTskListModel *list, QObject *parent = nullptr);

    // What every row is worked out with.
    struct TRules {
        int type = Gantt::gdtPlanFact;
        int period = Gantt::kDefaultPeriod;
        QDate begin, today;
        QString statusExecution, statusAutoBegin, statusHandBegin;
    };

    // The columns of a layout: column 0 (no period), one per period, then the goto column "GC".
    void setLayout(const Gantt::TLayout &layout);
    const Gantt::TLayout &layout() const { return m_layout; }
    int periodCount() const { return m_layout.count(); }
    int gotoColumn() const { return periodCount() + 1; }

    // One strip row per list row from now on, each worked out when first asked for.
    void showRows(const TRules &rules);
    // No rows until the next showRows.
    void clearRows();
    bool rowsShown() const { return m_shown; }
    // Works row r out again now from the list's values.
    void refillRow(int row);
    // Drops strip row r (the list row went without telling).
    void removeRowAt(int row);

    const Gantt::TPositions &positionsOf(int row) const;
    // The goto text of a row, empty for a row without positions.
    QString gotoText(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct TCached {
        bool valid = false;
        Gantt::TPositions p;
    };
    void compute(int row) const;
    void listReset();
    void listInserted(const QModelIndex &parent, int first, int last);
    void listRemoved(const QModelIndex &parent, int first, int last);
    void listChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

    QPointer<TTskListModel> m_list;
    Gantt::TLayout m_layout;
    TRules m_rules;
    bool m_shown = false;
    mutable std::vector<TCached> m_rows;
};

class TGanttDelegate : public QStyledItemDelegate {
public:
    explicit TGanttDelegate(QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    const QPixmap &image(int n) const { return images()[size_t(n)]; }
    int rowHeight = 18;

private:
    // The bar pictures, made when first drawn.
    const std::vector<QPixmap> &images() const;
    mutable std::vector<QPixmap> m_images;
};

class TGanttView : public QTableView {
    Q_OBJECT
public:
    TGanttView(TTskListView *list, QWidget *parent = nullptr);

    TGanttModel *ganttModel() const { return m_model; }
    TGanttDelegate *ganttDelegate() const { return m_delegate; }
    TTskListView *list() const { return m_list; }
    // Columns of a new layout get the period width; column 0 and the goto column none.
    void applyLayout(const Gantt::TLayout &layout, int columnWidth);
    // The rows take the list's row height.
    void followRowHeight();
    int currentRow() const;
    void selectRow(int row);
    // The strip's vertical position follows the list's top row, and the other way round.
    void syncFromList();
    void syncToList();
    // The note under the strip when the range had more periods than one layout shows.
    void setNoteLabel(QLabel *note) { m_note = note; }
    void setCappedNote(const QString &text);
    QLabel *cappedNote() const { return m_note; }
    // The width a header section needs for the caption in the font.
    int captionWidth(const QString &text, const QFont &font) const;

signals:
    void rowSelected(int row);
    void rowDoubleClicked();

private:
    static constexpr qreal kMinCaptionPoints = 5;
    static constexpr int kMinCaptionPixels = 7;
    // Every period column shown at the period width; column 0 and the goto column hidden.
    void showPeriodColumns();
    // The header's font: the strip's, made smaller while the widest caption does not fit a period column.
    void fitHeaderFont();
    int listTopRow() const;
    TTskListView *m_list;
    TGanttModel *m_model;
    TGanttDelegate *m_delegate;
    QLabel *m_note = nullptr;
    bool m_syncing = false;
};
