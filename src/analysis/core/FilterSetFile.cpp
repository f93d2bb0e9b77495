/*
 * Turns analysis filter sets into text lines cut by "|" and back. load is the way in: it takes the
 * lines of an existing file, and when there is none it gets them from builtins and writes them out
 * for the next time. parse takes one such line apart for the caller and passes title, order and
 * condition on as plain text. The line format is held twice, by the lambda in builtins and by the
 * field loop in parse, so both have to change together.
 */
#include "FilterSetFile.h"

#include "ProgramDir.h"
#include "Win1251.h"

#include <QFile>
#include <QFileInfo>

namespace FilterSetFile {

namespace {

// A decimal integer: an optional sign and digits, nothing else; false when the text is none or out of range.
bool integer(const QString &text, int &value)
{
    // value is written only on success, so the caller's default survives a refused text. An empty
    // text and a lone sign fail, as a digit is required.
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    if (i >= text.size())
        return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
        v = v * 10 + (text[i].unicode() - u'0');
        // Tested after each digit, so v cannot overflow however long the text is. The bound is one
        // above the int maximum to let -2147483648 through; the positive number is refused below.
        if (v > 2147483648LL)
            return false;
    }
    if (negative)
        v = -v;
    if (v > 2147483647LL)
        return false;
    value = int(v);
    return true;
}

// The text before the next "|", which is removed with it; false when there is none.
bool take(QString &rest, QString &field)
{
    const qsizetype bar = rest.indexOf(u'|');
    // rest and field stay untouched without a bar, so the last piece of a line has to be read from
    // rest itself.
    if (bar < 0)
        return false;
    field = rest.left(bar);
    rest.remove(0, bar + 1);
    return true;
}

// The title of a set's line as a file can hold it.
QString titleOf(const std::function<QString(int)> &title, int k)
{
    QString t = title ? title(k) : QString();
    // A bar inside the title would end the field early in parse and shift all later ones.
    t.remove(u'|');
    return t;
}

} // namespace

TParse parse(const QString &text, TLine &line, QString *why)
{
    // On Malformed the fields before the bad one are already filled, so the line is complete only
    // after Used.
    line = TLine();
    QString rest = text, field;
    if (!take(rest, field) || field != QLatin1String("1"))
        return TParse::Hidden;
    static const char *const kNames[7] = {"title", "icon", "keep-empty", "field 4", "field 5", "object group", "order"};
    // The null entries are title and order, which the loop stores by their indexes 0 and 6 before
    // a number pointer is used.
    int *const numbers[7] = {nullptr, &line.icon, &line.keepEmpty, &line.field4, &line.field5, &line.objgr, nullptr};
    for (int f = 0; f < 7; ++f) {
        if (!take(rest, field)) {
            if (why)
                *why = QLatin1String(kNames[f]) + QStringLiteral(" missing");
            return TParse::Malformed;
        }
        if (f == 0)
            line.title = field;
        else if (f == 6)
            line.order = field;
        else if (!integer(field, *numbers[f])) {
            if (why)
                *why = QLatin1String(kNames[f]) + QStringLiteral(" is not a number: ") + field;
            return TParse::Malformed;
        }
    }
    // The condition ends at the next bar, so it cannot hold one itself. "a=1|3|1|" gives the
    // condition a=1, tree 3 and subtree 1; "a=1||1|" leaves tree at 0.
    const qsizetype bar = rest.indexOf(u'|');
    if (bar < 0) {
        line.condition = rest;
        return TParse::Used;
    }
    line.condition = rest.left(bar);
    rest.remove(0, bar + 1);
    // Each optional field runs to its closing "|" (or the end of the line); an empty one counts as absent.
    int *const optional[2] = {&line.tree, &line.subtree};
    static const char *const kOptional[2] = {"tree", "subtree"};
    for (int f = 0; f < 2 && !rest.isEmpty(); ++f) {
        qsizetype end = rest.indexOf(u'|');
        if (end < 0)
            end = rest.size();
        field = rest.left(end);
        // Without a closing bar end is already the size, and qMin keeps the removal within the
        // text. Text after the second field is ignored.
        rest.remove(0, qMin(end + 1, rest.size()));
        if (!field.isEmpty() && !integer(field, *optional[f])) {
            if (why)
                *why = QLatin1String(kOptional[f]) + QStringLiteral(" is not a number: ") + field;
            return TParse::Malformed;
        }
    }
    return TParse::Used;
}

