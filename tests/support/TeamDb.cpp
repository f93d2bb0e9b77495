#include "TeamDb.h"

#include "FolderFixture.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <atomic>

bool TeamDb::open(const QString &prefix, bool *failed)
{
    *failed = false;
    m_server = TestEnv::networkSession(QStringLiteral("mysql"));
    if (!m_server) {
        *failed = qEnvironmentVariableIsSet("VANTREL_TEST_NETWORK");
        return false;
    }
    static std::atomic<int> serial{0};
    m_name = QStringLiteral("vantrel_%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(++serial);
    m_server->Exec(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name);
    if (!m_server->Exec(QStringLiteral("CREATE DATABASE ") + m_name + QStringLiteral(" DEFAULT CHARACTER SET utf8mb4"))) {
        *failed = true;
        return false;
    }
    auto s = member();
    if (!s || !FolderFixture::loadSchema(*s)) {
        *failed = true;
        return false;
    }
    s->Close();
    return true;
}

TeamDb::~TeamDb()
{
    if (m_server && !m_name.isEmpty())
        m_server->Exec(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name);
}

std::unique_ptr<DbSession> TeamDb::member() const { return TestEnv::networkSession(m_name); }
