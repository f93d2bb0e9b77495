// The catalog lists of the module shown: the card's combos, the priorities table, the next actions of the
// current type, the attribute-type combos, the menus of catalog entries, and the type and status filters.
#include "Mainunit.h"

#include "BuildHelpers.h"
#include "CatalogKey.h"
#include "CatalogStore.h"
#include "CatalogTables.h"
#include "DbSession.h"
#include "ForwardIconEngine.h"
#include "HotKeys.h"
#include "ImageList.h"
#include "ItemData.h"
#include "MsgDlg.h"
#include "TypeFilterFile.h"

#include <QAction>
#include <QComboBox>
#include <QIconEngine>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr int kLangTypeFilterPrefix = 953;
constexpr int kLangAllTypes = 954;
constexpr int kLangStatusFilterPrefix = 955;
constexpr int kLangAllStatuses = 956;

// A combo item per entry: caption, id as data, closed icon as image, open icon as selected image.
void fillCombo(QComboBox *combo, const QList<TTypeEntry> &entries, const TImageList *images)
{
    if (!combo)
        return;
    const QSignalBlocker block(combo);
    combo->clear();
    for (const TTypeEntry &e : entries) {
        combo->addItem(images ? images->icon(e.iconC) : QIcon(), e.name, e.id);
        combo->setItemData(combo->count() - 1, e.iconC, ItemData::ImageIndexRole);
        combo->setItemData(combo->count() - 1, e.iconO, ItemData::SelectedIndexRole);
    }
    combo->setCurrentIndex(-1);
}

// The glyph of a menu entry: the closed icon on the transparent colour. It is drawn when a menu first shows it,
// not when the module's menus are filled: the icon files of entries no one opens are not read.
class MenuGlyphEngine : public TForwardIconEngine {
public:
    MenuGlyphEngine(const TImageList *images, int icon) : m_images(images), m_icon(icon) {}

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return made().pixmap(size, scale, mode, state);
    }
    bool isNull() override { return false; } // always a 16 x 16 picture, if only the transparent one
    QString key() const override { return QStringLiteral("TImageList.menuGlyph"); }
    // Copies the drawn picture along with the flag, so a copied icon does not draw the glyph a
    // second time; a copy made before the first showing draws its own.
    QIconEngine *clone() const override
    {
        auto *e = new MenuGlyphEngine(m_images, m_icon);
        e->m_made = m_made;
        e->m_done = m_done;
        return e;
    }

private:
    QIcon &icon() override { return made(); }
    // Draws on the first call and answers the kept picture afterwards. m_done is set even when the
    // image list is gone, so the transparent picture is kept as well and the drawing is not tried
    // again.
    QIcon &made()
    {
        if (!m_done) {
            QPixmap p(16, 16);
            p.fill(Qt::transparent);
            if (m_images) {
                QPainter painter(&p);
                painter.drawPixmap(0, 0, m_images->pixmap(m_icon));
            }
            m_made = QIcon(p);
            m_done = true;
        }
        return m_made;
    }

    // Drawing may come long after the menu was filled. QPointer turns null when the image list is
    // destroyed, and made() then leaves the picture transparent.
    QPointer<const TImageList> m_images;
    int m_icon;
    QIcon m_made;
    bool m_done = false;
};

QIcon glyph(const TImageList *images, int icon)
{
    return images ? QIcon(new MenuGlyphEngine(images, icon)) : QIcon();
}

void clearMenu(QMenu *menu)
{
    if (!menu)
        return;
    // The old items go later (a handler of one of them may be running), in one holder: one posted deletion
    // per item costs a walk of the event queue each, which made a catalog of 1,000 entries slow to switch.
    const QList<QAction *> old = menu->actions();
    if (old.isEmpty())
        return;
    auto *holder = new QObject;
    // The action of a submenu belongs to the submenu, so it is left where it is unless this menu
    // is its parent; moved along, it would be deleted with the holder while the submenu still uses
    // it.
    for (QAction *a : old)
        if (a->parent() == menu || !a->menu())
            a->setParent(holder);
    menu->clear(); // deletes none of them now: the menu owns none
    holder->deleteLater();
}

// The catalog entries of a menu (the all entry excluded) and their captions.
QList<QAction *> entryItems(const QMenu *menu)
{
    QList<QAction *> out;
    if (!menu)
        return out;
    const QList<QAction *> all = menu->actions();
    // Counts from 1 because the all entry is the first action; a filter menu must therefore get
    // that entry before the others.
    for (int i = 1; i < all.size(); ++i)
        out << all[i];
    return out;
}

