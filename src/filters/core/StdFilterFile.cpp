/*
 * Moves a group's standard filters between a file and a list of lines, and converts single lines
 * to and from filter values. Loading a group returns the lines of its file if that exists;
 * otherwise it composes the built-in lines, stores them and returns them. Lists hold raw text
 * throughout, so a caller runs each line through the parser to get at its fields. Failures and
 * skipped lines go to an optional trace callback.
 */
#include "StdFilterFile.h"

#include "ProgramDir.h"
#include "Win1251.h"

#include <QFile>

namespace StdFilters {

int leadingInt(const QString &field)
{
    int i = 0;
    while (i < field.size() && field.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < field.size() && (field.at(i) == u'-' || field.at(i) == u'+'))
        negative = field.at(i++) == u'-';
    qint64 v = 0;
    for (; i < field.size() && field.at(i) >= u'0' && field.at(i) <= u'9'; ++i) {
        v = v * 10 + (field.at(i).unicode() - u'0');
        // Clamping after each digit keeps v far from the qint64 limit however long the digit run:
        // "99999999999" gives 2147483647, with a minus sign -2147483647, and both fit an int.
        if (v > 0x7fffffff)
            v = 0x7fffffff;
    }
    return int(negative ? -v : v);
}

TFilter parse(const QString &text)
{
    TFilter f;
    QString s = text;
    const int name = s.indexOf(u'|');
    if (name < 0) {
        f.condition = s;
        return f;
    }
    f.name = s.left(name);
    s = s.mid(name + 1);
    // Each number is taken only if a bar closes it. "A|1|x=2" gives locked 1, then finds no
    // further bar, so mask stays 0 and the condition is "x=2".
    int bar = s.indexOf(u'|');
    if (bar >= 0) {
        f.locked = leadingInt(s.left(bar));
        s = s.mid(bar + 1);
        bar = s.indexOf(u'|');
        if (bar >= 0) {
            f.mask = leadingInt(s.left(bar));
            s = s.mid(bar + 1);
        }
    }
    f.condition = s;
    return f;
}

QString line(const TFilter &f)
{
    QString condition = f.condition;
    // Replaced one for one, so a "\r\n" pair becomes two blanks; a break left in would split the
    // filter over two file lines.
    for (QChar &c : condition)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return f.name + u'|' + QString::number(f.locked) + u'|' + QString::number(f.mask) + u'|' + condition;
}

bool readable(const QString &text)
{
    return !text.trimmed().isEmpty();
}

bool nameRefused(const QString &name)
{
    return name.contains(u'|') || name.contains(u'\r') || name.contains(u'\n');
}

QString filePath(int group)
{
    return ProgramDir::file(QStringLiteral("vantrel_") + QString::number(group) + QStringLiteral(".sff"));
}

QStringList builtins(int group, const std::function<QString(int)> &names)
{
    struct Builtin {
        int group;
        const char *condition;
    };
    // An entry's position is the k handed to names, so reordering or inserting entries shifts the
    // names of those after it.
    static const Builtin all[kBuiltinCount] = {
        {0, "tskstatusid=stExecution AND tskpdatee IS NOT NULL AND tskpdatee<dateCurrent"},
        {0, "tskstatusid=stExecution AND (tskpdateb IS NULL OR tskpdateb<=dateCurrent) AND (tskpdatee IS NULL OR "
            "tskpdatee>=dateCurrent)"},
        {0, "tskstatusid=stExecution AND tskpdatee IS NOT NULL AND tskpdatee=dateTomorrow"},
        {0, "tskstatusid=stNotBegin AND tskpdateb IS NOT NULL AND tskpdateb=dateTomorrow"},
        {1, "tsktypeid='20020808213127490001'"},
        {1, "tsktypeid='20000525020707192001'"},
        {1, "tsktypeid='20020808213357040003'"},
        {2, "tsktypeid='20000525020707192002'"},
        {3, "tsktypeid='20020823140806410001'"},
        {4, "tsktypeid='20020829135147310001'"},
    };
    QStringList lines;
    for (int k = 0; k < kBuiltinCount; ++k)
        if (all[k].group == group) {
            TFilter f;
            f.name = names ? names(k) : QString();
            // parse ends the name at the first bar, so one left here would push the rest of the
            // name into the number fields.
            f.name.remove(u'|');
            f.mask = kAllBits;
            f.condition = QLatin1String(all[k].condition);
            lines << line(f);
        }
    return lines;
}

bool read(const QString &path, QStringList &lines, const std::function<void(const QString &)> &trace)
{
    QStringList all;
    if (!Win1251::readLines(path, all))
        return false;
    // Cleared only after a successful read, so on failure the caller's list is unchanged.
    lines.clear();
    for (int i = 0; i < all.size(); ++i) {
        if (readable(all[i]))
            lines << all[i];
        else if (trace)
            trace(QStringLiteral("Standard filter line skipped (") + path + QStringLiteral(", line ") +
                  QString::number(i + 1) + QStringLiteral("): ") + all[i]);
    }
    return true;
}

bool write(const QString &path, const QStringList &lines)
{
    return Win1251::writeLines(path, lines);
}

QStringList load(int group, const std::function<QString(int)> &names, const std::function<void(const QString &)> &trace)
{
    const QString path = filePath(group);
    QStringList lines;
    if (QFile::exists(path)) {
        // An existing file that can't be read yields an empty list; the built-in set is not
        // substituted and the file is not overwritten.
        if (!read(path, lines, trace) && trace)
            trace(QStringLiteral("Standard filters not read: ") + path);
        return lines;
    }
    lines = builtins(group, names);
    // A failed write is only traced, and the built-in lines are still returned.
    if (!write(path, lines) && trace)
        trace(QStringLiteral("Standard filters not written: ") + path);
    return lines;
}

} // namespace StdFilters
