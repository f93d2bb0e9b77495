/*
 * Scrolls alarm lines as a cycle of three bitmaps driven by one timer. StartTicker moves the
 * queued lines into the shown list and renders the header; after that a tick at offset 0 loads the
 * next line, and later ticks shift the picture by a pixel. ComposeFrame joins the outgoing and
 * incoming bitmaps into FrameBitmap, which paintEvent copies to the screen. Lines queued during a
 * run wait until the list wraps round to its header. A double click maps the mouse position back
 * to a line and hands its alarm to the main window.
 */
#include "TickerForm.h"

#include "AlarmRows.h"
#include "DbSession.h"
#include "Mainunit.h"
#include "SqlText.h"
#include "TickerText.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

constexpr int kWidth = 400, kHeight = 32;
// The strip moves one pixel per tick, so 25 ms gives 40 pixels a second and a 400-pixel line
// passes in about 10 seconds.
constexpr int kTickMs = 25;
// AlphaBlendValue 128 of 255.
constexpr double kOpacity = 128.0 / 255.0;
constexpr int kLangHeaderBefore = 258, kLangHeaderAfter = 259, kLangMessageLabel = 1299, kLangSourceLabel = 1300,
              kLangUserSource = 2207;

const QColor kGrey(0x80, 0x80, 0x80), kSilver(0xC0, 0xC0, 0xC0), kLime(0x00, 0xFF, 0x00);

QFont tickerFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    return f;
}

// VCL's TextOut: the text's cell begins at (x, y).
void textOut(QPainter &p, const QFontMetrics &fm, int x, int y, const QString &text)
{
    // QPainter places text by its baseline, so the ascent is added to get there from the top of
    // the cell.
    p.drawText(x, y + fm.ascent(), text);
}

} // namespace

TFormTicker::TFormTicker(TFormMain *main) : QWidget(nullptr), m_main(main)
{
    setObjectName(QStringLiteral("FormTicker"));
    // No task-bar button (a tool window), no border, above the other windows, half transparent.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // paintEvent covers the strip with FrameBitmap, so Qt need not erase the background before
    // each frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kWidth, kHeight);
    setWindowOpacity(kOpacity);
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(kTickMs);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    // Must follow setFixedSize, because the placement is computed from size().
    PlaceTicker();
    LineWidth = kWidth;
    LineHeight = kHeight;
    for (QImage *b : {&FrameBitmap, &CurrentLineBitmap, &NextLineBitmap}) {
        *b = QImage(LineWidth, LineHeight, QImage::Format_RGB32);
        b->fill(Qt::black);
    }
    NewLinesPending = false;
}

TFormTicker::~TFormTicker() = default;

void TFormTicker::PlaceTicker()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || !m_main)
        return;
    move(TickerText::placement(m_main->FormTickerLeftPosition, m_main->FormTickerTopPosition, size(),
                               screen->availableGeometry()));
}

void TFormTicker::takeQueuedLines()
{
    TickerLines.clear();
    // The header is built while the queue is still full, because it carries the count. Three
    // queued lines give four entries, with the header at index 0.
    TickerLines << TickerText::header(m_main ? m_main->Lang(kLangHeaderBefore) : QString(), int(QueuedLines.size()),
                                      m_main ? m_main->Lang(kLangHeaderAfter) : QString());
    TickerLines << QueuedLines;
    QueuedLines.clear();
    NewLinesPending = false;
}

void TFormTicker::StartTicker()
{
    NextLineIndex = 0;
    ScrollOffset = 0;
    TimerBusy = false;
    takeQueuedLines();
    DrawTickerLine(0);
    NextLineIndex = 1;
    PlaceTicker();
    Timer->start();
    raise();
}

void TFormTicker::StopTicker() { Timer->stop(); }

void TFormTicker::TimerTimer()
{
    // A tick that comes in while another is being handled is dropped, so the offset and the
    // bitmaps advance once.
    if (TimerBusy)
        return;
    TimerBusy = true;
    if (ScrollOffset != 0) {
        if (ScrollOffset < LineWidth) {
            ComposeFrame();
            update();
            ++ScrollOffset;
        } else {
            // At offset 400 the incoming line has taken over the strip. This tick only resets the
            // offset; the next one makes that line the current one.
            ScrollOffset = 0;
        }
    } else {
        // Must come before DrawTickerLine, which overwrites NextLineBitmap.
        TakeNextLine();
        if (NextLineIndex >= TickerLines.size()) {
            NextLineIndex = 0;
            // The list is replaced only at the wrap, so the indexes of a running pass stay valid.
            // The last old line can still scroll out, because it lives on as pixels in
            // CurrentLineBitmap.
            if (NewLinesPending && !QueuedLines.isEmpty())
                takeQueuedLines();
        }
        DrawTickerLine(NextLineIndex);
        // From here until the next load NextLineIndex is one past the line held in NextLineBitmap;
        // lineAt receives it in that state.
        ++NextLineIndex;
        ComposeFrame();
        update();
        ++ScrollOffset;
    }
    TimerBusy = false;
}

