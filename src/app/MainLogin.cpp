// Login at start and the first-start search for working connection settings.
#include "Mainunit.h"
#include "Win1251.h"

#include "ConnectProblem.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "FirstStartForm.h"
#include "LoginAhead.h"
#include "LoginCore.h"
#include "LoginForm.h"
#include "LoginRows.h"
#include "MsgDlg.h"
#include "ProgramDir.h"
#include "SecretStore.h"

#include <QApplication>
#include <QSysInfo>
#include <QLabel>
#include <QThread>
#include <QCheckBox>
#include <QLineEdit>
#include <memory>

TLoginFormInfo TFormMain::LoginFormInfo()
{
    TLoginForm::Info info;
    info.programName = Lang(260);
    info.loginCaption = Lang(536);
    info.passwordCaption = Lang(537);
    info.storeCaption = Lang(788);
    info.connectionHeading = Lang(1319);
    info.serverCaption = Lang(1320);
    info.databaseCaption = Lang(1321);
    info.titleCaption = Lang(1322);
    info.hostName = HostName;
    info.dbName = DBName;
    info.dbTitle = DBTitle;
    info.languageId = SystemLangID;
    return info;
}

namespace {
const QString kSecretSignature = QStringLiteral("@secret:");

QString rememberedPassword(const TFormMain &w)
{
    return ::rememberedPassword(w.DefaultUserName, w.DefaultUserSignature);
}
} // namespace

QString rememberedPassword(const QString &login, const QString &signature)
{
    if (login.isEmpty() || signature.isEmpty())
        return QString();
    if (!signature.startsWith(kSecretSignature))
        return TFormMain::UnscrambleText(signature);
    return SecretStore::lookup(signature.mid(kSecretSignature.size())).value_or(QString());
}

void checkLoginAhead(TFormMain &w)
{
    const QString password = rememberedPassword(w);
    if (!password.isEmpty() && w.Session)
        LoginCore::checkAhead(*w.Session, w.DefaultUserName, password);
}

QString TFormMain::RememberPassword(const QString &login, const QString &password)
{
    // One entry per program folder, database and login.
    const QString key = QStringLiteral("login:") + QCoreApplication::applicationDirPath() + u'|' + HostName + u'|' +
                        DBName + u'|' + login;
    if (!SecretStore::store(key, Lang(260) + QStringLiteral(": ") + login, password))
        return QString();
    return kSecretSignature + key;
}

void TFormMain::ForgetPassword(const QString &signature)
{
    if (signature.startsWith(kSecretSignature))
        SecretStore::clear(signature.mid(kSecretSignature.size()));
}

bool TFormMain::LoginDataAccept()
{
    auto showUser = [this] {
        CurrentUserName = LoginCore::userName(*Session, CurrentUID);
        if (!DBTitle.isEmpty()) {
            const QString title = DBTitle + QStringLiteral(" - ") + Lang(260);
            setWindowTitle(title);
            QApplication::setApplicationDisplayName(title);
        }
        RzStatusPane3->setText(CurrentUserName);
        if (CurrentUID == 0)
            DBAdminToken = QueryString(QStringLiteral("SELECT s1 FROM task_properties WHERE objgr=1000 AND objid=2"));
    };

    // The users' table could not be read: nobody can log in, so the login ends instead of asking again.
    auto queryFailed = [this] {
        CurrentUID = -1;
        MsgDlg::show(Lang(1850), Lang(38), MsgDlg::Ok, MsgDlg::Error);
        return false;
    };

    // On the embedded server the stored rows of the remembered login are kept beside its tables, so that the
    // next start can begin the check before the server is up; the copy is never one of a network database.
    const QString rowsCache = HostName.isEmpty() ? LoginRows::cacheFile(ProgramDir::path()) : QString();
    auto keepRows = [&](const QString &login, bool keep) {
        if (rowsCache.isEmpty())
            return;
        if (!keep || !LoginCore::keepRowsCache(rowsCache, DBName, login))
            LoginRows::dropCache(rowsCache);
    };

    if (!DefaultUserName.isEmpty() && !DefaultUserSignature.isEmpty()) {
        const bool legacy = !DefaultUserSignature.startsWith(kSecretSignature);
        const QString password = rememberedPassword(*this);
        CurrentUID = password.isEmpty() ? -1 : LoginCore::findUser(*Session, DefaultUserName, password);
        if (CurrentUID == LoginCore::QueryFailed)
            return queryFailed();
        if (!password.isEmpty())
            keepRows(DefaultUserName, CurrentUID >= 0);
        if (CurrentUID >= 0) {
            // A signature of an older settings file can be turned back into the password: it moves into the
            // secret service, or is dropped where none runs.
            if (legacy) {
                DefaultUserSignature = RememberPassword(DefaultUserName, password);
                SaveUserINI();
            }
            showUser();
            return true;
        }
    }

    auto *form = new TLoginForm(this, LoginFormInfo());
    CurrentUID = -1;
    while (CurrentUID == -1) {
        if (!DefaultUserName.isEmpty())
            form->EditLogin->setText(DefaultUserName);
        if (MsgDlg::execDialog(form) != QDialog::Accepted) {
            CurrentUID = 9999;
            return false;
        }
        const QString login = form->EditLogin->text();
        const QString password = form->EditPwd->text();
        CurrentUID = LoginCore::findUser(*Session, login, password);
        if (CurrentUID == LoginCore::QueryFailed)
            return queryFailed();
        if (CurrentUID == -1) {
            MsgDlg::show(Lang(37), Lang(38), MsgDlg::Ok, MsgDlg::Warning);
            continue;
        }
        showUser();
        const bool store = form->CheckBoxStore->isChecked();
        keepRows(login, store && Win1251::canEncode(login));
        auto remember = [&] {
            ForgetPassword(DefaultUserSignature);
            DefaultUserSignature = RememberPassword(login, password);
            if (DefaultUserSignature.isEmpty())
                MsgDlg::show(Lang(2360), Lang(2361), MsgDlg::Ok, MsgDlg::Information);
        };
        if (!Win1251::canEncode(login)) {
            // The settings file is Windows-1251: such a login would come back changed, so it is not stored.
            MsgDlg::show(Lang(1375), Lang(1376), MsgDlg::Ok, MsgDlg::Warning);
        } else if (login != DefaultUserName) {
            DefaultUserName = login;
            if (store) {
                remember();
            } else {
                ForgetPassword(DefaultUserSignature);
                DefaultUserSignature.clear();
            }
            SaveUserINI();
        } else if (store) {
            remember();
            SaveUserINI();
        }
    }
    return true;
}

