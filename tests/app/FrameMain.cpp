// Test entry of the cases that need a real desktop frame: an X server of the test's own (Xvfb) at the screen
// size given by --screen WxH, the openbox window manager on it, and the program on the xcb platform.
#include <QApplication>
#include <QByteArray>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>
#include <sys/wait.h>

namespace {

// Returns the child's pid, or -1 when fork fails, which running() and stop() treat as no process.
// The child closes descriptors 3 to 255 except keepFd, so only a pipe end named there survives the
// exec.
pid_t spawn(const std::vector<std::string> &args, int keepFd = -1)
{
    const pid_t pid = fork();
    if (pid == 0) {
        for (int fd = 3; fd < 256; ++fd)
            if (fd != keepFd)
                close(fd);
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails; _exit ends the child without running the parent's exit
        // handlers.
        _exit(127);
    }
    return pid;
}

// Also reaps a child that has ended, so later calls get -1 from waitpid and still answer false.
// The pid > 0 test matters because waitpid(-1) would wait for any child.
bool running(pid_t pid) { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

void stop(pid_t pid)
{
    if (!running(pid))
        return;
    ::kill(pid, SIGTERM);
    // Allows about 5 seconds (50 x 100 ms) for SIGTERM to work before SIGKILL.
    for (int i = 0; i < 50 && waitpid(pid, nullptr, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (running(pid)) {
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

// True once a window manager that follows the desktop conventions manages the display.
bool managed(const std::string &display)
{
    Display *d = XOpenDisplay(display.c_str());
    if (!d)
        return false;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char *data = nullptr;
    // A missing property also returns Success, but with n at 0, hence the n == 1 test.
    const bool ok = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &n,
                                       &after, &data) == Success &&
                    n == 1;
    if (data)
        XFree(data);
    XCloseDisplay(d);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    std::string screen = "1024x768";
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--screen") == 0)
            screen = argv[i + 1];
    int fds[2];
    if (pipe(fds) != 0)
        return 2;
    const pid_t xvfb = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen + "x24",
                              "-nolisten", "tcp"},
                             fds[1]);
    // With the parent's write end left open, the read below would never see end of file if Xvfb
    // died without writing.
    close(fds[1]);
    char buf[32] = {};
    ssize_t got = 0;
    // The number may arrive in pieces, so reading goes on to the newline. The last byte of buf
    // stays zero for atoi: "99\n" becomes ":99".
    for (ssize_t r; got < ssize_t(sizeof buf) - 1 && (r = read(fds[0], buf + got, sizeof buf - 1 - size_t(got))) > 0;) {
        got += r;
        if (std::memchr(buf, '\n', size_t(got)))
            break;
    }
    close(fds[0]);
    if (got <= 0 || !running(xvfb)) {
        std::fprintf(stderr, "Xvfb did not start\n");
        stop(xvfb);
        return 2;
    }
    const std::string display = ":" + std::to_string(std::atoi(buf));
    // Set before the spawn because openbox inherits it, as does QApplication later.
    setenv("DISPLAY", display.c_str(), 1);
    const pid_t wm = spawn({"openbox", "--sm-disable"});
    bool up = false;
    // Waits up to about 10 seconds, ending early if openbox exits.
    for (int i = 0; i < 100 && !(up = managed(display)) && running(wm); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!up) {
        std::fprintf(stderr, "openbox did not start on %s\n", display.c_str());
        stop(wm);
        stop(xvfb);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    int rc = 0;
    {
        // The inner scope destroys the application while its X server still runs.
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
    }
    stop(wm);
    stop(xvfb);
    return rc;
}
