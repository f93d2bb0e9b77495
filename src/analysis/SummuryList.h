#pragma once
// The analysis list: a view over the rows of an analysis, its columns by the list's column numbers, drawn by
// a delegate (two-line dates, costs and labour, the indicator bars, bold group titles).
#include "AnalysisRows.h"
#include "AnalysisView.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <functional>
#include <vector>

class TImageList;

class TSummuryModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TSummuryModel(QObject *parent = nullptr);

    void setRows(const std::vector<TAnalysisRow> *rows);
    const std::vector<TAnalysisRow> &rows() const;
    const TAnalysisRow *row(int r) const;
    void setCaptions(const QStringList &captions) { m_captions = captions; }
    const QStringList &captions() const { return m_captions; }
    void setImages(TImageList *images) { m_images = images; }
    TImageList *images() const { return m_images; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const std::vector<TAnalysisRow> *m_rows = nullptr;
    QStringList m_captions;
    TImageList *m_images = nullptr;
};

class TSummuryDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit TSummuryDelegate(TSummuryModel *model, QObject *parent = nullptr);
    // May replace the bar's solid brush by a hatch (the main window's hatch brushes).
    std::function<void(QPainter &, int)> BarBrush;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TSummuryModel *m_model;
};

class TSummuryListView : public QTreeView {
    Q_OBJECT

public:
    explicit TSummuryListView(QWidget *parent = nullptr);
    // The handlers of the window.
    std::function<void()> Resized;
    std::function<void()> DoubleClicked;
    std::function<void(int x, int y)> MouseMoved;
    std::function<QString(int row)> InfoTip;
    std::function<void(const QString &tip, const QPoint &globalPos)> ShowTip;
    // The row the user selected, -1 when none.
    int selectedRow() const;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    bool viewportEvent(QEvent *e) override;
};
