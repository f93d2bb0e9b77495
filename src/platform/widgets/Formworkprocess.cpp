/*
 * Shows a thin progress bar in a small window while a long loop holds the GUI thread. The loop
 * gets a TProgressSteps from newProgress; that object owns the window, shows it at once, moves the
 * bar at each step and destroys the window with itself. Painting happens inside the showing and
 * stepping calls, through processEventsWithoutInput.
 */
#include "Formworkprocess.h"
#include "InputBlocker.h"

#include <QApplication>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TWorkProcessForm::TWorkProcessForm(QWidget *owner, int maximum, const QString &caption)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("WorkProcessForm"));
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    // 513 pixels at least; wider with a caption that needs more room in the title bar.
    pb->setMinimumWidth(513);
    pb->setFixedHeight(9);
    pb->setTextVisible(false);
    pb->setMinimum(0);
    // A maximum of zero or less makes the range 0 to 0, which Qt shows as a busy bar.
    pb->setMaximum(maximum > 0 ? maximum : 0);
    pb->setValue(0);
    layout->addWidget(pb);
}

void TWorkProcessForm::showCentred()
{
    // Sized first, as the centring uses width and height.
    adjustSize();
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect a = s->availableGeometry();
        move(a.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    processEventsWithoutInput();
}

void TWorkProcessForm::stepIt()
{
    // With a maximum of 2, a third step leaves the bar at 2 and still lets the window paint.
    if (pb->value() < pb->maximum())
        pb->setValue(pb->value() + 1);
    processEventsWithoutInput();
}

namespace {
class TWorkProcessSteps : public TProgressSteps {
public:
    TWorkProcessSteps(const QString &caption, int maximum) : m_form(new TWorkProcessForm(nullptr, maximum, caption))
    {
        m_form->showCentred();
    }
    ~TWorkProcessSteps() override
    {
        m_form->hide();
        delete m_form;
    }
    void step() override { m_form->stepIt(); }
    // The value stays, so 3 of 10 becomes 3 of 11.
    void raiseMaximum() override { m_form->pb->setMaximum(m_form->pb->maximum() + 1); }

private:
    TWorkProcessForm *m_form;
};
} // namespace

std::unique_ptr<TProgressSteps> TWorkProcessForm::newProgress(const QString &caption, int maximum)
{
    return std::make_unique<TWorkProcessSteps>(caption, maximum);
}
