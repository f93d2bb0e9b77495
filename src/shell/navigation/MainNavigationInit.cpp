// Making and connecting the navigation aids of the main window: the history buttons, the quick-folder items,
// the quick text search box, the option menus and view shortcuts, the work-period dialog and the tray calendar.
#include "Mainunit.h"

#include "BarItems.h"
#include "BuildHelpers.h"
#include "CalendarForm.h"
#include "QuickFolders.h"
#include "SelectWPForm.h"
#include "WindowHooks.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>

namespace {

// Focus and Enter of the quick search box (an editable combo: it takes the focus and the keys of its editor).
class SearchBoxEvents : public QObject {
public:
    explicit SearchBoxEvents(TFormMain *main) : QObject(main), m_main(main) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::FocusIn:
            m_main->cbSearchQueryEnter();
            break;
        case QEvent::FocusOut:
            m_main->cbSearchQueryExit();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_main->cbSearchQueryKeyDown(13);
                return true;
            }
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(o, e);
    }

private:
    TFormMain *m_main;
};

// A window without a parent (it must show while the main window is hidden), freed with the main window.
class WindowOwner : public QObject {
public:
    WindowOwner(QObject *owner, QWidget *window) : QObject(owner), m_window(window) {}
    ~WindowOwner() override { delete m_window; }

private:
    QPointer<QWidget> m_window;
};

} // namespace

