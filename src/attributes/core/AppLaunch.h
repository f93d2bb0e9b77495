#pragma once
// The application of an attribute type run on a value. The command template ("|!|" a double quote, "|+|" an
// apostrophe, "%s" the value) is split into the program and its arguments by its own quoting; the value is
// pasted into its argument after the split, so it never adds or splits arguments. A template of "%s" alone
// opens the value with the desktop's default handler. Nothing goes through a shell.
#include <QString>
#include <QStringList>

namespace AppLaunch {

struct TCommand {
    enum Kind { None, OpenDefault, Run } kind = None;
    QString target;  // OpenDefault: the value
    QString program; // Run
    QStringList arguments;
};

TCommand build(const QString &templ, const QString &value);

// Starts the command detached; false with the reason when it could not start.
bool start(const TCommand &command, QString *error);
// Tests take the place of the desktop's default handler here (null: the desktop's own).
using Opener = bool (*)(const QString &target);
void setDefaultOpener(Opener opener);

} // namespace AppLaunch
