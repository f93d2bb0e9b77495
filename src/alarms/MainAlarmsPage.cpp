// The alarms page: the current user's due, later and switched-off alarms, their commands, the status sub-menu of
// the alarm's object, and snoozing one alarm or every listed one.
#include "Mainunit.h"

#include "AlarmListView.h"
#include "AlarmLists.h"
#include "AlarmRows.h"
#include "DbSession.h"
#include "ImageList.h"
#include "ItemData.h"
#include "MsgDlg.h"
#include "SqlText.h"
#include "StatusRules.h"
#include "UserRights.h"

#include <QAction>
#include <QMenu>
#include <QIcon>
#include <QLabel>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Fills the alarms page from the database and runs its commands. Choosing a tree node sets
// AlarmListKind and calls LoadAlarms, which replaces the rows and selects the first one.
// ListViewAlarmsSelectItem puts the selected row's key text into SelAlarmKey, and the commands for
// one alarm parse it to learn which alarm to change. A command takes its time stamp at entry,
// silences the signal, writes through AlarmRows, AlarmLists or StatusRules and ends with a reload
// instead of patching the row. LoadAlarms clears SelAlarmKey, so whatever a command still needs
// from the key must be parsed before the reload.
QString stampNow() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")); }

// Names of the object groups in the object column.
constexpr int kGroupNameLines[5] = {8, 18, 24, 32, 28};

// Fills the six columns of one row. The kind matters only for an alarm that is on: it gets imgDue
// in the due list and imgLater in any other, while status 1 gives imgOff in whatever list it
// stands.
TAlarmListRow pageRow(const AlarmLists::TPageAlarm &a, int kind, const QString &groupName, const QString &on,
                      const QString &off)
{
    TAlarmListRow r;
    r.key = a.key();
    r.text[0] = AlarmLists::momentText(a.date, a.time);
    // More than decoration: the selection handler compares the row's image with imgUnseen to
    // decide whether to start TimerDelay.
    r.image[0] = a.viewed == 1 ? AlarmLists::imgSeen : AlarmLists::imgUnseen;
    r.text[1] = a.message;
    const bool isOff = a.status == 1;
    r.text[2] = isOff ? off : on;
    r.image[2] = isOff ? AlarmLists::imgOff : kind == AlarmLists::alDue ? AlarmLists::imgDue : AlarmLists::imgLater;
    r.text[3] = TFormMain::PathToOutlineNumber(a.tskpath) + QLatin1Char(' ') + a.tskname + QStringLiteral(" (") +
                groupName + QStringLiteral(" :: ") + a.tfname + QLatin1Char(')');
    r.image[3] = a.typeIcon;
    r.text[4] = QStringLiteral(" ");
    r.image[4] = a.statusIcon;
    r.text[5] = AlarmLists::planText(a.pdateb, a.ptimeb);
    r.text[6] = AlarmLists::planText(a.pdatee, a.ptimee);
    return r;
}

// A status glyph: the image drawn on a brush of RGB(254, 254, 254), which is the glyph's transparent colour.
QIcon statusGlyph(const TImageList *images, int image)
{
    // Pixels of exactly this colour are cleared at the end, wherever they come from. Pure white
    // (255, 255, 255) differs from it and survives.
    const QColor clear(254, 254, 254);
    QPixmap p(16, 16);
    p.fill(clear);
    {
        // The painter has to finish before the pixmap is converted, hence the scope of its own.
        QPainter painter(&p);
        // Without an image list a null pixmap is drawn, which paints nothing, and the glyph ends
        // up fully transparent.
        painter.drawPixmap(0, 0, images ? images->pixmap(image) : QPixmap());
    }
    // The format must have an alpha channel, or the transparent pixels written below would come
    // out opaque.
    QImage img = p.toImage().convertToFormat(QImage::Format_ARGB32);
    // The bottom-left pixel becomes transparent whatever the image has there.
    img.setPixelColor(0, 15, clear);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == clear)
                img.setPixelColor(x, y, Qt::transparent);
    return QIcon(QPixmap::fromImage(img));
}

} // namespace