void TFormMain::initNavigation()
{
    auto on = [this](QAction *a, void (TFormMain::*fn)()) {
        if (a)
            connect(a, &QAction::triggered, this, [this, fn] { (this->*fn)(); });
    };
    auto withItem = [this](QAction *a, void (TFormMain::*fn)(QAction *)) {
        if (a)
            connect(a, &QAction::triggered, this, [this, fn, a] { (this->*fn)(a); });
    };

    // Folder history.
    on(tbFolderBack, &TFormMain::tbFolderBackClick);
    on(tbFolderForward, &TFormMain::tbFolderForwardClick);

    // Quick folders: the three menus, and the store actions of the digits.
    QAction *const go[10] = {dxBarButtonQFG1, dxBarButtonQFG2, dxBarButtonQFG3, dxBarButtonQFG4, dxBarButtonQFG5,
                             dxBarButtonQFG6, dxBarButtonQFG7, dxBarButtonQFG8, dxBarButtonQFG9, dxBarButtonQFG0};
    QAction *const tray[10] = {MenuTBSF1, MenuTBSF2, MenuTBSF3, MenuTBSF4, MenuTBSF5,
                               MenuTBSF6, MenuTBSF7, MenuTBSF8, MenuTBSF9, MenuTBSF0};
    QAction *const store[10] = {N110, N210, N310, N410, N510, N67, N71, N81, N91, N01};
    QAction *const storeKeys[10] = {ActionCtrlShift0, ActionCtrlShift1, ActionCtrlShift2, ActionCtrlShift3,
                                    ActionCtrlShift4, ActionCtrlShift5, ActionCtrlShift6, ActionCtrlShift7,
                                    ActionCtrlShift8, ActionCtrlShift9};
    for (int k = 0; k < QuickFolders::kSlots; ++k) {
        withItem(go[k], &TFormMain::QuickFolderGotoItemClick);
        withItem(tray[k], &TFormMain::TrayQuickFolderItemClick);
        withItem(store[k], &TFormMain::QuickFolderStoreItemClick);
    }
    for (int d = 0; d < 10; ++d)
        if (QAction *a = storeKeys[d])
            connect(a, &QAction::triggered, this, [this, d] { StoreQuickFolder(QuickFolders::slotOfDigit(d)); });

    // The quick text search box and its buttons.
    if (QComboBox *box = cbSearchQuery ? cbSearchQuery->combo() : nullptr) {
        box->setInsertPolicy(QComboBox::NoInsert);
        connect(box, &QComboBox::editTextChanged, this, [this] { cbSearchQueryChange(); });
        WindowHooks::install(this, box, new SearchBoxEvents(this));
    }
    if (tbTextSearchType) {
        tbTextSearchType->setCheckable(true);
        tbTextSearchType->setChecked(TextSearchType == 1);
    }
    on(ToolButton63, &TFormMain::ToolButton63Click);
    on(tbTextSearchType, &TFormMain::tbTextSearchTypeClick);
    on(tbUniversalSearch, &TFormMain::tbUniversalSearchClick);
    on(ToolButtonMakeFolderQuery, &TFormMain::ToolButtonMakeFolderQueryClick);

    // Operational analysis and the report options of the reports menu.
    on(N157, &TFormMain::N157Click);
    on(pmMenuAnalyzeShow, &TFormMain::N157Click);
    if (MenuReportSelect) {
        MenuReportSelect->addSeparator();
        QAction **options[3] = {&MenuGenerateReportOptions1, &MenuGenerateReportOptions2, &MenuGenerateReportOptions3};
        const bool down[3] = {GenerateReportsOption1, GenerateReportsOption2, GenerateReportsOption3};
        for (int n = 0; n < 3; ++n) {
            const QByteArray name = "MenuGenerateReportOptions" + QByteArray::number(n + 1);
            QAction *a = Build::checkAction(this, name.constData());
            a->setText(Lang(554 + n));
            a->setChecked(down[n]);
            MenuReportSelect->addAction(a);
            *options[n] = a;
        }
        // The program offers only the third option.
        MenuGenerateReportOptions1->setVisible(false);
        MenuGenerateReportOptions2->setVisible(false);
    }
    on(MenuGenerateReportOptions1, &TFormMain::MenuGenerateReportOptions1Click);
    on(MenuGenerateReportOptions2, &TFormMain::MenuGenerateReportOptions2Click);
    on(MenuGenerateReportOptions3, &TFormMain::MenuGenerateReportOptions3Click);

    // Catalog shortcuts: hidden until the catalogs tree gives each its group's top node.
    if (MenuPRPFolders) {
        struct C {
            QAction **a;
            const char *name;
            int line;
            void (TFormMain::*fn)();
        };
        for (const C &c : {C{&N165, "N165", 8, &TFormMain::N165Click}, C{&N166, "N166", 18, &TFormMain::N166Click},
                           C{&N167, "N167", 24, &TFormMain::N167Click}, C{&N168, "N168", 28, &TFormMain::N168Click},
                           C{&N169, "N169", 32, &TFormMain::N169Click}}) {
            QAction *a = Build::action(this, c.name);
            a->setText(Lang(c.line));
            a->setData(-1);
            a->setVisible(false);
            MenuPRPFolders->addAction(a);
            *c.a = a;
            on(a, c.fn);
        }
    }
    // Alarm-list shortcuts: the three nodes of the alarm-list tree.
    if (MenuAlarmsFolders) {
        struct A {
            QAction **a;
            const char *name;
            int line;
            void (TFormMain::*fn)();
        };
        for (const A &c : {A{&N170, "N170", 4, &TFormMain::N170Click}, A{&N171, "N171", 5, &TFormMain::N171Click},
                           A{&N172, "N172", 6, &TFormMain::N172Click}}) {
            QAction *a = Build::action(this, c.name);
            a->setText(Lang(c.line));
            MenuAlarmsFolders->addAction(a);
            *c.a = a;
            on(a, c.fn);
        }
    }

    // The small windows, made once.
    if (!SelectWPForm) {
        SelectWPForm = new TSelectWPForm(this);
        connect(SelectWPForm, &QObject::destroyed, [] { SelectWPForm = nullptr; });
    }
    if (!TrayCalendarForm) {
        TrayCalendarForm = new TCalendarForm();
        new WindowOwner(this, TrayCalendarForm);
    }

    LoadQuickFolders();
    RebuildFolderHistoryMenus();
}
