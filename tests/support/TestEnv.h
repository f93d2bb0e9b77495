#pragma once
// One embedded server per test process, in a temporary program folder; each test takes its own database.
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>

#include "MsgDlg.h"

class DbSession;

namespace TestEnv {

// The temporary program folder (ending in "/").
QString programDir();
// A new empty database on the embedded server, with a name unique in this run.
QString newDatabase(const QString &prefix = QStringLiteral("t"));
// A session opened on a new database.
std::unique_ptr<DbSession> newSession(QString *dbName = nullptr);
// The account of the test network server on 127.0.0.1 that scripts/test.sh starts.
QString networkUser();
QString networkPassword();
// Its port: VANTREL_TEST_NET_PORT, 3306 when unset.
unsigned networkPort();
// A session on database db of the test network server; null when it cannot be opened.
std::unique_ptr<DbSession> networkSession(const QString &db);

// Message boxes shown since the last reset, answered from the queue (default: the first button offered).
struct Boxes {
    std::deque<int> answers;
    QList<MsgDlg::Request> shown;
};
Boxes &boxes();
// Each box shown since the last reset as "text/caption".
QStringList shownBoxes();
void resetBoxes();
// Dialogs answered as by default: the login window logs the administrator in, others are cancelled.
void resetDialogs();

// Trace entries written through the database hooks since the last reset.
QStringList &trace();

// Language texts that name their own line: "L0", "L1", ... for every line the program reads.
QStringList numberedTexts();

// The program with the tests' answering hook; the data files it needs are in VANTREL_BIN_DIR.
QString programExecutable();

} // namespace TestEnv
