#pragma once
// A connection of our own to the X server that DISPLAY names. X errors of its requests are counted instead of
// ending the process, and a lost server marks it dead.
#include <QString>
#include <memory>

struct _XDisplay;

class X11Connection {
public:
    // A new connection; null when no X server can be reached, with the reason in whyNot.
    static std::unique_ptr<X11Connection> open(QString *whyNot = nullptr);

    ~X11Connection();
    X11Connection(const X11Connection &) = delete;
    X11Connection &operator=(const X11Connection &) = delete;

    _XDisplay *display() const { return m_display; }
    // The socket of the connection, for a notifier that reads its events.
    int fd() const;
    bool dead() const { return m_dead; }

    // Waits for the answers to every request sent so far and tells whether all of them succeeded since the
    // last call.
    bool sync();

    // Sends what the toolkit's own connection has queued, without waiting for any answer; nothing on another
    // platform. At the start of a window's first paint this lets the server make the window's new backing
    // pixmap (7.7 MB at 1600 x 1200, cleared page by page) while the window is painted, instead of after it.
    static void flushToolkit();

private:
    explicit X11Connection(_XDisplay *display);
    friend struct X11ConnectionAccess;
    _XDisplay *m_display = nullptr;
    bool m_dead = false;
    int m_errors = 0;
};
