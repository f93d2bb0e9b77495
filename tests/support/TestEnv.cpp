#include "TestEnv.h"

#include "ClientConnect.h"

#include "AppExit.h"
#include "DbHooks.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "EmbeddedServer.h"
#include "LangFile.h"
#include "LocaleProvider.h"
#include "ProgramDir.h"
#include "SqlText.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QTemporaryDir *g_dir = nullptr;
int g_dbCounter = 0;
TestEnv::Boxes g_boxes;
QStringList g_trace;

int firstButton(int buttons)
{
    for (int b : {MsgDlg::Ok, MsgDlg::Yes, MsgDlg::No, MsgDlg::Cancel, MsgDlg::Abort, MsgDlg::Retry, MsgDlg::Ignore})
        if (buttons & b)
            return b;
    return MsgDlg::Ok;
}

// Boxes are recorded and answered from the queue, else with their first button.
void answerBoxes()
{
    MsgDlg::setBoxResponder([](const MsgDlg::Request &r) {
        g_boxes.shown << r;
        if (g_boxes.answers.empty())
            return firstButton(r.buttons);
        const int a = g_boxes.answers.front();
        g_boxes.answers.pop_front();
        return a;
    });
}

void installHooks()
{
    DbHooks::setTrace([](const QString &t) { g_trace << t; });
    DbHooks::setLostConnection([] { AppExit::exit(1); });
}

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // A helper process of a test runs over the program folder it is given, which outlives it.
        const QString given = qEnvironmentVariable("VANTREL_TEST_PROGRAM_DIR");
        if (given.isEmpty()) {
            g_dir = new QTemporaryDir();
            ASSERT_TRUE(g_dir->isValid());
            ProgramDir::setOverride(g_dir->path());
        } else {
            ProgramDir::setOverride(given);
        }
        // The data files the build puts beside the program.
        for (const char *name : {"vantrel.eng", "vantrel.rus", "vantrel.adm.default", "db.tsf", "db.dbz"})
            QFile::copy(QStringLiteral(VANTREL_BIN_DIR "/") + QLatin1String(name), ProgramDir::file(QLatin1String(name)));
        LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        AppExit::throwOnExit();
        answerBoxes();
        TestEnv::resetDialogs();
        installHooks();
        ASSERT_TRUE(EmbeddedServer::start(ProgramDir::path(), QStringLiteral("utf8mb4")));
    }
    void TearDown() override
    {
        EmbeddedServer::stop();
        delete g_dir;
        g_dir = nullptr;
    }
};

const auto *g_env = ::testing::AddGlobalTestEnvironment(new Environment);
} // namespace

namespace TestEnv {

QString programDir() { return ProgramDir::path(); }

QStringList numberedTexts()
{
    QStringList lines;
    for (int i = 0; i <= LangFile::kLastLine; ++i)
        lines << QStringLiteral("L%1").arg(i);
    return lines;
}

QString newDatabase(const QString &prefix)
{
    const QString name = QStringLiteral("%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(++g_dbCounter);
    TMySQLDB db(QString(), QStringLiteral("root"), QString(), QString());
    EXPECT_TRUE(db.ConnectServer());
    db.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS ") + SqlText::identifier(name));
    db.ExecSQL(QStringLiteral("CREATE DATABASE ") + SqlText::identifier(name) +
               QStringLiteral(" DEFAULT CHARACTER SET utf8mb4"));
    return name;
}

std::unique_ptr<DbSession> newSession(QString *dbName)
{
    auto s = std::make_unique<DbSession>();
    s->DBName = newDatabase();
    s->DBUser = QStringLiteral("root");
    EXPECT_TRUE(s->Open());
    if (dbName)
        *dbName = s->DBName;
    return s;
}

QString networkUser() { return qEnvironmentVariable("VANTREL_TEST_NET_USER", "vantrel_test"); }
QString networkPassword() { return qEnvironmentVariable("VANTREL_TEST_NET_PASSWORD", "vantrel_test"); }

unsigned networkPort() { return qEnvironmentVariable("VANTREL_TEST_NET_PORT", "3306").toUInt(); }

std::unique_ptr<DbSession> networkSession(const QString &db)
{
    ClientConnect::setDefaultPort(networkPort());
    auto s = std::make_unique<DbSession>();
    s->HostName = QStringLiteral("127.0.0.1");
    s->DBUser = networkUser();
    s->DBPwd = networkPassword();
    s->DBName = db;
    if (!s->Open())
        return nullptr;
    return s;
}

Boxes &boxes() { return g_boxes; }

QStringList shownBoxes()
{
    QStringList out;
    for (const MsgDlg::Request &r : g_boxes.shown)
        out << r.text + "/" + r.caption;
    return out;
}

void resetDialogs()
{
    // The login window logs the seeded administrator in; every other dialog is cancelled.
    MsgDlg::setDialogResponder([](QDialog *d) {
        if (d->objectName() != QLatin1String("LoginForm"))
            return 0;
        d->findChild<QLineEdit *>(QStringLiteral("EditLogin"))->setText(QStringLiteral("admin"));
        d->findChild<QLineEdit *>(QStringLiteral("EditPwd"))->setText(QStringLiteral("admin"));
        return 1;
    });
}

void resetBoxes()
{
    g_boxes.answers.clear();
    g_boxes.shown.clear();
    answerBoxes();
    installHooks();
}

QStringList &trace() { return g_trace; }

QString programExecutable()
{
    return QStringLiteral(VANTREL_TEST_BIN_DIR "/vantrel_test");
}

} // namespace TestEnv
