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

// What the words of one search cost in a row, counted as the condition fence counts a search: the characters
// of each pattern (the quoted literals of the condition on one column) in every one of the columns it is
// sought in, together at most FilterExpr::kSearchCap.
struct TCost {
    QString word;   // the first word's pattern that takes the search past the cap (quotes and escapes undone);
                    // empty when it is within the cap
    int sought = 0; // the characters sought up to and with that word, or by all words
    int cap = 0;    // the cap
};
TCost searchCost(const QString &condition, int columns);

// The quoted LIKE pattern of one term (masks applied).
QString termLiteral(QString term, bool maskStart, bool maskEnd);

// The server looks at the time limit only between rows, and one LIKE over a note of 16 MB is one step: a note
// is searched in slices, each one row, so that no row costs more than kSliceCost (the characters of a slice
// times those of the pattern sought in it).
constexpr qint64 kSliceCost = 65535LL * 32;
constexpr qint64 kLongestNote = 16777215; // a mediumtext holds as many bytes
struct TNoteCondition {
    QString condition;
    int cut = 0; // the characters of a note a pattern looks at when it cannot be searched in slices (the fewest
                 // of the patterns that cannot); 0: all
};
// The condition with each comparison of the note's text bounded: "tsknotetext [not] like '%word%'" is
// searched slice by slice (the slices overlap by the pattern's length, so a word across two is found), a
// pattern that ends at the note's end is compared with the note's last characters, and a pattern with "%"
// inside its words, of adjacent literals or with an escape clause with the note's first characters (cut).
// What is cheap as it stands (a pattern anchored at the start, "=" and the other comparisons, which pass
// over the note once) stays as it is.
TNoteCondition noteCondition(const QString &condition);

// The select of the object ids of a side table (attributes, notes, alarms) whose rows meet the condition (the
// notes' conditions bounded by noteCondition).
QString idListStatement(const QString &table, int group, const QString &condition);
// "tskid IN ('id1','id2','-')" for the ids read, or empty when there are none.
QString idList(const QStringList &ids);
// The id list of the side table's matching rows, read with the statement limit on the session's connection;
// empty for none or a failure, and *stopped set when the limit ended it. *cut is set to the characters a pattern
// looked at when a note of the group is longer than that (and left as it is otherwise).
QString readIdList(DbSession &db, const QString &table, int group, const QString &condition, bool *stopped = nullptr,
                   int *cut = nullptr);

} // namespace TextSearch
