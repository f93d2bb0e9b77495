#pragma once
// Small helpers for building the controls of the main window in code.
#include <QAction>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <type_traits>

#include "BarManager.h"
#include "Glyphs.h"
#include "PageControl.h"

namespace Build {

// A stand-in glyph built into the program (icons/glyphs.tsv); empty when none.
inline QIcon glyph(const char *name)
{
    return name ? Glyphs::glyph(QLatin1String(name)) : QIcon();
}

// A command parented to owner, registered in a category of the bar manager when one is given.
inline QAction *action(QObject *owner, const char *name, TBarManager *bars = nullptr, int category = -1,
                       const char *icon = nullptr)
{
    auto *a = new QAction(owner);
    a->setObjectName(QLatin1String(name));
    a->setIcon(glyph(icon));
    if (bars)
        bars->add(category, a);
    return a;
}

inline QAction *checkAction(QObject *owner, const char *name, TBarManager *bars = nullptr, int category = -1,
                            const char *icon = nullptr)
{
    QAction *a = action(owner, name, bars, category, icon);
    a->setCheckable(true);
    return a;
}

// A sub-menu; its menu action carries the name too, so the category and the bars see it.
inline QMenu *menu(QWidget *owner, const char *name, TBarManager *bars = nullptr, int category = -1)
{
    auto *m = new QMenu(owner);
    m->setObjectName(QLatin1String(name));
    m->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Item"));
    if (bars)
        bars->add(category, m->menuAction());
    return m;
}

// A command of a window's tool bar, its text also its hint, that runs handler of owner when given.
template <class Owner>
QAction *barButton(QToolBar *bar, Owner *owner, const char *name, const QString &hint, const char *icon,
                   std::type_identity_t<void (Owner::*)()> handler = nullptr, bool checkable = false)
{
    QAction *a = checkable ? checkAction(owner, name, nullptr, -1, icon) : action(owner, name, nullptr, -1, icon);
    a->setText(hint);
    a->setToolTip(hint);
    bar->addAction(a);
    if (handler)
        QObject::connect(a, &QAction::triggered, owner, [owner, handler] { (owner->*handler)(); });
    return a;
}

inline QToolBar *toolBar(QWidget *parent, const char *name)
{
    auto *t = new QToolBar(parent);
    t->setObjectName(QLatin1String(name));
    t->setMovable(false);
    t->setFloatable(false);
    t->setIconSize(QSize(16, 16));
    t->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return t;
}

// The button of an action on a bar opens a menu (from its arrow, or at once); the menu stays the menu's own.
inline void dropDown(QToolBar *bar, QAction *a, QMenu *menu,
                     QToolButton::ToolButtonPopupMode mode = QToolButton::MenuButtonPopup)
{
    if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a))) {
        if (a->menu() != menu) // a sub-menu's own action already opens it
            b->setMenu(menu);
        b->setPopupMode(mode);
    }
}

// A page of a tab widget, appended at the next index.
inline QWidget *page(QTabWidget *tabs, const char *name)
{
    auto *w = new QWidget;
    w->setObjectName(QLatin1String(name));
    tabs->addTab(w, QString());
    return w;
}

// A page with the next number of a page control.
inline QWidget *page(TPageControl *tabs, const char *name)
{
    auto *w = new QWidget;
    w->setObjectName(QLatin1String(name));
    tabs->addPage(w);
    return w;
}

// A report-style list with the given number of columns (all empty titles, width 100).
inline QTreeWidget *list(QWidget *parent, const char *name, int columns)
{
    auto *l = new QTreeWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setColumnCount(columns);
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->setAllColumnsShowFocus(true);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->header()->setStretchLastSection(false);
    l->header()->setSectionsMovable(true);
    QStringList titles;
    for (int i = 0; i < columns; ++i)
        titles << QString();
    l->setHeaderLabels(titles);
    return l;
}

// A caption panel in front of a field.
inline QLabel *caption(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->setAutoFillBackground(true);
    l->setBackgroundRole(QPalette::Button);
    l->setMargin(2);
    l->setMinimumHeight(22);
    return l;
}

// A text field made read-only or editable again. Read-only it keeps its text selectable and takes the desktop's
// read-only look: the window's colour behind the text in place of the field colour.
inline void setFieldReadOnly(QLineEdit *field, bool readOnly)
{
    if (!field)
        return;
    field->setReadOnly(readOnly);
    QPalette p = field->palette();
    const QPalette base = field->parentWidget() ? field->parentWidget()->palette() : QPalette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::Base, base.color(g, readOnly ? QPalette::Window : QPalette::Base));
    field->setPalette(p);
}

} // namespace Build
