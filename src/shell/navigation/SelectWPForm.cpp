/*
 * Builds a modal dialog with two date pickers and copies their dates to the main window when the
 * first button is accepted. A caller presets the pickers with SetPeriod, may set
 * RefuseReversedPeriod, and then calls Execute. The first button runs PeriodAcceptable before
 * SpeedButton1Click, so refused dates leave the main window's period unchanged and the dialog
 * open. The second button rejects the dialog and copies nothing.
 */
#include "SelectWPForm.h"

#include "DateValue.h"
#include "LocaleProvider.h"
#include "Mainunit.h"
#include "MsgDlg.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// Null until initNavigation makes the dialog, and null again once it is destroyed.
TSelectWPForm *SelectWPForm = nullptr;

namespace {
QDateEdit *datePicker(QWidget *parent, const char *name)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(LocaleProvider::shortDateFormat());
    d->setLayoutDirection(Qt::LeftToRight);
    return d;
}
} // namespace

TSelectWPForm::TSelectWPForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("SelectWPForm"));
    // A fixed dialog border without border icons: the buttons close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    // The texts come from the main window; without one they are left empty.
    auto lang = [](int n) { return FormMain ? FormMain->Lang(n) : QString(); };
    setWindowTitle(lang(809));

    auto *lay = new QVBoxLayout(this);
    // The layout holds the dialog at its preferred size, so the user cannot resize it and longer
    // texts still fit.
    lay->setSizeConstraint(QLayout::SetFixedSize);
    GroupBox1 = new QGroupBox(lang(812), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *g = new QGridLayout(GroupBox1);
    Label1 = new QLabel(lang(814), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(lang(813), GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    dtpPDB = datePicker(GroupBox1, "dtpPDB");
    dtpPDE = datePicker(GroupBox1, "dtpPDE");
    Label1->setBuddy(dtpPDB);
    Label2->setBuddy(dtpPDE);
    g->addWidget(Label1, 0, 0);
    g->addWidget(dtpPDB, 0, 1);
    g->addWidget(Label2, 1, 0);
    g->addWidget(dtpPDE, 1, 1);
    lay->addWidget(GroupBox1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    SpeedButton1 = new QPushButton(lang(810), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setDefault(true);
    SpeedButton2 = new QPushButton(lang(811), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    lay->addLayout(buttons);

    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        if (!PeriodAcceptable())
            return;
        SpeedButton1Click();
        accept();
    });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] {
        SpeedButton2Click();
        reject();
    });
}

void TSelectWPForm::SetPeriod(const TDateTime &begin, const TDateTime &end)
{
    dtpPDB->setDate(begin.date());
    dtpPDE->setDate(end.date());
}

// Escape also ends in false, as QDialog rejects on that key without passing through
// SpeedButton2Click.
bool TSelectWPForm::Execute() { return MsgDlg::execDialog(this) == QDialog::Accepted; }

void TSelectWPForm::SpeedButton1Click()
{
    if (!FormMain)
        return;
    // The dates as entered, also an end before the begin.
    FormMain->TskWorkPeriodBegin = TDateTime::fromDate(dtpPDB->date());
    FormMain->TskWorkPeriodEnd = TDateTime::fromDate(dtpPDE->date());
}

bool TSelectWPForm::PeriodAcceptable()
{
    // Equal dates pass, which allows a period of one day. With the flag set, 5 May to 4 May is
    // refused; without it, any order is taken.
    if (!RefuseReversedPeriod || dtpPDB->date() <= dtpPDE->date())
        return true;
    constexpr int kBeginAfterEnd = 2701;
    MsgDlg::show(FormMain ? FormMain->Lang(kBeginAfterEnd) : QString(), windowTitle(), MsgDlg::Ok, MsgDlg::Warning);
    dtpPDB->setFocus();
    return false;
}

void TSelectWPForm::SpeedButton2Click() {}

void TSelectWPForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Centred on the desktop.
    if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        // The frame geometry includes the title bar, and move places the corner of the frame, so
        // the whole window is centred. The available geometry leaves out the space of the task
        // bar.
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}
