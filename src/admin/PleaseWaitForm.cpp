#include "PleaseWaitForm.h"
#include "LoginCore.h"

#include "DbSession.h"
#include "InputBlocker.h"
#include "LoginForm.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "PassHold.h"
#include "ProgramDir.h"
#include "SupportReport.h"
#include "TraceLog.h"
#include "TskPack.h"
#include "Win1251.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// How many bounded waits the pack gives a running background pass to end its task.
constexpr int kPassWaits = 10;

QString lang(int n) { return FormMain ? FormMain->Lang(n) : QString(); }

} // namespace

TFormPleaseWait::TFormPleaseWait(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormPleaseWait"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(lang(1482));
    auto *top = new QVBoxLayout(this);
    Panel1 = new QLabel(lang(1483), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setMargin(12);
    top->addWidget(Panel1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    top->addWidget(ProgressBar1);
    top->setSizeConstraint(QLayout::SetFixedSize);
}

TFormPleaseWait::~TFormPleaseWait() = default;

void TFormPleaseWait::showNotice()
{
    // A queued key must not move the selection while the operation still reads the current object.
    if (!m_blocker)
        m_blocker = std::make_unique<TInputBlocker>(TInputBlocker::PassModal);
    show();
    raise();
    // Painted once; queued input stays queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
}

void TFormPleaseWait::hideNotice()
{
    hide();
    m_blocker.reset();
}

void TFormPleaseWait::setSteps(int count)
{
    ProgressBar1->setRange(0, count);
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(count > 0);
}

void TFormPleaseWait::step()
{
    if (!ProgressBar1->isVisible())
        return;
    ProgressBar1->setValue(ProgressBar1->value() + 1);
    ProgressBar1->repaint();
}

bool TFormPleaseWait::MakeSupportReport()
{
    TFormMain *w = FormMain;
    if (!w)
        return false;
    SupportReport::Input in;
    {
        // The edition, version and build as the login window shows them.
        TLoginForm login(w, w->LoginFormInfo());
        in.system << qMakePair(QStringLiteral("AppEdition"), login.windowTitle())
                  << qMakePair(QStringLiteral("AppVersion"), login.Label9->text())
                  << qMakePair(QStringLiteral("AppBuild"), login.Label11->text());
    }
    in.system
              << qMakePair(QStringLiteral("DBBase"), w->DBName) << qMakePair(QStringLiteral("DBName"), w->DBTitle)
              << qMakePair(QStringLiteral("DBUID"), w->DBUID) << qMakePair(QStringLiteral("DBVerNum"), w->DBVersion)
              << qMakePair(QStringLiteral("DBHost"), w->HostName) << qMakePair(QStringLiteral("DBUser"), w->DBUser)
              << qMakePair(QStringLiteral("CurUser"), w->CurrentUserName)
              << qMakePair(QStringLiteral("INIVersion"), w->INIFileVersion);
    in.os = SupportReport::osParams();
    if (w->TraceLines)
        in.traceLines = w->TraceLines->lines();
    if (w->Session)
        LoginCore::settleAdminToken(*w->Session, w->DBAdminToken, true);
    in.secrets << w->DBPwd << w->DBAdminToken << w->DefaultUserSignature;
    const QStringList lines = SupportReport::lines(w->LiveSession(), in);
    const QString path = ProgramDir::file(QStringLiteral("dbinfo.html"));
    const bool written = Win1251::writeLines(path, lines);
    hideNotice();
    if (!written) {
        w->WriteTrace(QStringLiteral("Support report: cannot write ") + path);
        return false;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        w->WriteTrace(QStringLiteral("Support report: no program could be started to show ") + path);
        MsgDlg::show(lang(2770).replace(QLatin1String("%s"), path), lang(1317), MsgDlg::Ok, MsgDlg::Warning);
    }
    return true;
}

int TFormPleaseWait::PackDatabase()
{
    TFormMain *w = FormMain;
    DbSession *db = w ? w->LiveSession() : nullptr;
    if (!db)
        return -1;
    // The background pass works on the second connection, which the pack closes and opens again, and writes the
    // tables the pack swaps: it is held off for the pack's whole run, once the one running has ended its task
    // (with the stop request up it ends after it; each wait is bounded).
    const PassHold::Scope holdPass;
    for (int wait = 0; wait < kPassWaits && w->TicketShowThreadBusy; ++wait)
        w->WaitBackgroundPassIdle();
    if (w->TicketShowThreadBusy) {
        w->WriteTrace(QStringLiteral("Database pack not begun: the background pass did not end"));
        hideNotice();
        return int(TskPack::kTables.size());
    }
    setSteps(int(TskPack::kTables.size()));
    // A step the caller set (a test's) runs after the bar's.
    const std::function<void()> outer = w->PackWaitStep;
    w->PackWaitStep = [this, outer] {
        step();
        if (outer)
            outer();
    };
    const bool reopened = w->OptimizeTables();
    w->PackWaitStep = outer;
    hideNotice();
    if (!reopened)
        return -1;
    return w->PackFailedStatements;
}

PleaseWait::PleaseWait(const QString &notice) : m_form(std::make_unique<TFormPleaseWait>(nullptr))
{
    if (!notice.isEmpty())
        m_form->Panel1->setText(notice);
    m_form->showNotice();
}

PleaseWait::~PleaseWait() { m_form->hideNotice(); }
