// The folding property panes under the folder tree and the object list, and the list of the alarms page.
#include "Mainunit.h"

#include "AlarmListView.h"
#include "AlarmRows.h"
#include "ColorValue.h"
#include "ItemData.h"
#include "TskListView.h"
#include "ViewOptions.h"
#include "WindowHooks.h"

#include <QDateTime>
#include <QEvent>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

namespace {

constexpr int kUnseenImage = 384;
constexpr int kSeenImage = 387;

// The lower pane (1) or the upper pane (0) of a two-pane splitter has no height.
bool foldedToward(const QSplitter *s, int pane)
{
    if (!s || s->count() < 2)
        return false;
    const QList<int> sizes = s->sizes();
    return sizes.value(pane) == 0 && sizes.value(1 - pane) > 0;
}

// Folds or unfolds the lower pane, keeping the size it had for the next unfolding.
void setLowerFolded(QSplitter *s, bool folded)
{
    if (!s || s->count() < 2)
        return;
    QList<int> sizes = s->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (folded == foldedToward(s, 1))
        return;
    if (folded) {
        s->setProperty("unfoldedSize", sizes.value(1));
        s->setSizes({total, 0});
    } else {
        int lower = s->property("unfoldedSize").toInt();
        if (lower <= 0)
            lower = total / 3;
        s->setSizes({qMax(0, total - lower), lower});
    }
}

// The hot spot of a splitter: a double click on its handle folds or unfolds the lower pane.
class HotSpot : public QObject {
public:
    HotSpot(QSplitter *s, std::function<void()> clicked) : QObject(s), m_splitter(s), m_clicked(std::move(clicked)) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonDblClick) {
            setLowerFolded(m_splitter, !foldedToward(m_splitter, 1));
            m_clicked();
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    QSplitter *m_splitter;
    std::function<void()> m_clicked;
};

// Every row on the button face, the message column on white, unseen due alarms in bold.
class AlarmsDelegate : public QStyledItemDelegate {
public:
    AlarmsDelegate(TFormMain *main, QObject *parent) : QStyledItemDelegate(parent), m_main(main) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QModelIndex first = index.siblingAtColumn(0);
        const QVariant image = first.data(ItemData::ImageIndexRole);
        option->backgroundBrush =
            index.column() == 1 ? QBrush(Qt::white) : QBrush(ColorValue::toQColor(ColorValue::system(ColorValue::BtnFace)));
        if (m_main->AlarmListKind == 0 && image.isValid() && image.toInt() == kUnseenImage)
            option->font.setBold(true);
    }

private:
    TFormMain *m_main;
};

// Calls back once the watched widget's size has changed and its layout has followed.
class ResizeHook : public QObject {
public:
    ResizeHook(QObject *parent, std::function<void()> resized) : QObject(parent), m_resized(std::move(resized)) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if ((e->type() == QEvent::Resize || e->type() == QEvent::Show) && !m_pending) {
            m_pending = true;
            QTimer::singleShot(0, this, [this] {
                m_pending = false;
                m_resized();
            });
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> m_resized;
    bool m_pending = false;
};

// The card's first height: what it asks for, but no more than half of the splitter (not less than it needs),
// so that a small screen still shows the list above it. From then on the card keeps its height.
class CardFirstHeight : public QObject {
public:
    explicit CardFirstHeight(QSplitter *s) : QObject(s), m_splitter(s) { s->installEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Once the splitter has followed its new size.
        if (o == m_splitter && e->type() == QEvent::Resize && !m_pending) {
            m_pending = true;
            QTimer::singleShot(0, this, [this] { fit(); });
        }
        return QObject::eventFilter(o, e);
    }
    void fit()
    {
        m_pending = false;
        const QList<int> sizes = m_splitter->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (!m_splitter->isVisible() || total <= 0 || sizes.value(1) <= 0)
            return;
        const int least = m_splitter->widget(1)->minimumSizeHint().height();
        const int card = qMin(sizes.value(1), qMax(least, total / 2));
        if (card < sizes.value(1))
            m_splitter->setSizes({total - card, card});
        m_splitter->removeEventFilter(this);
        deleteLater();
    }

private:
    QSplitter *m_splitter;
    bool m_pending = false;
};

} // namespace

