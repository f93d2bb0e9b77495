// The start-up normalisation of the database: schema upgrade, database identity, repairs.
#include "Mainunit.h"

#include "FormTextProcess.h"

#include <QProgressBar>

#include "DbHooks.h"
#include "DbSession.h"
#include "LoginCore.h"
#include "MsgDlg.h"
#include "NewDatabase.h"
#include "Passwords.h"
#include "ProgramDir.h"
#include "SchemaUpgrade.h"
#include "StartAhead.h"

#include <QApplication>

void TFormMain::DBNormalize()
{
    SchemaUpgrade::Context live;
    // The notes text is filled on this thread under its progress window; window messages keep running.
    std::unique_ptr<TFormTextProcess> progress;
    live.progressBegin = [this, &progress](int maximum) {
        progress = std::make_unique<TFormTextProcess>(Lang(932));
        FormTextProcess = progress.get();
        progress->ProgressBar1->setRange(0, std::max(maximum, 1));
        progress->ProgressBar1->setValue(0);
        progress->show();
        QCoreApplication::processEvents();
    };
    live.progressPosition = [&progress](int position) {
        if (progress)
            progress->ProgressBar1->setValue(position);
        QCoreApplication::processEvents();
    };
    live.progressEnd = [&progress] {
        if (progress)
            progress->hide();
        QCoreApplication::processEvents();
    };
    // The token of a legacy plain password is the one the login check begun ahead may be making already.
    live.digest = [](const QString &login, const QString &stored) {
        return Passwords::isHash(stored) ? QString() : LoginCore::adminTokenDigest(login, stored);
    };

    const bool madeFromPackage = HostName.isEmpty() && NewDatabase::takeMadeFromPackage(DBName);
    // Run on the database thread right after the server's start when it was for this database and these
    // settings, else now; what it told is told now, in its order.
    std::optional<StartAhead::SchemaRun> run =
        StartAhead::takeSchema(HostName, DBName, DBUser, DBPwd, INIFileVersion, UseStdIconsMain, UseStdIconsQBuilder,
                               madeFromPackage);
    if (!run)
        run = StartAhead::normalizeNow(*Session, *this, madeFromPackage, live);
    FormTextProcess = nullptr;
    for (const StartAhead::SchemaRun::Event &e : run->events)
        switch (e.kind) {
        case StartAhead::SchemaRun::Event::Trace:
            WriteTrace(e.text);
            break;
        case StartAhead::SchemaRun::Event::DbTrace:
            DbHooks::trace(e.text);
            break;
        case StartAhead::SchemaRun::Event::UpgradeStopped:
            MsgDlg::show(Lang(kLangUpgradeStopped) + QStringLiteral(" ") + e.text, Lang(932), MsgDlg::Ok,
                         MsgDlg::Warning);
            break;
        case StartAhead::SchemaRun::Event::SaveSettings:
            INIFileVersion = e.iniVersion;
            UseStdIconsMain = e.iconsMain;
            UseStdIconsQBuilder = e.iconsQBuilder;
            SaveUserINI();
            break;
        case StartAhead::SchemaRun::Event::IconsReset:
            MsgDlg::show(Lang(1271), Lang(1270), MsgDlg::Ok, MsgDlg::Information);
            break;
        case StartAhead::SchemaRun::Event::Title: {
            const QString caption = e.text + QStringLiteral(" - ") + Lang(260);
            setWindowTitle(caption);
            QApplication::setApplicationDisplayName(caption);
            break;
        }
        }
    INIFileVersion = run->iniVersionAfter;
    UseStdIconsMain = run->iconsMainAfter;
    UseStdIconsQBuilder = run->iconsQBuilderAfter;
    SchemaUpgrade::Identity id = run->identity;
    if (run->tokenLeft)
        id.DBAdminToken = SchemaUpgrade::adminToken(*Session, live);
    DBUID = id.DBUID;
    DBTitle = id.DBTitle;
    DBVersion = id.DBVersion;
    DBAdminToken = id.DBAdminToken;
}

void TFormMain::ensureProgramDatabase()
{
    if (!HostName.isEmpty())
        return;
    NewDatabase::Package package;
    package.folder = ProgramDir::path();
    package.trace = [this](const QString &text) { WriteTrace(text); };
    // Done already right after the server's start when it was for this database (StartAhead).
    const std::optional<NewDatabase::Outcome> ahead = NewDatabase::takeAhead(DBName, DBUser, DBPwd, package.trace);
    const NewDatabase::Outcome outcome = ahead ? *ahead : NewDatabase::ensureDatabase(DBName, DBUser, DBPwd, package);
    if (outcome == NewDatabase::Outcome::Incomplete)
        MsgDlg::show(Lang(1370), Lang(1371), MsgDlg::Ok, MsgDlg::Error);
}

bool TFormMain::CheckDatabaseRows()
{
    if (!Session || !Session->DBConnected)
        return false;
    const NewDatabase::Missing m = NewDatabase::missingRows(*Session);
    if (!m.any())
        return true;
    QString text = Lang(1372);
    if (m.versionRow)
        text += QLatin1Char('\n') + Lang(1373);
    if (m.administrator)
        text += QLatin1Char('\n') + Lang(1374);
    WriteTrace(QStringLiteral("Database rows missing:") + (m.versionRow ? QStringLiteral(" version") : QString()) +
               (m.administrator ? QStringLiteral(" administrator") : QString()));
    MsgDlg::show(text, Lang(1371), MsgDlg::Ok, MsgDlg::Error);
    return false;
}
