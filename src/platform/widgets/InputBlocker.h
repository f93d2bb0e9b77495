#pragma once
// Drops the user's keys, clicks and wheel turns to every window while it lives, and the close requests of the
// windows that were up when it was made: a step that paints on the way cannot have queued input change what it
// works on. Pop-ups and windows shown later close as they always do, or Qt, which closes an open pop-up before
// it shows a window, would ask again for ever.
#include <QList>
#include <QObject>
#include <QPointer>

class TInputBlocker : public QObject {
public:
    // With passModal, a message box or dialog shown meanwhile is modal and still takes its answer.
    enum Modal { BlockModal, PassModal };
    explicit TInputBlocker(Modal modal = BlockModal);
    ~TInputBlocker() override;
    TInputBlocker(const TInputBlocker &) = delete;
    TInputBlocker &operator=(const TInputBlocker &) = delete;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool refusesClose(QObject *o) const;

    Modal m_modal;
    // The guarded windows, as widgets and as their window-system windows.
    QList<QPointer<QObject>> m_guarded;
};

// Lets pending painting and timers run, never the user's input: input from the window system waits for the
// next full event loop, synthetic input posted meanwhile is dropped. For long steps that repaint as they go.
void processEventsWithoutInput();
