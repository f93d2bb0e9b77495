#pragma once
// The plugins that read pictures, loaded on a thread of their own while the window is built: the first picture
// read otherwise loads every image format plugin on the thread that reads it.
#include <QObject>

#include <thread>

class TPluginsAhead : public QObject {
public:
    // Starts the loading once per process; a later object starts nothing.
    explicit TPluginsAhead(QObject *owner);
    // Waits for the loading it started.
    ~TPluginsAhead() override;

    // Waits for the loading it started; true when it started one.
    bool wait();

private:
    std::thread m_thread;
};
