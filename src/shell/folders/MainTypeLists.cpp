// The catalog lists of the module shown that the folder pane needs: the folder types and folder statuses of
// the group, and the folder-status filter built from the statuses.
#include "Mainunit.h"

#include "CatalogReads.h"
#include "ImageList.h"
#include "ItemData.h"
#include "TypeFilterFile.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>

namespace {
using Entry = CatalogReads::TypeEntry;

// Rebuilds a combo from catalog entries in list order, so row i holds entries[i]; the status
// filter menu relies on this to find the id of an item.
void fill(QComboBox *combo, const QList<Entry> &entries, TImageList *images)
{
    if (!combo)
        return;
    // Keeps clear(), addItem() and setCurrentIndex() from reaching slots connected to the combo
    // while it is half filled.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const Entry &e : entries) {
        combo->addItem(images ? images->icon(e.iconC) : QIcon(), e.name, e.id);
        combo->setItemData(combo->count() - 1, e.iconC, ItemData::ImageIndexRole);
        combo->setItemData(combo->count() - 1, e.iconO, ItemData::SelectedIndexRole);
    }
    // Qt selects the first item added to an empty combo, so the selection is cleared to show that
    // no value is chosen yet.
    combo->setCurrentIndex(-1);
}
} // namespace

void TFormMain::LoadModuleTypeLists()
{
    const int g = CurrentObjectGR;
    DbSession *db = LiveSession();
    // The lists are read only for groups 0 to 4 with a live session; otherwise the combos and the
    // menu keep what they held.
    if (g < 0 || g > 4 || !db)
        return;
    fill(cbeTFType, CatalogReads::liveTypes(*db, g, CatalogReads::FolderTypes), usrImageList);
    const QList<Entry> statuses = CatalogReads::liveTypes(*db, g, CatalogReads::FolderStatuses);
    fill(cbeTFStatus, statuses, usrImageList);

    if (!pmTFStatusFilter)
        return;
    pmTFStatusFilter->clear();
    const int line = TypeFilterFile::statusFilterLine(g);
    const QString chosen = line < TypeFilterLines.size() ? TypeFilterLines[line] : QString();
    auto add = [this](const QString &text, int tag) {
        QAction *a = pmTFStatusFilter->addAction(text);
        a->setCheckable(true);
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, a] { pmTFStatusFilterItemClick(a); });
        return a;
    };
    QAction *all = add(Lang(956), 0);
    bool any = false;
    for (int i = 0; i < statuses.size(); ++i) {
        // Tag 0 marks the item for all statuses, so status i gets tag i + 1 and sits at menu
        // position i + 1, matching row i of cbeTFStatus.
        QAction *a = add(statuses[i].name, i + 1);
        // The stored line puts a comma before each id: choosing A and B is kept as ",A,B", and an
        // empty line checks no status.
        const bool on = chosen.contains(QLatin1Char(',') + statuses[i].id);
        a->setChecked(on);
        any |= on;
    }
    all->setChecked(!any);
    ShowStatusFilterState();
}

void TFormMain::ShowStatusFilterState()
{
    if (!pmTFStatusFilter || !ToolButtonTFStatusFilter)
        return;
    const QList<QAction *> items = pmTFStatusFilter->actions();
    QStringList names;
    // Position 0 is the item for all statuses, so it is skipped; with no names collected its text
    // becomes the tooltip.
    for (int i = 1; i < items.size(); ++i)
        if (items[i]->isChecked())
            names << items[i]->text();
    ToolButtonTFStatusFilter->setCheckable(true);
    ToolButtonTFStatusFilter->setChecked(!names.isEmpty());
    ToolButtonTFStatusFilter->setToolTip(names.isEmpty() && !items.isEmpty() ? items[0]->text() : names.join(QStringLiteral(", ")));
}

void TFormMain::pmTFStatusFilterItemClick(QAction *item)
{
    if (!item || !pmTFStatusFilter)
        return;
    const QList<QAction *> items = pmTFStatusFilter->actions();
    QStringList ids;
    // Clicking a checkable action toggles it first, so the loop checks this item again even when
    // the click had just cleared it.
    if (item->data().toInt() == 0) {
        for (QAction *a : items)
            a->setChecked(a == item);
    } else {
        items[0]->setChecked(false);
        for (int i = 1; i < items.size(); ++i)
            if (items[i]->isChecked() && cbeTFStatus && i - 1 < cbeTFStatus->count())
                ids << cbeTFStatus->itemData(i - 1).toString();
        // Clearing the last status falls back to the item for all, so the menu is not left without
        // a check mark.
        if (ids.isEmpty())
            items[0]->setChecked(true);
    }
    const int line = TypeFilterFile::statusFilterLine(CurrentObjectGR);
    if (CurrentObjectGR >= 0 && CurrentObjectGR <= 4 && line < TypeFilterLines.size()) {
        // With no ids the text stays empty, which LoadModuleTypeLists reads back as all statuses.
        QString text;
        for (const QString &id : ids)
            text += QLatin1Char(',') + id;
        TypeFilterLines[line] = text;
        SaveTFSFile();
    }
    ShowStatusFilterState();
    LoadTFTree();
    SelectCurrentTFNode();
    LoadTFProperties();
}
