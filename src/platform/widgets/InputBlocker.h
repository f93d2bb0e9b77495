#pragma once
// Drops the user's keys, clicks and wheel turns, and close requests, to every window while it lives: a step that
// paints on the way cannot have queued input change what it works on.
#include <QObject>

class TInputBlocker : public QObject {
public:
    TInputBlocker();
    ~TInputBlocker() override;
    TInputBlocker(const TInputBlocker &) = delete;
    TInputBlocker &operator=(const TInputBlocker &) = delete;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};

// Lets pending painting and timers run, never the user's input: input from the window system waits for the
// next full event loop, synthetic input posted meanwhile is dropped. For long steps that repaint as they go.
void processEventsWithoutInput();
