// The commands of users and database administration on the main window: the object rights tab's handlers,
// the system users window and the support report.
#include "Mainunit.h"

#include "MsgDlg.h"
#include "PleaseWaitForm.h"
#include "TimerPauseGuard.h"
#include "UsersManageForm.h"

#include <QAction>
#include <QEvent>
#include <QMouseEvent>
#include <QTreeWidget>

namespace {
// Mouse position over the object rights list, for the click's hit test.
class TskPermissionMouse : public QObject {
public:
    // The main window is the filter's parent and deletes it, so m_main stays valid as long as the
    // filter lives.
    explicit TskPermissionMouse(TFormMain *main) : QObject(main), m_main(main) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonPress) {
            const QPoint p = static_cast<QMouseEvent *>(e)->position().toPoint();
            m_main->ListViewTskPermissionMouseMove(p.x(), p.y());
        }
        // The event is only observed and passed on; swallowing it would stop the list from
        // selecting and clicking.
        return QObject::eventFilter(o, e);
    }

private:
    TFormMain *m_main;
};
} // namespace

void TFormMain::initAdminCommands()
{
    // A null action is skipped, so a command without its action is simply not connected.
    auto handle = [this](QAction *a, void (TFormMain::*fn)()) {
        if (a)
            connect(a, &QAction::triggered, this, [this, fn] { (this->*fn)(); });
    };
    handle(ToolButtonTUPAdd, &TFormMain::ToolButtonTUPAddClick);
    handle(ToolButtonTUPDel, &TFormMain::ToolButtonTUPDelClick);
    handle(MenuSysuserManage, &TFormMain::MenuSysuserManageClick);
    handle(N104, &TFormMain::N104Click);
    initDatabaseCommands();
    if (QTreeWidget *list = ListViewTskPermission) {
        // Without tracking, moves arrive only while a button is held. Both calls go to the
        // viewport because an item view gets its mouse events there, in the coordinates itemAt()
        // expects.
        list->viewport()->setMouseTracking(true);
        list->viewport()->installEventFilter(new TskPermissionMouse(this));
        // An emptied selection is not reported; LoadTskPermission() resets the selected uid
        // itself.
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this, list] {
            const QList<QTreeWidgetItem *> sel = list->selectedItems();
            if (!sel.isEmpty())
                ListViewTskPermissionSelectItem(sel.first(), true);
        });
        // itemClicked carries no position, so the click handler uses the one the filter stored.
        connect(list, &QTreeWidget::itemClicked, this, [this] { ListViewTskPermissionClick(); });
    }
}

void TFormMain::MenuSysuserManageClick()
{
    // The administrator's window, whatever the menu shows.
    if (CurrentUID != 0) {
        MsgDlg::show(Lang(163), Lang(164), MsgDlg::Ok);
        return;
    }
    if (!FormUsersManage)
        FormUsersManage = new TFormUsersManage(this);
    {
        // The guard lives for the inner block only: it is gone before
        // MenuSynchronizeNetServerClick() runs, and a failed OpenDB() releases it as well but
        // skips that call.
        TimerPauseGuard pause(*this);
        if (!FormUsersManage->OpenDB())
            return;
        MsgDlg::execDialog(FormUsersManage);
        FormUsersManage->EditSysusersPwdExit();
        FormUsersManage->CloseDB();
    }
    MenuSynchronizeNetServerClick();
}

void TFormMain::N104Click()
{
    TFormPleaseWait wait(nullptr);
    wait.showNotice();
    if (!wait.MakeSupportReport())
        MsgDlg::show(Lang(2312), Lang(1317), MsgDlg::Ok, MsgDlg::Error);
}
