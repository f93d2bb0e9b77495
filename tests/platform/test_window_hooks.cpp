#include "WindowHooks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {
class Counter : public QObject {
public:
    using QObject::QObject;
    int seen = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::User)
            ++seen;
        return false;
    }
};
} // namespace

// Hooks recorded with a window filter until the window removes them; then none is left to reach the window
// while its parts are destroyed, and destroying it does not touch them again.
TEST(WindowHooks, RemovedBeforeThePartsTheyWatch)
{
    auto window = std::make_unique<QWidget>();
    auto *part = new QWidget(window.get());
    auto *a = new Counter(window.get());
    auto *b = new Counter(part);
    WindowHooks::install(window.get(), part, a);
    WindowHooks::install(window.get(), part, b);
    WindowHooks::install(window.get(), window.get(), a);
    QEvent e(QEvent::User);
    QCoreApplication::sendEvent(part, &e);
    QCoreApplication::sendEvent(window.get(), &e);
    EXPECT_EQ(a->seen, 2);
    EXPECT_EQ(b->seen, 1);

    const QPointer<QObject> pa(a), pb(b);
    WindowHooks::removeAll(window.get());
    EXPECT_TRUE(pa.isNull());
    EXPECT_TRUE(pb.isNull());
    QCoreApplication::sendEvent(part, &e);
    WindowHooks::removeAll(window.get());
    // A hook that went with its part first is simply not there any more.
    auto *c = new Counter(part);
    WindowHooks::install(window.get(), part, c);
    delete part;
    WindowHooks::removeAll(window.get());
    window.reset();
}
