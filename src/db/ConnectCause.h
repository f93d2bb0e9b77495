#pragma once
// Why a connection with given settings cannot be opened: one attempt as the main connection makes it (the
// same client options), told apart by the error the library or the server gave.
#include <QString>

namespace ConnectCause {

enum class Cause {
    None,           // connected and the database selected
    Unreachable,    // no server answered at that host (and port)
    AccountRefused, // the server refused the account or its password
    NoDatabase,     // no database of that name that the account may use
    Other,          // any other refusal; text says which
};

struct Result {
    Cause cause = Cause::None;
    unsigned code = 0; // the library's or the server's error number
    QString text;      // its error text
};

// The cause an error number stands for (a connect or a database selection that failed with it).
Cause classify(unsigned code);

// Connects to host with the account, selects database and closes again.
Result check(const QString &host, const QString &user, const QString &password, const QString &database);

} // namespace ConnectCause
