// The catalogs page: its menus and tool bar, the entries of the chosen catalog and their editor, and the
// handlers the page connects.
#include "Mainunit.h"

#include "BuildHelpers.h"
#include "ListColumns.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {
constexpr int catCatalogFolders = 4;
constexpr int catCatalogs = 5;

// Attribute-type rows stand at the indent of their heading.
class TIndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Must stay equal to the IndentRole in CatalogsTree.cpp, where AddTypeListRow stores each
    // row's level; with different numbers the levels would not reach the painting.
    static constexpr int IndentRole = Qt::UserRole + 3;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o(option);
        // Only the name column moves, by 16 pixels a level, so level 2 starts 32 pixels further
        // right. A row without the role's data reads as 0 and stays in place.
        if (index.column() == 0)
            o.rect.setLeft(o.rect.left() + 16 * index.data(IndentRole).toInt());
        QStyledItemDelegate::paint(p, o, index);
    }
};
} // namespace

// Works from the actions outward: the menu is filled first, the tool bar takes its actions, then
// come the entry list, the editor and finally the connections. The main menu, MenuReportSelect and
// NotebookPageProperties with its QVBoxLayout have to exist before the call, because they are used
// without a check.
void TFormMain::buildCatalogsPage()
{
    TBarManager *bm = dxBarManagerMain;
    using Build::action;

    MenuPRPFolders = Build::menu(this, "MenuPRPFolders", bm, catCatalogFolders);
    MenuPRP = Build::menu(this, "MenuPRP", bm, catCatalogs);
    MenuPRPAdd = action(this, "MenuPRPAdd", bm, catCatalogs, "list-add");
    MenuPRPDel = action(this, "MenuPRPDel", bm, catCatalogs, "list-remove");
    MenuPRPUp = action(this, "MenuPRPUp", bm, catCatalogs, "go-up");
    MenuPRPDn = action(this, "MenuPRPDn", bm, catCatalogs, "go-down");
    MenuPRPCut = action(this, "MenuPRPCut", bm, catCatalogs, "edit-cut");
    MenuPRPCopy = action(this, "MenuPRPCopy", bm, catCatalogs, "edit-copy");
    MenuPRPPaste = action(this, "MenuPRPPaste", bm, catCatalogs, "edit-paste");
    MenuTypeProperties = action(this, "MenuTypeProperties", bm, catCatalogs, "document-properties");
    for (QAction *a : {MenuPRPAdd, MenuPRPDel, MenuPRPUp, MenuPRPDn})
        MenuPRP->addAction(a);
    MenuPRP->addSeparator();
    for (QAction *a : {MenuPRPCut, MenuPRPCopy, MenuPRPPaste})
        MenuPRP->addAction(a);
    MenuPRP->addSeparator();
    MenuPRP->addAction(MenuTypeProperties);
    // Both menus go in directly before MenuReportSelect, so the one inserted first,
    // MenuPRPFolders, ends up ahead of MenuPRP.
    BarMainMenu->insertMenu(MenuReportSelect->menuAction(), MenuPRPFolders);
    BarMainMenu->insertMenu(MenuReportSelect->menuAction(), MenuPRP);

    auto *lay = static_cast<QVBoxLayout *>(NotebookPageProperties->layout());
    PanelPropertiesEdit = new QWidget(NotebookPageProperties);
    PanelPropertiesEdit->setObjectName(QStringLiteral("PanelPropertiesEdit"));
    auto *pl = new QVBoxLayout(PanelPropertiesEdit);
    pl->setContentsMargins(0, 0, 0, 0);
    ToolBarPRP = Build::toolBar(PanelPropertiesEdit, "ToolBarPRP");
    // The bar shows the very same action objects as the menu, separators included, so enabling or
    // hiding one in TreeViewPropertiesChange or ListViewTypesSelectItem takes effect in both
    // places. An action added to the menu after this loop would not reach the bar.
    for (QAction *a : MenuPRP->actions())
        ToolBarPRP->addAction(a);
    pl->addWidget(ToolBarPRP);
    bm->Bars[4] = ToolBarPRP;

    PanelPropertiesEditItems = new QWidget(PanelPropertiesEdit);
    PanelPropertiesEditItems->setObjectName(QStringLiteral("PanelPropertiesEditItems"));
    auto *il = new QVBoxLayout(PanelPropertiesEditItems);
    il->setContentsMargins(0, 0, 0, 0);
    SplitterProperties = new QSplitter(Qt::Vertical, PanelPropertiesEditItems);
    SplitterProperties->setObjectName(QStringLiteral("SplitterProperties"));
    SplitterProperties->setChildrenCollapsible(false);
    il->addWidget(SplitterProperties);
    pl->addWidget(PanelPropertiesEditItems, 1);

    ListViewTypes = Build::list(SplitterProperties, "ListViewTypes", 11);
    // Several rows may be selected at once; CollectSelectedTypeIDs gathers them, while the editor
    // shows a single row.
    ListViewTypes->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // AddTypeListRow marks rows as editable, but with no triggers a click or key does not open the
    // name editor; that takes an explicit call.
    ListViewTypes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewTypes->setItemDelegate(new TIndentDelegate(ListViewTypes));
    ListViewTypes->setColumnWidth(0, 300);
    ListViewTypes->setColumnWidth(1, 70);
    ListViewTypes->setColumnWidth(2, 120);
    {
        QTreeWidgetItem *h = ListViewTypes->headerItem();
        const char *titles[] = {"EP", "type", "default", "errmsg", "rowsrc", "format", "flags", "rules"};
        // Columns 3 to 10 get width 0 and serve as storage: AddTypeListRow writes an entry's
        // remaining fields there, and ListViewTypesSelectItem reads them back by column number.
        // The title index is the column less 3, so column 8 is "format". Moving a column means
        // changing those two methods as well.
        for (int c = 3; c < 11; ++c) {
            h->setText(c, QLatin1String(titles[c - 3]));
            ListColumns::setWidth(ListViewTypes, c, 0);
        }
    }

    PageControlProperties = new QTabWidget(SplitterProperties);
    PageControlProperties->setObjectName(QStringLiteral("PageControlProperties"));
    TabSheetTypeProperties = Build::page(PageControlProperties, "TabSheetTypeProperties");
    auto *g = new QGridLayout(TabSheetTypeProperties);
    g->setContentsMargins(4, 4, 4, 4);
    g->setVerticalSpacing(3);
    LMDPanelFill28 = Build::caption(TabSheetTypeProperties, "LMDPanelFill28");
    LMDPanelFill26 = Build::caption(TabSheetTypeProperties, "LMDPanelFill26");
    LMDPanelFill27 = Build::caption(TabSheetTypeProperties, "LMDPanelFill27");
    LMDPanelFill29 = Build::caption(TabSheetTypeProperties, "LMDPanelFill29");
    EditTypeName = new QLineEdit(TabSheetTypeProperties);
    EditTypeName->setObjectName(QStringLiteral("EditTypeName"));
    ComboBoxExTypeIconC = new QComboBox(TabSheetTypeProperties);
    ComboBoxExTypeIconC->setObjectName(QStringLiteral("ComboBoxExTypeIconC"));
    ComboBoxExTypeIconO = new QComboBox(TabSheetTypeProperties);
    ComboBoxExTypeIconO->setObjectName(QStringLiteral("ComboBoxExTypeIconO"));
    for (QComboBox *c : {ComboBoxExTypeIconC, ComboBoxExTypeIconO}) {
        // This has to come before the connections below: lineEdit() returns null for a combo that
        // is not editable.
        c->setEditable(true);
        // Typed text must not become a new row, because ListViewTypesSelectItem uses an icon's
        // number directly as the row index.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMaxVisibleItems(20);
        // Wide enough for the longest number and the picture: sized by its contents, the combo would measure
        // the caption of every row each time its layout asks.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    EditExecPath = new QLineEdit(TabSheetTypeProperties);
    EditExecPath->setObjectName(QStringLiteral("EditExecPath"));
    auto *icons = new QWidget(TabSheetTypeProperties);
    auto *iconsLay = new QHBoxLayout(icons);
    iconsLay->setContentsMargins(0, 0, 0, 0);
    iconsLay->addWidget(ComboBoxExTypeIconC);
    iconsLay->addWidget(ComboBoxExTypeIconO);
    iconsLay->addStretch(1);
    g->addWidget(LMDPanelFill26, 0, 0);
    g->addWidget(EditTypeName, 0, 1);
    g->addWidget(LMDPanelFill28, 1, 0);
    g->addWidget(icons, 1, 1);
    g->addWidget(LMDPanelFill27, 2, 0);
    g->addWidget(EditExecPath, 2, 1);
    g->addWidget(LMDPanelFill29, 3, 0, 1, 2);
    // Only the columns are set here. ListViewTypesSelectItem writes the captions in column 0, and
    // only once the list has at least six rows.
    lvTypeValuesList = Build::list(TabSheetTypeProperties, "lvTypeValuesList", 3);
    lvTypeValuesList->setHeaderHidden(true);
    lvTypeValuesList->setColumnWidth(0, 120);
    lvTypeValuesList->setColumnWidth(1, 260);
    ListColumns::setWidth(lvTypeValuesList, 2, 0);
    g->addWidget(lvTypeValuesList, 4, 0, 1, 2);
    g->setColumnStretch(1, 1);
    g->setRowStretch(4, 1);
    g->setRowStretch(5, 0);
    // When the splitter grows, the entry list gets the extra height; PanelPropertiesEditResize
    // sets the actual split.
    SplitterProperties->setStretchFactor(0, 1);
    SplitterProperties->setStretchFactor(1, 0);
    lay->addWidget(PanelPropertiesEdit, 1);

    // The handlers of the page.
    connect(MenuPRPAdd, &QAction::triggered, this, [this] { ToolButtonAddTypeClick(); });
    connect(MenuPRPDel, &QAction::triggered, this, [this] { ToolButtonDelTypeClick(); });
    connect(MenuPRPUp, &QAction::triggered, this, [this] { ToolButtonUpTypeClick(); });
    connect(MenuPRPDn, &QAction::triggered, this, [this] { ToolButtonDnTypeClick(); });
    connect(MenuPRPCut, &QAction::triggered, this, [this] { ToolButtonPRPCutClick(); });
    connect(MenuPRPCopy, &QAction::triggered, this, [this] { ToolButtonPRPCopyClick(); });
    connect(MenuPRPPaste, &QAction::triggered, this, [this] { ToolButtonPRPPasteClick(); });
    connect(MenuTypeProperties, &QAction::triggered, this, [this] { tbTypePropertiesClick(); });
    if (TreeViewProperties) {
        // Emitted for clicks and for setCurrentItem alike, which is how
        // SelectCurrentPropertiesNode loads a catalog. The node is null when nothing is current.
        connect(TreeViewProperties, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
            if (node)
                node->setExpanded(true);
            TreeViewPropertiesChange(node);
        });
    }
    // With nothing selected the handler gets null and false, and it switches the entry actions
    // off.
    connect(ListViewTypes, &QTreeWidget::itemSelectionChanged, this, [this] {
        // The row shown is the current one while it is selected, else the first selected row.
        QTreeWidgetItem *row = ListViewTypes->currentItem();
        if (!row || !row->isSelected()) {
            const QList<QTreeWidgetItem *> rows = ListViewTypes->selectedItems();
            row = rows.isEmpty() ? nullptr : rows.first();
        }
        ListViewTypesSelectItem(row, row != nullptr);
    });
    connect(ListViewTypes, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *row, int column) {
        // Column 0 holds the name, but its id, icon and indent are reported as changes of column 0
        // too. That is why LoadTypeList blocks the list's signals while it fills the rows.
        if (column == 0 && !ListViewTypes->signalsBlocked())
            ListViewTypesEdited(row, row->text(0));
    });
    // textEdited comes from typing, not from setText, so filling the field for another row is not
    // taken for a rename.
    connect(EditTypeName, &QLineEdit::textEdited, this, [this] {
        EditTypeName->setModified(true);
        EditTypeNameChange();
    });
    // activated answers a choice by the user; the setCurrentIndex calls that show a row or clear
    // the combo do not emit it.
    connect(ComboBoxExTypeIconC, &QComboBox::activated, this, [this] { ComboBoxExTypeIconCSelect(); });
    connect(ComboBoxExTypeIconO, &QComboBox::activated, this, [this] { ComboBoxExTypeIconOSelect(); });
    // Typed text is handled on Return or on leaving the field, not at each key.
    connect(ComboBoxExTypeIconC->lineEdit(), &QLineEdit::editingFinished, this, [this] { ComboBoxExTypeIconCEndEdit(); });
    connect(ComboBoxExTypeIconO->lineEdit(), &QLineEdit::editingFinished, this, [this] { ComboBoxExTypeIconOEndEdit(); });

    buildCatalogLists();
    buildAttrTypeEditor();
}
