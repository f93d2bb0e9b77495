#pragma once
// Filter expressions as the object-list query applies them: a condition of SQL over the list's row, with
// tokens (status ids, dates relative to today, the current user's folders and performers) and the pseudo
// column alltext, which stands for every text of an object.
#include <QDate>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace FilterExpr {

// The text between its outer parentheses is one group: it begins with "(" and that parenthesis closes at
// the last character. Parentheses inside quoted literals and identifiers do not count.
bool enclosedWhole(const QString &text);
// The text as one condition: unchanged when enclosedWhole, else put in parentheses.
QString parenthesized(const QString &text);

// Why a condition cannot be pasted among the list query's own conditions; empty when it can. A condition
// must be enclosedWhole, close every literal, and hold no statement separator and no comment outside its
// literals, so that nothing of it reaches past its own parentheses.
QString conditionFault(const QString &condition);

// Line breaks count as blanks in a stored expression.
QString oneLine(const QString &text);

// Every alltext term ("alltext", its operator and one quoted value) expanded over the name, comment,
// result and next action, then the ids of the objects whose attribute values, notes text and alarm
// messages match (idList(table, condition): an id-list condition, or empty when no object matches).
// A term without a quoted value is left as it stands; the expansion always ends.
QString expandAllText(const QString &text, const std::function<QString(const QString &, const QString &)> &idList);

// The values the tokens stand for. The performer lists are asked for only when their token occurs.
struct TTokenValues {
    QString execution, done, remitted, cancelled, autoBegin, handBegin;
    QDate today;
    QString userTaskFolders;
    std::function<QString()> currentUserTasks;     // "tskid IN (...)"
    std::function<QString()> subusersTasks;        // "tskid IN (...)"
};
// Every token replaced, case-sensitively, outside the quoted values and names, in one pass: what a
// replacement pastes (ids, dates) is never read for tokens again.
QString replaceTokens(const QString &text, const TTokenValues &v);
// The same for any list of names and their values (a value is asked for only where its name occurs); at each
// place the longest name that matches is taken.
QString replaceOutsideQuotes(const QString &text, const std::vector<std::pair<QString, std::function<QString()>>> &values);

// The date tokens.
QDate weekSunday(const QDate &today); // the first Sunday after today
QDate nextMonth(const QDate &today);  // the first day of the next month
QString quotedDate(const QDate &d);   // 'yyyy-mm-dd'

} // namespace FilterExpr

namespace FilterExpr {

// The one fence of every condition that a file or a user writes. It admits the columns of the object list's
// own tables (bare, or after the list's aliases ttsk, tt, tp, ts, tr, ta, tf, tft), quoted and number
// literals, comparison, arithmetic and logical operators, IN, LIKE, BETWEEN, IS [NOT] NULL, the macros of
// the caller and a short list of date, string and number functions. Anything else is refused: a subquery,
// another table or schema, a server or user variable, an unknown function (file, sleep and benchmark ones
// among them, and those that build long texts), an empty quoted name, a control character other than the
// server's blanks (named "U+0001"), a comment or a statement separator.
// What one row costs is bounded as well, since the server looks at the time limit only between rows: the
// condition as written holds at most kConditionCap characters, each quoted literal (adjacent ones are one)
// kLiteralCap, the pattern of LIKE and the searched text of LOCATE and INSTR are quoted literals, and these
// searches together cost no more than kSearchCap characters sought in a long text (a text column); the
// alltext term counts in the shape it expands to. concat_ws, and concat of more than one argument, are
// refused: nested, they build texts of any length.
constexpr int kConditionCap = 2000;
constexpr int kLiteralCap = 500;
constexpr int kSearchCap = 128;
struct TFence {
    QString word; // the refused word (or character); empty when the condition passes
    int cap = 0;  // the cap the word outgrew, in characters; 0 when the word is refused as such
    bool passed() const { return word.isEmpty(); }
    // The word, and the cap it outgrew: "like > 128".
    QString named() const { return cap ? word + QStringLiteral(" > ") + QString::number(cap) : word; }
};
enum class TFenceText {
    Written, // the condition as a file or a user wrote it
    Expanded // the same with every macro and alltext replaced, as it will run (its id lists have no length cap)
};
// macros: the names the caller replaces, matched as it matches them (case counts). The text is checked as it
// stands, a macro inside a quoted value or name is refused (alltext excepted: there it is searched text), and
// the text is checked again with every macro in its own shape (a value, a column or a condition of its own), as
// the replacement leaves it. A caller whose replacements are values only checks its text again as it will run,
// with no macros.
TFence fence(const QString &condition, const QStringList &macros, TFenceText text = TFenceText::Written);
// The tokens of the object list's expressions, alltext included.
const QStringList &listMacros();

} // namespace FilterExpr
