#pragma once
// Text search expressions of the quick search: terms joined by "&" (and), "|" (or), "~" (not) and parentheses,
// turned into a condition on one text column with one LIKE comparison per term.
#include <QList>
#include <QString>
#include <QStringList>

class DbSession;

namespace TextSearch {

// The language lines of the faults, in the order they are shown.
enum Fault : int {
    kBracketCount = 187,      // the numbers of "(" and ")" differ
    kCloseMisplaced = 188,    // ")" after anything but a term or ")"
    kAndMisplaced = 189,      // "&" after anything but a term or ")"
    kOrMisplaced = 190,       // "|" after anything but a term or ")"
    kNotMisplaced = 191,      // "~" after anything but the start, "(", "&" or "|"
    kOpenMisplaced = 192,     // "(" after anything but the start, "(", "&" or "|"
    kTermAfterClose = 193,    // a term right after ")"
    kEndsWithOperator = 194,  // the closing ")" of the wrapped text reached once a ")" has been misplaced
};

struct TWhere {
    QString condition;  // "(...)", or empty when the expression is blank, has no term or has a fault
    QList<int> faults;  // the fault lines to show, in order (the last one stays in the status pane)
};

// The condition on column for the expression. maskStart and maskEnd put "%" in front of and after each term
// that does not already begin or end with one. A term keeps the blanks around it; "%" and "_" stay LIKE
// wildcards, a backslash matches itself, and the pattern is escaped for its quoted literal.
TWhere makeWhere(const QString &expression, const QString &column, bool maskStart, bool maskEnd);

// The quoted LIKE pattern of one term (masks applied).
QString termLiteral(QString term, bool maskStart, bool maskEnd);

// The select of the object ids of a side table (attributes, notes, alarms) whose rows meet the condition.
QString idListStatement(const QString &table, int group, const QString &condition);
// "tskid IN ('id1','id2','-')" for the ids read, or empty when there are none.
QString idList(const QStringList &ids);
// The id list of the side table's matching rows, read with the statement limit on the session's connection;
// empty for none or a failure, and *stopped set when the limit ended it.
QString readIdList(DbSession &db, const QString &table, int group, const QString &condition, bool *stopped = nullptr);

} // namespace TextSearch
