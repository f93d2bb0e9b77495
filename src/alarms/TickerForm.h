#pragma once
// The ticker window: a borderless, half-transparent strip above the other windows that scrolls a header and
// one line per due alarm from right to left. A double click opens the alarm's object; the left button drags it.
#include <QImage>
#include <QPoint>
#include <QStringList>
#include <QWidget>

class QTimer;
class TFormMain;

class TFormTicker : public QWidget {
public:
    // main: the window whose settings and commands the strip uses (not its Qt owner: the strip has none).
    explicit TFormTicker(TFormMain *main);
    ~TFormTicker() override;

    QImage FrameBitmap, CurrentLineBitmap, NextLineBitmap;
    int LineWidth = 0, LineHeight = 0;
    int NextLineIndex = 0;
    int ScrollOffset = 0;
    bool TimerBusy = false;
    QStringList TickerLines;
    QStringList QueuedLines;
    bool NewLinesPending = false;
    QTimer *Timer = nullptr;

    void StartTicker();
    void StopTicker();
    void DrawTickerLine(int index);
    void TakeNextLine();
    void ComposeFrame();
    void TimerTimer();
    // The placement rule over the stored position and the work area of the strip's screen.
    void PlaceTicker();
    // x: the mouse's position in client coordinates.
    void FormDblClick(int x);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    // TickerLines from the header and the queued lines; the queue emptied.
    void takeQueuedLines();
    TFormMain *m_main;
    // A left-button drag: where it was pressed and whether the window system moves the strip.
    bool m_pressed = false, m_dragging = false;
    QPoint m_pressAt;
};
