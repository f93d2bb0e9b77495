#include "ScreenFit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVariant>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace ScreenFit {

QRect room(const QWidget *w)
{
    const QScreen *s = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

namespace {
// The frame as the desktop has drawn it; null while it has not framed the window (or draws no frame).
QMargins measured(const QWidget *w)
{
    if (!w || !w->testAttribute(Qt::WA_WState_Created) || !w->isVisible())
        return QMargins();
    const QRect outer = w->frameGeometry(), inner = w->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}
} // namespace

QMargins frame(const QWidget *w)
{
    const QMargins m = measured(w);
    return m.isNull() ? QMargins(8, 40, 8, 8) : m;
}

int titleWidth(const QWidget *w)
{
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    // The desktop shows the program's name after the caption.
    QString shown = w->windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && !shown.endsWith(program))
        shown += QStringLiteral(" \u2014 ") + program;
    // The icon and three buttons of the title bar beside the caption.
    return QFontMetrics(bold).horizontalAdvance(shown) + 120;
}

bool placed(const QWidget *w)
{
    if (!w || !w->isWindow() || qobject_cast<const QMainWindow *>(w))
        return false;
    const Qt::WindowType type = w->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool)
        return false;
    if (w->windowFlags() & Qt::FramelessWindowHint)
        return false;
    return !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

void place(QWidget *w)
{
    const QRect r = room(w);
    if (r.isEmpty())
        return;
    const QMargins m = frame(w);
    const QSize most(r.width() - m.left() - m.right(), r.height() - m.top() - m.bottom());
    if (w->minimumWidth() > most.width() || w->minimumHeight() > most.height())
        w->setMinimumSize(w->minimumSize().boundedTo(most));
    QSize size = w->size();
    const int title = qMin(titleWidth(w), most.width());
    const bool wider = size.width() < title;
    // A window of a fixed size that is too narrow for its title or larger than the room is fixed at the size it
    // gets here; its layout would set it back to its own.
    QLayout *l = w->layout();
    const bool fixed = l && l->sizeConstraint() == QLayout::SetFixedSize &&
                       (wider || size.width() > most.width() || size.height() > most.height());
    if (fixed)
        l->setSizeConstraint(QLayout::SetDefaultConstraint);
    if (wider) {
        if (w->maximumWidth() < title)
            w->setMaximumWidth(title);
        size.setWidth(title);
    }
    size = size.boundedTo(most);
    if (fixed)
        w->setFixedSize(size);
    else if (size != w->size())
        w->resize(size);
    const QSize outer = w->size().grownBy(m);
    // A window its code placed keeps its place, moved only as far as needed to be whole on the screen.
    if (w->testAttribute(Qt::WA_Moved)) {
        const QPoint at = w->pos();
        w->move(qBound(r.left(), at.x(), r.right() + 1 - outer.width()),
                qBound(r.top(), at.y(), r.bottom() + 1 - outer.height()));
        return;
    }
    w->move(r.left() + (r.width() - outer.width()) / 2, r.top() + (r.height() - outer.height()) / 2);
    // Not a place of its own: the next opening centres it again.
    w->setAttribute(Qt::WA_Moved, false);
}

namespace {
class Placer : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // A caption set while the window shows may need a wider window.
        if (e->type() == QEvent::WindowTitleChange && o->isWidgetType()) {
            auto *w = static_cast<QWidget *>(o);
            const QMargins m = frame(w);
            if (w->isVisible() && placed(w) && w->width() < qMin(titleWidth(w), room(w).width() - m.left() - m.right()))
                place(w);
        }
        // While it opens, a window the desktop leaves partly off the screen (its own placement, or a move of
        // ours it applied before it framed the window) is placed again.
        if (e->type() == QEvent::Move && e->spontaneous() && o->isWidgetType()) {
            auto *w = static_cast<QWidget *>(o);
            const QVariant until = w->property(kOpening);
            if (until.isValid() && clock().elapsed() < until.toLongLong() && w->isVisible() && placed(w) &&
                !measured(w).isNull() && !room(w).contains(w->frameGeometry()))
                QTimer::singleShot(0, w, [w] {
                    if (w->isVisible() && placed(w))
                        place(w);
                });
        }
        if (e->type() == QEvent::Show && !e->spontaneous() && o->isWidgetType()) {
            auto *w = static_cast<QWidget *>(o);
            if (placed(w)) {
                w->setProperty(kOpening, clock().elapsed() + kOpeningMs);
                place(w);
                // Again once the window has its size as shown, and once more when the desktop has framed it.
                QTimer::singleShot(0, w, [w] {
                    if (w->isVisible() && placed(w))
                        place(w);
                });
                replaceOnceFramed(w);
            }
        }
        return false;
    }

private:
    // Until the desktop has framed a window, a move places its inside where its frame should be, so the title
    // bar of a window placed at the top of the screen lands above it. The window is placed again as soon as its
    // frame is known (the desktop frames it a moment after it is shown), with the frame as it is.
    static void replaceOnceFramed(QWidget *w)
    {
        auto *poll = new QTimer(w);
        poll->setInterval(kPollMs);
        auto ticks = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, w, [w, poll, ticks] {
            const bool framed = !measured(w).isNull();
            if (framed || ++*ticks >= kPolls || !w->isVisible()) {
                poll->deleteLater();
                if (framed && placed(w))
                    place(w);
                return;
            }
        });
        poll->start();
    }
    static const QElapsedTimer &clock()
    {
        static const QElapsedTimer t = [] {
            QElapsedTimer e;
            e.start();
            return e;
        }();
        return t;
    }
    static constexpr const char *kOpening = "vantrelOpeningUntil";
    // A loaded desktop may frame a window seconds after it is shown.
    static constexpr int kPollMs = 25, kPolls = 400, kOpeningMs = 10000;
};
} // namespace

void install()
{
    static Placer *placer = nullptr;
    if (placer || !qApp)
        return;
    placer = new Placer(qApp);
    qApp->installEventFilter(placer);
}

} // namespace ScreenFit
