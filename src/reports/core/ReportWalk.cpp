// The walk of a template: the whole-text substitutions, the filter lines, the capture of the report object,
// the type check, then the block tags line by line (condition blocks, the objects loop, the linked-data
// loops) with the field tags of every other line.
#include "ReportEngine.h"
#include "ReportText.h"

#include "DbSession.h"
#include "SqlText.h"
#include "StatementLimit.h"
#include "Tmysqlqueryunit.h"

#include <QFileInfo>
#include <QHash>

using SqlText::sql;

namespace {

constexpr int kStoppedLine = 1954; // the objects loop stopped at the time limit

// The index is the loop kind that walk passes to CountStatement, RowStatement and ResetLoopRecord
// and compares with rlObjects and the attribute kinds, so the order must stay in step with the rl
// constants.
const char *const kKinds[kReportLoopKinds] = {
    "PERFORMERS",      "CONTACTS",      "OBJECTS",        "TASKS",         "MAILS",        "ATTRIBUTES_MAIN",
    "ATTRIBUTES_ADD",  "ATTRIBUTES_CNT", "ATTRIBUTES_ADR", "TASKHISTORY",  "CONTACTHISTORY", "OBJECTHISTORY",
    "PERFORMERHISTORY", "MAILHISTORY",  "ALARMS",         "USERS"};

// The prefixes have no closing bracket, so the first one covers the objects loop, its CURRENT form
// and every linked-data loop. A line holding one of them is never written to the output, and other
// text on it is lost.
const char *const kBlockPrefixes[7] = {"[VANTREL_OBJECTS_LOOP", "[/VANTREL_OBJECTS_LOOP", "[VANTREL_OBJECTS_IF",
                                       "[VANTREL_OBJECTS_ELSE", "[/VANTREL_OBJECTS_IF", "[VANTREL_OBJECTS_CURRENT_IF",
                                       "[/VANTREL_OBJECTS_CURRENT_IF"};

bool isBlockLine(const QString &line)
{
    for (const char *p : kBlockPrefixes)
        if (line.contains(QLatin1String(p)))
            return true;
    return false;
}

// A value put into the template by a whole-text substitution: escaped, and with "[" written as a reference so
// that no tag can come out of it.
QString wholeTextValue(const QString &v)
{
    // The bracket is replaced after escaping; the other way round, the "&" of "&#91;" would itself
    // be escaped and the reference would show as text.
    return ReportText::escape(v).replace(u'[', QLatin1String("&#91;"));
}

// Without leading and trailing blanks and control characters.
QString trimmedCaption(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

// The parameter of a block line: from after its first "_(" to its last two characters.
QString blockParameter(const QString &line)
{
    // The tag has to end the line, because the last two characters are taken to be ")]". For
    // "X_(Task)]" a is 1, from is 3 and the length is 9 - 2 - 3 = 4, which gives "Task".
    const qsizetype a = line.indexOf(QLatin1String("_("));
    if (a < 0)
        return QString();
    const qsizetype from = a + 2, length = line.size() - 2 - from;
    return length > 0 ? line.mid(from, length) : QString();
}

enum TCondition { cObjType, cObjStatus, cLinkedObjType, cHistoryTypeNot, cHistoryType };
// Both texts stop at the parenthesis: open is searched for as it stands, while close gets the
// parameter appended before the search.
struct TParamBlock {
    const char *open, *close;
    TCondition test;
};
const TParamBlock kParamBlocks[5] = {
    {"[VANTREL_OBJECTS_IF_OBJTYPE_(", "[/VANTREL_OBJECTS_IF_OBJTYPE_(", cObjType},
    {"[VANTREL_OBJECTS_IF_OBJSTATUS_(", "[/VANTREL_OBJECTS_IF_OBJSTATUS_(", cObjStatus},
    {"[VANTREL_OBJECTS_CURRENT_IF_OBJECT_OBJTYPE_(", "[/VANTREL_OBJECTS_CURRENT_IF_OBJECT_OBJTYPE_(", cLinkedObjType},
    {"[VANTREL_OBJECTS_CURRENT_IF_TASKHISTORY_OBJTYPE_NOT_(", "[/VANTREL_OBJECTS_CURRENT_IF_TASKHISTORY_OBJTYPE_NOT_(",
     cHistoryTypeNot},
    {"[VANTREL_OBJECTS_CURRENT_IF_TASKHISTORY_OBJTYPE_(", "[/VANTREL_OBJECTS_CURRENT_IF_TASKHISTORY_OBJTYPE_(",
     cHistoryType},
};

} // namespace

// The engine's own steps: its core functions.
class TReportEngine::TCoreSteps : public TReportSteps {
public:
    // Each step is passed straight to the engine that owns this object, so the reference stays
    // valid as long as the object does.
    explicit TCoreSteps(TReportEngine &e) : m_e(e) {}
    void CaptureCurrentValues(const TReportCapture &c) override { m_e.CaptureCurrentValues(c); }
    void LoadObjectRow(TMySQLQuery &q) override { m_e.LoadObjectRow(q); }
    TReportRootNames MakeRootNames(int objgr, const QString &tfid, const QString &path) override
    {
        return m_e.MakeRootNames(objgr, tfid, path);
    }
    void LoadTskNotesText() override { m_e.LoadTskNotesText(); }
    void LoadTskAttrList() override { m_e.LoadTskAttrList(); }
    void LoadLoopRow(TMySQLQuery &q) override { m_e.LoadLoopRow(q); }
    void LoadSubObjectAttrList(int objgr, const QString &tskid) override { m_e.LoadSubObjectAttrList(objgr, tskid); }
    QString SubstituteFieldTags(const QString &line) override { return m_e.SubstituteFieldTags(line); }

private:
    TReportEngine &m_e;
};

TReportEngine::TReportEngine(DbSession &db) : m_db(db), m_core(std::make_unique<TCoreSteps>(*this)) {}

// Steps, when set, takes the place of the core functions. The choice is made anew at each call,
// and the walk loads rows and fills field tags through here instead of calling the engine's
// functions directly.
TReportSteps &TReportEngine::step() { return Steps ? *Steps : *m_core; }

TReportEngine::~TReportEngine() = default;

// The number is both the refusal's code and the key of its text. Without Env.lang the texts stay
// empty, but the number is still reported.
void TReportEngine::refuse(TReportRefusal &r, int line) const
{
    r.line = line;
    r.text = Env.lang ? Env.lang(line) : QString();
    r.caption = Env.lang ? Env.lang(268) : QString();
}

// The phases depend on their order: substituted values are in place before filter lines are looked
// for, and the filter lines are gone before the walk starts. On false the output is empty and
// refusal holds the reason.
bool TReportEngine::Expand(const QStringList &templateLines, const TReportCapture &capture, QStringList &output,
                           TReportRefusal &refusal)
{
    output.clear();
    refusal = TReportRefusal();
    m_steps = 0;
    m_statements = 0;
    RepAttrSumList.clear();
    RepLoopKind = rlNone;

    // Whole-text substitutions, in one pass over each line.
    QHash<QString, QString> whole;
    whole.insert(QStringLiteral("[IMAGEBASE_PATH]"), wholeTextValue(Env.imageBase));
    for (int n = 0; n < 19; ++n)
        whole.insert(QStringLiteral("[VANTREL_PAGENAME_%1]").arg(n), wholeTextValue(Env.pageNames[size_t(n)]));
    for (int n = 0; n < 13; ++n)
        whole.insert(QStringLiteral("[VANTREL_MAINFIELDNAME_%1]").arg(n),
                     wholeTextValue(trimmedCaption(Env.fieldNames[size_t(n)])));
    // When publishing, only the file name is kept: "css/report.css" becomes "report.css".
    whole.insert(QStringLiteral("[CSS_FILE]"),
                 wholeTextValue(Env.publish ? QFileInfo(Env.cssFile).fileName() : Env.cssFile));
    QStringList lines;
    lines.reserve(templateLines.size());
    for (const QString &l : templateLines) {
        QString out;
        qsizetype i = 0;
        // A substituted value is never scanned again, as i moves past the closing bracket of the
        // tag it replaced.
        while (i < l.size()) {
            const qsizetype j = l.indexOf(u'[', i);
            if (j < 0) {
                out += QStringView(l).mid(i);
                break;
            }
            out += QStringView(l).mid(i, j - i);
            const qsizetype close = l.indexOf(u']', j);
            // The longest key, "[VANTREL_MAINFIELDNAME_12]", has 26 characters, so a longer
            // bracketed stretch cannot be one and is not looked up.
            const auto it = close < 0 || close - j > 40 ? whole.constEnd() : whole.constFind(l.mid(j, close - j + 1));
            if (it == whole.constEnd()) {
                // Only the bracket is copied and the scan goes on right behind it, so in
                // "[x[IMAGEBASE_PATH]" the inner tag is still found.
                out += u'[';
                i = j + 1;
            } else {
                out += *it;
                i = close + 1;
            }
        }
        lines << out;
    }

    // Filter lines.
    QString typeCondition, names;
    QStringList typeIds;
    bool controlType = false;
    const QString kObjTypes = QStringLiteral("[VANTREL_REPORT_FILTER_OBJTYPES_");
    const QString kControl = QStringLiteral("[VANTREL_REPORT_FILTER_CURRENT_OBJECT_CONTROL_TYPE]");
    // The index moves on only when nothing was removed, since removing a line brings the next one
    // to the same place.
    for (qsizetype i = 0; i < lines.size();) {
        const qsizetype p = lines[i].indexOf(kObjTypes);
        if (p < 0) {
            ++i;
            continue;
        }
        const QString &l = lines[i];
        const qsizetype close = l.indexOf(u']', p);
        const QString tag = close < 0 ? l.mid(p) : l.mid(p, close - p + 1);
        const qsizetype a = tag.indexOf(QLatin1String("_("));
        // The name is cut from the tag alone, so text after the tag on the same line does no harm
        // here, unlike in blockParameter.
        const QString name = a < 0 || tag.size() - 2 - (a + 2) <= 0 ? QString() : tag.mid(a + 2, tag.size() - 2 - (a + 2));
        // l refers to the entry being removed and must not be read after this; the name is already
        // a copy.
        lines.removeAt(i);
        // Every requested name goes into the refusal text, found or not, whereas typeIds and the
        // condition take only the names that have a type row.
        names += u'\'' + name + QLatin1String("', ");
        const QString id = queryString(sql(u"select typeid from task_types where objgr=%1 and typegroup=2 and "
                                           u"typename=%2 and typedeleted=0",
                                           {Env.group, name}));
        if (!id.isEmpty()) {
            typeIds << id;
            typeCondition += sql(u"tsktypeid=%1 or ", {id});
        }
    }
    if (!names.isEmpty())
        names.chop(2);
    const bool useType = !typeCondition.isEmpty();
    if (useType) {
        // Drops the last " or ". The parentheses are needed because "and" binds tighter than "or":
        // without them, only the first type would be tied to the conditions before it.
        typeCondition.chop(4);
        typeCondition = QLatin1String(" and (") + typeCondition + u')';
    }
    // Only the first such line is removed; its presence alone switches the type check on.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].contains(kControl)) {
            controlType = true;
            lines.removeAt(i);
            break;
        }

