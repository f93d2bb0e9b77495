#pragma once
// Event filters that call into a window, kept with the window so that it can remove them all before its parts
// are destroyed: a part destroyed later must not reach the half-destroyed window through a filter.
class QObject;
class QWidget;

namespace WindowHooks {

// Installs hook as an event filter of watched and records it with window.
void install(QWidget *window, QObject *watched, QObject *hook);
// Deletes every hook recorded with window, which removes it from what it watches.
void removeAll(QWidget *window);

} // namespace WindowHooks
