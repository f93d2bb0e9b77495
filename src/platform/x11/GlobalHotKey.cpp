/*
 * Grabs key combinations on the root window through one connection for the whole process and turns
 * their presses into keyDown signals. Each change of a hot key's combination or activity goes
 * through update(), which drops the old grab and asks the shared grabber for a new one. A socket
 * notifier starts the reading of events, which matches them to the list of grabs and leaves the
 * signals to the event loop. A timer watches for the release, so that a held key fires once.
 */
#include "GlobalHotKey.h"

#include "X11Connection.h"
#include "X11KeyMap.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/keysym.h>

// The grabs of every hot key of the process on one X connection, and the reading of their events.
class TGlobalHotKeyGrabber : public QObject {
public:
    static TGlobalHotKeyGrabber *instance(QString *whyNot = nullptr)
    {
        // One attempt per process: without an X server the keys stay unavailable.
        static QPointer<TGlobalHotKeyGrabber> g;
        static bool tried = false;
        static QString reason;
        // The grabber is a child of the application object and is deleted with it. The pointer
        // then reads null and tried prevents a second one, so a hot key destroyed later finds no
        // grabber. A call before the application exists does not use up the attempt.
        if (!g && !tried && QCoreApplication::instance()) {
            tried = true;
            std::unique_ptr<X11Connection> c = X11Connection::open(&reason);
            if (c)
                g = new TGlobalHotKeyGrabber(std::move(c));
        }
        if (!g && whyNot)
            *whyNot = reason.isEmpty() ? QStringLiteral("the X connection was closed") : reason;
        return g;
    }

    bool add(TGlobalHotKey *key)
    {
        const X11KeyMap::XKey x = X11KeyMap::fromQt(key->m_key);
        Display *d = m_x->display();
        if (x.keysym == 0 || m_x->dead())
            return false;
        const int code = XKeysymToKeycode(d, KeySym(x.keysym));
        if (code == 0)
            return false;
        const unsigned mods = xModifiers(x.modifiers);
        // The server refuses only the grabs of other clients; a second grab from this connection
        // would succeed, so duplicates have to be found here.
        for (const Grab &g : m_grabs)
            if (g.keycode == code && g.modifiers == mods)
                return false; // another slot holds the same combination
        const Window root = DefaultRootWindow(d);
        // Clears errors left from earlier requests, so that the next sync() judges these grabs
        // alone.
        m_x->sync();
        for (unsigned lock : lockVariants())
            XGrabKey(d, code, mods | lock, root, False, GrabModeAsync, GrabModeAsync);
        if (!m_x->sync()) {
            // Another client holds the combination.
            for (unsigned lock : lockVariants())
                XUngrabKey(d, code, mods | lock, root);
            m_x->sync();
            return false;
        }
        m_grabs.append(Grab{key, code, mods});
        // The syncs may have moved events from the socket into Xlib's queue, where the notifier
        // does not see them, so they are read now.
        read();
        return true;
    }

    void remove(TGlobalHotKey *key)
    {
        for (int i = 0; i < m_grabs.size(); ++i) {
            if (m_grabs[i].key != key)
                continue;
            // With the server lost there is nothing to release, but the entry still has to go
            // because it points to the hot key.
            if (!m_x->dead()) {
                Display *d = m_x->display();
                for (unsigned lock : lockVariants())
                    XUngrabKey(d, m_grabs[i].keycode, m_grabs[i].modifiers | lock, DefaultRootWindow(d));
                m_x->sync();
            }
            m_grabs.removeAt(i);
            return;
        }
    }

private:
    struct Grab {
        // Not owned; the hot key's destructor removes the entry while the key is registered.
        TGlobalHotKey *key;
        int keycode;
        // Without the lock bits, which are added for each grab and masked out of each event.
        unsigned modifiers;
    };

    explicit TGlobalHotKeyGrabber(std::unique_ptr<X11Connection> x)
        : QObject(QCoreApplication::instance()), m_x(std::move(x))
    {
        Display *d = m_x->display();
        m_numLockMask = maskOf(d, XK_Num_Lock, Mod2Mask);
        m_altMask = maskOf(d, XK_Alt_L, Mod1Mask);
        m_notifier = new QSocketNotifier(m_x->fd(), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { read(); });
        m_releasePoll = new QTimer(this);
        m_releasePoll->setInterval(50);
        connect(m_releasePoll, &QTimer::timeout, this, [this] { pollRelease(); });
    }

