// Which sections, folder tabs, card tabs and list columns the main window shows, from the administrator record,
// and which bar categories and tool bars each kind of module shows.
#include "Mainunit.h"
#include "TskListView.h"

#include "BarManager.h"
#include "ListColumns.h"
#include "SettingsRules.h"

#include <QStyle>
#include <QStyleOptionHeader>
#include <algorithm>

#include <QFrame>
#include <QStackedWidget>
#include "PageControl.h"

namespace {
bool isObjectGroup(int g) { return g >= 0 && g < kAdminGroups; }
constexpr int kAttrColumn = 22;
constexpr int kIndicatorColumn = 37;
constexpr int kFirstDateColumn = 6; // plan begin, plan end, fact begin, fact end

// The width the column's caption needs in the list's font, as the header measures a section.
int captionWidth(const QTreeView *list, int column)
{
    const QHeaderView *h = list->header();
    QStyleOptionHeader opt;
    opt.initFrom(h);
    opt.section = column;
    opt.text = ListColumns::title(list, column);
    opt.icon = ListColumns::icon(list, column);
    opt.fontMetrics = h->fontMetrics();
    return h->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), h).width();
}

// Sets a width of the record: one the program gave (a new installation's, or the administrator dialog's) is
// widened to the column's caption; one the user dragged stays as it is.
void setRecordWidth(QTreeView *list, int column, int w)
{
    const bool given = w == SettingsRules::startColumnWidth(column) || w == SettingsRules::fixedColumnWidth(column);
    int need = w > 0 && given ? std::max(w, captionWidth(list, column)) : w;
    // The date columns show the longest date of the locale whole.
    if (w > 0 && given && column >= kFirstDateColumn && column < kFirstDateColumn + 4)
        if (const auto *tasks = qobject_cast<const TTskListView *>(list))
            need = std::max(need, tasks->dateColumnWidth());
    ListColumns::setWidth(list, column, need);
}
} // namespace

void TFormMain::ApplySectionSwitches()
{
    PanelSelectTask->setVisible(SectionSwitches[0]);
    PanelSelectContatcts->setVisible(SectionSwitches[1]);
    PanelSelectInformation->setVisible(SectionSwitches[2]);
    PanelSelectCompany->setVisible(false);
    PanelSelectMail->setVisible(false);
    PanelSelectAlarms->setVisible(SectionSwitches[6]);
    PanelSelectProperties->setVisible(SectionSwitches[7]);
}

void TFormMain::SaveColumnWidths()
{
    // The list holds the widths of the object module shown last.
    if (!ObjectModuleShown())
        return;
    for (int c = 0; c < kListColumns; ++c)
        ColumnWidths[CurrentObjectGR][c] = ListColumns::width(ListViewTasks, c);
}

void TFormMain::RestoreColumnWidths()
{
    if (!isObjectGroup(CurrentObjectGR))
        return;
    for (int c = 0; c < kListColumns; ++c)
        setRecordWidth(ListViewTasks, c, ColumnWidths[CurrentObjectGR][c]);
    if (ListAttrColumnEnabled == 0)
        ListColumns::setWidth(ListViewTasks, kAttrColumn, 0);
}

void TFormMain::ApplyGroupLayout()
{
    const int g = CurrentObjectGR;
    if (!FormCreated || !isObjectGroup(g))
        return;
    for (int i = 0; i < kFolderTabs; ++i)
        PageControl2->setPageVisible(i, FolderTabFlags[g][i]);
    const QStringList &captions = CardTabCaptions[g];
    for (int j = 0; j < kCardTabs; ++j) {
        // Only the tabs the group has at all, whatever the record says.
        PageControl1->setPageVisible(j, CardTabFlags[g][j] && CardTabAllowed[g][j]);
        // A short caption file keeps the captions it does not hold.
        if (j < captions.size())
            PageControl1->setPageText(j, captions[j]);
    }
    for (int c = 0; c < kListColumns; ++c)
        setRecordWidth(ListViewTasks, c, ColumnWidths[g][c]);
    if (ListAttrColumnEnabled == 0)
        ListColumns::setWidth(ListViewTasks, kAttrColumn, 0);
    // The indicator column: 103 pixels for tasks, none for the others; never resized by the user.
    ListColumns::setFixed(ListViewTasks, kIndicatorColumn, g == ogTasks ? 103 : 0);
    CardTabsTypeID.clear();
    CardTabsDefault = true;
}

void TFormMain::ApplyModuleBars(int kind)
{
    TBarManager *bm = dxBarManagerMain;
    auto show = [bm](std::initializer_list<int> cats) {
        for (int c : cats)
            bm->showCategory(c);
    };
    auto hide = [bm](std::initializer_list<int> cats) {
        for (int c : cats)
            bm->hideCategory(c);
    };
    auto bars = [bm](std::initializer_list<int> ids, bool visible) {
        for (int b : ids)
            bm->setBarVisible(b, visible);
    };
    switch (kind) {
    case 0:
        show({2, 3, 8});
        hide({4, 5, 6, 7});
        bars({2, 3}, true);
        bars({4, 5}, false);
        ApplyAppType(true);
        break;
    case 1:
        show({6, 7});
        hide({2, 3, 8, 4, 5});
        bars({2, 3, 4}, false);
        bars({5}, true);
        break;
    case 2:
        show({4, 5});
        hide({2, 3, 8, 6, 7});
        bars({2, 3}, false);
        bars({4}, true);
        bars({5}, false);
        break;
    default:
        break;
    }
}