void TFormTicker::DrawTickerLine(int index)
{
    NextLineBitmap.fill(Qt::black);
    QPainter p(&NextLineBitmap);
    const QColor edge[4] = {kGrey, Qt::black, Qt::white, kGrey};
    for (int x = 0; x < 4; ++x) {
        p.setPen(edge[x]);
        p.drawLine(x, 0, x, LineHeight - 1);
    }
    // An index outside the list leaves a black line with just the separator at its left edge.
    if (index < 0 || index >= TickerLines.size())
        return;
    p.setFont(tickerFont());
    const QFontMetrics fm = p.fontMetrics();
    const QString text = TickerLines[index];
    if (index == 0) {
        p.setPen(Qt::white);
        textOut(p, fm, (LineWidth - fm.horizontalAdvance(text)) / 2, LineHeight / 2 - 6, text);
        return;
    }
    const TickerText::TParts parts = TickerText::parts(text, m_main ? m_main->Lang(kLangUserSource) : QString());
    p.setPen(kSilver);
    const int dateX = LineWidth - fm.horizontalAdvance(parts.date) - 4;
    textOut(p, fm, dateX, 4, parts.date);
    textOut(p, fm, LineWidth - fm.horizontalAdvance(parts.time) - 4, 16, parts.time);
    const QString messageLabel = m_main ? m_main->Lang(kLangMessageLabel) : QString();
    const QString sourceLabel = m_main ? m_main->Lang(kLangSourceLabel) : QString();
    // Both labels end at labelEnd: with widths 50 and 40 it is 58, the labels begin at 8 and 18,
    // and the green texts at 62.
    const int labelEnd = fm.horizontalAdvance(messageLabel) + 8;
    p.setPen(Qt::white);
    textOut(p, fm, 8, 4, messageLabel);
    textOut(p, fm, labelEnd - fm.horizontalAdvance(sourceLabel), 16, sourceLabel);
    p.setPen(kLime);
    textOut(p, fm, labelEnd + 4, 4, TickerText::cutMessage(parts.message, fm, labelEnd, dateX));
    textOut(p, fm, labelEnd + 4, 16, parts.source);
}

void TFormTicker::TakeNextLine() { CurrentLineBitmap = NextLineBitmap.copy(); }

void TFormTicker::ComposeFrame()
{
    if (ScrollOffset == 0) {
        FrameBitmap = CurrentLineBitmap.copy();
        return;
    }
    QPainter p(&FrameBitmap);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // At offset 100, columns 100 to 399 of the current line go to x 0 and columns 0 to 99 of the
    // next line to x 300.
    p.drawImage(QPoint(0, 0), CurrentLineBitmap, QRect(ScrollOffset, 0, LineWidth - ScrollOffset, LineHeight));
    p.drawImage(QPoint(LineWidth - ScrollOffset, 0), NextLineBitmap, QRect(0, 0, ScrollOffset, LineHeight));
}

void TFormTicker::paintEvent(QPaintEvent *)
{
    if (FrameBitmap.isNull())
        return;
    QPainter p(this);
    p.drawImage(QPoint(0, 0), FrameBitmap);
}

void TFormTicker::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_dragging = false;
    m_pressAt = e->position().toPoint();
}

void TFormTicker::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_pressed || !(e->buttons() & Qt::LeftButton))
        return;
    // The move starts once the mouse has moved, so that a double click stays a double click.
    if (!m_dragging) {
        if ((e->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragging = true;
        if (windowHandle() && windowHandle()->startSystemMove()) {
            // The window system now moves the strip, so further mouse moves must not move it a
            // second time.
            m_pressed = false;
            return;
        }
    }
    // Fallback without a system move: the point that was pressed stays under the pointer.
    move(e->globalPosition().toPoint() - m_pressAt);
}

void TFormTicker::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = false;
    m_dragging = false;
}

void TFormTicker::mouseDoubleClickEvent(QMouseEvent *e)
{
    m_pressed = false;
    if (e->button() == Qt::LeftButton)
        FormDblClick(int(e->position().x()));
}

void TFormTicker::FormDblClick(int x)
{
    TFormMain *w = m_main;
    if (!w)
        return;
    // Stored before either branch below, so PlaceTicker finds the strip's present position at the
    // next start.
    w->FormTickerLeftPosition = this->x();
    w->FormTickerTopPosition = this->y();
    int index = TickerText::lineAt(x, LineWidth, ScrollOffset, NextLineIndex, int(TickerLines.size()));
    // A click on the header counts as a click on the first alarm line.
    if (index == 0)
        index = 1;
    TickerText::TKey key;
    // Without an alarm line or a readable key there is no object to open, so the alarms page is
    // shown and the strip goes away.
    if (TickerLines.size() < 2 || !TickerText::parseKey(TickerLines.value(index), key)) {
        w->StopAlarmSignal();
        w->CurrentObjectGR = mmAlarms;
        w->RestoreFromTray();
        StopTicker();
        hide();
        return;
    }
    // Taken once, so that switching off and marking as viewed write the same stamp.
    const QString stamp = w->AlarmNow().toString(QStringLiteral("yyyyMMddHHmmss"));
    w->StopAlarmSignal();
    QString tfid;
    if (DbSession *db = w->LiveSession()) {
        AlarmRows::Key k;
        k.tskid = key.tskid;
        k.objgr = key.objgr;
        k.number = key.taid;
        if (w->EventsOffAfterGotoObject == 1)
            AlarmRows::switchOff(*db, k, stamp);
        AlarmRows::markViewed(*db, k, stamp);
        // The line's key supplies no tfid, so it is looked up for GotoTsk; without a session it
        // stays empty.
        tfid = w->QueryString(
            SqlText::sql(u"select tfid from task_tasks where objgr=%1 and tskid=%2", {key.objgr, key.tskid}));
    }
    w->GotoTsk(key.objgr, tfid, key.tskid, QString());
    if (w->WindowHidden || !QApplication::activeWindow()) {
        w->RestoreFromTray();
    } else {
        w->raise();
        w->activateWindow();
    }
    w->NotifyDueAlarms(true);
}
