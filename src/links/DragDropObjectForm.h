#pragma once
// The docked multi-link window: the link picker without its buttons, laid over the object card as a child of
// the main window. One object group chosen from its section menu is listed with the picker's folder tree, filters
// and linked-history pane (one above the other in a splitter); objects are linked by dragging rows between its
// list and the main object list, either way.
#include "AddLinkObjectForm.h"

class QMimeData;
class QSplitter;

class TDragDropObjectForm : public TAddLinkObjectForm {
    Q_OBJECT

public:
    explicit TDragDropObjectForm(QWidget *owner);

    int DDPObjGR = 0; // the group listed, for the section button
    QSplitter *RzSplitter1 = nullptr;
    QAction *ToolButton1 = nullptr;
    QMenu *PopupMenuDiv = nullptr;
    QAction *N1 = nullptr, *N2 = nullptr, *N3 = nullptr, *N4 = nullptr, *N5 = nullptr;

    void InitPicker(int pobjgr, int objgr, const QString &tfid, const QString &tskid, TDateTime planBegin,
                    TDateTime planEnd);
    void N1Click();
    void N2Click();
    void N3Click();
    void N4Click();
    void N5Click();
    void ToolButton1Click();
    // Keeps the filter state of the group listed, then lists group pobjgr for the same source object.
    void ChangeGroup(int pobjgr);

    // What a drag of row r carries: the row's object, this list as its source, the next action chosen; null for a
    // row without an object.
    QMimeData *RowPayload(int r) const;
    // Only a row of the main object list is taken.
    bool ListViewTasksDragOver(const QMimeData *mime) const;
    void ListViewTasksDragDrop(const QMimeData *mime, const QPoint &pos);
    // The object dropped on (source: group, folder, id, path) gets a link to the dragged one (target).
    void LinkDroppedObject(int tobjgr, const QString &ttfid, const QString &ttskid, int sobjgr, const QString &stfid,
                           const QString &stskid, const QString &stskpath);
    void ListViewTasksResize();

    // Escape does not close a window that is part of the main window.
    void reject() override {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPoint m_pressPos;
    bool m_pressed = false;
    void StartDrag();
};
