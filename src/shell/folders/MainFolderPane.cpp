// The folder pane of the object modules: folder commands, quick search, the folder tree and its pages.
#include "Mainunit.h"

#include "BarItems.h"
#include "BuildHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Category under which the bar manager files the folder commands, the search box and the filter
// combo. The two rights buttons on the last page stay outside it: they pass no manager and -1.
constexpr int catObjectFolders = 2;

// Installs the layout on w, which then owns it. The widget must not have a layout yet, because Qt
// refuses a second one.
QVBoxLayout *column(QWidget *w)
{
    auto *lay = new QVBoxLayout(w);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->setSpacing(2);
    return lay;
}

// A column of a page that scrolls when the pane is lower than its editors, so the tree above keeps the space.
QVBoxLayout *scrolledColumn(QWidget *page)
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *area = new QScrollArea(page);
    // Both object names derive from the page's, so the page needs its name before this call: a
    // page named TabSheetTFProperties gives TabSheetTFPropertiesScroll and
    // TabSheetTFPropertiesContent.
    area->setObjectName(page->objectName() + QStringLiteral("Scroll"));
    area->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, so no horizontal bar is needed; in height it
    // shrinks no further than its minimum, and from there on the vertical bar takes over.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(area);
    content->setObjectName(page->objectName() + QStringLiteral("Content"));
    area->setWidget(content);
    outer->addWidget(area);
    return column(content);
}
// The tree above the property pages: the pages keep the least height that shows their editors whole, or the one
// the user dragged them to, but never more than half of the pane, so the tree keeps the space in a low window.
class FolderSplitter : public QSplitter {
public:
    explicit FolderSplitter(QWidget *parent) : QSplitter(Qt::Vertical, parent)
    {
        // The signal comes from moving the handle, not from setSizes, so the heights set in
        // resizeEvent do not overwrite what the user chose. Without a second pane the value falls
        // back to -1.
        connect(this, &QSplitter::splitterMoved, this, [this] { m_dragged = sizes().value(1, -1); });
    }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        // The base class lays out the panes first, so that sizes() below already adds up to the
        // new height.
        QSplitter::resizeEvent(e);
        const QList<int> s = sizes();
        // A folded property pane stays folded.
        if (s.size() != 2 || s[0] + s[1] <= 0 || s[1] == 0)
            return;
        const int total = s[0] + s[1];
        const int wanted = m_dragged >= 0 ? m_dragged : needed();
        // With 250 wanted, a total of 600 gives 250 to the pages and 350 to the tree, while a
        // total of 400 gives 200 to each. The cap does not touch m_dragged: a pane dragged to 350
        // gets 300 of 600, and 350 again once the total reaches 700.
        const int pages = std::min(wanted, total / 2);
        setSizes({total - pages, pages});
    }

private:
    int needed() const
    {
        // Only a page built by scrolledColumn holds a QScrollArea; the text editors and lists of
        // the other pages are not of that class. For those pages the size hint of the whole tab
        // widget is used.
        auto *pages = qobject_cast<QTabWidget *>(widget(1));
        auto *area = pages && pages->currentWidget() ? pages->currentWidget()->findChild<QScrollArea *>() : nullptr;
        if (!area || !area->widget())
            return widget(1)->sizeHint().height();
        // What the pages take around the scrolled editors, once they are laid out.
        const int around = area->viewport()->height() > 0 ? pages->height() - area->viewport()->height()
                                                          : pages->tabBar()->sizeHint().height() + 8;
        // Pages 300 high with a viewport of 260 take 40 around the editors; with a content minimum
        // of 210 the pane needs 250.
        return around + area->widget()->minimumSizeHint().height();
    }
    // Height in pixels the user gave the pages by dragging; -1 until the handle is first moved,
    // and then needed() decides.
    int m_dragged = -1;
};

} // namespace

