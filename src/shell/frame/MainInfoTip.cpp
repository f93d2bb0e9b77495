// The info tip of the object list: the hint card of the row under the mouse.
#include "Mainunit.h"

#include "Hintwindow.h"
#include "InfoTipText.h"

#include <QCursor>
#include <QGuiApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include "TskListView.h"
#include "WindowHooks.h"

// An empty infoTip means that no tip is to be shown, and it is cleared first so that every early
// return gives that answer. ListTipFilter then hides the card.
void TFormMain::ListViewTasksInfoTip(TTskListItem *item, QString &infoTip)
{
    infoTip.clear();
    if (!item || !ListViewTasks)
        return;
    // The list's rows are its top-level items.
    const int index = ListViewTasks->indexOfTopLevelItem(item);
    // An item that is not at the top level gives -1 here.
    if (index < 0 || index >= ListViewTasks->topLevelItemCount())
        return;
    if (!InfoTip::admit(InfoTipCount, InfoTipRow, index))
        return;
    // Column 0 is the caption, column k + 1 sub-item k.
    infoTip = InfoTip::compose(
        item->text(0), [item](int k) { return item->text(k + 1); }, [this](int n) { return Lang(n); });
}

// Puts back the counter and row that InfoTip::admit() works with; -1 is no row's index. The timer
// stops itself, and the next mouse move over the list starts it again.
void TFormMain::Timer2Timer()
{
    InfoTipCount = 0;
    InfoTipRow = -1;
    if (Timer2)
        Timer2->stop();
}

// The card is created at the first hint and used again for later ones. A hideAfterMs of zero or
// less leaves it open until HideListHint() is called.
void TFormMain::ShowListHint(const QString &hint, const QPoint &globalPos, int maxWidth, int hideAfterMs)
{
    if (!ListHintWindow)
        ListHintWindow = new TMyHintWindow(this);
    int left = globalPos.x();
    const QScreen *screen = QGuiApplication::screenAt(globalPos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // Keeps the card off the right edge. On a screen 1920 wide starting at 0, with maxWidth 400,
    // the reserve is 420; a mouse at 1700 has 220 left, so the card starts at 1500. QRect::right()
    // is the last pixel inside, hence the + 1.
    const int reserve = maxWidth + 20;
    if (area.right() + 1 - left <= reserve)
        left = area.right() + 1 - reserve;
    ListHintWindow->ActivateHint(QPoint(left, globalPos.y() + 20), maxWidth, hint);
    if (hideAfterMs > 0)
        QTimer::singleShot(hideAfterMs, ListHintWindow, [w = ListHintWindow, hint] {
            // Earlier timers are not cancelled, so the text is compared: a timer started for one
            // hint must not close the card once it shows a different one.
            if (w->hintText() == hint)
                w->hide();
        });
}

void TFormMain::HideListHint()
{
    if (ListHintWindow)
        ListHintWindow->hide();
}

namespace {
// The object list's side of the hint: asks for the tip when the mouse rests on a row, hides it when the mouse
// leaves that row, and arms the reset of the tip counter when the mouse moves.
class ListTipFilter : public QObject {
public:
    explicit ListTipFilter(TFormMain *main) : QObject(main), m_main(main) {}
    // The filter sits on the list's viewport, so event positions are already in the coordinates
    // that itemAt() and visualItemRect() use. Tool tip events are consumed, which keeps Qt's own
    // tip away; the other events go on to the list.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        TTskListView *list = m_main->ListViewTasks;
        if (!list)
            return false;
        switch (e->type()) {
        case QEvent::ToolTip: {
            auto *he = static_cast<QHelpEvent *>(e);
            TTskListItem *item = list->itemAt(he->pos());
            QString tip;
            m_main->ListViewTasksInfoTip(item, tip);
            if (tip.isEmpty()) {
                m_main->HideListHint();
            } else {
                m_rowRect = list->visualItemRect(item);
                // Widened to the full row, so that moving sideways within it leaves the card open.
                m_rowRect.setLeft(0);
                m_rowRect.setRight(list->viewport()->width());
                m_main->ShowListHint(tip, he->globalPos(), 400, 10000);
            }
            return true;
        }
        case QEvent::MouseMove: {
            const QPoint pos = static_cast<QMouseEvent *>(e)->position().toPoint();
            if (pos != m_last) {
                m_last = pos;
                // A running timer is not restarted, so steady movement can't put off the reset.
                if (m_main->Timer2 && !m_main->Timer2->isActive())
                    m_main->Timer2->start();
            }
            if (!m_rowRect.contains(pos))
                m_main->HideListHint();
            return false;
        }
        case QEvent::Leave:
            m_main->HideListHint();
            return false;
        default:
            return QObject::eventFilter(o, e);
        }
    }

private:
    TFormMain *m_main;
    QPoint m_last{-1, -1};
    QRect m_rowRect;
};
} // namespace

void TFormMain::initInfoTip()
{
    if (!ListViewTasks)
        return;
    // Without tracking, Qt sends mouse moves only while a button is held, and the card would not
    // close when the mouse moves to another row.
    ListViewTasks->viewport()->setMouseTracking(true);
    WindowHooks::install(this, ListViewTasks->viewport(), new ListTipFilter(this));
}
