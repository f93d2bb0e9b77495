/*
 * Takes buttons off tool bars and puts them back, keeping the hidden ones by object name in a text
 * file. attach must come first: it records the built order, which setShown needs to recognise a
 * button and find its place. save then writes the hidden set to the same file.
 */
#include "BarLayout.h"

#include "Win1251.h"

#include <QAction>
#include <QFileInfo>
#include <QToolBar>
#include <QMenu>
#include <QToolButton>

QList<QToolBar *> TBarLayout::toolBars(QWidget *w)
{
    if (auto *bar = qobject_cast<QToolBar *>(w))
        return {bar};
    return w ? w->findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly) : QList<QToolBar *>();
}

void TBarLayout::attach(const QList<QToolBar *> &bars, const QString &file)
{
    m_file = file;
    // Recorded before anything is hidden, so the lists hold the full order.
    for (QToolBar *bar : bars)
        m_original.insert(bar, bar->actions());
    QStringList lines;
    if (!QFileInfo::exists(file) || !Win1251::readLines(file, lines))
        return;
    QSet<QString> names;
    // "Hidden=" is seven characters, so mid(7) leaves the name.
    for (const QString &l : lines)
        if (l.startsWith(QLatin1String("Hidden=")))
            names.insert(l.mid(7).trimmed());
    for (QToolBar *bar : bars)
        for (QAction *a : m_original.value(bar))
            if (!a->objectName().isEmpty() && names.contains(a->objectName()))
                setShown(bar, a, false);
}

void TBarLayout::setShown(QToolBar *bar, QAction *button, bool on)
{
    const QList<QAction *> order = m_original.value(bar);
    if (!order.contains(button) || shown(button) == on)
        return;
    if (!on) {
        // Removing the action destroys its tool button, so a menu set on the button alone is
        // remembered here.
        if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(button)); b && b->menu() != button->menu())
            m_dropDowns.insert(button, {b->menu(), int(b->popupMode())});
        bar->removeAction(button);
        m_hidden.insert(button);
        return;
    }
    m_hidden.remove(button);
    // Back in its place: before the next button of the built order that is on the bar now.
    const QList<QAction *> now = bar->actions();
    QAction *before = nullptr;
    // With order A B C D and B and C hidden, restoring B skips C and stops at D. If no later
    // button is on the bar, before stays null and the button goes last.
    for (qsizetype i = order.indexOf(button) + 1; i < order.size() && !before; ++i)
        if (now.contains(order[i]))
            before = order[i];
    bar->insertAction(before, button);
    const DropDown d = m_dropDowns.take(button);
    if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(button)); b && d.menu) {
        b->setMenu(d.menu);
        b->setPopupMode(QToolButton::ToolButtonPopupMode(d.mode));
    }
}

bool TBarLayout::save() const
{
    QStringList lines;
    for (auto it = m_original.cbegin(); it != m_original.cend(); ++it)
        for (QAction *a : it.value())
            if (m_hidden.contains(a) && !a->objectName().isEmpty())
                lines << QStringLiteral("Hidden=") + a->objectName();
    // Hash order is not fixed; sorting gives the same file for the same hidden buttons.
    lines.sort();
    return Win1251::writeLines(m_file, lines);
}
