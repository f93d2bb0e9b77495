#include "InputBlocker.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// Types one letter into the field as the window system would deliver it.
void type(QLineEdit *field)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(field, &press);
}
} // namespace

// While a long step runs, no window takes input; with PassModal a message box shown meanwhile still takes its
// answer, or the step that waits for it would never go on.
TEST(InputBlocker, DropsInputAndPassesModalWindowsOnlyWhenAsked)
{
    QWidget window;
    auto *plain = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(plain);
    window.show();
    QDialog box;
    box.setWindowModality(Qt::ApplicationModal);
    auto *answer = new QLineEdit(&box);
    (new QVBoxLayout(&box))->addWidget(answer);
    box.show();

    {
        const TInputBlocker block;
        type(plain);
        type(answer);
    }
    EXPECT_EQ(plain->text(), "");
    EXPECT_EQ(answer->text(), "");
    {
        const TInputBlocker block(TInputBlocker::PassModal);
        type(plain);
        type(answer);
    }
    EXPECT_EQ(plain->text(), "");
    EXPECT_EQ(answer->text(), "a");
    type(plain);
    EXPECT_EQ(plain->text(), "a");
}
