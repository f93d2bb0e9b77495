// The X11 layer: stored hot-key values as the keysyms and modifiers a grab uses, the characters the typing
// sends, the keys unavailable without an X server, and (under an X server) a grab and a typing round trip.
#include "DesktopInput.h"
#include "GlobalHotKey.h"
#include "HotKeys.h"
#include "X11KeyMap.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

bool haveDisplay() { return !qgetenv("DISPLAY").isEmpty(); }

// Handles events until done() holds or a generous bound passes.
template <class F> bool waitFor(F done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(X11KeyMap, StoredValuesAsKeysymsAndModifiers)
{
    using namespace X11KeyMap;
    struct Case {
        TShortCut value;
        unsigned long keysym;
        unsigned modifiers;
    };
    const Case cases[] = {
        {32845, XK_m, kMod1Mask},                              // Alt+M, slot 0
        {32987, XK_bracketleft, kMod1Mask},                    // Alt + virtual key 0xDB, slot 1
        {32989, XK_bracketright, kMod1Mask},                   // Alt + virtual key 0xDD, slot 2
        {49373, XK_bracketright, kControlMask | kMod1Mask},    // Ctrl+Alt+], slot 20
        {32816, XK_0, kMod1Mask},                              // Alt+0, slot 15
        {32825, XK_9, kMod1Mask},                              // Alt+9, slot 14
        {0x2000 | 0x74, XK_F5, kShiftMask},                    // Shift+F5
        {0x4000 | 0x2D, XK_Insert, kControlMask},              // Ctrl+Insert
        {0x8000 | 0x25, XK_Left, kMod1Mask},                   // Alt+Left
        {0x6B, XK_KP_Add, 0},                                  // + of the keypad
        {0x60, XK_KP_0, 0},                                    // keypad 0
        {0xBA, XK_semicolon, 0},                               // ";" of a US layout
        {0xE000 | 0x7B, XK_F12, kShiftMask | kControlMask | kMod1Mask},
        {0, 0, 0},                                             // no key
        {0x8000 | 0x07, 0, 0},                                 // a virtual key without a name
    };
    for (const Case &c : cases) {
        const XKey k = fromQt(HotKeys::toQt(c.value));
        EXPECT_EQ(k.keysym, c.keysym) << c.value;
        EXPECT_EQ(k.modifiers, c.keysym ? c.modifiers : 0u) << c.value;
    }
    // The logo key has no place in a stored value, so a combination with it grabs nothing.
    EXPECT_EQ(fromQt(QKeyCombination(Qt::MetaModifier, Qt::Key_A)).keysym, 0u);
}

TEST(X11KeyMap, CharactersAsTheKeysymsThatTypeThem)
{
    struct Case {
        char32_t c;
        unsigned long keysym;
    };
    const Case cases[] = {
        {U'a', XK_a},      {U'Z', XK_Z},         {U'[', XK_bracketleft}, {U'\u00e9', XK_eacute},
        {U'\n', XK_Return}, {U'\t', XK_Tab},      {U'\u042f', 0x0100042F}, {U'\U0001F600', 0x0101F600},
        {U'\r', 0},        {U'\u0007', 0},       {U'\u0085', 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(X11KeyMap::keysymOfChar(c.c), c.keysym) << unsigned(c.c);
}

TEST(GlobalHotKey, UnavailableWithoutAnXServer)
{
    if (haveDisplay())
        GTEST_SKIP() << "an X server is reachable here";
    QString why;
    EXPECT_FALSE(TGlobalHotKey::available(&why));
    EXPECT_FALSE(why.isEmpty());
    TGlobalHotKey k(QStringLiteral("k"));
    k.setKey(HotKeys::toQt(32845));
    k.setActive(true);
    EXPECT_TRUE(k.active());
    EXPECT_FALSE(k.registered());
    EXPECT_EQ(TDesktopInput::openX11(&why), nullptr);
    EXPECT_FALSE(why.isEmpty());
}

// Under an X server: a grabbed combination pressed through XTest reaches keyDown once; a second hot key with the
// same combination is refused; switching the key off releases the grab.
TEST(GlobalHotKey, GrabRoundTripUnderX)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X server";
    ASSERT_TRUE(TGlobalHotKey::available());
    const QKeyCombination combo(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Qt::Key_F12);
    TGlobalHotKey k(QStringLiteral("k"));
    int fired = 0;
    QObject::connect(&k, &TGlobalHotKey::keyDown, [&] { ++fired; });
    k.setKey(combo);
    k.setActive(true);
    ASSERT_TRUE(k.registered());
    TGlobalHotKey twin(QStringLiteral("twin"));
    twin.setKey(combo);
    twin.setActive(true);
    EXPECT_FALSE(twin.registered());

    Display *d = XOpenDisplay(nullptr);
    ASSERT_TRUE(d);
    auto press = [d](KeySym s, bool down) { XTestFakeKeyEvent(d, XKeysymToKeycode(d, s), down, CurrentTime); };
    auto chord = [&] {
        for (KeySym s : {XK_Control_L, XK_Alt_L, XK_Shift_L})
            press(s, true);
        press(XK_F12, true);
        press(XK_F12, false);
        for (KeySym s : {XK_Shift_L, XK_Alt_L, XK_Control_L})
            press(s, false);
        XSync(d, False);
    };
    chord();
    EXPECT_TRUE(waitFor([&] { return fired == 1; }));

    k.setActive(false);
    EXPECT_FALSE(k.registered());
    chord();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(fired, 1);
    XCloseDisplay(d);
}

// Under an X server: text typed into a window of another client arrives key by key, a character the keymap lacks
// included, and the window's class is read from its application window.
TEST(DesktopInput, TypesIntoTheFocusedWindowUnderX)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X server";
    QString why;
    std::unique_ptr<TDesktopInput> in = TDesktopInput::openX11(&why);
    ASSERT_TRUE(in) << why.toStdString();

    Display *d = XOpenDisplay(nullptr);
    ASSERT_TRUE(d);
    const Window win = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 100, 100, 0, 0, 0);
    XClassHint hint;
    char name[] = "probe", cls[] = "TargetClass";
    hint.res_name = name;
    hint.res_class = cls;
    XSetClassHint(d, win, &hint);
    XSelectInput(d, win, KeyPressMask | ExposureMask);
    XMapWindow(d, win);
    XSync(d, False);
    // Wait until it is shown, then give it the focus.
    XEvent e;
    XWindowEvent(d, win, ExposureMask, &e);
    in->focusWindow(TDesktopInput::WindowId(win));
    EXPECT_EQ(in->focusedWindow(), TDesktopInput::WindowId(win));
    EXPECT_TRUE(in->windowUsable(TDesktopInput::WindowId(win)));
    EXPECT_EQ(in->windowClass(TDesktopInput::WindowId(win)), "TargetClass");

    const QString text = QString::fromUtf8("aZ[\u042f\u00e9\n");
    ASSERT_TRUE(in->typeText(text, 0));
    QList<unsigned long> got;
    while (got.size() < 6) {
        XNextEvent(d, &e);
        if (e.type == MappingNotify)
            XRefreshKeyboardMapping(&e.xmapping);
        if (e.type != KeyPress || e.xkey.window != win)
            continue;
        KeySym sym = NoSymbol;
        char buf[8];
        XLookupString(&e.xkey, buf, sizeof buf, &sym, nullptr);
        if (sym == XK_Shift_L || sym == XK_Shift_R)
            continue;
        got << sym;
    }
    EXPECT_EQ(got, (QList<unsigned long>{XK_a, XK_Z, XK_bracketleft, 0x0100042F, XK_eacute, XK_Return}));
    EXPECT_FALSE(in->windowUsable(0));
    XDestroyWindow(d, win);
    XCloseDisplay(d);
}
