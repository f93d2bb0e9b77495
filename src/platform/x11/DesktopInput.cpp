/*
 * Finds the focused X window and fakes key presses with XTest on a connection of its own. The keys
 * go to whatever has the focus, so a caller focuses the target before typing or pasting. Each
 * character becomes a keysym and then a keycode of the active layout, or an empty keycode lent
 * that keysym by changing the server's keymap. The loans are kept in m_lent across calls and are
 * returned after a delay, when the free keycodes run out, or on destruction.
 */
#include "DesktopInput.h"

#include "X11Connection.h"
#include "X11KeyMap.h"

#include <QHash>
#include <QThread>
#include <QTimer>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

class X11DesktopInput : public TDesktopInput {
public:
    explicit X11DesktopInput(std::unique_ptr<X11Connection> x) : m_x(std::move(x)) {}
    // The keymap belongs to the server and outlives this connection, so the loans are returned
    // here, while m_x is still open.
    ~X11DesktopInput() override { giveBack(); }

    WindowId focusedWindow() override
    {
        Window w = 0;
        int revert = 0;
        XGetInputFocus(d(), &w, &revert);
        // PointerRoot is a special value meaning that the focus follows the pointer; it is not a
        // window that could be focused again.
        if (!m_x->sync() || w == None || w == PointerRoot)
            return 0;
        return WindowId(w);
    }

    bool windowUsable(WindowId w) override
    {
        if (w == 0)
            return false;
        XWindowAttributes a{};
        const Status s = XGetWindowAttributes(d(), Window(w), &a);
        // For a window that is gone the request raises an X error; sync() turns it into false and
        // resets the count, so it does not spoil a later check.
        return m_x->sync() && s != 0 && a.map_state == IsViewable;
    }

    QString windowClass(WindowId w) override
    {
        Window cur = Window(w);
        // The focus may sit on an inner window without WM_CLASS, so the search climbs parent by
        // parent. It stops below the root, and after 64 levels at the latest.
        for (int depth = 0; cur != 0 && depth < 64; ++depth) {
            XClassHint hint{};
            if (XGetClassHint(d(), cur, &hint)) {
                const QString c = QString::fromLocal8Bit(hint.res_class ? hint.res_class : "");
                if (hint.res_name)
                    XFree(hint.res_name);
                if (hint.res_class)
                    XFree(hint.res_class);
                m_x->sync();
                return c;
            }
            Window root = 0, parent = 0, *children = nullptr;
            unsigned n = 0;
            const Status s = XQueryTree(d(), cur, &root, &parent, &children, &n);
            if (children)
                XFree(children);
            if (!m_x->sync() || s == 0 || parent == root)
                break;
            cur = parent;
        }
        return QString();
    }

    void focusWindow(WindowId w) override
    {
        if (w == 0)
            return;
        // The server refuses a window that is not viewable; the sync below absorbs that error, and
        // the caller is not told.
        XSetInputFocus(d(), Window(w), RevertToParent, CurrentTime);
        m_x->sync();
    }

    bool typeText(const QString &text, int pauseMs) override
    {
        waitForKeyboard();
        releaseHeldModifiers();
        // A new number makes a return still pending from an earlier call do nothing, so no keycode
        // is taken back in the middle of this text.
        ++m_typing;
        bool all = true;
        const QList<uint> chars = text.toUcs4();
        for (int i = 0; i < chars.size(); ++i) {
            const char32_t c = chars[i];
            unsigned long ks = X11KeyMap::keysymOfChar(c);
            if (c == U'\r') {
                // CR LF and a lone CR are one line end.
                if (i + 1 < chars.size() && chars[i + 1] == U'\n')
                    continue;
                ks = XK_Return;
            }
            // The key is typed before the old result is looked at, so one failure does not stop
            // the rest: if the second of three characters has no keysym, the first and third are
            // still typed and the result is false.
            all = (ks != 0 && typeKeysym(KeySym(ks))) && all;
            if (pauseMs > 0)
                QThread::msleep(ulong(pauseMs));
        }
        scheduleGiveBack();
        return all && m_x->sync();
    }