// Element i is the id of the i-th catalog entry. The filter menus are filled from the same lists
// in the same order, so these ids match the items of entryItems by position. A null combo gives an
// empty list.
QStringList comboIds(const QComboBox *combo)
{
    QStringList ids;
    for (int i = 0; combo && i < combo->count(); ++i)
        ids << combo->itemData(i).toString();
    return ids;
}

// The down states and the hint of a filter from its line.
void restoreMenu(QMenu *menu, QAction *button, const QString &line, const QStringList &ids, const QString &prefix,
                 const QString &allText)
{
    const QList<QAction *> items = entryItems(menu);
    QStringList captions;
    for (QAction *a : items)
        captions << a->text();
    QList<bool> chosen;
    QString hint;
    // The ids are cut to the number of menu items so that ids and captions pair up. Flags that
    // restoreFilter does not supply read as false, and the all entry is ticked when it reports no
    // choice.
    const bool any = CatalogTables::restoreFilter(line, ids.mid(0, items.size()), captions, prefix, allText, chosen, hint);
    for (int i = 0; i < items.size(); ++i)
        items[i]->setChecked(chosen.value(i));
    if (!menu->actions().isEmpty())
        menu->actions().first()->setChecked(!any);
    if (button) {
        button->setCheckable(true);
        button->setChecked(any);
        button->setToolTip(hint);
    }
}

// A click in a filter menu: the new line, states and hint. Answers the new line.
QString clickFilter(QMenu *menu, QAction *button, QAction *item, const QStringList &ids, const QString &prefix,
                    const QString &allText)
{
    // A checkable action has already flipped its own tick when triggered arrives, so the ticks
    // read from the menu include the click.
    const QList<QAction *> items = entryItems(menu);
    QAction *all = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    QString line, hint;
    // Tag 0 is the all entry: it clears the others and is ticked explicitly, because a click on it
    // while ticked has just unticked it. The line stays empty, the stored form of no filter.
    if (item->data().toInt() == 0) {
        for (QAction *a : items)
            a->setChecked(false);
        if (all)
            all->setChecked(true);
        hint = prefix + QLatin1Char(' ') + allText;
    } else {
        if (all)
            all->setChecked(false);
        QStringList captions;
        QList<bool> chosen;
        for (QAction *a : items) {
            captions << a->text();
            chosen << a->isChecked();
        }
        const bool any = CatalogTables::composeFilter(ids.mid(0, items.size()), captions, chosen, prefix, allText,
                                                      line, hint);
        // Unticking the last chosen entry brings the all entry back: with A and B in the menu and
        // B alone ticked, a click on B leaves two false flags, and no choice remains.
        if (!any && all)
            all->setChecked(true);
    }
    if (button) {
        button->setCheckable(true);
        // Set from the line and not left to the click, since a click on the button itself flips
        // its checked state too.
        button->setChecked(!line.isEmpty());
        button->setToolTip(hint);
    }
    return line;
}

QString filterLine(const QStringList &lines, int n) { return n >= 0 && n < lines.size() ? lines[n] : QString(); }

} // namespace

