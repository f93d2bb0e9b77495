#pragma once
// The manage dialog of the standard folder filters of one object group: a working copy of the group's filter file
// whose filters are added and changed through the expression editor, renamed in place, deleted and moved. Only the
// main window's command writes the copy back, after OK.
#include <QDialog>
#include <QStringList>

class QAction;
class QGroupBox;
class QPushButton;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

class TFormStandardFolderFiltersManage : public QDialog {
    Q_OBJECT
public:
    explicit TFormStandardFolderFiltersManage(QWidget *owner);

    // The lines of the file being edited (name|locked|mask|condition); row i of lvFilters shows line i.
    QStringList Filters;
    int ObjGr = 0;

    void LoadFilters(int objgr);
    void FillFilterList();

    void tbAddClick();
    void tbDelClick();
    void tbEditClick();
    void tbUpClick();
    void tbDnClick();
    void lvFiltersEdited(QTreeWidgetItem *item, const QString &name);
    void lvFiltersSelectItem(QTreeWidgetItem *item, bool selected);
    void lvFiltersResize();

    QGroupBox *RzGroupBox1;
    QToolBar *ToolBar1;
    QAction *tbAdd, *tbDel, *tbEdit, *tbUp, *tbDn;
    QTreeWidget *lvFilters;
    QPushButton *Button1, *Button2;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int selectedIndex() const;
    void selectIndex(int index);
    // The expression editor run over a condition; false unless it closed with OK.
    bool editCondition(const QString &condition, QString &result);
};
