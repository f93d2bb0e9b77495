#pragma once
// The list of the alarms page: a tree view over a model of the listed alarms, seven columns, each row carrying
// its alarm key. Column 0 answers ItemData::ImageIndexRole with its image, as the items of other lists do.
#include <QAbstractTableModel>
#include <QTreeView>
#include <functional>
#include <vector>

class TImageList;

struct TAlarmListRow {
    QString key;
    QString text[7];
    int image[7] = {-1, -1, -1, -1, -1, -1, -1};
};

class TAlarmListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 7;
    explicit TAlarmListModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    TImageList *Images = nullptr;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    bool setHeaderData(int section, Qt::Orientation o, const QVariant &value, int role) override;

    // Replaces every row at once.
    void setRows(std::vector<TAlarmListRow> rows);
    void clear() { setRows({}); }
    const TAlarmListRow &row(int r) const { return m_rows[size_t(r)]; }
    void setImage(int r, int column, int image);

private:
    std::vector<TAlarmListRow> m_rows;
    QString m_headers[kColumns];
};

class TAlarmListView : public QTreeView {
    Q_OBJECT
public:
    TAlarmListView(QWidget *parent, const char *name, TImageList *images);
    TAlarmListModel *Model;

    int rowCount() const { return Model->rowCount(); }
    // The selected row, -1 when none.
    int selectedRow() const;
    void selectRow(int r);
    QString key(int r) const { return r >= 0 && r < rowCount() ? Model->row(r).key : QString(); }
    QString text(int r, int column) const { return Model->row(r).text[column]; }
    int image(int r, int column = 0) const { return Model->row(r).image[column]; }
    // The column captions, as lists with header items keep them.
    struct THeader {
        TAlarmListModel *model;
        void setText(int column, const QString &s) { model->setHeaderData(column, Qt::Horizontal, s, Qt::DisplayRole); }
        QString text(int column) const { return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(); }
    };
    THeader *headerItem() { return &m_header; }

    // Handlers set by the main window: a row became selected; a click; a double click on a row.
    std::function<void(int row)> RowSelected;
    std::function<void()> Clicked;
    std::function<void()> DoubleClicked;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    THeader m_header;
};
