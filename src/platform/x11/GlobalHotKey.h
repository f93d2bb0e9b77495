#pragma once
// A system-wide hot key: while it is active, its combination reaches keyDown whatever application has the
// keyboard focus. On X the combination is grabbed on the root window (with every Caps Lock and Num Lock
// state); where no X server can be reached the keys are unavailable and never fire.
#include <QKeyCombination>
#include <QObject>

class TGlobalHotKey : public QObject {
    Q_OBJECT

public:
    explicit TGlobalHotKey(const QString &name, QObject *owner = nullptr);
    ~TGlobalHotKey() override;

    QKeyCombination key() const { return m_key; }
    void setKey(QKeyCombination key);
    bool active() const { return m_active; }
    void setActive(bool active);
    // The combination is grabbed now: active, a key X can grab, an X server, and no other client holds it.
    bool registered() const { return m_registered; }

    // Whether this process can have global hot keys at all; whyNot tells why not.
    static bool available(QString *whyNot = nullptr);

signals:
    void keyDown();

private:
    void update();
    friend class TGlobalHotKeyGrabber;
    QKeyCombination m_key;
    bool m_active = false;
    bool m_registered = false;
};