// Creates the three tool bars, the tree and the property pages, and stores them in the form's
// members. It connects no signals: initFolderCommands does that and skips members that are still
// null, so this method has to run before it.
void TFormMain::buildFolderPane()
{
    TBarManager *bm = dxBarManagerMain;
    using Build::action;
    auto *pane = PanelTaskFolders;
    // The cast is unchecked: the panel must already carry a QVBoxLayout, to which the bars and
    // then the splitter are added.
    auto *lay = static_cast<QVBoxLayout *>(pane->layout());

    // Bar 2: the folder commands, and under it the quick search and the folder filters.
    auto *bars = new QWidget(pane);
    bars->setObjectName(QStringLiteral("PanelTFBars"));
    auto *barsLay = new QVBoxLayout(bars);
    barsLay->setContentsMargins(0, 0, 0, 0);
    barsLay->setSpacing(0);
    ToolBarTF = Build::toolBar(bars, "ToolBarTF");
    ToolButtonTFAddFolder = action(this, "ToolButtonTFAddFolder", bm, catObjectFolders, "folder-new");
    ToolButtonTFAddSubfolder = action(this, "ToolButtonTFAddSubfolder", bm, catObjectFolders, "list-add");
    ToolButtonTFDelFolder = action(this, "ToolButtonTFDelFolder", bm, catObjectFolders, "edit-delete");
    ToolButtonTFUpFolder = action(this, "ToolButtonTFUpFolder", bm, catObjectFolders, "go-up");
    ToolButtonTFDnFolder = action(this, "ToolButtonTFDnFolder", bm, catObjectFolders, "go-down");
    ToolButtonTFViewSubfoldersFilter = Build::checkAction(this, "ToolButtonTFViewSubfoldersFilter", bm, catObjectFolders, "view-list");
    ToolButtonTFApplyFilter = Build::checkAction(this, "ToolButtonTFApplyFilter", bm, catObjectFolders, "view-sort-ascending");
    ToolButtonMakeFolderQuery = action(this, "ToolButtonMakeFolderQuery", bm, catObjectFolders, "edit-find-replace");
    // Created before dropDown() below attaches it to its button. FolderStatusFilterCondition later
    // reads the checked items of this menu.
    pmTFStatusFilter = Build::menu(this, "pmTFStatusFilter");
    ToolButtonTFStatusFilter = action(this, "ToolButtonTFStatusFilter", bm, catObjectFolders, "view-more");
    for (QAction *a : {ToolButtonTFAddFolder, ToolButtonTFAddSubfolder, ToolButtonTFDelFolder, ToolButtonTFUpFolder,
                       ToolButtonTFDnFolder})
        ToolBarTF->addAction(a);
    ToolBarTF->addSeparator();
    for (QAction *a : {ToolButtonTFViewSubfoldersFilter, ToolButtonTFApplyFilter, ToolButtonMakeFolderQuery,
                       ToolButtonTFStatusFilter})
        ToolBarTF->addAction(a);
    // Comes after addAction, since a tool bar has a button for an action only once the action is
    // added. With InstantPopup a press opens the menu and does not trigger the button's own
    // action.
    Build::dropDown(ToolBarTF, ToolButtonTFStatusFilter, pmTFStatusFilter, QToolButton::InstantPopup);
    barsLay->addWidget(ToolBarTF);

    ToolBarTFSearch = Build::toolBar(bars, "ToolBarTFSearch");
    // Built as a plain edit here. The helpers folderSearchText and folderSearchEditor ask for the
    // edit first and the combo second, so the search code works with either kind.
    dxBarEditFolderQuickSearch = new TBarControlItem(TBarControlItem::Edit, QStringLiteral("dxBarEditFolderQuickSearch"), this, 90);
    bm->add(catObjectFolders, dxBarEditFolderQuickSearch);
    dxBarButtonSearchSwichAllFolder =
        Build::checkAction(this, "dxBarButtonSearchSwichAllFolder", bm, catObjectFolders, "folder");
    ToolBarTFSearch->addAction(dxBarEditFolderQuickSearch);
    ToolBarTFSearch->addAction(dxBarButtonSearchSwichAllFolder);
    barsLay->addWidget(ToolBarTFSearch);

    auto *filterBar = Build::toolBar(bars, "ToolBarTFFilter");
    dxBarComboFolderObjectsFilter =
        new TBarControlItem(TBarControlItem::Combo, QStringLiteral("dxBarComboFolderObjectsFilter"), this, 90);
    bm->add(catObjectFolders, dxBarComboFolderObjectsFilter);
    dxBarButtonManageFolderFilters = action(this, "dxBarButtonManageFolderFilters", bm, catObjectFolders, "document-properties");
    filterBar->addAction(dxBarComboFolderObjectsFilter);
    filterBar->addAction(dxBarButtonManageFolderFilters);
    barsLay->addWidget(filterBar);
    lay->addWidget(bars);
    // Bar 2 is the container of all three tool bars, not one tool bar.
    bm->Bars[2] = bars;

    // The tree above its property pages.
    SplitterTF = new FolderSplitter(pane);
    SplitterTF->setObjectName(QStringLiteral("SplitterTF"));
    // Sets the default for both panes. The setCollapsible call at the end lifts it for the
    // property pages, so the tree alone cannot be dragged to nothing.
    SplitterTF->setChildrenCollapsible(false);
    // Created with the splitter as parent, the tree becomes pane 0 and the page control below pane
    // 1. FolderSplitter and the stretch factors rely on this order.
    TreeViewTaskFolders = new QTreeWidget(SplitterTF);
    TreeViewTaskFolders->setObjectName(QStringLiteral("TreeViewTaskFolders"));
    TreeViewTaskFolders->setHeaderHidden(true);
    // Clicks do not open the name editor. Tree items are not editable by default either:
    // StartTFRename sets the flag on the node just before it opens the editor.
    TreeViewTaskFolders->setEditTriggers(QAbstractItemView::EditKeyPressed);

    PageControl2 = new TPageControl(SplitterTF);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    PageControl2->setDocumentMode(true);
    TabSheetTFProperties = Build::page(PageControl2, "TabSheetTFProperties");
    {
        // Each caption stands in its own panel (the appearance slot of the caption panels), above its editor.
        QVBoxLayout *c = scrolledColumn(TabSheetTFProperties);
        // Returns the panel for the caller to place, and hands the label inside it back through
        // the reference, so each call fills one caption member of the form.
        auto captionPanel = [](QWidget *sheet, const char *panel, const char *label, QLabel *&caption) {
            auto *p = new QWidget(sheet);
            p->setObjectName(QLatin1String(panel));
            auto *l = new QVBoxLayout(p);
            l->setContentsMargins(0, 0, 0, 0);
            caption = Build::caption(p, label);
            l->addWidget(caption);
            return p;
        };
        c->addWidget(captionPanel(TabSheetTFProperties, "Panel1", "LMDPanelFill21", LMDPanelFill21));
        cbeTFType = new QComboBox(TabSheetTFProperties);
        cbeTFType->setObjectName(QStringLiteral("cbeTFType"));
        c->addWidget(cbeTFType);
        c->addWidget(captionPanel(TabSheetTFProperties, "Panel9", "LMDPanelFill22", LMDPanelFill22));
        cbeTFStatus = new QComboBox(TabSheetTFProperties);
        cbeTFStatus->setObjectName(QStringLiteral("cbeTFStatus"));
        c->addWidget(cbeTFStatus);
        c->addWidget(captionPanel(TabSheetTFProperties, "Panel2", "LMDPanelFill23", LMDPanelFill23));
        eTFName = new QLineEdit(TabSheetTFProperties);
        eTFName->setObjectName(QStringLiteral("eTFName"));
        c->addWidget(eTFName);
        c->addWidget(captionPanel(TabSheetTFProperties, "Panel3", "LMDPanelFill24", LMDPanelFill24));
        eTFComment = new QPlainTextEdit(TabSheetTFProperties);
        eTFComment->setObjectName(QStringLiteral("eTFComment"));
        // Room for three lines of text plus 8 pixels: a line spacing of 16 gives 56. This minimum
        // is part of the content height that FolderSplitter::needed() measures.
        eTFComment->setMinimumHeight(3 * eTFComment->fontMetrics().lineSpacing() + 8);
        c->addWidget(eTFComment, 1);
    }
    TabSheet3 = Build::page(PageControl2, "TabSheet3");
    {
        // A plain column is enough, as the filter editor scrolls by itself and takes the whole
        // height through its stretch of 1.
        QVBoxLayout *c = column(TabSheet3);
        auto *p = new QWidget(TabSheet3);
        p->setObjectName(QStringLiteral("Panel4"));
        auto *l = new QVBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        LMDPanelFill25 = Build::caption(p, "LMDPanelFill25");
        l->addWidget(LMDPanelFill25);
        c->addWidget(p);
        eTFFilter = new QPlainTextEdit(TabSheet3);
        eTFFilter->setObjectName(QStringLiteral("eTFFilter"));
        c->addWidget(eTFFilter, 1);
    }
    TabSheetTFPermission = Build::page(PageControl2, "TabSheetTFPermission");
    {
        QVBoxLayout *c = column(TabSheetTFPermission);
        ToolBarFUP = Build::toolBar(TabSheetTFPermission, "ToolBarFUP");
        // The rights buttons live only on their own tool bar, hence no bar manager and no
        // category.
        ToolButtonFUPAdd = action(this, "ToolButtonFUPAdd", nullptr, -1, "list-add");
        ToolButtonFUPDel = action(this, "ToolButtonFUPDel", nullptr, -1, "list-remove");
        ToolBarFUP->addAction(ToolButtonFUPAdd);
        ToolBarFUP->addAction(ToolButtonFUPDel);
        c->addWidget(ToolBarFUP);
        ListViewTFPermission = Build::list(TabSheetTFPermission, "ListViewTFPermission", 1);
        ListViewTFPermission->header()->setStretchLastSection(true);
        c->addWidget(ListViewTFPermission);
    }
    // The property pages keep their height when the window is resized; the hot spot folds them away.
    SplitterTF->setStretchFactor(0, 1);
    // With factor 0 extra height goes to the tree; FolderSplitter::resizeEvent then sets the exact
    // split.
    SplitterTF->setStretchFactor(1, 0);
    // Needs the pages to be in the splitter already, because the pane is addressed by its index.
    SplitterTF->setCollapsible(1, true);
    lay->addWidget(SplitterTF, 1);
}
