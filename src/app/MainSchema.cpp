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
    SchemaUpgrade::Settings settings;
    settings.INIFileVersion = &INIFileVersion;
    settings.UseStdIconsMain = &UseStdIconsMain;
    settings.UseStdIconsQBuilder = &UseStdIconsQBuilder;

    SchemaUpgrade::Context ctx;
    ctx.trace = [this](const QString &text) { WriteTrace(text); };
    ctx.saveUserSettings = [this] { SaveUserINI(); };
    ctx.iconsResetNotice = [this] { MsgDlg::show(Lang(1271), Lang(1270), MsgDlg::Ok, MsgDlg::Information); };
    ctx.upgradeStopped = [this](const QString &reached, const QString &) {
        MsgDlg::show(Lang(kLangUpgradeStopped) + QStringLiteral(" ") + reached, Lang(932), MsgDlg::Ok,
                     MsgDlg::Warning);
    };
    // The notes text is filled on this thread under its progress window; window messages keep running.
    std::unique_ptr<TFormTextProcess> progress;
    ctx.progressBegin = [this, &progress](int maximum) {
        progress = std::make_unique<TFormTextProcess>(Lang(932));
        FormTextProcess = progress.get();
        progress->ProgressBar1->setRange(0, std::max(maximum, 1));
        progress->ProgressBar1->setValue(0);
        progress->show();
        QCoreApplication::processEvents();
    };
    ctx.progressPosition = [&progress](int position) {
        if (progress)
            progress->ProgressBar1->setValue(position);
        QCoreApplication::processEvents();
    };
    ctx.progressEnd = [this, &progress] {
        if (progress)
            progress->hide();
        QCoreApplication::processEvents();
    };
    ctx.showTitle = [this](const QString &title) {
        const QString caption = title + QStringLiteral(" - ") + Lang(260);
        setWindowTitle(caption);
        QApplication::setApplicationDisplayName(caption);
    };
    // The token of a legacy plain password is the one the login check begun ahead may be making already.
    ctx.digest = [](const QString &login, const QString &stored) {
        return Passwords::isHash(stored) ? QString() : LoginCore::adminTokenDigest(login, stored);
    };

    ctx.madeFromPackage = HostName.isEmpty() && NewDatabase::takeMadeFromPackage(DBName);
    SchemaUpgrade::Identity id;
    // Run on the database thread right after the server's start, for this database and these settings: what
    // it told is told now, in its order.
    std::optional<StartAhead::SchemaRun> ahead =
        StartAhead::takeSchema(HostName, DBName, DBUser, DBPwd, INIFileVersion, UseStdIconsMain, UseStdIconsQBuilder,
                                       ctx.madeFromPackage);
    if (ahead) {
        for (const StartAhead::SchemaRun::Event &e : ahead->events)
            switch (e.kind) {
            case StartAhead::SchemaRun::Event::Trace:
                ctx.trace(e.text);
                break;
            case StartAhead::SchemaRun::Event::DbTrace:
                DbHooks::trace(e.text);
                break;
            case StartAhead::SchemaRun::Event::UpgradeStopped:
                ctx.upgradeStopped(e.text, e.more);
                break;
            case StartAhead::SchemaRun::Event::SaveSettings:
                INIFileVersion = e.iniVersion;
                UseStdIconsMain = e.iconsMain;
                UseStdIconsQBuilder = e.iconsQBuilder;
                ctx.saveUserSettings();
                break;
            case StartAhead::SchemaRun::Event::IconsReset:
                ctx.iconsResetNotice();
                break;
            case StartAhead::SchemaRun::Event::Title:
                ctx.showTitle(e.text);
                break;
            }
        INIFileVersion = ahead->iniVersionAfter;
        UseStdIconsMain = ahead->iconsMainAfter;
        UseStdIconsQBuilder = ahead->iconsQBuilderAfter;
        id = ahead->identity;
        if (ahead->tokenLeft)
            id.DBAdminToken = SchemaUpgrade::adminToken(*Session, ctx);
    } else {
        id = SchemaUpgrade::normalize(*Session, settings, ctx);
    }
    FormTextProcess = nullptr;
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
