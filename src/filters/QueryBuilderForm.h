#pragma once
// The expression builder: one item of a filter expression, a join operator or a condition on one variable with an
// operator that suits its type and a value from the control that suits it. The expression editor fills the lists,
// shows the dialog and reads the choices.
#include <QDialog>

class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TImageList;

class TQueryBuilderForm : public QDialog {
    Q_OBJECT
public:
    explicit TQueryBuilderForm(QWidget *owner);

    // 0 plain (text box, catalog list or none), 1 time, 2 date, 3 folder.
    int ValueKind = 0;
    int ObjGr = 0;
    void SetObjGr(int objgr);

    // What the editor does before each use: nothing chosen, the operator and every value control hidden.
    void ResetChoices();

    void cbVariableSelect();
    void cbOperatorSelect();
    void cbValueListSelect();
    void cbValueTreeChange(QTreeWidgetItem *node);
    void sbValueTreeShowClick();

    // The combo of the main window that holds catalog n (1 folder types ... 6 next actions); null for none.
    static QComboBox *CatalogCombo(int n);

    QGroupBox *GroupBox1, *GroupBox4, *GroupBox2;
    QComboBox *cbJoinOperator, *cbVariable, *cbOperator, *cbValueList;
    QLineEdit *cbValueEdit;
    QDateTimeEdit *cbValueDateTime;
    QTreeWidget *lvValueTreeShow; // one row: the name, then the folder's id and path in zero-width columns
    QToolButton *sbValueTreeShow;
    QTreeWidget *cbValueTree;
    TImageList *ImageList;
    QPushButton *bOk, *bCancel;

private:
    void showList(bool show, bool withPicker);
    void refillValues(const QList<int> &lines);
};
