#pragma once
// The application object: no exception leaves an event handler; it is traced and the program goes on.
#include <QApplication>
#include <functional>

class TApplication : public QApplication {
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Where "Exception: <message>" goes; the main window sets it.
    static void setTrace(std::function<void(const QString &)> fn);
    static void traceException(const QString &message);
    // Runs one dispatch; an exception is traced and answers false (a request to end the process passes).
    static bool guarded(const std::function<bool()> &dispatch);
    // Chromium refuses to run as root with its sandbox: Qt WebEngine's sandbox is switched off for a process
    // whose effective user is root (euid 0), and only there. Called before the application object exists.
    static void configureWebEngineSandbox(unsigned euid);
    // The OpenGL context that the web views share with the application is made with the first web view
    // (ensureSharedGlContext), not with the application: making it loads the OpenGL driver, which nothing
    // else of the program uses. deferSharedGlContext is called before the application object exists; without
    // it, ensureSharedGlContext sets one up itself.
    static void deferSharedGlContext();
    static void ensureSharedGlContext();

    // SIGTERM, SIGINT, SIGHUP and the desktop session's end become one request to end the program, handled
    // in the event loop by the function of setEndRequest (File -> Exit of the main window); without one the
    // program ends with code 0 after its clean-ups. Called once, after the application object exists.
    void installEndRequests();
    static void setEndRequest(std::function<void()> fn);
    static void requestEnd();
};