// Creates the card's combos and the menus of catalog entries empty; LoadModuleTypeLists fills them
// later and reuses the same objects at each module switch. Buttons and menus made elsewhere are
// tested for null before anything is attached to them.
void TFormMain::buildCatalogLists()
{
    QWidget *card = TabSheetTskProperties ? TabSheetTskProperties : static_cast<QWidget *>(this);
    auto combo = [card](const char *name) {
        auto *c = new QComboBox(card);
        c->setObjectName(QLatin1String(name));
        c->setVisible(false); // the card's properties page lays them out
        return c;
    };
    cbeTskType = combo("cbeTskType");
    cbeTskPriority = combo("cbeTskPriority");
    cbeTskStatus = combo("cbeTskStatus");
    cbeTskResult = combo("cbeTskResult");
    cbeTskNextaction = combo("cbeTskNextaction");

    PopupMenuTypeFilter = Build::menu(this, "PopupMenuTypeFilter");
    if (ToolButtonTskTypeFilter) {
        ToolButtonTskTypeFilter->setCheckable(true);
        if (ToolBarTskFilter)
            Build::dropDown(ToolBarTskFilter, ToolButtonTskTypeFilter, PopupMenuTypeFilter);
        connect(ToolButtonTskTypeFilter, &QAction::triggered, this, [this] { ToolButtonTskTypeFilterClick(); });
    }
    dxBarPopupMenuAddObject = Build::menu(this, "dxBarPopupMenuAddObject");
    dxBarPopupMenuSubAddObject = Build::menu(this, "dxBarPopupMenuSubAddObject");
    if (dxBarPopupMenuAddObjectLevel) {
        dxBarPopupMenuAddObjectLevel->addSeparator();
        dxBarPopupMenuAddObjectLevel->addMenu(dxBarPopupMenuAddObject);
    }
    if (ToolButtonTskAddTaskSubtask && ToolBarTsk)
        Build::dropDown(ToolBarTsk, ToolButtonTskAddTaskSubtask, dxBarPopupMenuSubAddObject);
    if (MenuChangeObjectType && !MenuChangeObjectType->menu())
        MenuChangeObjectType->setMenu(Build::menu(this, "MenuChangeObjectTypeItems"));
    // Numbers 0 to 4 serve the link tabs of the five groups and 5 to 9 their histories. A click on
    // a button acts as a click on the menu's first action, looked up at that moment because each
    // refill replaces the actions.
    for (int s = 0; s < 10; ++s) {
        const QByteArray menuName = "PopupMenuTypeFilter" + QByteArray::number(s);
        const QByteArray buttonName = "tbTypeFilters" + QByteArray::number(s);
        PopupMenuTypeFilters[size_t(s)] = Build::menu(this, menuName.constData());
        tbTypeFilters[size_t(s)] = Build::action(this, buttonName.constData(), nullptr, -1, "view-sort-ascending");
        tbTypeFilters[size_t(s)]->setMenu(PopupMenuTypeFilters[size_t(s)]);
        connect(tbTypeFilters[size_t(s)], &QAction::triggered, this, [this, s] {
            const QList<QAction *> items = PopupMenuTypeFilters[size_t(s)]->actions();
            if (!items.isEmpty())
                LinkTypeFilterItemClick(items.first());
        });
    }
}

