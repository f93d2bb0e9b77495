/*
 * Translates between the text lines of a tab layout, the rows of the setup dialog and the layout a
 * card shows. fromTypeFile or fromGroup builds the rows, the combo functions carry the default tab
 * as text, and compose turns the rows back into lines. parse reads the same lines for display; it
 * and fromTypeFile share readLine, so both take the format alike. No file is opened here: lines
 * come in and go out as string lists.
 */
#include "TypeTabLayout.h"

#include "SettingsRules.h"

#include <QRegularExpression>

namespace TypeTabLayout {

namespace {
struct TLine {
    bool shown = false;
    bool marked = false;
    QString caption;
};
// "1 &Main" gives shown, marked and the caption "Main". The second character is skipped unread,
// only one "&" is taken off, and a line of two characters or fewer gives an empty caption.
TLine readLine(const QString &line)
{
    TLine l;
    l.shown = line.startsWith(QLatin1Char('1'));
    l.caption = line.mid(2);
    if (l.caption.startsWith(QLatin1Char('&'))) {
        l.marked = true;
        l.caption.remove(0, 1);
    }
    return l;
}
// A line break inside a caption would push all later tabs onto wrong line numbers, so each run of
// breaks becomes one blank.
QString oneLine(QString caption)
{
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
    return caption.replace(breaks, QStringLiteral(" "));
}
} // namespace

QString relativePath(int group, const QString &typeId)
{
    return QStringLiteral("types/") + QString::number(group) + QLatin1Char('/') + typeId + QStringLiteral(".tab");
}

bool offered(int group, int tab) { return SettingsRules::groupHasCardTab(group, tab); }

TStart fromTypeFile(int group, const QStringList &lines, const QStringList &groupCaptions)
{
    TStart s;
    for (int n = 0; n < kTabs; ++n) {
        if (!offered(group, n))
            continue;
        if (n >= lines.size()) {
            s.rows << TRow{n, groupCaptions.value(n), false};
            continue;
        }
        const TLine l = readLine(lines[n]);
        if (l.marked)
            s.defaultTab = n;
        s.rows << TRow{n, l.caption, l.shown};
    }
    // The default is an entry of the combo, which lists ticked rows only.
    for (const TRow &r : s.rows)
        if (r.tab == s.defaultTab && !r.ticked)
            s.defaultTab = -1;
    return s;
}

TStart fromGroup(int group, const QStringList &groupCaptions, const TFlags &groupShown)
{
    TStart s;
    for (int n = 0; n < kTabs; ++n) {
        if (!offered(group, n))
            continue;
        s.rows << TRow{n, groupCaptions.value(n), groupShown[size_t(n)]};
        if (s.defaultTab < 0 && groupShown[size_t(n)])
            s.defaultTab = n;
    }
    return s;
}

QStringList compose(int group, const QList<TRow> &rows, const QString &defaultCaption,
                    const QStringList &groupCaptions)
{
    QStringList out;
    // Walks the tab numbers, not the rows, so that line n stays tab n when rows are missing or out
    // of order; of two rows for one tab the later counts.
    for (int n = 0; n < kTabs; ++n) {
        const TRow *row = nullptr;
        for (const TRow &r : rows)
            if (r.tab == n)
                row = &r;
        if (!offered(group, n) || !row) {
            out << QStringLiteral("0 ") + oneLine(groupCaptions.value(n));
            continue;
        }
        const QString caption = oneLine(row->caption);
        // Both captions pass through oneLine, or one holding a line break would never match its
        // own row.
        const bool mark = !defaultCaption.isEmpty() && caption == oneLine(defaultCaption);
        out << (row->ticked ? QStringLiteral("1 ") : QStringLiteral("0 ")) + (mark ? QStringLiteral("&") : QString()) +
                   caption;
    }
    return out;
}

QString comboText(int tab, const QString &caption) { return QString::number(tab + 1) + QStringLiteral(". ") + caption; }

int comboTab(const QString &text)
{
    const int dot = text.indexOf(QStringLiteral(". "));
    bool ok = false;
    // "3. Files" gives tab 2; text without a number before the first ". " gives -1.
    const int n = dot > 0 ? text.left(dot).toInt(&ok) : 0;
    return ok ? n - 1 : -1;
}

QString comboCaption(const QString &text)
{
    const int dot = text.indexOf(QStringLiteral(". "));
    return dot > 0 ? text.mid(dot + 2) : QString();
}

TLayout parse(const QStringList &lines, const TFlags &allowed, const QStringList &groupCaptions)
{
    TLayout out;
    for (int n = 0; n < kTabs; ++n) {
        out.captions[size_t(n)] = groupCaptions.value(n);
        if (!allowed[size_t(n)] || n >= lines.size())
            continue;
        const TLine l = readLine(lines[n]);
        if (!l.shown)
            continue;
        // Reached only for an allowed, shown tab, so a mark on a hidden line cannot make that tab
        // active.
        out.shown[size_t(n)] = true;
        if (!l.caption.isEmpty())
            out.captions[size_t(n)] = l.caption;
        if (l.marked)
            out.active = n;
    }
    return out;
}

} // namespace TypeTabLayout