QStringList builtins(TSet set, const std::function<QString(int)> &title)
{
    // The pieces are joined as plain text, so the place of AND matters: kProject, kNotProject,
    // kPlanned and kThirty end with it, kNotTemplate begins with it, and kUndated does neither.
    static const QString kNotTemplate = QStringLiteral(" AND tftypeid<>'20040608232041750009'");
    static const QString kProject = QStringLiteral("tsktypeid='20020811140543850004' AND ");
    static const QString kNotProject = QStringLiteral("tsktypeid<>'20020811140543850004' AND ");
    static const QString kPlanned = QStringLiteral("(tskstatusid=stNotBegin OR tskstatusid=stHandBegin) AND ");
    static const QString kUndated = QStringLiteral("tskpdateb IS NULL AND tskpdatee IS NULL AND LastLevelTasks");
    static const QString kThirty = QStringLiteral(
        "(tskpdateb<dateNext30Day OR (tskpdateb IS NOT NULL and tskpdateb<=dateCurrent AND tskpdatee IS NULL)) AND ");
    // After the icon come keepEmpty 0, field4 and field5 1 and objgr 0. Tree and subtree are left
    // out, so parse keeps them at 0.
    auto line = [&](bool visible, int k, int icon, const QString &order, const QString &condition) {
        return QString(visible ? u'1' : u'0') + u'|' + titleOf(title, k) + u'|' + QString::number(icon) +
               QStringLiteral("|0|1|1|0|") + order + u'|' + condition;
    };
    if (set == TSet::CalendarBefore || set == TSet::CalendarAfter)
        return {line(true, 0, 571, QString(),
                     QStringLiteral("(tskpdateb IS NOT NULL and tskpdateb<=dateValue) and (tskpdatee IS NOT NULL and "
                                    "tskpdatee>=dateValue)"))};
    // The lines of today's calendar set, by their number in it (1..12); visible as there unless said.
    auto today = [&](int n, bool visible) -> QString {
        switch (n) {
        case 1:
            return line(visible, 1, 317, QStringLiteral("tskpdatee,tp.typesortorder,tskpdateb"),
                        kProject + QStringLiteral("tskstatusid=stExecution") + kNotTemplate);
        case 2:
            // The five characters cut off are the closing " AND " of kPlanned; kNotTemplate brings
            // its own, and two in a row would break the condition.
            return line(visible, 2, 317, QString(), kProject + kPlanned.chopped(5) + kNotTemplate);
        case 3:
            return line(visible, 3, 317, QString(), kProject + QStringLiteral("tskstatusid=stRemitted") + kNotTemplate);
        case 4:
            return line(visible, 4, 318, QString(),
                        kNotProject + QStringLiteral("tskstatusid=stExecution AND tskpdatee IS NOT NULL AND "
                                                     "tskpdatee<dateCurrent AND LastLevelTasks") + kNotTemplate);
        case 5:
            return line(visible, 5, 396, QString(),
                        kNotProject + QStringLiteral("tskstatusid=stExecution and (tskpdateb IS NOT NULL and "
                                                     "tskpdateb<=dateCurrent) and (tskpdatee IS NOT NULL and "
                                                     "tskpdatee>=dateCurrent) AND LastLevelTasks") + kNotTemplate);
        case 6:
            return line(visible, 6, 319, QString(),
                        kNotProject + kPlanned + QStringLiteral("tskpdateb IS NOT NULL AND tskpdateb=dateTomorrow AND "
                                                                "LastLevelTasks") + kNotTemplate);
        case 7:
            return line(visible, 7, 319, QString(),
                        kNotProject + kPlanned + QStringLiteral("tskpdateb IS NOT NULL AND tskpdateb>dateTomorrow AND "
                                                                "tskpdateb<dateNext10Day AND LastLevelTasks") + kNotTemplate);
        case 8:
            return line(visible, 8, 319, QString(), kNotProject + kPlanned + kUndated + kNotTemplate);
        case 9:
            return line(visible, 9, 319, QString(),
                        kNotProject + QStringLiteral("tskstatusid=stRemitted AND LastLevelTasks") + kNotTemplate);
        case 10:
            return line(visible, 10, 316, QString(),
                        kNotProject + QStringLiteral("tskstatusid=stExecution AND tskhaschildren=1") + kNotTemplate);
        case 11:
            return line(visible, 11, 316, QString(),
                        kNotProject + kPlanned + kThirty + QStringLiteral("tskhaschildren=1") + kNotTemplate);
        default:
            return line(visible, 12, 316, QString(),
                        kNotProject + QStringLiteral("tskstatusid=stRemitted AND tskhaschildren=1") + kNotTemplate);
        }
    };
    if (set == TSet::CalendarToday) {
        QStringList lines;
        for (int n = 1; n <= 12; ++n)
            lines << today(n, n != 8 && n != 9);
        return lines;
    }
    return {today(1, true),
            today(2, true),
            today(3, true),
            today(4, true),
            today(5, true),
            line(true, 13, 319, QString(),
                 kNotProject + kPlanned + QStringLiteral("tskpdateb IS NOT NULL AND tskpdateb=dateCurrent AND "
                                                         "LastLevelTasks") + kNotTemplate),
            today(6, true),
            today(7, true),
            line(true, 14, 319, QStringLiteral("tp.typesortorder"),
                 kNotProject + kPlanned + kUndated + QStringLiteral(" AND tp.TYPESORTORDER<4") + kNotTemplate),
            line(false, 15, 319, QStringLiteral("tp.typesortorder"),
                 kNotProject + kPlanned + kUndated + QStringLiteral(" AND tp.TYPESORTORDER>3") + kNotTemplate),
            today(9, false),
            today(10, false),
            today(11, false),
            today(12, false)};
}