    bool sendPaste() override
    {
        waitForKeyboard();
        releaseHeldModifiers();
        const KeyCode ctrl = XKeysymToKeycode(d(), XK_Control_L);
        const KeyCode v = XKeysymToKeycode(d(), XK_v);
        // Both keycodes are known before anything is pressed, so this way out leaves no Ctrl held
        // down.
        if (ctrl == 0 || v == 0)
            return false;
        XTestFakeKeyEvent(d(), ctrl, True, CurrentTime);
        XTestFakeKeyEvent(d(), v, True, CurrentTime);
        XTestFakeKeyEvent(d(), v, False, CurrentTime);
        XTestFakeKeyEvent(d(), ctrl, False, CurrentTime);
        return m_x->sync();
    }

private:
    Display *d() const { return m_x->display(); }

    // A menu that was just closed may still hold the keyboard for a moment; faked keys would go to it.
    void waitForKeyboard()
    {
        // The grab is only a probe: success shows that nobody else holds the keyboard, and it is
        // given up at once because the faked keys would otherwise come to this connection. Fifty
        // tries 10 ms apart wait about half a second, after which the typing goes ahead anyway.
        for (int attempt = 0; attempt < 50; ++attempt) {
            const int r = XGrabKeyboard(d(), DefaultRootWindow(d()), False, GrabModeAsync, GrabModeAsync, CurrentTime);
            if (r == GrabSuccess) {
                XUngrabKeyboard(d(), CurrentTime);
                m_x->sync();
                return;
            }
            if (r != AlreadyGrabbed)
                return;
            QThread::msleep(10);
        }
    }

    // Shift, Ctrl, Alt and the logo key still held from the hot key would change the typed keys.
    void releaseHeldModifiers()
    {
        char keys[32];
        XQueryKeymap(d(), keys);
        XModifierKeymap *map = XGetModifierMapping(d());
        if (!map)
            return;
        for (int m = 0; m < 8; ++m) {
            if (m == LockMapIndex)
                continue;
            for (int k = 0; k < map->max_keypermod; ++k) {
                const KeyCode code = map->modifiermap[m * map->max_keypermod + k];
                // The key state is one bit per keycode: keycode 50 is bit 2 of byte 6. A zero in
                // the modifier map is an unused place.
                if (code == 0 || !(keys[code / 8] & (1 << (code % 8))))
                    continue;
                const KeySym sym = XkbKeycodeToKeysym(d(), code, 0, 0);
                if (sym == XK_Num_Lock || sym == XK_Caps_Lock || sym == XK_Scroll_Lock)
                    continue; // lock keys toggle, they are not held
                XTestFakeKeyEvent(d(), code, False, CurrentTime);
            }
        }
        XFreeModifiermap(map);
        m_x->sync();
    }

