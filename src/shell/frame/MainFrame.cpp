// The frame of the main window: the section navigator, the notebook of module pages, and the order in
// which the areas of the window are built.
#include "Mainunit.h"
#include "ScreenFit.h"

#include "BuildHelpers.h"
#include "PluginsAhead.h"
#include "StyleIcons.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// QLatin1String takes the bytes as Latin-1, so a panel name must stay within plain characters. The
// parent owns the frame.
QFrame *panel(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    return f;
}

// A selector panel of the navigator: 36 pixels high, its button filling it.
QFrame *selector(QWidget *parent, const char *panelName, const char *buttonName, const char *icon, QToolButton *&button)
{
    // The 36 pixels less the 1-pixel margins above and below leave the button 34 pixels of height.
    QFrame *p = panel(parent, panelName);
    p->setFixedHeight(36);
    p->setFrameShape(QFrame::NoFrame);
    auto *lay = new QHBoxLayout(p);
    lay->setContentsMargins(1, 1, 1, 1);
    // The caller's pointer is filled through the reference, while the panel is the parent and owns
    // the button.
    button = new QToolButton(p);
    button->setObjectName(QLatin1String(buttonName));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIcon(Build::glyph(icon));
    button->setIconSize(QSize(20, 20));
    // A tool button has a fixed size policy by default, and the layout would leave it at its hint
    // size instead of filling the panel.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // font() gives a copy, so the bold flag takes effect only through setFont().
    QFont f = button->font();
    f.setBold(true);
    button->setFont(f);
    lay->addWidget(button);
    return p;
}

// The frame gets its layout here, empty and without margins. buildNavigator() adds the alarm and
// catalog trees through layout(), which would be null without this step.
QFrame *content(QWidget *parent, const char *name)
{
    QFrame *p = panel(parent, name);
    p->setFrameShape(QFrame::StyledPanel);
    auto *lay = new QVBoxLayout(p);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    return p;
}

// A page's index in the book is the order in which this is called, so the calls must keep the
// order of the NotebookPage values in MainModules.cpp.
QWidget *notebookPage(QStackedWidget *book, const char *name)
{
    auto *w = new QWidget(book);
    w->setObjectName(QLatin1String(name));
    auto *lay = new QVBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    book->addWidget(w);
    return w;
}

} // namespace

// The bar manager has to exist before the categories and bars are hidden at the end. The final
// size takes the smaller value in each direction: with a room of 1366 x 768 and a frame of 16 x
// 39, 1350 x 729 is left, and the window becomes 1280 x 729.
void TFormMain::buildControls()
{
    // Before the first widget: Qt's widgets ask the style for standard icons as they are made, and the first
    // picture read loads the image plugins.
    StyleIcons::install();
    new TPluginsAhead(this);
    dxBarManagerMain = new TBarManager(this);
    buildNavigator();
    buildMainMenu();
    buildFolderPane();
    buildTskList();
    buildCard();
    buildLinkTabs();
    buildAttrTabs();
    buildAlarmsPage();
    buildCatalogsPage();
    buildTrayMenu();
    // As designed: the bars of the object modules, the page of the first of them.
    for (int c : {4, 5, 6, 7})
        dxBarManagerMain->hideCategory(c);
    dxBarManagerMain->setBarVisible(4, false);
    dxBarManagerMain->setBarVisible(5, false);
    // The designed size, within the work area of a smaller screen.
    resize(QSize(1280, 860).boundedTo(ScreenFit::room(this).size().shrunkBy(ScreenFit::frame(this))));
}

