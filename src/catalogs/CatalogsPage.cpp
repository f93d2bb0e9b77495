// The catalogs page: its menus and tool bar, the rows of the chosen catalog and their properties.
#include "Mainunit.h"

#include "BuildHelpers.h"
#include "ListColumns.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
constexpr int catCatalogFolders = 4;
constexpr int catCatalogs = 5;
} // namespace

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
    BarMainMenu->insertMenu(MenuReportSelect->menuAction(), MenuPRPFolders);
    BarMainMenu->insertMenu(MenuReportSelect->menuAction(), MenuPRP);

    auto *lay = static_cast<QVBoxLayout *>(NotebookPageProperties->layout());
    ToolBarPRP = Build::toolBar(NotebookPageProperties, "ToolBarPRP");
    for (QAction *a : MenuPRP->actions())
        ToolBarPRP->addAction(a);
    lay->addWidget(ToolBarPRP);
    bm->Bars[4] = ToolBarPRP;

    RzSplitter1 = new QSplitter(Qt::Horizontal, NotebookPageProperties);
    RzSplitter1->setObjectName(QStringLiteral("RzSplitter1"));
    ListViewTypes = Build::list(RzSplitter1, "ListViewTypes", 3);
    ListViewTypes->setColumnWidth(0, 260);
    ListViewTypes->setColumnWidth(1, 60);
    ListViewTypes->header()->setStretchLastSection(true);

    PanelPropertiesEdit = new QWidget(RzSplitter1);
    PanelPropertiesEdit->setObjectName(QStringLiteral("PanelPropertiesEdit"));
    auto *pl = new QVBoxLayout(PanelPropertiesEdit);
    pl->setContentsMargins(0, 0, 0, 0);
    PageControlTypes = new QTabWidget(PanelPropertiesEdit);
    PageControlTypes->setObjectName(QStringLiteral("PageControlTypes"));
    pl->addWidget(PageControlTypes);
    TabSheetTypeProperties = Build::page(PageControlTypes, "TabSheetTypeProperties");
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
    EditExecPath = new QLineEdit(TabSheetTypeProperties);
    EditExecPath->setObjectName(QStringLiteral("EditExecPath"));
    auto *icons = new QWidget(TabSheetTypeProperties);
    auto *iconsLay = new QHBoxLayout(icons);
    iconsLay->setContentsMargins(0, 0, 0, 0);
    iconsLay->addWidget(ComboBoxExTypeIconC);
    iconsLay->addWidget(ComboBoxExTypeIconO);
    g->addWidget(LMDPanelFill26, 0, 0);
    g->addWidget(EditTypeName, 0, 1);
    g->addWidget(LMDPanelFill28, 1, 0);
    g->addWidget(icons, 1, 1);
    g->addWidget(LMDPanelFill27, 2, 0);
    g->addWidget(EditExecPath, 2, 1);
    g->addWidget(LMDPanelFill29, 3, 0, 1, 2);
    lvTypeValuesList = Build::list(TabSheetTypeProperties, "lvTypeValuesList", 3);
    lvTypeValuesList->setHeaderHidden(true);
    lvTypeValuesList->setColumnWidth(0, 120);
    lvTypeValuesList->setColumnWidth(1, 260);
    ListColumns::setWidth(lvTypeValuesList, 2, 0);
    g->addWidget(lvTypeValuesList, 4, 0, 1, 2);
    g->setColumnStretch(1, 1);
    g->setRowStretch(4, 1);
    RzSplitter1->setStretchFactor(0, 1);
    RzSplitter1->setStretchFactor(1, 1);
    lay->addWidget(RzSplitter1, 1);
}