// Refills the lists for CurrentObjectGR, which has to be 0 to 4 with a connected session;
// otherwise the old lists stay. The folder status and object type combos are filled before
// restoreMenu runs, because the saved filter is matched through their ids.
void TFormMain::LoadModuleTypeLists()
{
    const int g = CurrentObjectGR;
    if (g < 0 || g > 4 || !Session || !Session->DBConnected)
        return;
    DbSession &db = *Session;
    // Adds one action whose tag tells the handler which entry was clicked. A negative icon means
    // none. Each action is the sender of its own connection, which therefore ends when clearMenu's
    // holder deletes the action.
    auto addItem = [this](QMenu *menu, const QString &caption, int tag, int icon, bool check,
                          void (TFormMain::*handler)(QAction *)) {
        QAction *a = menu->addAction(caption);
        a->setData(tag);
        if (icon >= 0)
            a->setIcon(glyph(usrImageList, icon));
        a->setCheckable(check);
        connect(a, &QAction::triggered, this, [this, a, handler] { (this->*handler)(a); });
        return a;
    };

    // 1, 2: folder types; folder statuses and their filter.
    fillCombo(cbeTFType, CatalogStore::liveEntries(db, g, CatalogKey::tgFolderTypes), usrImageList);
    const QList<TTypeEntry> folderStatuses = CatalogStore::liveEntries(db, g, CatalogKey::tgFolderStatuses);
    if (pmTFStatusFilter) {
        clearMenu(pmTFStatusFilter);
        addItem(pmTFStatusFilter, Lang(kLangAllStatuses), 0, -1, true, &TFormMain::pmTFStatusFilterItemClick);
    }
    fillCombo(cbeTFStatus, folderStatuses, usrImageList);
    if (pmTFStatusFilter) {
        for (int i = 0; i < folderStatuses.size(); ++i)
            addItem(pmTFStatusFilter, folderStatuses[i].name, i + 1, folderStatuses[i].iconC, true,
                    &TFormMain::pmTFStatusFilterItemClick);
        restoreMenu(pmTFStatusFilter, nullptr, filterLine(TypeFilterLines, TypeFilterFile::statusFilterLine(g)),
                    comboIds(cbeTFStatus), Lang(kLangStatusFilterPrefix), Lang(kLangAllStatuses));
        ShowStatusFilterState();
    }

    // 3, 4: object types and the five menus of their entries.
    QMenu *changeType = MenuChangeObjectType ? MenuChangeObjectType->menu() : nullptr;
    for (QMenu *m : {static_cast<QMenu *>(MenuTskTypeChangeWSO), changeType, PopupMenuTypeFilter,
                     dxBarPopupMenuAddObject, dxBarPopupMenuSubAddObject})
        clearMenu(m);
    if (PopupMenuTypeFilter)
        addItem(PopupMenuTypeFilter, Lang(kLangAllTypes), 0, -1, true, &TFormMain::PopupMenuTypeFilterItemClick);
    const QList<TTypeEntry> types = CatalogStore::liveEntries(db, g, CatalogKey::tgObjectTypes);
    fillCombo(cbeTskType, types, usrImageList);
    if (dxBarPopupMenuAddObject && ToolButtonTskAddTaskTask)
        dxBarPopupMenuAddObject->setTitle(ToolButtonTskAddTaskTask->text());
    for (int i = 0; i < types.size(); ++i) {
        const TTypeEntry &e = types[i];
        // The filter menu numbers its entries from 1 because 0 is the all entry; the command menus
        // carry the position in cbeTskType. The third type thus has tag 3 in the filter and 2 in
        // the others.
        const int k = i + 1;
        if (PopupMenuTypeFilter)
            addItem(PopupMenuTypeFilter, e.name, k, e.iconC, true, &TFormMain::PopupMenuTypeFilterItemClick);
        if (MenuTskTypeChangeWSO)
            addItem(MenuTskTypeChangeWSO, e.name, k - 1, e.iconC, false, &TFormMain::MenuTskTypeChangeWSOItemClick);
        if (changeType)
            addItem(changeType, e.name, k - 1, e.iconC, false, &TFormMain::MenuChangeObjectTypeItemClick);
        if (dxBarPopupMenuAddObject)
            addItem(dxBarPopupMenuAddObject, e.name, k - 1, e.iconC, false,
                    &TFormMain::dxBarPopupMenuAddObjectItemClick);
        if (dxBarPopupMenuSubAddObject)
            addItem(dxBarPopupMenuSubAddObject, e.name, k - 1, e.iconC, false,
                    &TFormMain::dxBarPopupMenuSubAddObjectItemClick);
    }
    if (PopupMenuTypeFilter)
        restoreMenu(PopupMenuTypeFilter, ToolButtonTskTypeFilter,
                    filterLine(TypeFilterLines, TypeFilterFile::typeFilterLine(g, 0)), comboIds(cbeTskType),
                    Lang(kLangTypeFilterPrefix), Lang(kLangAllTypes));

    // 5: the link-tab type filters of the five groups.
    for (int objgr = 0; objgr < 5; ++objgr)
        LoadLinkTypeFilterMenus(tbTypeFilters[size_t(objgr)], tbTypeFilters[size_t(objgr + 5)], objgr,
                                PopupMenuTypeFilters[size_t(objgr + 5)], PopupMenuTypeFilters[size_t(objgr)]);

    // 6: priorities.
    const QList<TTypeEntry> priorities = CatalogStore::liveEntries(db, g, CatalogKey::tgPriorities);
    fillCombo(cbeTskPriority, priorities, usrImageList);
    PriorityIDs = CatalogTables::priorityTable(priorities);

    // 7: statuses and the two set-status menus.
    clearMenu(MenuTskStatusChangeWSO);
    clearMenu(MenuTskStatusChange);
    const QList<TTypeEntry> statuses = CatalogStore::liveEntries(db, g, CatalogKey::tgStatuses);
    fillCombo(cbeTskStatus, statuses, usrImageList);
    for (int i = 0; i < statuses.size(); ++i) {
        if (MenuTskStatusChange) {
            QAction *a = addItem(MenuTskStatusChange, statuses[i].name, i, statuses[i].iconC, false,
                                 &TFormMain::MenuTskStatusChangeItemClick);
            // The first four statuses take their shortcuts from hot key slots 16 to 19, so the
            // second status uses slot 17. The actions are new after each refill, so the shortcuts
            // have to be set again. The items of MenuTskStatusChangeWSO get none.
            const int slot = 16 + i;
            if (i < 4 && slot < int(HotKeyEnabled.size()) && HotKeyEnabled[size_t(slot)] == 1)
                a->setShortcut(HotKeys::toSequence(HotKeyValue[size_t(slot)]));
        }
        if (MenuTskStatusChangeWSO)
            addItem(MenuTskStatusChangeWSO, statuses[i].name, i, statuses[i].iconC, false,
                    &TFormMain::MenuTskStatusChangeWSOItemClick);
    }

    // 8-10: results, next actions, address and channel attribute types.
    fillCombo(cbeTskResult, CatalogStore::liveEntries(db, g, CatalogKey::tgResults), usrImageList);
    fillCombo(cbeTskNextaction, CatalogStore::liveEntries(db, g, CatalogKey::tgNextActions), usrImageList);
    fillCombo(cbeTskAttributes1, CatalogStore::liveEntries(db, g, CatalogKey::tgAttrAddress), usrImageList);
    fillCombo(cbeTskAttributes2, CatalogStore::liveEntries(db, g, CatalogKey::tgAttrChannels), usrImageList);
    // The refilled combos no longer hold the entries of the type they were filled for.
    AttrTypeComboTypeID[2] = QStringLiteral("-");
    AttrTypeComboTypeID[3] = QStringLiteral("-");
}