// A widget created with the splitter as its parent joins it at once, so creation order decides the
// sides: LeftPanel first at index 0, NotebookMain second at index 1. The stretch factors and sizes
// at the end rely on these indexes.
void TFormMain::buildNavigator()
{
    SplitterMain = new QSplitter(Qt::Horizontal, this);
    SplitterMain->setObjectName(QStringLiteral("SplitterMain"));
    // Together with the minimum width of 220, this keeps the user from dragging the navigator
    // shut.
    SplitterMain->setChildrenCollapsible(false);
    setCentralWidget(SplitterMain);

    LeftPanel = new QWidget(SplitterMain);
    LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    LeftPanel->setMinimumWidth(220);
    auto *col = new QVBoxLayout(LeftPanel);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(1);

    // These calls only create the panels; their order on screen comes from the loop that adds them
    // to the column.
    PanelSelectTask = selector(LeftPanel, "PanelSelectTask", "btnSelectTask", "view-list", btnSelectTask);
    PanelTaskFolders = content(LeftPanel, "PanelTaskFolders");
    PanelSelectContatcts = selector(LeftPanel, "PanelSelectContatcts", "btnSelectContacts", "contact-new", btnSelectContacts);
    PanelSelectInformation =
        selector(LeftPanel, "PanelSelectInformation", "btnSelectInformation", "document-properties", btnSelectInformation);
    PanelSelectMail = selector(LeftPanel, "PanelSelectMail", "btnSelectMail", "mail-message-new", btnSelectMail);
    PanelSelectCompany = selector(LeftPanel, "PanelSelectCompany", "btnSelectCompany", "system-users", btnSelectCompany);
    PanelSelectAlarms = selector(LeftPanel, "PanelSelectAlarms", "btnSelectAlarms", "alarm", btnSelectAlarms);
    PanelPropertiesAlarms = content(LeftPanel, "PanelPropertiesAlarms");
    PanelSelectProperties =
        selector(LeftPanel, "PanelSelectProperties", "btnSelectProperties", "view-grid", btnSelectProperties);
    PanelPropertiesFolders = content(LeftPanel, "PanelPropertiesFolders");
    // List order is the order from top to bottom, with each content panel right under its own
    // button. LayoutNavigator() later moves only PanelTaskFolders.
    for (QWidget *w : {static_cast<QWidget *>(PanelSelectTask), static_cast<QWidget *>(PanelTaskFolders),
                       static_cast<QWidget *>(PanelSelectContatcts), static_cast<QWidget *>(PanelSelectInformation),
                       static_cast<QWidget *>(PanelSelectMail), static_cast<QWidget *>(PanelSelectCompany),
                       static_cast<QWidget *>(PanelSelectAlarms), static_cast<QWidget *>(PanelPropertiesAlarms),
                       static_cast<QWidget *>(PanelSelectProperties), static_cast<QWidget *>(PanelPropertiesFolders)})
        col->addWidget(w);
    // The open section's content takes the free height; the others start closed.
    col->setStretchFactor(PanelTaskFolders, 1);
    // setStretchFactor() looks the widget up in the layout, so it must come after addWidget().
    // Hidden panels take no space, so three stretching panels don't compete while one is shown.
    col->setStretchFactor(PanelPropertiesAlarms, 1);
    col->setStretchFactor(PanelPropertiesFolders, 1);
    PanelPropertiesAlarms->setVisible(false);
    PanelPropertiesFolders->setVisible(false);

    TreeViewAlarms = new QTreeWidget(PanelPropertiesAlarms);
    TreeViewAlarms->setObjectName(QStringLiteral("TreeViewAlarms"));
    TreeViewAlarms->setHeaderHidden(true);
    PanelPropertiesAlarms->layout()->addWidget(TreeViewAlarms);
    TreeViewProperties = new QTreeWidget(PanelPropertiesFolders);
    TreeViewProperties->setObjectName(QStringLiteral("TreeViewProperties"));
    TreeViewProperties->setHeaderHidden(true);
    PanelPropertiesFolders->layout()->addWidget(TreeViewProperties);

    NotebookMain = new QStackedWidget(SplitterMain);
    NotebookMain->setObjectName(QStringLiteral("NotebookMain"));
    // These three calls give the pages the indexes 0, 1 and 2, which the module code passes to
    // setCurrentIndex().
    NotebookPageBusiness = notebookPage(NotebookMain, "NotebookPageBusiness");
    NotebookPageAlarms = notebookPage(NotebookMain, "NotebookPageAlarms");
    NotebookPageProperties = notebookPage(NotebookMain, "NotebookPageProperties");
    // When the window grows, the extra width goes to the notebook and the navigator keeps its own.
    SplitterMain->setStretchFactor(0, 0);
    SplitterMain->setStretchFactor(1, 1);
    // 290 + 990 is the designed width of 1280. In a splitter of another width, Qt shares out the
    // difference by these proportions.
    SplitterMain->setSizes({290, 990});
}