QString calendarSetPath(int n)
{
    return ProgramDir::file(QStringLiteral("vantrel_") + QString::number(n) + QStringLiteral(".sfl"));
}

QString desktopSetPath()
{
    return ProgramDir::file(QStringLiteral("vantrel_desktop.sfld"));
}

TLoad load(const QString &path, TSet set, const std::function<QString(int)> &title,
           const std::function<void(const QString &)> &trace)
{
    TLoad out;
    // An existing file wins, so set and title matter only while it is missing. One that cannot be
    // read is not overwritten with built-in lines.
    if (QFileInfo::exists(path)) {
        if (!Win1251::readLines(path, out.lines)) {
            out.ok = false;
            if (trace)
                trace(QStringLiteral("Analysis filter set not read: ") + path);
        }
        return out;
    }
    // The titles are stored as they are now; later loads take them from the file, whatever title
    // would then return.
    out.lines = builtins(set, title);
    out.created = Win1251::writeLines(path, out.lines);
    if (!out.created) {
        out.ok = false;
        if (trace)
            trace(QStringLiteral("Analysis filter set not written: ") + path);
    }
    return out;
}

QString caption(const QString &filterSetFile, const QString &dateText)
{
    // Five characters is the length of ".oadf" and ".sfld": "week.oadf" with "01.02.2024" gives
    // "week (01.02.2024)". For a shorter name qMax gives 0, because left with a negative length
    // would return the whole name.
    const QString name = QFileInfo(filterSetFile).fileName();
    return name.left(qMax<qsizetype>(0, name.size() - 5)) + QStringLiteral(" (") + dateText + u')';
}

} // namespace FilterSetFile
