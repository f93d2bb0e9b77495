#pragma once
// Drops the user's keys, clicks and wheel turns, and close requests, to every window while it lives: a step that
// paints on the way cannot have queued input change what it works on.
#include <QObject>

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
    Modal m_modal;
};

// Lets pending painting and timers run, never the user's input: input from the window system waits for the
// next full event loop, synthetic input posted meanwhile is dropped. For long steps that repaint as they go.
void processEventsWithoutInput();