QSplitter *TFormMain::FolderPaneSplitter() const { return SplitterTF; }
QSplitter *TFormMain::CardPaneSplitter() const { return SplitterBusiness; }

void TFormMain::RzSplitter2HotSpotClick()
{
    TFShowProperties = !foldedToward(FolderPaneSplitter(), 1);
    ViewOptions::setFolderPropertiesShown(*Session, CurrentScope(), TFShowProperties);
}

void TFormMain::RzSplitter3HotSpotClick()
{
    QSplitter *s = CardPaneSplitter();
    if (foldedToward(s, 0))
        return;
    TskShowProperties = !foldedToward(s, 1);
    ViewOptions::setObjectPropertiesShown(*Session, CurrentScope(), TskShowProperties);
}

void TFormMain::ApplyPropertyPanes()
{
    setLowerFolded(FolderPaneSplitter(), !TFShowProperties);
    setLowerFolded(CardPaneSplitter(), !TskShowProperties);
    PanelTaskEditResize();
}

void TFormMain::PanelTaskEditResize()
{
    if (!PanelTaskView || !Splitter1 || !ListViewTasks || Splitter1->count() < 2)
        return;
    // Before the window's first paint the panel's width is not the window's yet: the list would keep half of a
    // placeholder width. The first layout after that paint counts the list as filling the panel.
    static const char *const kLaidOut = "listWidthLaidOut";
    if (!PanelTaskView->isVisible() || !m_painted)
        return;
    const bool first = !PanelTaskView->property(kLaidOut).toBool();
    PanelTaskView->setProperty(kLaidOut, true);
    const int room = qMax(PanelTaskView->contentsRect().width() - Splitter1->handleWidth(), 0);
    if (CurrentObjectGR != ogTasks || GanttDiagrammType == 0) {
        Splitter1->setSizes({room, 0});
        return;
    }
    // A list that fills the panel leaves the strip no room: it gets half; otherwise it keeps its width.
    int list = Splitter1->sizes().value(0);
    if (first || ListViewTasks->width() >= PanelTaskView->width() - 10)
        list = room / 2;
    list = qMin(list, room);
    Splitter1->setSizes({list, room - list});
}

void TFormMain::initPanes()
{
    // The splitters' panes, sizes and folding are set where they are built.
    if (QSplitter *s = FolderPaneSplitter(); s && s->count() >= 2)
        WindowHooks::install(this, s->handle(1), new HotSpot(s, [this] { RzSplitter2HotSpotClick(); }));
    if (QSplitter *s = CardPaneSplitter(); s && s->count() >= 2) {
        WindowHooks::install(this, s->handle(1), new HotSpot(s, [this] { RzSplitter3HotSpotClick(); }));
        new CardFirstHeight(s);
    }
    if (ListViewAlarms)
        ListViewAlarms->setItemDelegate(new AlarmsDelegate(this, ListViewAlarms));
    if (PanelTaskView && Splitter1 && Splitter1->count() >= 2) {
        // The list keeps its width when the panel is resized; the strip takes the difference.
        Splitter1->setStretchFactor(0, 0);
        Splitter1->setStretchFactor(1, 1);
        WindowHooks::install(this, PanelTaskView, new ResizeHook(PanelTaskView, [this] { PanelTaskEditResize(); }));
        afterFirstPaint([this] { PanelTaskEditResize(); });
    }
}

void TFormMain::TimerDelayTimer()
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    if (TimerDelay)
        TimerDelay->stop();
    const int row = ListViewAlarms ? ListViewAlarms->selectedRow() : -1;
    if (row < 0 || SelAlarmKey.isEmpty() || ListViewAlarms->image(row) != kUnseenImage || AlarmListKind != 0)
        return;
    AlarmRows::Key key;
    if (!AlarmRows::parseKey(SelAlarmKey, key))
        return;
    AlarmRows::markViewed(*Session, key, stamp);
    ListViewAlarms->Model->setImage(row, 0, kSeenImage);
    if (TickerVisible())
        NotifyDueAlarms(true);
}