    // The modifier bit that carries keysym on this server's modifier map.
    static unsigned maskOf(Display *d, KeySym keysym, unsigned fallback)
    {
        const KeyCode code = XKeysymToKeycode(d, keysym);
        XModifierKeymap *map = XGetModifierMapping(d);
        unsigned mask = 0;
        if (map && code != 0)
            for (int m = 0; m < 8 && !mask; ++m)
                for (int k = 0; k < map->max_keypermod; ++k)
                    if (map->modifiermap[m * map->max_keypermod + k] == code) {
                        // The row number is the bit number: a key found in row 4 gives 1 << 4,
                        // which is Mod2Mask.
                        mask = 1u << m;
                        break;
                    }
        if (map)
            XFreeModifiermap(map);
        return mask ? mask : fallback;
    }

    unsigned xModifiers(unsigned portable) const
    {
        unsigned m = portable & (ShiftMask | ControlMask);
        // Alt need not be on Mod1, so its portable bit is replaced by the one found on this
        // server; Shift and Ctrl have fixed bits.
        if (portable & X11KeyMap::kMod1Mask)
            m |= m_altMask;
        return m;
    }

    // The lock states under which a combination is still the same key.
    QList<unsigned> lockVariants() const
    {
        // X matches the modifier state of a grab exactly, so one combination needs four grabs.
        // With Num Lock on Mod2 the added bits are 0, 2, 16 and 18.
        return {0u, unsigned(LockMask), m_numLockMask, unsigned(LockMask) | m_numLockMask};
    }

    void read()
    {
        if (m_x->dead()) {
            // A closed socket stays readable, and the notifier would otherwise fire without end.
            m_notifier->setEnabled(false);
            return;
        }
        Display *d = m_x->display();
        QList<QPointer<TGlobalHotKey>> fired;
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != KeyPress)
                continue;
            const int code = int(e.xkey.keycode);
            // The grab made the keyboard ours until the key goes up; give it back at once, so that a menu the
            // handler opens can take it.
            XUngrabKeyboard(d, e.xkey.time);
            XFlush(d);
            if (code == m_pressedKeycode)
                continue; // the key repeats while held
            // Takes the lock bits away to compare with the stored modifiers: Ctrl+Alt with Num
            // Lock on, 4 + 8 + 16 = 28 where Alt is Mod1 and Num Lock Mod2, becomes 12.
            const unsigned state = e.xkey.state & (ShiftMask | ControlMask | m_altMask);
            for (const Grab &g : m_grabs)
                if (g.keycode == code && g.modifiers == state) {
                    m_pressedKeycode = code;
                    m_releasePoll->start();
                    // A handler that runs earlier may delete this hot key, so it is held by a
                    // guarded pointer until its own turn.
                    fired << QPointer<TGlobalHotKey>(g.key);
                }
        }
        // The handlers run from the event loop, after the reading is done.
        for (const QPointer<TGlobalHotKey> &k : fired)
            QTimer::singleShot(0, k.data(), [k] {
                if (k)
                    emit k->keyDown();
            });
    }

    // The keyboard is given back at the press, so the release event cannot be counted on to arrive
    // here. The key state is asked for instead, and until it shows the key up, further presses of
    // that keycode are ignored.
    void pollRelease()
    {
        if (m_x->dead() || m_pressedKeycode == 0) {
            m_releasePoll->stop();
            return;
        }
        char keys[32];
        XQueryKeymap(m_x->display(), keys);
        if (!(keys[m_pressedKeycode / 8] & (1 << (m_pressedKeycode % 8)))) {
            m_pressedKeycode = 0;
            m_releasePoll->stop();
        }
    }

    std::unique_ptr<X11Connection> m_x;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_releasePoll = nullptr;
    QList<Grab> m_grabs;
    unsigned m_numLockMask = Mod2Mask;
    unsigned m_altMask = Mod1Mask;
    // The keycode that fired last and is not yet seen released; 0 when there is none.
    int m_pressedKeycode = 0;
};

TGlobalHotKey::TGlobalHotKey(const QString &name, QObject *owner) : QObject(owner) { setObjectName(name); }

TGlobalHotKey::~TGlobalHotKey()
{
    if (m_registered)
        if (TGlobalHotKeyGrabber *g = TGlobalHotKeyGrabber::instance())
            g->remove(this);
}

void TGlobalHotKey::setKey(QKeyCombination key)
{
    if (key == m_key)
        return;
    m_key = key;
    update();
}

void TGlobalHotKey::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    update();
}

// The old grab is removed first, since add() only appends and would leave two entries for one hot
// key. An inactive key skips add() and ends unregistered. A failed add() is not repeated until the
// key or its activity changes.
void TGlobalHotKey::update()
{
    TGlobalHotKeyGrabber *g = TGlobalHotKeyGrabber::instance();
    if (!g) {
        m_registered = false;
        return;
    }
    if (m_registered)
        g->remove(this);
    m_registered = m_active && g->add(this);
}

// The first call may open the X connection, as it creates the shared grabber.
bool TGlobalHotKey::available(QString *whyNot) { return TGlobalHotKeyGrabber::instance(whyNot) != nullptr; }
