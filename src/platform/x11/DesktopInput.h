#pragma once
// Typing into the window of another application: which window has the keyboard focus, its class, giving it the
// focus back, and faking the keys that type a text or paste the clipboard. The X implementation uses XTest;
// tests put a recording one in its place.
#include <QString>
#include <QtGlobal>
#include <memory>

class TDesktopInput {
public:
    using WindowId = quint64; // 0: none

    virtual ~TDesktopInput() = default;

    // The window that has the keyboard focus; 0 when no window has it.
    virtual WindowId focusedWindow() = 0;
    // The window still exists and is shown (the stand-in of an enabled window).
    virtual bool windowUsable(WindowId w) = 0;
    // The class of the window's application window (WM_CLASS), looked up from the window towards the root.
    virtual QString windowClass(WindowId w) = 0;
    virtual void focusWindow(WindowId w) = 0;
    // Types the text key by key, pausing pauseMs after each character; false when a character could not be
    // typed.
    virtual bool typeText(const QString &text, int pauseMs) = 0;
    // The paste keys (Ctrl+V).
    virtual bool sendPaste() = 0;

    // The input of the X server that DISPLAY names; null when there is none or it lacks XTest (whyNot tells).
    static std::unique_ptr<TDesktopInput> openX11(QString *whyNot = nullptr);
};