QString connectProblemText(TFormMain &w, const ConnectCause::Result &r)
{
    int line = 2068;
    switch (r.cause) {
    case ConnectCause::Cause::Unreachable: line = 2065; break;
    case ConnectCause::Cause::AccountRefused: line = 2066; break;
    case ConnectCause::Cause::NoDatabase: line = 2067; break;
    default: break;
    }
    const QString values[4] = {w.HostName.isEmpty() ? QStringLiteral("Embedded") : w.HostName, w.DBName, w.DBUser,
                               r.text};
    // One pass, so that a value holding "%2" stays as it is.
    const QString pattern = w.Lang(line);
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] >= u'1' && pattern[i + 1] <= u'4') {
            out += values[pattern[i + 1].unicode() - u'1'];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

bool settingsNameServer(const TFormMain &w)
{
    if (w.HostName.isEmpty())
        return false;
    for (const QString &l : w.UserINILines) {
        const qsizetype eq = l.indexOf(u'=');
        if (l.startsWith(QLatin1String("HostName")) && eq > 0 && l.left(eq).trimmed() == QLatin1String("HostName") &&
            !l.mid(eq + 1).trimmed().isEmpty())
            return true;
    }
    return false;
}

bool TFormMain::ProbeConnection(const QString &host, const QString &database, const QString &user,
                                const QString &password)
{
    SecondDB->SetParams(host, user, password, database);
    for (int attempt = 1; attempt <= 10; ++attempt) {
        if (FirstStartLog) {
            FirstStartLog->SetLine(2, Lang(868) + QStringLiteral("attempt %1/10").arg(attempt));
            QCoreApplication::processEvents();
        }
        if (SecondDB->Connect()) {
            SecondDB->Close();
            return true;
        }
        QThread::msleep(ProbeAttemptPauseMs);
        QCoreApplication::processEvents();
    }
    return false;
}

bool TFormMain::TryConnection(const QString &host, const QString &database, const QString &user,
                              const QString &password)
{
    const QString line = QStringLiteral("      - Try: Host=") + host + QStringLiteral(", Database=") + database +
                         QStringLiteral(", User=") + user;
    int row = -1;
    if (FirstStartLog) {
        FirstStartLog->AddLine(line);
        row = FirstStartLog->LineCount() - 1;
        FirstStartLog->SelectLast();
    }
    SecondDB->SetParams(host, user, password, database);
    const bool ok = SecondDB->Connect();
    if (ok)
        SecondDB->Close();
    if (FirstStartLog)
        FirstStartLog->SetLine(row, line + (ok ? QStringLiteral(", Done.") : QStringLiteral(", Failed.")));
    QCoreApplication::processEvents();
    return ok;
}

bool TFormMain::FirstStartWizard()
{
    auto form = TFirstStartForm::take(Lang(865));
    FirstStartLog = form.get();
    form->show();
    form->AddLine(Lang(866));
    form->AddLine(Lang(867));
    form->SelectLast();

    // A server the settings name is the one to connect to: it is tried, and when it cannot be used the user
    // is told why and chooses; nothing else is looked for and nothing is written over without that choice.
    if (settingsNameServer(*this)) {
        form->SetLine(1, Lang(867) + QStringLiteral("done."));
        form->AddLine(Lang(868));
        for (;;) {
            form->SetLine(2, Lang(868));
            form->SelectLast();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            const ConnectCause::Result r = ConnectCause::check(HostName, DBUser, DBPwd, DBName);
            if (r.cause == ConnectCause::Cause::None) {
                form->SetLine(2, Lang(868) + QStringLiteral("done."));
                form->AddLine(Lang(870) + QStringLiteral("done."));
                form->SelectLast();
                ProgramFirstStart = 0;
                form->hide();
                FirstStartLog = nullptr;
                return true;
            }
            form->SetLine(2, Lang(868) + QStringLiteral("failed."));
            WriteTrace(QStringLiteral("First start: the server of the settings cannot be used: ") + r.text);
            const int choice = MsgDlg::show(connectProblemText(*this, r) + QStringLiteral("\n\n") + Lang(2069),
                                            Lang(866), MsgDlg::Yes | MsgDlg::No | MsgDlg::Cancel, MsgDlg::Warning);
            if (choice == MsgDlg::Yes)
                continue;
            if (choice == MsgDlg::No)
                break;
            form->AddLine(Lang(870) + QStringLiteral("failed."));
            form->SelectLast();
            form->hide();
            FirstStartLog = nullptr;
            return false;
        }
        form->Clear();
        form->AddLine(Lang(866));
        form->AddLine(Lang(867));
        form->SelectLast();
    }

    QString host;
    QString database = QStringLiteral("vantrelpe");
    QString user, password;
    QString defUser = FirstStartDefaultUser;
    QString defPwd = FirstStartDefaultPassword;
    QString hostList = QStringLiteral("127.0.0.1|localhost|");
    const QString machine = QSysInfo::machineHostName();
    if (!machine.isEmpty())
        hostList += machine + u'|';
    form->SetLine(1, Lang(867) + QStringLiteral("done."));
    form->AddLine(Lang(868));
    form->SelectLast();
    const QString startHost = host, startUser = user, startPwd = password;
    QString savedList = hostList;

    // Tries every host of the list with no account, the default account without and with its password.
    auto hostWalk = [&](const QString &db, const QString &du, const QString &dp) {
        while (hostList.size() > 1) {
            const qsizetype bar = hostList.indexOf(u'|');
            const QString h = bar < 0 ? hostList : hostList.left(bar);
            hostList = bar < 0 ? QString() : hostList.mid(bar + 1);
            const QString accounts[3][2] = {{QString(), QString()}, {du, QString()}, {du, dp}};
            for (const auto &acc : accounts)
                if (TryConnection(h, db, acc[0], acc[1])) {
                    host = h;
                    user = acc[0];
                    password = acc[1];
                    return true;
                }
        }
        return false;
    };

    bool found = false;
    for (;;) {
        if (ProbeConnection(host, database, user, password)) {
            found = true;
            break;
        }
        form->SetLine(2, Lang(868) + QStringLiteral("failed."));
        form->AddLine(Lang(869));
        form->SelectLast();
        savedList = hostList;
        if (hostWalk(database, defUser, defPwd)) {
            found = true;
            break;
        }
        if (MsgDlg::show(Lang(864), Lang(186), MsgDlg::Yes | MsgDlg::No, MsgDlg::Question) != MsgDlg::Yes)
            break;
        form->Clear();
        form->AddLine(Lang(866));
        form->AddLine(Lang(867) + QStringLiteral("done."));
        form->AddLine(Lang(868));
        form->SelectLast();
        hostList = savedList;
        host = startHost;
        user = startUser;
        password = startPwd;
    }

    if (found) {
        form->SetLine(2, Lang(868) + QStringLiteral("done."));
        QCoreApplication::processEvents();
    } else {
        static const int questions[4][2] = {{872, 873}, {874, 875}, {876, 877}, {878, 879}};
        bool manual = true;
        for (const auto &q : questions)
            if (MsgDlg::show(Lang(q[0]), Lang(866), MsgDlg::Yes | MsgDlg::No, MsgDlg::Question) != MsgDlg::Yes) {
                MsgDlg::show(Lang(q[1]), Lang(866), MsgDlg::Ok, MsgDlg::Information);
                manual = false;
                break;
            }
        if (manual) {
            QString db = database, du = defUser, dp = defPwd;
            if (MsgDlg::inputBox(Lang(866), Lang(888), db))
                database = db;
            if (MsgDlg::inputBox(Lang(866), Lang(889), du))
                defUser = du;
            if (MsgDlg::inputBox(Lang(866), Lang(890), dp))
                defPwd = dp;
            form->AddLine(Lang(869));
            form->SelectLast();
            hostList = savedList;
            found = hostWalk(database, defUser, defPwd);
            if (!found)
                MsgDlg::show(Lang(891), Lang(866), MsgDlg::Ok, MsgDlg::Information);
        }
    }

    if (found) {
        HostName = host;
        DBName = database;
        DBUser = user;
        DBPwd = password;
        ProgramFirstStart = 0;
        form->AddLine(Lang(870) + QStringLiteral("done."));
    } else {
        form->AddLine(Lang(870) + QStringLiteral("failed."));
    }
    form->SelectLast();
    if (!found)
        MsgDlg::show(Lang(892), Lang(866), MsgDlg::Ok, MsgDlg::Information);
    form->hide();
    FirstStartLog = nullptr;
    return found;
}
