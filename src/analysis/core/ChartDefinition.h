#pragma once
// A chart definition file (.addf): its seven fields, the macros of its title and statement, and the points its
// rows give; the statements run on the chart's own connection.
#include "Tmysqlqueryunit.h"

#include <QString>
#include <functional>
#include <vector>

class TMySQLDB;

namespace Charts {

enum TChartKind : int { ckPie = 0, ckBar = 1, ckTwoBars = 2, ckLine = 3, ckLineXY = 4, ckTwoLinesXY = 5 };

// Why a definition is not drawn.
enum class TFault { None, Fields, Kind, Divisor, NotOneSelect, NotReadOnly, RefusedTable };

struct TDefinition {
    int kind = 0;
    double divisor = 1;
    QString seriesTitles, title, valueFormat, statement;
    int reserved = 0;
};

// Cuts the text at "|" into the seven fields. The divisor is read in the user's decimal notation (a point
// serves too); a kind outside 0-5, a divisor that is 0 or not a number and fewer than seven fields are faults.
TFault parse(const QString &text, TDefinition &d, QChar decimalSeparator);

// The two series titles of kinds 2 and 5: before the first ",", and the rest (without a ",": empty, the whole).
std::pair<QString, QString> seriesTitles(const QString &field);
// The title with "%FolderName%" and "%br%" (a line feed) replaced, in one pass.
QString expandTitle(const QString &field, const QString &folderName);
// The statement with "%TFID%" and, where they occur, "%PDB%", "%APPDB%" and "%APEPDB%" replaced by the
// values of their statements (run through value), every value pasted escaped and in one pass.
QString expandStatement(const QString &field, const QString &tfid, const std::function<QString(const QString &)> &value);
// The statements of the macros.
QString pdbStatement(const QString &tfid);
QString appdbStatement();
QString apepdbStatement();
// Kind 5: the part before the first "|" and the part after; without a "|" the first is empty.
std::pair<QString, QString> splitStatements(const QString &statement);

// The number a cell begins with (a point as the separator); 0 when it begins with none.
double cellNumber(const QByteArray &cell);
// A value in the chart's number format ("0.00", "#,##0.###", ...): its decimals and thousands separator.
QString formatValue(double v, const QString &format, QChar decimalSeparator = u'.', QChar groupSeparator = u' ');

struct TPoint {
    double x = 0, y = 0;
    QString label;
};
struct TChartData {
    int kind = 0;
    QString title;
    QString seriesTitle[2];
    std::vector<TPoint> series[2];
    int seriesCount = 1;
    int shortRows = 0; // rows with fewer cells than the kind reads, or NULL cells: read as 0 and ""
    QString error;     // a statement that failed: the server's text
    bool writeRefused = false; // the server refused it as a write on the read-only connection
    bool stopped = false;      // the statement time limit stopped it
    QString refusedWord;       // what made a statement not one SELECT, or the table it may not read
};

// The rows of one statement added to the series as the kind reads them; `second` puts x/y rows of kind 5
// into the second series.
void addRows(TChartData &data, double divisor, const TMySQLResult &rows, bool second = false);
// Percentages of the values of a pie's series (0 when their sum is 0).
std::vector<double> percentages(const std::vector<TPoint> &points);

// Why a chart statement is not one plain SELECT: its first word is not "select", or it holds INTO (a file
// or variables), a statement separator or a comment outside its quoted values; empty when it is one. Words
// are read as the server reads them: a number ends at its last digit, so "2.0into" holds INTO.
QString notOneSelect(const QString &statement);
// The first table or schema of users, rights or the database's properties that the statement names
// (task_users, task_properties, task_fupermission, task_tupermission, the server's own schemas); empty when none.
QString refusedTable(const QString &statement);
// Makes the chart's connection read-only for the rest of its life: the server then refuses every write and
// every change of a table, the Aria tables included; false when the server did not take it.
bool makeReadOnly(TMySQLDB &db);

// Runs a statement on the connection under the statement time limit, watched as the object list is: false with
// the server's text when it fails or yields no result, *stopped set when the limit ended it.
bool select(TMySQLDB &db, const QString &statement, TMySQLResult &rows, QString *error, bool *stopped = nullptr);

// Opens the definition over the connection: title, series and points; the fault when refused. The statements
// run only when each is one SELECT that names no refused table, and only on the connection made read-only.
TFault load(TMySQLDB &db, const QString &text, const QString &tfid, const QString &folderName, QChar decimalSeparator,
            TDefinition &def, TChartData &data);

} // namespace Charts
