#pragma once
// A filter expression as the expression editor shows it: the stored text split into items (one condition, join
// operator or bracket a line), the rows with their descriptions and edit states, the errors of their order, the
// item made from the builder's choices, and the row commands on the item list.
#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <functional>

namespace QueryItems {

// The language lines the editor and the builder read.
enum Line : int {
    kVariablesTasks = 968,   // blocks of 35 variables: tasks, then contacts ... communications from 1034 on
    kVariablesOthers = 1034, // 1034, 1069, 1104, 1139
    kVariablesLast2 = 1277,  // blocks of 2 variables: 1277 + 2 * group
    kStringEqual = 1003,     // 1003 to 1006: equal, begins with, contains, ends with
    kJoinFirst = 1007,       // 1007 to 1011: AND, OR, NOT, "(", ")"
    kCompareFirst = 1012,    // 1012 to 1017: = <> >= <= > <
    kTimeNotSet = 1018,      // 1018, 1019
    kTimeValues = 1020,      // 1020 (value text), 1021 (the picker)
    kDateNotSet = 1022,      // 1022, 1023
    kDateValues = 1024,      // 1024 to 1027 the tokens, 1028 the picker
    kFolderPath = 1029,      // 1029, 1030
    kFolderId = 1031,        // 1031, 1032
    kEmpty = 1192,
    kRowWord = 1193,
    kBracketCount = 1205,
};

// The 37 variable lines of an object group (0 to 4), as line numbers in their order.
QList<int> variableLineNumbers(int objgr);

// The stored text as items, one a line, separated by line feeds. Join operators and brackets stand on lines of
// their own, an expression with its " IS NULL" or " IS NOT NULL" on one; "and", "or" and "not" count only as whole
// words after a blank or a bracket, and quoted values are copied whole.
QString splitQuery(const QString &text);
// The lines of an item list (a last line feed adds no line).
QStringList rowsOf(const QString &items);
// The items as one stored line: every line feed a blank.
QString stored(const QString &items);

// A language data line "caption|image|rest".
struct TFields {
    QString caption;
    int image = -1;
    QString rest;
};
TFields fields(const QString &line);
// The caption without its prefix: the text between the first ":" and the first "|" (the whole first field without ":").
QString displayCaption(const QString &line);

enum class TRowKind { Unknown = 0, Join = 1, Expression = 2 };

struct TRow {
    QString caption; // the description
    QString text;    // the item, trimmed
    TRowKind kind = TRowKind::Unknown;
    QString state;   // the edit state the builder is preset from
    int image = -1;
    int indent = 0;
};

struct TCatalogEntry {
    QString caption, id;
    int icon = -1;
};
struct TFolderNode {
    QString name;
    QString data; // the folder's 20-character id and its path
};

// What the descriptions read besides the item list.
struct TContext {
    QStringList variables; // the group's 37 variable lines
    QStringList joins;     // lines 1007 to 1011
    std::function<QString(int)> lang;
    bool showJoinNames = true;
    std::array<QList<TCatalogEntry>, 7> catalogs; // 1 folder types ... 6 next actions
    QList<TFolderNode> folders;                   // the builder's folder tree, every node in order
    QString execution, done, remitted, cancelled, autoBegin;
};

struct TList {
    QList<TRow> rows;
    QStringList errors; // the messages in row order, then the bracket count
    bool empty = true;  // no item: the note of line 1192, which is no error
};
TList describe(const QString &items, const TContext &c);

// An edit state read back: the variable's number, the type word, the operator and what follows it.
struct TState {
    int variable = -1;
    QString type;
    int op = -1;
    QString rest;
};
TState parseState(const QString &state);

// The choices of the builder after OK.
struct TChoice {
    QString variableData; // "column|type"; empty: no variable chosen
    bool hasOperator = false;
    int operatorIndex = -1;
    QString templ;        // the operator's template
    QString editText;     // the typed value
    int valueIndex = -1;  // the chosen value-list entry
    QString valueData;
    int valueImage = -1;
    QTime time;
    QDate date;
    QString folderId, folderPath;
};
// The expression item of the choices; empty when they give none.
QString makeExpression(const TChoice &c, const QLocale &locale);
// A template with "%v" and "%s" replaced in one pass.
QString fillTemplate(const QString &templ, const QString &column, const QString &value);

// Row commands; each answers the new item list and sets row to the row to select (-1 none).
// Inserts item after the selected row (at the end when none), or in its place with replace.
QString insertRow(const QString &items, int selected, const QString &item, bool replace, int &row);
QString deleteRow(const QString &items, int selected, int &row);
// delta -1 up, +1 down; a move past either end changes nothing.
QString moveRow(const QString &items, int selected, int delta, int &row);

// The text of a quoted SQL literal without its quotes and escapes; from the first quote of text to its close.
QString literalValue(const QString &text);

} // namespace QueryItems
