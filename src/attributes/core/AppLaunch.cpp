/*
 * Turns a command template and a value into a command, and starts it. The template is split into
 * words first and the value is put in afterwards, so a value with blanks stays one argument; no
 * shell is involved. A template that is just "%s" opens the value with the desktop's default
 * application instead. Callers build first and start second, and a kind of None means that there
 * is nothing to run.
 */
#include "AppLaunch.h"

#include "AttrTypeSettings.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace AppLaunch {

namespace {

// When set, it takes the place of the desktop services for OpenDefault; null means the desktop.
Opener g_opener = nullptr;

// Words of the template: blanks separate them, double or single quotes group blanks into one word and are
// dropped. Each word keeps the places where "%s" stood outside quotes or inside them alike.
QStringList words(const QString &text, bool *ok)
{
    QStringList out;
    QString cur;
    bool inWord = false;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                cur += c;
            continue;
        }
        // Quotes may stand inside a word: a"b c"d gives "ab cd". An empty pair still makes a word,
        // and so an empty argument.
        if (c == u'"' || c == u'\'') {
            quote = c;
            inWord = true;
            continue;
        }
        if (c.isSpace()) {
            if (inWord)
                out << cur;
            cur.clear();
            inWord = false;
            continue;
        }
        cur += c;
        inWord = true;
    }
    if (inWord)
        out << cur;
    *ok = quote.isNull();
    return out;
}

} // namespace

TCommand build(const QString &templ, const QString &value)
{
    TCommand c;
    const QString t = AttrTypeSettings::decodeMarkers(templ).trimmed();
    if (t.isEmpty())
        return c;
    bool ok = false;
    const QStringList w = words(t, &ok);
    // A quote left open makes the whole template invalid.
    if (!ok || w.isEmpty())
        return c;
    if (w.size() == 1 && w[0] == QLatin1String("%s")) {
        c.kind = TCommand::OpenDefault;
        c.target = value;
        return c;
    }
    c.kind = TCommand::Run;
    for (int i = 0; i < w.size(); ++i) {
        QString a = w[i];
        a.replace(QLatin1String("%s"), value);
        if (i == 0)
            c.program = a;
        else
            c.arguments << a;
    }
    return c;
}

void setDefaultOpener(Opener opener) { g_opener = opener; }

// The error text is written only on failure, through a pointer that must not be null.
bool start(const TCommand &command, QString *error)
{
    switch (command.kind) {
    case TCommand::None:
        *error = QStringLiteral("empty command");
        return false;
    case TCommand::OpenDefault: {
        if (g_opener) {
            if (g_opener(command.target))
                return true;
            *error = command.target;
            return false;
        }
        const QFileInfo f(command.target);
        // A value that is no existing file is read as a URL, so "notes.txt" without such a file
        // has no scheme and fails.
        const QUrl url = f.exists() ? QUrl::fromLocalFile(f.absoluteFilePath()) : QUrl(command.target);
        if (!url.isValid() || url.scheme().isEmpty()) {
            *error = command.target;
            return false;
        }
        if (!QDesktopServices::openUrl(url)) {
            *error = url.toDisplayString();
            return false;
        }
        return true;
    }
    case TCommand::Run: {
        QProcess p;
        p.setProgram(command.program);
        p.setArguments(command.arguments);
        qint64 pid = 0;
        // The program runs on by itself: true means that it started, not that it succeeded.
        if (!p.startDetached(&pid)) {
            *error = command.program + QStringLiteral(": ") + p.errorString();
            return false;
        }
        return true;
    }
    }
    return false;
}

} // namespace AppLaunch
