#pragma once
// The expression list editor: a stored filter expression as a list of items with their descriptions, the text they
// give and the errors of their order; items are added and changed through the expression builder, deleted and
// moved. OK only while the list has no error; the caller then reads QueryItems.
#include <QDialog>
#include <QStringList>

class QAction;
class QGroupBox;
class QListWidget;
class QPushButton;
class QTextEdit;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TQueryBuilderForm;

class TQueryEditTextForm : public QDialog {
    Q_OBJECT
public:
    // The number of open brackets before a row of lvQuery, in its column 0.
    static constexpr int IndentRole = Qt::UserRole + 10;

    TQueryEditTextForm(QWidget *owner, TQueryBuilderForm *builder);

    // The items, one a line, separated by line feeds: the whole state of the expression.
    QString QueryItems;
    int ObjGr = 0;
    QStringList VariableLines;
    QStringList JoinLines;
    TQueryBuilderForm *Builder;

    void LoadQuery(int objGr, const QString &text);
    static QString SplitQuery(const QString &text);
    void RefreshQuery();

    // tag 0 adds a row, tag 1 changes the selected one.
    void tbAddItemClick(int tag);
    void tbDelItemClick();
    void tbDelAllItemsClick();
    void tbUpItemClick();
    void tbDnItemClick();
    void tbShowJoinOperatorNameClick();
    void lvQuerySelectItem(QTreeWidgetItem *row, bool selected);
    void lvQueryResize();

    QGroupBox *GroupBox3, *GroupBox1, *GroupBox2;
    QToolBar *ToolBar1;
    QAction *tbAddItem, *tbEditItem, *tbDelItem, *tbDelAllItems, *tbUpItem, *tbDnItem, *tbShowJoinOperatorName;
    // Columns: 0 the description, 1 the item, 2 the row kind, 3 the edit state (2 and 3 hidden).
    QTreeWidget *lvQuery;
    QTextEdit *reQueryText;
    QListWidget *lbErrors;
    QPushButton *bOk, *bCancel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int selectedRow() const;
    void selectRow(int row);
    void presetBuilder(QTreeWidgetItem *row);
};
