#pragma once
// A select run on a connection without any trace entry or lost-connection handling: a failure only
// answers false. For the statements whose failure is meant to pass in silence.
#include <QString>
#include <QStringList>
#include <vector>

struct st_mysql;
typedef struct st_mysql MYSQL;
struct TMySQLResult;

namespace QuietQuery {

// The rows of the result (each column as text, NULL as empty); false when the statement failed or
// there is no connection.
bool select(MYSQL *connection, const QString &sql, std::vector<QStringList> *rows);
// Runs the select and tells whether it succeeded with at least one row; the rows are not read.
bool hasRows(MYSQL *connection, const QString &sql);
// The rows of the result with their NULL cells kept; false with the server's text in error when the statement
// failed. A statement that gives no result set succeeds with no rows and sets *noResultSet.
bool store(MYSQL *connection, const QString &sql, TMySQLResult &result, QString *error, bool *noResultSet = nullptr);

} // namespace QuietQuery
