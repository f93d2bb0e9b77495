#pragma once
// Finds the commands of the main window's menus, tool bars and pop-up menus that run nothing when triggered.
#include <QStringList>

class QWidget;

namespace CommandWiring {

// Object names (or, for unnamed items, "menu name/caption") of the actions that no handler of the program
// receives: neither the action's triggered or toggled signal, nor its menu's or group's triggered signal.
QStringList unconnected(QWidget *window);

} // namespace CommandWiring
