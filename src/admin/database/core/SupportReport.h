#pragma once
// The technical-information report dbinfo.html: the program's and the connection's parameters, the operating
// system, the tables with their status and columns, and the session's trace.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class DbSession;

namespace SupportReport {

using Params = QList<QPair<QString, QString>>;

struct Input {
    Params system;           // AppEdition .. INIVersion, in order
    Params os;               // empty: no operating-system section
    QStringList traceLines;  // the trace written since the start
    // Texts that must not appear in the report (the database password, the administrator token, the stored
    // login signature): each is replaced by a mask wherever it stands.
    QStringList secrets;
};

// The operating-system parameters of this machine.
Params osParams();

// Every value is HTML-escaped; statements that fail leave their tables empty. db may be null.
QStringList lines(DbSession *db, const Input &in);

} // namespace SupportReport
