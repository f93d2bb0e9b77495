#pragma once
// An attribute list of the card: a tree view over a model of its rows, six columns (value, type name, command
// template, characters, value kind, format), heading rows drawn as bands, and in-place editors by value kind.
#include <QAbstractTableModel>
#include <QDateTime>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <functional>
#include <vector>

class QComboBox;

class TImageList;

struct TAttrListRow {
    QString text[6]; // 0 the value, then the sub-items 0 to 4
    QString attrid;
    int icon = -1;    // the row's image (ordinary rows)
    int subIcon = -1; // the image of sub-item 0 (heading rows)
};

class TAttrListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 6;
    explicit TAttrListModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    TImageList *Images = nullptr;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    bool setHeaderData(int section, Qt::Orientation o, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void clear();
    int append(const TAttrListRow &row);
    const TAttrListRow &row(int r) const { return m_rows[size_t(r)]; }
    void setText(int r, int column, const QString &text);
    void setIcons(int r, int icon, int subIcon);

private:
    std::vector<TAttrListRow> m_rows;
    QString m_headers[kColumns];
};

// What an edit of the current row opens, set by the editing handler before the delegate makes its editor.
struct TAttrEditSpec {
    enum Editor { Plain, Mask, Memo, Combo, Integer, Number, Date, Time } editor = Plain;
    QString mask;        // Mask: the Qt input mask; Integer, Number: the typed pattern
    bool sorted = false; // Combo
    bool openList = false;
    QStringList items;
    int format = 0;      // Number: blanks dropped for 1
    QString pattern;     // Date, Time: the committed text's pattern; Mask: the original rules
    QString displayFormat; // Date, Time: the picker's Qt display format
    QDateTime initial;     // Date, Time: the picker's value
};

// An event filter that hands the events of one object to a function (true: the event is consumed).
class TEventHook : public QObject {
public:
    TEventHook(QObject *parent, std::function<bool(QEvent *)> f) : QObject(parent), m_f(std::move(f)) {}
    bool eventFilter(QObject *, QEvent *e) override { return m_f(e); }

private:
    std::function<bool(QEvent *)> m_f;
};

class TAttrListView : public QTreeView {
    Q_OBJECT
public:
    TAttrListView(QWidget *parent, const char *name, TImageList *images);
    TAttrListModel *Model;
    TAttrEditSpec EditSpec;

    int rowCount() const { return Model->rowCount(); }
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // The selected row, -1 when none.
    int selectedRow() const;
    void selectRow(int r);
    QString text(int r, int column) const { return Model->row(r).text[column]; }
    void setText(int r, int column, const QString &s) { Model->setText(r, column, s); }
    QString rowId(int r) const { return Model->row(r).attrid; }
    // Starts editing of row r's value (runs Editing first).
    bool editRow(int r);
    // The column captions, as lists with header items keep them.
    struct THeader {
        TAttrListModel *model;
        void setText(int column, const QString &s) { model->setHeaderData(column, Qt::Horizontal, s, Qt::DisplayRole); }
        QString text(int column) const { return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(); }
    };
    THeader *headerItem() { return &m_header; }
    void setColumnWidthOrHide(int column, int width);
    // The pixel width of four blanks in the list's font.
    int indentWidth() const;

    // Handlers set by the main window.
    std::function<void(int row, bool &allowEdit)> Editing;
    std::function<void(int row, const QString &value)> Edited;
    // Answers true when the key is consumed.
    std::function<bool(int key, Qt::KeyboardModifiers mods)> KeyDown;
    std::function<void(int row)> RowSelected;
    std::function<void()> DoubleClicked;
    std::function<void()> Resized;

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    THeader m_header;
    bool m_editAllowed = false;
};

// Paints the heading bands and the shaded type cells, and makes the editor of the list's edit spec.
class TAttrItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TAttrItemDelegate(TAttrListView *view);
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The text an editor commits, or nothing (a list without a matching item).
    static bool committedText(const TAttrEditSpec &spec, QWidget *editor, QString *text);
    // The combo box of a list value: editable, adding nothing itself, its items over one list model.
    static void fillCombo(QComboBox *combo, const QStringList &items);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void commit(QWidget *editor);
    TAttrListView *m_view;
};