// The list kind is the part of the node's data before the first dash: "2-x" gives 2, and a part
// that is no number gives 0. A node without data only empties the list and leaves AlarmListKind as
// it was.
void TFormMain::TreeViewAlarmsChange(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const QString data = ItemData::data(node);
    if (data.isEmpty()) {
        if (ListViewAlarms)
            ListViewAlarms->Model->clear();
        return;
    }
    AlarmListKind = data.section(QLatin1Char('-'), 0, 0).toInt();
    LoadAlarms();
}

void TFormMain::LoadAlarms()
{
    // Cleared and disabled before the first return, so no command can act on a row of the previous
    // list.
    SelAlarmKey.clear();
    for (QAction *a : {MenuAlarmsObjectsDel, MenuAlarmsObjectsOn, MenuAlarmsObjectsOff, MenuAlarmsObjectsShift,
                       MenuAlarmsObjectsShiftAll, MenuAlarmsObjectsSetStaus, MenuAlarmsObjectsGoto})
        if (a)
            a->setEnabled(false);
    TAlarmListView *list = ListViewAlarms;
    if (!list)
        return;
    // Without a session the rows stay empty and still replace the old ones, so no outdated alarms
    // remain on view.
    std::vector<TAlarmListRow> rows;
    if (DbSession *db = LiveSession()) {
        QString groups[5];
        for (int g = 0; g < 5; ++g)
            groups[g] = Lang(kGroupNameLines[g]);
        const QString on = Lang(255), off = Lang(256);
        const std::vector<AlarmLists::TPageAlarm> alarms =
            AlarmLists::pageAlarms(*db, AlarmListKind, CurrentUID, AlarmNow());
        rows.reserve(alarms.size());
        // A group outside 0 to 4 gets an empty name instead of reading past the array.
        for (const AlarmLists::TPageAlarm &a : alarms)
            rows.push_back(pageRow(a, AlarmListKind, a.objgr >= 0 && a.objgr < 5 ? groups[a.objgr] : QString(), on, off));
    }
    list->Model->setRows(std::move(rows));
    // The status bar counts the alarms listed, not the object list left behind.
    if (RzStatusPane2) {
        // Both numbers are the row count: seven alarms show as "7 / 7".
        const QString n = QString::number(list->rowCount());
        RzStatusPane2->setText(n + QStringLiteral(" / ") + n);
    }
    // With no rows nothing is selected here, so the commands stay disabled.
    if (list->rowCount() > 0)
        list->selectRow(0);
}

void TFormMain::ListViewAlarmsSelectItem(int row)
{
    TAlarmListView *list = ListViewAlarms;
    // Stopped first, so that a delay begun for the previous row cannot run out on this one. It
    // starts again only for an unseen alarm of the due list.
    if (TimerDelay)
        TimerDelay->stop();
    SelAlarmKey = list ? list->key(row) : QString();
    if (list && row >= 0 && row < list->rowCount() && list->image(row) == AlarmLists::imgUnseen &&
        AlarmListKind == AlarmLists::alDue && TimerDelay)
        TimerDelay->start();

    // The statuses of the alarm's object group.
    ClearBarItemLinks(MenuAlarmsSetStatusMenu);
    AlarmRows::Key key;
    if (MenuAlarmsSetStatusMenu && AlarmRows::parseKey(SelAlarmKey, key) && key.objgr >= 0 && key.objgr < 5) {
        const QStringList &lines = StatusLists[size_t(key.objgr)];
        for (int i = 0; i < lines.size(); ++i) {
            // A line holds an image number, a bar, a status of 20 characters and the caption. In
            // "7|", 20 characters and "Done", the bar is at 1, so the caption starts at 22 and the
            // image is 7.
            const QString &line = lines[i];
            const qsizetype bar = line.indexOf(QLatin1Char('|'));
            auto *a = new QAction(line.mid(bar + 1 + 20), this);
            a->setObjectName(QStringLiteral("MenuAlarmsSetStatusItem") + QString::number(i));
            // Only the index is kept. SetAlarmTskStatus looks the line up again in the list of the
            // group named by SelAlarmKey, so this menu must be rebuilt whenever the key changes.
            a->setData(i);
            a->setIcon(statusGlyph(usrImageList, line.left(bar).toInt()));
            connect(a, &QAction::triggered, this, [this, a] { SetAlarmTskStatus(a); });
            MenuAlarmsSetStatusMenu->addAction(a);
        }
    }
    for (QAction *a : {MenuAlarmsObjectsDel, MenuAlarmsObjectsOn, MenuAlarmsObjectsOff, MenuAlarmsObjectsShift,
                       MenuAlarmsObjectsShiftAll, MenuAlarmsObjectsSetStaus, MenuAlarmsObjectsGoto})
        if (a)
            a->setEnabled(!SelAlarmKey.isEmpty());
}