// Fills one of the four attribute combos for the type of the current object. The slot remembers
// the type of the last fill, so a repeated call costs no query; LoadModuleTypeLists writes "-"
// into slots 2 and 3 to force the next fill.
void TFormMain::LoadAttrTypeCombo(int attrGroup)
{
    QComboBox *combos[4] = {cbeTskAttributes, cbeTskAttributes0, cbeTskAttributes1, cbeTskAttributes2};
    if (attrGroup < 0 || attrGroup > 3)
        return;
    QString &slot = AttrTypeComboTypeID[size_t(attrGroup)];
    // An empty and a null QString compare equal, so isNull tells a slot that was not filled yet
    // from one filled for no type. For the same reason a null type id is stored below as a
    // non-null empty string.
    if (slot == CurrentTskTypeID && !slot.isNull())
        return;
    slot = CurrentTskTypeID.isNull() ? QStringLiteral("") : CurrentTskTypeID;
    QComboBox *combo = combos[attrGroup];
    if (!combo)
        return;
    if (CurrentTskTypeID.isEmpty() || !Session) {
        fillCombo(combo, {}, usrImageList);
        return;
    }
    const int g = CurrentObjectGR;
    // The type group is computed, so the four attribute groups have to keep consecutive numbers
    // from tgAttrExtra: attrGroup 2 reads tgAttrExtra + 2.
    fillCombo(combo, CatalogStore::entriesForType(*Session, g, CatalogKey::tgAttrExtra + attrGroup, CurrentTskTypeID),
              usrImageList);
}

void TFormMain::LoadTskAttributesTypes() { LoadAttrTypeCombo(0); }
void TFormMain::LoadTskAttributes0Types() { LoadAttrTypeCombo(1); }
void TFormMain::LoadTskAttributes1Types() { LoadAttrTypeCombo(2); }
void TFormMain::LoadTskAttributes2Types() { LoadAttrTypeCombo(3); }

// Both lists are cleared before the checks, so a call without a session or with a group outside 0
// to 4 leaves them empty instead of holding the last type's actions. The combo is left untouched
// in that case.
void TFormMain::LoadTskNextactionTypes(bool all)
{
    TypeNextActionIDs.clear();
    TypeNextActionNames.clear();
    if (!Session || CurrentObjectGR < 0 || CurrentObjectGR > 4)
        return;
    const QList<TTypeEntry> actions = CatalogStore::nextActions(*Session, CurrentObjectGR, all, CurrentTskTypeID);
    CatalogTables::boundNextActions(actions, TypeNextActionIDs, TypeNextActionNames);
    fillCombo(cbeTskNextaction, actions, usrImageList);
}

