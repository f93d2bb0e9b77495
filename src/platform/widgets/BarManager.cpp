/*
 * Groups actions into categories and switches each group's visibility together, and shows or hides
 * tool bars by index. Showing or hiding a category changes its Items state, and applyItems passes
 * that on to its actions.
 */
#include "BarManager.h"

#include <QAction>
#include <QWidget>

TBarManager::TBarManager(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dxBarManagerMain"));
    static const char *const names[kCategories] = {
        "Default", "Система", "Папки объектов", "Объекты", "Папки справочников", "Справочники",
        "Папки событий", "События", "Отчеты", "Сервис", "Помощь", "Menus"};
    for (int i = 0; i < kCategories; ++i)
        Categories[i].Name = QString::fromUtf8(names[i]);
}

void TBarManager::add(int category, QAction *item)
{
    // An index out of range, such as -1, or a null item is ignored.
    if (category >= 0 && category < kCategories && item)
        Categories[category].Actions << item;
}

int TBarManager::categoryOf(const QAction *item) const
{
    // An action listed in several categories yields the lowest index.
    for (int i = 0; i < kCategories; ++i)
        if (Categories[i].Actions.contains(const_cast<QAction *>(item)))
            return i;
    return -1;
}

void TBarManager::applyItems(const Category &c)
{
    for (QAction *a : c.Actions)
        a->setVisible(c.Items == ivAlways);
}

void TBarManager::showCategory(int category)
{
    Category &c = Categories[category];
    c.Visible = true;
    // Actions are touched only on a change from ivNever; a category at ivInCustomizing keeps that
    // state.
    if (c.Items == ivNever) {
        c.Items = ivAlways;
        applyItems(c);
    }
}

void TBarManager::hideCategory(int category)
{
    Category &c = Categories[category];
    c.Visible = false;
    if (c.Items == ivAlways) {
        c.Items = ivNever;
        applyItems(c);
    }
}

void TBarManager::setBarVisible(int bar, bool visible)
{
    QWidget *w = Bars[bar];
    // isHidden reports the bar's own flag, so the test also holds while the parent window is not
    // yet shown.
    if (w && w->isHidden() == visible)
        w->setVisible(visible);
}

bool TBarManager::barVisible(int bar) const
{
    const QWidget *w = Bars[bar];
    return w && !w->isHidden();
}