    // What readLoopRows kept for an earlier report is dropped before any step runs.
    m_objectsRead.clear();
    m_linkedRead.clear();
    step().CaptureCurrentValues(capture);

    // With no type found the list is empty, so the check refuses every object. It comes before the
    // walk, so a refused report runs no loop statement.
    if (controlType && !typeIds.contains(capture.typeID)) {
        // This text is put together from two messages and the names, so there is no single message
        // number to report.
        refusal.line = -1;
        refusal.text = Env.lang ? Env.lang(2402) + names + Env.lang(2403) : names;
        refusal.caption = Env.lang ? Env.lang(2404) : QString();
        return false;
    }

    m_useType = useType;
    m_typeCondition = typeCondition;
    return walk(lines, output, refusal);
}

// Loops work by jumping: an end tag sends idx back to its opening line, which loads the next row
// or leaves the loop. The walk never advances a query itself, so the load steps must do it;
// otherwise a loop would run until the step budget is used up. Query4 and Query2 stay open while
// their loops are active, and nothing called in between may reuse them.
bool TReportEngine::walk(const QStringList &lines, QStringList &output, TReportRefusal &refusal)
{
    TMySQLQuery &objects = *m_db.Query4;
    TMySQLQuery &linked = *m_db.Query2;
    bool objActive = false, linkActive = false;
    // Line indexes, -1 while unknown. A closing index is known only once the walk has reached the
    // end tag.
    qsizetype objOpen = -1, objClose = -1, linkOpen = -1, linkClose = -1;

    // A refusal never leaves half a report: both queries are closed and the output is emptied. It
    // returns false so that callers can return its result directly.
    auto fail = [&](int line) {
        objects.Close();
        linked.Close();
        m_objectsRead.clear();
        m_linkedRead.clear();
        output.clear();
        refuse(refusal, line);
        return false;
    };
    // An empty statement leaves the query closed and is not counted.
    auto open = [&](TMySQLQuery &q, const QString &statement) {
        q.Close();
        q.SQL.clear();
        if (statement.isEmpty())
            return;
        q.SQL << statement;
        ++m_statements;
        m_db.OpenQuery(q);
    };
    // The objects loop runs the list's conditions, which users and files wrote: under the time limit, as the
    // list. False when the limit stopped it.
    auto openLimited = [&](TMySQLQuery &q, const QString &statement) {
        if (statement.isEmpty()) {
            open(q, statement);
            return true;
        }
        // The watch must exist before the statement starts and live until the error has been
        // checked.
        const StatementLimit::TWatch watch(m_db.DBConnection, m_db.HostName.isEmpty());
        open(q, StatementLimit::limited(statement));
        // A missing result alone does not mean the limit was hit; the connection's last error
        // decides. Any other failure counts as done and returns true.
        return !(watch.fired() || (!q.HasResult && watch.stopped(StatementLimit::lastErrno(m_db.DBConnection))));
    };
    // Goes on after the first later line holding the closing text; -1 when none holds it.
    auto skipTo = [&](qsizetype from, const QString &closing) -> qsizetype {
        // The first match is taken without counting nested openings, so blocks with the same
        // closing text cannot be nested.
        for (qsizetype k = from; k < lines.size(); ++k)
            if (lines[k].contains(closing))
                return k + 1;
        return -1;
    };

    const qsizetype n = lines.size();
    qsizetype idx = 0;
    while (idx < n) {
        // Every visit counts, repeats in loops included, which is what bounds a loop that does not
        // end. With a budget of 3 the fourth visit is refused; lines jumped over by skipTo cost
        // nothing.
        if (++m_steps > Env.stepBudget)
            return fail(2401);
        const QString &line = lines[idx];
        qsizetype next = idx + 1;
        if (!line.contains(QLatin1String("[VANTREL_")) && !line.contains(QLatin1String("[/VANTREL_"))) {
            output << line;
            idx = next;
            continue;
        }
        if (!isBlockLine(line)) {
            output << step().SubstituteFieldTags(line);
            idx = next;
            continue;
        }

        // Condition result: -1 none evaluated, 0 failed, 1 passed; closing text for a failed one.
        int passed = -1;
        QString closing;

        const bool objOpenTag = line.contains(QLatin1String("[VANTREL_OBJECTS_LOOP]"));
        const bool objOpenSub = line.contains(QLatin1String("[VANTREL_OBJECTS_LOOP_CURRENT]"));
        if (objOpenTag || objOpenSub) {
            // The first visit opens the loop. Eof is not tested here, so the body is walked once
            // even when the list has no rows.
            if (!objActive) {
                objOpen = idx;
                objClose = -1;
                // The loop's rows are kept in one block: no allocation per cell, however many rows it has.
                objects.PackRows = true;
                const bool done = openLimited(objects, Env.listSql ? Env.listSql(objOpenSub, m_useType, m_typeCondition) : QString());
                // Reset before the result is checked, so that a later use of Query4 does not
                // inherit the packing on either path.
                objects.PackRows = false;
                if (!done)
                    return fail(kStoppedLine);
                // Needs the open result and has to come before the first row is loaded.
                readLoopRows(objects, m_objectsRead, Env.group, "tskid", "tfid", "tskpath", true);
                ObjLoopSkipping = false;
                ObjLoopLastPath = ObjLoopLastTFID = QStringLiteral("1");
                step().LoadObjectRow(objects);
                objActive = true;
            } else {
                // A later visit, after the end tag jumped back. With two rows that both load, the
                // first visit takes row 1, the second takes row 2, and the third finds Eof and
                // goes on after the end tag.
                bool end = objects.Eof;
                if (!end) {
                    step().LoadObjectRow(objects);
                    // The load can come back without a row although Eof was not set before it;
                    // that ends the loop too.
                    end = !ObjLoopRowLoaded;
                }
                if (end) {
                    objects.Close();
                    m_objectsRead.clear();
                    objActive = false;
                    next = objClose >= 0 ? objClose + 1 : idx + 1;
                }
            }
        } else if (line.contains(QLatin1String("[/VANTREL_OBJECTS_LOOP]")) ||
                   line.contains(QLatin1String("[/VANTREL_OBJECTS_LOOP_CURRENT]"))) {
            if (!objActive)
                return fail(271);
            objClose = idx;
            next = objOpen;
        } else {
            bool matched = false;
            for (const TParamBlock &b : kParamBlocks) {
                if (!line.contains(QLatin1String(b.open)))
                    continue;
                matched = true;
                const QString x = blockParameter(line);
                bool ok = false;
                switch (b.test) {
                // Names are compared exactly, case included, with the values current at this line,
                // so inside a loop the result can change from row to row.
                case cObjType: ok = x == RepTskTypeName; break;
                case cObjStatus: ok = x == RepTskStatusName; break;
                case cLinkedObjType: ok = x == RepObjectRow.TypeName; break;
                case cHistoryTypeNot: ok = x != RepTaskHistoryRow.TypeName; break;
                case cHistoryType: ok = x == RepTaskHistoryRow.TypeName; break;
                }
                passed = ok ? 1 : 0;
                // The parameter is part of the closing text: for "Task" the search is for
                // "[/VANTREL_OBJECTS_IF_OBJTYPE_(Task", so the closing line must repeat it.
                closing = QLatin1String(b.close) + x;
                break;
            }
            if (!matched) {
                struct TSimple {
                    const char *tag;
                    bool ok;
                };
                // Built anew at each such line, so the results follow the current row. An option
                // block passes while its optionDown flag is false, and option 1 is index 0.
                const TSimple simple[6] = {
                    {"[VANTREL_OBJECTS_IF_DOCUMENT_PLAINTEXT]", !RepTskNotesText.isEmpty()},
                    {"[VANTREL_OBJECTS_IF_CURRENT_ATTRIBUTES_VALTYPE_GROUP]", RepAttrValueKind == 12},
                    {"[VANTREL_OBJECTS_IF_CURRENT_ATTRIBUTES_VALTYPE_NOTGROUP]", RepAttrValueKind != 12},
                    {"[VANTREL_OBJECTS_IF_OPTION_1]", !Env.optionDown[0]},
                    {"[VANTREL_OBJECTS_IF_OPTION_2]", !Env.optionDown[1]},
                    {"[VANTREL_OBJECTS_IF_OPTION_3]", !Env.optionDown[2]},
                };
                for (const TSimple &s : simple) {
                    if (!line.contains(QLatin1String(s.tag)))
                        continue;
                    matched = true;
                    passed = s.ok ? 1 : 0;
                    // The slash goes in behind the bracket, turning "[VANTREL_" into "[/VANTREL_".
                    closing = QString(QLatin1String(s.tag)).insert(1, u'/');
                    break;
                }
            }
            // A line that fits none of the forms, such as the closing tag of a condition that
            // passed, leaves passed at -1 and is simply dropped.
            for (int kind = 0; !matched && kind < kReportLoopKinds; ++kind) {
                const QLatin1String word(kKinds[kind]);
                const QString count = QLatin1String("[VANTREL_OBJECTS_IF_") + word + u']';
                const QString loop = QLatin1String("[VANTREL_OBJECTS_LOOP_") + word + u']';
                const QString end = QLatin1String("[/VANTREL_OBJECTS_LOOP_") + word + u']';
                if (line.contains(count)) {
                    matched = true;
                    // A count block may not stand inside an open linked-data loop, whatever its
                    // kind.
                    if (linkActive)
                        return fail(273);
                    passed = queryInt(CountStatement(kind)) != 0 ? 1 : 0;
                    closing = QLatin1String("[/VANTREL_OBJECTS_IF_") + word + u']';
                } else if (line.contains(loop)) {
                    matched = true;
                    // The linked-data loops share one query, so only one can be open at a time.
                    // Meeting its own opening line again is the normal return for the next row.
                    if (linkActive && idx != linkOpen)
                        return fail(274);
                    // Done on each visit, also the one that ends the loop, and before the load,
                    // which would otherwise be undone.
                    ResetLoopRecord(kind);
                    if (!linkActive) {
                        // Set before the load, because LoadLoopRow is given only the query and not
                        // the kind.
                        RepLoopKind = kind;
                        // The range test relies on the four attribute kinds being consecutive, 5
                        // to 8 in kKinds.
                        if (kind >= rlAttributesMain && kind <= rlAttributesAdr) {
                            RepAttrLevel = 1;
                            // As -1 is not 12, the NOTGROUP block passes and the GROUP block fails
                            // until a row sets another value.
                            RepAttrValueKind = -1;
                        }
                        linkOpen = idx;
                        linkClose = -1;
                        open(linked, RowStatement(kind));
                        if (kind == rlObjects)
                            readLoopRows(linked, m_linkedRead, 2, "ptskid", nullptr, nullptr, false);
                        step().LoadLoopRow(linked);
                        linkActive = true;
                    } else if (linked.Eof) {
                        linked.Close();
                        m_linkedRead.clear();
                        RepLoopKind = rlNone;
                        // Clearing the flag lets the same opening line run a fresh statement when
                        // the objects loop comes round to its next row.
                        linkActive = false;
                        next = linkClose >= 0 ? linkClose + 1 : idx + 1;
                    } else {
                        step().LoadLoopRow(linked);
                    }
                } else if (line.contains(end)) {
                    matched = true;
                    if (!linkActive)
                        return fail(275);
                    linkClose = idx;
                    next = linkOpen;
                }
            }
        }
        // Only a failed condition jumps. After a passed one the walk goes on with the next line,
        // and a closing text that is missing then goes unnoticed.
        if (passed == 0) {
            next = skipTo(idx + 1, closing);
            if (next < 0)
                return fail(272);
        }
        idx = next;
    }
    // A loop still active here never returned to its opening line to finish, for example because a
    // failed condition skipped over its end tag. The whole report is refused.
    if (objActive)
        return fail(276);
    if (linkActive)
        return fail(2400);
    // No loop query is left open at this point, since each loop closes its own when it ends.
    return true;
}