// Rebuilds the link and the history menu of one group and restores their ticks. Mind the order of
// the parameters: the buttons come link first, the menus history first.
void TFormMain::LoadLinkTypeFilterMenus(QAction *linkButton, QAction *historyButton, int objgr, QMenu *historyMenu,
                                        QMenu *linkMenu)
{
    if (!Session || objgr < 0 || objgr > 4 || !historyMenu || !linkMenu)
        return;
    // The menu has already flipped the tick; without an object shown a click changes nothing.
    auto menuClick = [this](QAction *item) {
        if (CurrentTskID.isEmpty()) {
            item->setChecked(!item->isChecked());
            return;
        }
        LinkTypeFilterItemClick(item);
    };
    for (QMenu *m : {historyMenu, linkMenu}) {
        clearMenu(m);
        QAction *all = m->addAction(Lang(kLangAllTypes));
        all->setData(0);
        all->setCheckable(true);
        connect(all, &QAction::triggered, this, [menuClick, all] { menuClick(all); });
    }
    // One id list serves both menus: ids[i] belongs to the item with tag i + 1 in either.
    // LinkTypeFilterItemClick and LinkTypeFilterCondition pair ids and items by position, so list
    // and menus have to be rebuilt together.
    QStringList &ids = TypeFilterIDLists[size_t(objgr)];
    ids.clear();
    const QList<TTypeEntry> types = CatalogStore::liveEntries(*Session, objgr, CatalogKey::tgObjectTypes);
    for (int i = 0; i < types.size(); ++i) {
        ids << types[i].id;
        for (QMenu *m : {linkMenu, historyMenu}) {
            QAction *a = m->addAction(usrImageList->icon(types[i].iconC), types[i].name);
            a->setData(i + 1);
            a->setCheckable(true);
            connect(a, &QAction::triggered, this, [menuClick, a] { menuClick(a); });
        }
    }
    const int g = CurrentObjectGR;
    restoreMenu(linkMenu, linkButton, filterLine(TypeFilterLines, g * 11 + objgr + 1), ids, Lang(kLangTypeFilterPrefix),
                Lang(kLangAllTypes));
    restoreMenu(historyMenu, historyButton, filterLine(TypeFilterLines, g * 11 + objgr + 6), ids,
                Lang(kLangTypeFilterPrefix), Lang(kLangAllTypes));
}

// Derives the button's state and hint from the ticks in the menu. restoreMenu and clickFilter get
// a null button for this filter, so this has to be called after either.
void TFormMain::ShowStatusFilterState()
{
    if (!pmTFStatusFilter || !ToolButtonTFStatusFilter)
        return;
    const QList<QAction *> items = entryItems(pmTFStatusFilter);
    QStringList names;
    for (QAction *a : items)
        if (a->isChecked())
            names << a->text();
    ToolButtonTFStatusFilter->setCheckable(true);
    ToolButtonTFStatusFilter->setChecked(!names.isEmpty());
    ToolButtonTFStatusFilter->setToolTip(Lang(kLangStatusFilterPrefix) + QLatin1Char(' ') +
                                         (names.isEmpty() ? Lang(kLangAllStatuses) : names.join(QStringLiteral(", "))));
}

void TFormMain::pmTFStatusFilterItemClick(QAction *item)
{
    if (!item || !pmTFStatusFilter)
        return;
    const int g = CurrentObjectGR;
    const QString line = clickFilter(pmTFStatusFilter, nullptr, item, comboIds(cbeTFStatus),
                                     Lang(kLangStatusFilterPrefix), Lang(kLangAllStatuses));
    const int n = TypeFilterFile::statusFilterLine(g);
    // The line is stored and saved before the tree is reloaded; then the node is selected again
    // and its properties are read. If the group or the line number is too high nothing is saved.
    if (g >= 0 && g <= 4 && n < TypeFilterLines.size()) {
        TypeFilterLines[n] = line;
        SaveTFSFile();
    }
    ShowStatusFilterState();
    LoadTFTree();
    SelectCurrentTFNode();
    LoadTFProperties();
}

void TFormMain::PopupMenuTypeFilterItemClick(QAction *item)
{
    if (!PopupMenuTypeFilter)
        return;
    // Just the prefix for now; clickFilter sets the full hint. With a null item the bare prefix
    // stays and the filter is not touched.
    if (ToolButtonTskTypeFilter)
        ToolButtonTskTypeFilter->setToolTip(Lang(kLangTypeFilterPrefix) + QLatin1Char(' '));
    if (!item)
        return;
    const int g = CurrentObjectGR;
    const QString line = clickFilter(PopupMenuTypeFilter, ToolButtonTskTypeFilter, item, comboIds(cbeTskType),
                                     Lang(kLangTypeFilterPrefix), Lang(kLangAllTypes));
    const int n = TypeFilterFile::typeFilterLine(g, 0);
    if (g >= 0 && g <= 4 && n < TypeFilterLines.size()) {
        TypeFilterLines[n] = line;
        SaveTFSFile();
    }
    LoadTskList();
    SelectCurrentTskItem(false);
}

