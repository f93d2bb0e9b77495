#pragma once
// The character-set check of the database server's option file.
#include <QString>
#include <QStringList>

namespace MyCnf {

// The option the server reads its default character set from.
QString optionName();

// Makes the lines name the character set: the first option line that names another one is rewritten,
// or, when there is none, "[mysqld]" and the option are appended. True when the lines changed.
bool ensureCharset(QStringList &lines, const QString &charset);

} // namespace MyCnf