// Null is accepted because the selection handler passes its menu unchecked. A sub-menu is emptied
// by a nested call before it is scheduled for deletion.
void TFormMain::ClearBarItemLinks(QMenu *menu)
{
    if (!menu)
        return;
    // Removed first and destroyed later: an item may be the one whose click is being handled, and an item owned
    // by the menu must not be read after the menu let it go.
    const QList<QAction *> items = menu->actions();
    for (QAction *a : items) {
        menu->removeAction(a);
        QMenu *sub = a->menu();
        if (sub && sub->menuAction() == a) {
            ClearBarItemLinks(sub);
            sub->deleteLater(); // the sub-menu owns its action
        } else {
            a->deleteLater();
        }
    }
}

void TFormMain::ListViewAlarmsClick() { StopAlarmSignal(); }

void TFormMain::ToolButtonAlarmsGoClick() { ListViewAlarmsDblClick(); }

// The jump uses the parsed key, since the reload has cleared SelAlarmKey by then. Only a due alarm
// is switched off on the way, and only if EventsOffAfterGotoObject is 1.
void TFormMain::ListViewAlarmsDblClick()
{
    const QString stamp = stampNow();
    AlarmRows::Key key;
    if (SelAlarmKey.isEmpty() || !AlarmRows::parseKey(SelAlarmKey, key))
        return;
    StopAlarmSignal();
    DbSession *db = LiveSession();
    if (db && EventsOffAfterGotoObject == 1 && AlarmListKind == AlarmLists::alDue)
        AlarmRows::switchOff(*db, key, stamp);
    LoadAlarms();
    GotoTsk(key.objgr, key.tfid, key.tskid, QString());
}

// Without a session nothing is deleted, but the signal still stops and the list is still rebuilt.
void TFormMain::ToolButtonAlarmsDelClick()
{
    const QString stamp = stampNow();
    AlarmRows::Key key;
    if (SelAlarmKey.isEmpty() || !AlarmRows::parseKey(SelAlarmKey, key))
        return;
    StopAlarmSignal();
    if (DbSession *db = LiveSession())
        AlarmRows::remove(*db, key, stamp);
    LoadAlarms();
}

void TFormMain::ToolButtonAlarmsExecClick()
{
    const QString stamp = stampNow();
    AlarmRows::Key key;
    if (SelAlarmKey.isEmpty() || !AlarmRows::parseKey(SelAlarmKey, key))
        return;
    StopAlarmSignal();
    if (DbSession *db = LiveSession())
        AlarmRows::switchOn(*db, key, true, stamp);
    LoadAlarms();
}

void TFormMain::ToolButtonAlarmsDoneClick()
{
    const QString stamp = stampNow();
    AlarmRows::Key key;
    if (SelAlarmKey.isEmpty() || !AlarmRows::parseKey(SelAlarmKey, key))
        return;
    StopAlarmSignal();
    if (DbSession *db = LiveSession())
        AlarmRows::switchOff(*db, key, stamp);
    LoadAlarms();
}

