/*
 * Keeps the recorded filter objects in a named child of the window, so the list goes with the
 * window. Removal deletes each hook that still exists and relies on QObject to detach a deleted
 * filter from what it watches.
 */
#include "WindowHooks.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace {
class THookList : public QObject {
public:
    explicit THookList(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("WindowHookList")); }
    QList<QPointer<QObject>> hooks;
};

THookList *listOf(QWidget *window, bool create)
{
    // Only this file makes a child of that name.
    auto *l = static_cast<THookList *>(
        window->findChild<QObject *>(QStringLiteral("WindowHookList"), Qt::FindDirectChildrenOnly));
    if (!l && create)
        l = new THookList(window);
    return l;
}
} // namespace

void WindowHooks::install(QWidget *window, QObject *watched, QObject *hook)
{
    if (!watched || !hook)
        return;
    watched->installEventFilter(hook);
    // Without a window the filter still works but is not recorded, so removeAll() cannot reach it.
    if (window)
        listOf(window, true)->hooks << hook;
}

void WindowHooks::removeAll(QWidget *window)
{
    THookList *l = window ? listOf(window, false) : nullptr;
    if (!l)
        return;
    const QList<QPointer<QObject>> hooks = std::move(l->hooks);
    l->hooks.clear();
    // A hook already deleted elsewhere reads as null here, and deleting null does nothing.
    for (const QPointer<QObject> &h : hooks)
        delete h.data();
}
