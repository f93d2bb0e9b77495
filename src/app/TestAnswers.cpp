// Built only into the program that tests and benchmarks run as a process (vantrel_test), never into the
// shipped one: with VANTREL_TEST_ANSWER_BOXES set, every box is answered by its first button and every other
// dialog cancelled, each printed on standard error. A box asked again and again (a retry question) gets its
// declining button from the fourth time on, so that no answer of this hook repeats a retry for ever.
// VANTREL_TEST_RESTART_WAIT_MS sets the bound of a restarted copy's wait for the data folder.
#include "TestAnswers.h"

#include "MsgDlg.h"
#include "ProgramRestart.h"

#include <QDialog>
#include <QHash>
#include <cstdio>

namespace TestAnswers {

int answer(const MsgDlg::Request &r, int timesAsked)
{
    static const int order[] = {MsgDlg::Ok, MsgDlg::Yes, MsgDlg::Retry, MsgDlg::No, MsgDlg::Cancel, MsgDlg::Abort,
                                MsgDlg::Ignore};
    static const int declining[] = {MsgDlg::No, MsgDlg::Cancel, MsgDlg::Abort, MsgDlg::Ignore};
    if (timesAsked > kRepeatsAnswered)
        for (int b : declining)
            if (r.buttons & b)
                return b;
    for (int b : order)
        if (r.buttons & b)
            return b;
    return MsgDlg::Ok;
}

void install()
{
    bool bounded = false;
    const int bound = qEnvironmentVariableIntValue("VANTREL_TEST_RESTART_WAIT_MS", &bounded);
    if (bounded && bound >= 0)
        ProgramRestart::setWaitBound(bound);
    // With VANTREL_TEST_NO_RESTART set, a restart is only told: the test starts the next copy itself.
    if (qEnvironmentVariableIsSet("VANTREL_TEST_NO_RESTART"))
        ProgramRestart::setLauncher([](const QString &) {
            std::fprintf(stderr, "restart: asked\n");
            return true;
        });
    if (!qEnvironmentVariableIsSet("VANTREL_TEST_ANSWER_BOXES"))
        return;
    MsgDlg::setBoxResponder([](const MsgDlg::Request &r) {
        static QHash<QString, int> asked;
        const int times = ++asked[r.caption + QLatin1Char('\n') + r.text];
        std::fprintf(stderr, "box: %s: %s\n", r.caption.toUtf8().constData(), r.text.toUtf8().constData());
        return answer(r, times);
    });
    MsgDlg::setDialogResponder([](QDialog *d) {
        std::fprintf(stderr, "dialog: %s: cancelled\n", d->objectName().toUtf8().constData());
        return int(QDialog::Rejected);
    });
}

} // namespace TestAnswers