void TFormMain::SetAlarmTskStatus(QAction *sender)
{
    const QString stamp = stampNow();
    AlarmRows::Key key;
    if (!sender || SelAlarmKey.isEmpty() || !AlarmRows::parseKey(SelAlarmKey, key) || key.objgr < 0 || key.objgr > 4)
        return;
    StopAlarmSignal();
    DbSession *db = LiveSession();
    const QStringList &lines = StatusLists[size_t(key.objgr)];
    const int i = sender->data().toInt();
    // The index dates from the building of the menu, so it is checked against the list as it is
    // now.
    if (!db || i < 0 || i >= lines.size())
        return;
    const QString line = lines[i];
    const QString status = line.mid(line.indexOf(QLatin1Char('|')) + 1, 20);
    // The edit right on the alarm's object, as the card checks it: the folder's rights and the object's rows.
    UserRights::Scope scope = CurrentScope();
    // The alarm's object may belong to another group than the one in the current scope.
    scope.objgr = key.objgr;
    const QString tskpath = db->QueryString(SqlText::sql(
        u"select tskpath from task_tasks where objgr=%1 and tfid=%2 and tskid=%3", {key.objgr, key.tfid, key.tskid}));
    // By the folder's id, its path and rows in one read: a folder moved meanwhile keeps its own rights.
    UserRights::Grants g = UserRights::folderRightsOf(*db, scope, key.tfid, false);
    // Works on the grants that folderRightsOf returned, so the two calls cannot be swapped.
    // Without urEdit in the result neither the status nor the alarms are touched.
    UserRights::addObjectRows(*db, scope, key.tfid, tskpath, g);
    if (!CheckRight(g.current, urEdit))
        return;
    StatusRules::writeStatus(*db, key.objgr, key.tskid, status, stamp, CurrentUID);
    const StatusRules::TStatusIds ids = StatusRules::TStatusIds::ofGroup(key.objgr);
    // Follows the status write and carries the same stamp, so both changes bear one time.
    StatusRules::applyAlarmEffect(*db, StatusRules::alarmEffectOf(ids, key.objgr, status), key.objgr, key.tskid, stamp);
    LoadAlarms();
}

// ---- snooze ----

void TFormMain::SnoozeAlarm(int minutes)
{
    const QString stamp = stampNow();
    AlarmRows::Key key;
    if (SelAlarmKey.isEmpty())
        return;
    StopAlarmSignal();
    // A key that does not parse skips the write but still leads to the reload.
    if (DbSession *db = LiveSession(); db && AlarmRows::parseKey(SelAlarmKey, key))
        AlarmLists::snooze(*db, key, AlarmListKind, minutes, AlarmNow(), stamp);
    LoadAlarms();
}

void TFormMain::SnoozeAllAlarms(int minutes)
{
    const QString stamp = stampNow();
    StopAlarmSignal();
    if (DbSession *db = LiveSession(); db && ListViewAlarms) {
        // The keys first: nothing reloads the list until the end.
        QStringList keys;
        for (int r = 0; r < ListViewAlarms->rowCount(); ++r)
            keys << ListViewAlarms->key(r);
        // A key that does not parse is skipped and the others still go through. The stamp is
        // shared by the whole batch, while AlarmNow is asked again for each alarm.
        for (const QString &k : keys) {
            AlarmRows::Key key;
            if (!k.isEmpty() && AlarmRows::parseKey(k, key))
                AlarmLists::snooze(*db, key, AlarmListKind, minutes, AlarmNow(), stamp);
        }
    }
    LoadAlarms();
}

// The handlers ending in 1 snooze the selected alarm, those ending in 2 all listed ones.
// initAlarmCommands connects the actions ending in 3 to the first set and those ending in 4 to the
// second.
void TFormMain::N5min1Click() { SnoozeAlarm(5); }
void TFormMain::N10min1Click() { SnoozeAlarm(10); }
void TFormMain::N15min1Click() { SnoozeAlarm(15); }
void TFormMain::N30min1Click() { SnoozeAlarm(30); }
void TFormMain::N60min1Click() { SnoozeAlarm(60); }
void TFormMain::N5min2Click() { SnoozeAllAlarms(5); }
void TFormMain::N10min2Click() { SnoozeAllAlarms(10); }
void TFormMain::N15min2Click() { SnoozeAllAlarms(15); }
void TFormMain::N30min2Click() { SnoozeAllAlarms(30); }
void TFormMain::N60min2Click() { SnoozeAllAlarms(60); }