// Clicking the button acts as a click on the all entry, so it removes the filter and reloads the
// list; single types are chosen in the drop-down.
void TFormMain::ToolButtonTskTypeFilterClick()
{
    if (!PopupMenuTypeFilter || PopupMenuTypeFilter->actions().isEmpty())
        return;
    PopupMenuTypeFilterItemClick(PopupMenuTypeFilter->actions().first());
}

void TFormMain::LinkTypeFilterItemClick(QAction *item)
{
    if (CurrentTskID.isEmpty() || !item)
        return;
    // The menu is found by looking for the action itself, since tags repeat from menu to menu.
    // With s = 7 the slot is 8, the id list is 2 and the history of group 2 is reloaded.
    int s = -1;
    for (int i = 0; i < 10; ++i)
        if (PopupMenuTypeFilters[size_t(i)] && PopupMenuTypeFilters[size_t(i)]->actions().contains(item))
            s = i;
    if (s < 0)
        return;
    QMenu *menu = PopupMenuTypeFilters[size_t(s)];
    QAction *button = tbTypeFilters[size_t(s)];
    const int slot = s + 1;
    TypeFilterSlot = slot;
    TypeFilterButton = button;
    TypeFilterIDListIndex = s % 5;
    const QString line = clickFilter(menu, button, item, TypeFilterIDLists[size_t(s % 5)], Lang(kLangTypeFilterPrefix),
                                     Lang(kLangAllTypes));
    const int n = TypeFilterFile::typeFilterLine(CurrentObjectGR, slot);
    if (CurrentObjectGR >= 0 && CurrentObjectGR <= 4 && n < TypeFilterLines.size()) {
        TypeFilterLines[n] = line;
        SaveTFSFile();
    }
    // Indexed by s, so the order must match the menus: the link loaders of groups 0 to 4 first,
    // then the history loaders in the same group order.
    void (TFormMain::*loaders[10])() = {&TFormMain::LoadTskTasks,        &TFormMain::LoadTskContacts,
                                        &TFormMain::LoadTskResources,    &TFormMain::LoadTskPerformers,
                                        &TFormMain::LoadTskMail,         &TFormMain::LoadTskTasksHistory,
                                        &TFormMain::LoadTskContactsHistory, &TFormMain::LoadTskResourcesHistory,
                                        &TFormMain::LoadTskPerformersHistory, &TFormMain::LoadTskMailsHistory};
    (this->*loaders[s])();
}

void TFormMain::dxBarPopupMenuAddObjectItemClick(QAction *item)
{
    // The adding commands test the right on the object or, at the folder root, on the folder.
    if (!item || !cbeTskType)
        return;
    // The tag is a position in cbeTskType, which LoadModuleTypeLists fills from the same list as
    // this menu. The range check catches a combo that has fewer entries now.
    const int index = item->data().toInt();
    if (index < 0 || index >= cbeTskType->count())
        return;
    const QString typeId = cbeTskType->itemData(index).toString();
    const QString name = cbeTskType->itemText(index);
    if (AddInLevelEnabled)
        AddTskInLevel(0, typeId, name);
    else
        AddTskInFolder(typeId, name);
}

void TFormMain::dxBarPopupMenuSubAddObjectItemClick(QAction *item)
{
    if (!item || !cbeTskType)
        return;
    const int index = item->data().toInt();
    if (index < 0 || index >= cbeTskType->count())
        return;
    AddTskInSublevel(cbeTskType->itemData(index).toString(), cbeTskType->itemText(index));
}

// Answers the condition on column for one link or history list, slots 1 to 10; slot 8 reads menu 7
// and id list 2. An empty answer means no restriction, as with a disabled button or a ticked all
// entry.
QString TFormMain::LinkTypeFilterCondition(int slot, const QString &column)
{
    if (slot < 1 || slot > 10)
        return QString();
    QMenu *menu = PopupMenuTypeFilters[size_t(slot - 1)];
    QAction *button = tbTypeFilters[size_t(slot - 1)];
    if (!menu || !button || !button->isEnabled() || menu->actions().isEmpty() || menu->actions().first()->isChecked())
        return QString();
    QList<bool> chosen;
    for (QAction *a : entryItems(menu))
        chosen << a->isChecked();
    return CatalogTables::typeCondition(TypeFilterIDLists[size_t((slot - 1) % 5)], chosen, column);
}
