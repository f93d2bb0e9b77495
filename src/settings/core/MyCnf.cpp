/*
 * Edits the lines of an option file in memory so that they name one character set; nothing here
 * reads or writes the file.
 */
#include "MyCnf.h"

namespace MyCnf {

QString optionName() { return QStringLiteral("character-set-server"); }

bool ensureCharset(QStringList &lines, const QString &charset)
{
    const QString name = optionName();
    const QString wanted = name + u'=' + charset;
    bool found = false;
    for (QString &line : lines) {
        if (line.size() < 2 || line[0] == u'#')
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (!line.startsWith(name) || eq < 0)
            continue;
        // A line that already names the charset counts as found, so nothing is appended for it.
        found = true;
        if (line.mid(eq + 1).trimmed() == charset)
            continue;
        line = wanted;
        return true;
    }
    if (found)
        return false;
    lines << QStringLiteral("[mysqld]") << wanted;
    return true;
}

} // namespace MyCnf