    bool typeKeysym(KeySym ks)
    {
        XkbStateRec state{};
        XkbGetState(d(), XkbUseCoreKbd, &state);
        // This finds a key that has the keysym anywhere in the keymap, so the levels of the active
        // layout are checked below. On a US layout the key found for "A" has "a" on level 0 and
        // "A" on level 1, so it is typed with Shift.
        KeyCode code = XKeysymToKeycode(d(), ks);
        bool shift = false;
        if (code != 0 && !m_lent.contains(ks)) {
            if (XkbKeycodeToKeysym(d(), code, state.group, 0) == ks)
                shift = false;
            else if (XkbKeycodeToKeysym(d(), code, state.group, 1) == ks)
                shift = true;
            else
                code = 0; // only on another level or layout
        }
        if (code == 0 || m_lent.contains(ks))
            code = lentKeycode(ks);
        if (code == 0)
            return false;
        const KeyCode shiftCode = shift ? XKeysymToKeycode(d(), XK_Shift_L) : 0;
        if (shiftCode)
            XTestFakeKeyEvent(d(), shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(d(), code, True, CurrentTime);
        XTestFakeKeyEvent(d(), code, False, CurrentTime);
        if (shiftCode)
            XTestFakeKeyEvent(d(), shiftCode, False, CurrentTime);
        return m_x->sync();
    }

    // A key the keymap lacks types through a keycode without keysyms, lent the keysym. Applications read the
    // keymap when they handle the keys, so a lent keycode keeps its keysym until a while after the typing.
    KeyCode lentKeycode(KeySym ks)
    {
        if (const auto it = m_lent.constFind(ks); it != m_lent.constEnd())
            return it.value();
        if (m_free.isEmpty() && !m_freeRead)
            readFreeKeycodes();
        // The number of loans is also the index of the next unused keycode: with three lent, the
        // next is m_free[3]. This holds because loans are returned all together, never singly.
        if (m_lent.size() >= m_free.size()) {
            if (m_free.isEmpty())
                return 0;
            // Every free keycode is lent: let the target read the keys typed so far, then start again.
            QThread::msleep(200);
            giveBack();
        }
        const KeyCode code = m_free[m_lent.size()];
        // The keysym stands on both the plain and the Shift level, so the key gives the same
        // character either way.
        KeySym syms[2] = {ks, ks};
        XChangeKeyboardMapping(d(), code, 2, syms, 1);
        m_lent.insert(ks, code);
        return code;
    }

    void readFreeKeycodes()
    {
        // Set before the reading, so a failed read or a full keymap is not tried again;
        // lentKeycode() then returns 0 and the character counts as not typed.
        m_freeRead = true;
        int minCode = 0, maxCode = 0;
        XDisplayKeycodes(d(), &minCode, &maxCode);
        int per = 0;
        KeySym *syms = XGetKeyboardMapping(d(), KeyCode(minCode), maxCode - minCode + 1, &per);
        if (!syms)
            return;
        for (int code = maxCode; code >= minCode; --code) {
            bool empty = true;
            // The table has one row of per keysyms for each keycode: with minCode 8 and per 4,
            // keycode 10 owns entries 8 to 11. One keysym in the row is enough to make the key
            // used.
            for (int j = 0; j < per && empty; ++j)
                empty = syms[(code - minCode) * per + j] == NoSymbol;
            if (empty)
                m_free << KeyCode(code);
        }
        XFree(syms);
    }

    void scheduleGiveBack()
    {
        if (m_lent.isEmpty())
            return;
        const int typing = m_typing;
        std::weak_ptr<bool> alive = m_alive;
        // The timer can outlast this object, so it checks the weak pointer before touching any
        // member. If call 5 starts before the timer of call 4 fires, the numbers differ and the
        // return is left to a later one.
        QTimer::singleShot(2000, [this, alive, typing] {
            if (!alive.expired() && m_typing == typing)
                giveBack();
        });
    }

    // The lent keycodes get their empty mapping back.
    void giveBack()
    {
        if (m_lent.isEmpty() || m_x->dead())
            return;
        KeySym none = NoSymbol;
        for (KeyCode code : std::as_const(m_lent))
            XChangeKeyboardMapping(d(), code, 1, &none, 1);
        m_lent.clear();
        m_x->sync();
    }

    std::unique_ptr<X11Connection> m_x;
    // Keycodes that had no keysym when the keymap was read, highest first; lending does not remove
    // them.
    QList<KeyCode> m_free;
    bool m_freeRead = false;
    QHash<KeySym, KeyCode> m_lent;
    int m_typing = 0;
    // Expires with the object, which tells a pending timer that it is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace

std::unique_ptr<TDesktopInput> TDesktopInput::openX11(QString *whyNot)
{
    std::unique_ptr<X11Connection> x = X11Connection::open(whyNot);
    if (!x)
        return nullptr;
    int event = 0, error = 0, major = 0, minor = 0;
    // On failure x goes out of scope and closes the connection.
    if (!XTestQueryExtension(x->display(), &event, &error, &major, &minor)) {
        if (whyNot)
            *whyNot = QStringLiteral("the X server has no XTest extension");
        return nullptr;
    }
    return std::make_unique<X11DesktopInput>(std::move(x));
}
