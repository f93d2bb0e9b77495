// The card-tab layout of one object type: the setup dialog of the catalogs page that writes it, and its
// application to the card's tabs when an object of another type is shown.
#include "Mainunit.h"

#include "CatalogKey.h"
#include "ItemData.h"
#include "MsgDlg.h"
#include "PageControl.h"
#include "ProgramDir.h"
#include "SettingsDialogLines.h"
#include "TabSetupForm.h"
#include "TypeTabLayout.h"
#include "Win1251.h"

#include <QFileInfo>
#include <QTreeWidget>

namespace {
constexpr int kLangLayoutNotSaved = 1601; // %1 = the file
constexpr int kLangLayoutCaption = 1602;
} // namespace

// A layout kept in memory after a failed write comes before the file, which still has the older
// layout or does not exist. False means that the type has no readable file, and callers then use
// the group's layout.
bool TFormMain::ReadTypeTabLayout(int objgr, const QString &typeId, QStringList &lines)
{
    const QString relative = TypeTabLayout::relativePath(objgr, typeId);
    const auto kept = UnsavedTypeTabLayouts.constFind(relative);
    if (kept != UnsavedTypeTabLayouts.constEnd()) {
        lines = *kept;
        return true;
    }
    const QString path = ProgramDir::file(relative);
    lines.clear();
    return QFileInfo(path).isFile() && Win1251::readLines(path, lines);
}

void TFormMain::SetupTypeTabLayout()
{
    // Reserved to the administrator, whatever the state of the menu item.
    if (CurrentUID != 0) {
        MsgDlg::show(Lang(SettingsDialogLines::kNoRightText), Lang(SettingsDialogLines::kNoRightCaption), MsgDlg::Ok,
                     MsgDlg::Warning);
        return;
    }
    const int g = CurrentObjectGR;
    // g indexes the per-group caption, flag and permission arrays below, so it has to be checked
    // first.
    if (g < 0 || g >= kAdminGroups || SelectedTypeGroup != CatalogKey::tgObjectTypes || !ListViewTypes)
        return;
    QTreeWidgetItem *row = ListViewTypes->currentItem();
    if (!row || !row->isSelected()) {
        const QList<QTreeWidgetItem *> rows = ListViewTypes->selectedItems();
        row = rows.isEmpty() ? nullptr : rows.first();
    }
    const QString typeId = ItemData::data(row);
    if (typeId.isEmpty())
        return;
    QStringList lines;
    TypeTabLayout::TStart start =
        ReadTypeTabLayout(g, typeId, lines) ? TypeTabLayout::fromTypeFile(g, lines, CardTabCaptions[size_t(g)])
                                            : TypeTabLayout::fromGroup(g, CardTabCaptions[size_t(g)],
                                                                       CardTabFlags[size_t(g)]);
    // A tab this program never shows for the group is not offered either; it is written as hidden.
    start.rows.removeIf([&](const TypeTabLayout::TRow &r) { return !CardTabAllowed[size_t(g)][size_t(r.tab)]; });
    // The default tab may have been among the rows just removed. The first ticked row left then
    // takes its place: with tab 4 removed and rows 1 unticked, 2 and 5 ticked, it becomes 2. With
    // no ticked row it stays -1.
    if (start.defaultTab >= 0 && !CardTabAllowed[size_t(g)][size_t(start.defaultTab)]) {
        start.defaultTab = -1;
        for (const TypeTabLayout::TRow &r : start.rows)
            if (start.defaultTab < 0 && r.ticked)
                start.defaultTab = r.tab;
    }
    if (!FormSetupTypeProperties)
        FormSetupTypeProperties = new TFormSetupTypeProperties(this);
    TFormSetupTypeProperties *d = FormSetupTypeProperties;
    d->setupType(start);
    if (MsgDlg::execDialog(d) != QDialog::Accepted)
        return;
    const QStringList out = TypeTabLayout::compose(g, d->rows(), d->defaultCaption(), CardTabCaptions[size_t(g)]);
    const QString relative = TypeTabLayout::relativePath(g, typeId);
    const QString path = ProgramDir::file(relative);
    // Once the file is written the copy in memory has to go, or ReadTypeTabLayout would go on
    // preferring it to the file.
    if (Win1251::writeLines(path, out)) {
        UnsavedTypeTabLayouts.remove(relative);
        return;
    }
    // The layout stays in force for this run; the user learns that the file lacks it.
    UnsavedTypeTabLayouts.insert(relative, out);
    WriteTrace(QStringLiteral("Tab layout not saved: ") + path);
    MsgDlg::show(Lang(kLangLayoutNotSaved).replace(QLatin1String("%1"), path), Lang(kLangLayoutCaption), MsgDlg::Ok,
                 MsgDlg::Error);
}

void TFormMain::ApplyTypeTabLayout()
{
    if (CurrentTskID.isEmpty())
        return;
    ApplyTypeTabLayout(CurrentObjectGR, CurrentTskTypeID);
}

// Puts the type's own layout on the card, or the group's when the type has none. CardTabsTypeID
// holds the type applied last, so showing another object of the same type returns at once and
// leaves the active page alone.
void TFormMain::ApplyTypeTabLayout(int objgr, const QString &typeId)
{
    const int g = objgr;
    if (!FormCreated || !PageControl1 || g < 0 || g >= kAdminGroups || typeId.isEmpty() || typeId == CardTabsTypeID)
        return;
    CardTabsTypeID = typeId;
    const int before = PageControl1->activePage();
    const QStringList &captions = CardTabCaptions[size_t(g)];
    QStringList lines;
    if (ReadTypeTabLayout(g, typeId, lines)) {
        CardTabsDefault = false;
        const TypeTabLayout::TLayout l = TypeTabLayout::parse(lines, CardTabAllowed[size_t(g)], captions);
        for (int n = 0; n < kCardTabs; ++n) {
            PageControl1->setPageText(n, l.captions[size_t(n)]);
            PageControl1->setPageVisible(n, l.shown[size_t(n)]);
        }
        // A negative active tab leaves the page choice as it is.
        if (l.active >= 0)
            PageControl1->setActivePage(l.active);
    } else if (!CardTabsDefault) {
        // Reached when the tabs still carry some type's own layout. If the group's layout is
        // already in place, moving between two types without a file changes neither tabs nor page.
        for (int n = 0; n < kCardTabs; ++n) {
            if (n < captions.size())
                PageControl1->setPageText(n, captions[n]);
            PageControl1->setPageVisible(n, CardTabFlags[size_t(g)][size_t(n)] && CardTabAllowed[size_t(g)][size_t(n)]);
        }
        // Goes back to the group's last page if it is visible, otherwise to the first visible one:
        // last page 3 hidden and pages 1 and 2 visible gives 1.
        const int last = LastCardPage[size_t(g)];
        if (PageControl1->isPageVisible(last)) {
            PageControl1->setActivePage(last);
        } else {
            for (int n = 0; n < kCardTabs; ++n)
                if (PageControl1->isPageVisible(n)) {
                    PageControl1->setActivePage(n);
                    break;
                }
        }
        CardTabsDefault = true;
    }
    // The change handler is called here once captions and visibility are settled, and is skipped
    // when the same page stays active.
    if (PageControl1->activePage() != before)
        PageControl1Change();
}
