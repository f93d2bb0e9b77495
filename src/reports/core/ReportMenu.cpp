/*
 * Turns report folders, usage lines and style lines into plain lists that a menu can be built
 * from. The folder tree is read recursively and sorted by a text key made of leading number,
 * folder-or-file mark and name. The usage lines hold an eight-digit counter, an underscore and a
 * path; the counter runs downwards with each use, so an ascending sort brings the most used paths
 * to the top, and topEntries relies on getting the lines in that order. Both sorts share one
 * collator, and styles are accepted only when their resolved path stays inside the style folder.
 */
#include "ReportMenu.h"

#include "LocaleProvider.h"
#include "ProgramDir.h"
#include "Win1251.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace ReportMenu {

namespace {

constexpr int kTopLines = 20;

// Digits are compared as characters, not as numbers, and punctuation counts. Were punctuation
// ignored, the "|" that parts the number from the rest of a menu key would drop out of the
// comparison.
QCollator collator()
{
    QCollator c(LocaleProvider::locale());
    c.setCaseSensitivity(Qt::CaseInsensitive);
    c.setIgnorePunctuation(false);
    c.setNumericMode(false);
    return c;
}

// A file's caption: its name less the extension with its point (five characters, as ".html" has).
QString fileCaption(const QString &name) { return name.left(qMax(0, int(name.size()) - 5)); }

// The folder must end in "/", since names are appended to it directly. depthLeft is how many
// further levels may be entered: at 0 a sub-folder is still listed, but without children.
void fill(const QString &folder, int depthLeft, std::vector<TEntry> &out)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    struct Key {
        QString key, name;
        long number = 0;
        bool isFolder = false;
    };
    std::vector<Key> keys;
    // Hidden and system entries are included. The directory's own sorting is switched off because
    // the order is made below from the keys.
    const QFileInfoList list =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &fi : list) {
        const QString name = fi.fileName();
        const bool isFolder = fi.isDir();
        if (!isFolder && fileKind(name) == rkNone)
            continue;
        Key k;
        k.name = name;
        k.number = leadingNumber(name);
        k.isFolder = isFolder;
        // Folder "2. Plans" gets "2|02. Plans" and file "2. List.html" gets "2|12. List.html", so
        // under one number folders stand before files. The number is compared as text, which puts
        // 10 ahead of 2.
        k.key = QString::number(k.number) + QLatin1Char('|') + QLatin1Char(isFolder ? '0' : '1') + name;
        keys.push_back(std::move(k));
    }
    const QCollator c = collator();
    std::stable_sort(keys.begin(), keys.end(), [&c](const Key &a, const Key &b) { return c.compare(a.key, b.key) < 0; });
    long previous = 0;
    for (const Key &k : keys) {
        TEntry e;
        // A mark is set where the number changes from the entry before. Starting from 0, the
        // numbers 0, 0, 1, 1, 2 mark the third and the fifth entry, and unnumbered entries at the
        // top get none.
        e.beginGroup = k.number != previous;
        previous = k.number;
        if (k.isFolder) {
            e.kind = rkFolder;
            e.caption = k.name;
            e.path = folder + k.name + QLatin1Char('/');
            if (depthLeft > 0)
                fill(e.path, depthLeft - 1, e.children);
        } else {
            e.kind = fileKind(k.name);
            e.caption = fileCaption(k.name);
            e.path = folder + k.name;
        }
        out.push_back(std::move(e));
    }
}

// Exactly eight ASCII digits, with no sign or blank, so the later toLong cannot fail or overflow.
bool isCounter(const QString &text)
{
    if (text.size() != 8)
        return false;
    for (QChar ch : text)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

int kindImage(int kind)
{
    switch (kind) {
    case rkTemplate: return 138;
    case rkFolder: return 117;
    case rkChart: return 137;
    case rkAnalysis: return 15;
    default: return -1;
    }
}

int fileKind(const QString &name)
{
    if (name.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
        return rkTemplate;
    if (name.endsWith(QLatin1String(".addf"), Qt::CaseInsensitive))
        return rkChart;
    if (name.endsWith(QLatin1String(".oadf"), Qt::CaseInsensitive))
        return rkAnalysis;
    return rkNone;
}

// "12.5 Sales.html" gives 12, "-3 Costs.html" gives -3 and "Sales.html" gives 0.
long leadingNumber(const QString &name)
{
    const int dot = name.indexOf(QLatin1Char('.'));
    const QString head = dot < 0 ? name : name.left(dot);
    int i = 0;
    while (i < head.size() && (head[i] == QLatin1Char(' ') || head[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < head.size() && (head[i] == QLatin1Char('+') || head[i] == QLatin1Char('-'))) {
        negative = head[i] == QLatin1Char('-');
        ++i;
    }
    long long v = 0;
    // The limit is applied after each digit, so a name with a long run of digits stays at
    // 2147483647 and v never overflows.
    for (; i < head.size() && head[i] >= QLatin1Char('0') && head[i] <= QLatin1Char('9'); ++i)
        v = std::min<long long>(v * 10 + (head[i].unicode() - '0'), 2147483647LL);
    return long(negative ? -v : v);
}

std::vector<TEntry> folderEntries(const QString &folder, int maxDepth)
{
    std::vector<TEntry> out;
    fill(folder, maxDepth, out);
    return out;
}

std::vector<TEntry> topEntries(const QStringList &usageLines)
{
    std::vector<TEntry> out;
    // The limit counts lines, not entries: a line among the first 20 that names no report file
    // uses up its place.
    const int n = std::min<int>(kTopLines, usageLines.size());
    const int half = n / 2;
    for (int i = 0; i < n; ++i) {
        // Skips the eight digits and the underscore. A line of nine characters or fewer leaves an
        // empty path, which has no kind and is passed over.
        const QString path = usageLines[i].mid(9);
        const int kind = fileKind(path);
        if (kind == rkNone)
            continue;
        TEntry e;
        e.kind = kind;
        e.caption = fileCaption(QFileInfo(path).fileName());
        e.path = path;
        // With 9 lines half is 4 and the fifth line gets the mark; with 7 lines half is 3 and
        // there is none.
        e.beginGroup = half >= 4 && i == half;
        out.push_back(std::move(e));
    }
    return out;
}

QString usageFile(int group)
{
    return ProgramDir::file(QStringLiteral("vantrel_") + QString::number(group) + QStringLiteral(".trl"));
}

bool countUse(QStringList &lines, const QString &path)
{
    bool repaired = false;
    bool found = false;
    for (QString &line : lines) {
        if (line.size() < 9 || line.mid(9) != path)
            continue;
        found = true;
        const QString counter = line.left(8);
        long c = 99999999;
        if (isCounter(counter) && line[8] == QLatin1Char('_'))
            c = std::max(0L, counter.toLong() - 1);
        else
            repaired = true;
        // Padding to eight digits keeps text order equal to number order: a first repeat turns
        // 99999999 into 99999998, which sorts higher up. The path is appended after arg, so a
        // percent sign in it is left alone.
        line = QStringLiteral("%1_").arg(c, 8, 10, QLatin1Char('0')) + path;
        break;
    }
    if (!found)
        lines << QStringLiteral("99999999_") + path;
    sortCaseInsensitive(lines);
    return repaired;
}

// A file that does not exist yet counts as an empty list, so the first use creates it.
bool countUseInFile(const QString &file, const QString &path, bool *repaired)
{
    QStringList lines;
    if (QFileInfo::exists(file))
        Win1251::readLines(file, lines);
    const bool r = countUse(lines, path);
    if (repaired)
        *repaired = r;
    return Win1251::writeLines(file, lines);
}

void sortCaseInsensitive(QStringList &lines)
{
    const QCollator c = collator();
    std::stable_sort(lines.begin(), lines.end(), [&c](const QString &a, const QString &b) { return c.compare(a, b) < 0; });
}

std::vector<TStyle> styles(const QStringList &lines, const QString &styleFolder, const QString &standardCaption,
                           bool *defaulted)
{
    std::vector<TStyle> out;
    for (const QString &line : lines) {
        const int bar = line.indexOf(QLatin1Char('|'));
        TStyle s;
        // Only the first bar divides: "blue.css|Blue|dark" gives the file blue.css and the caption
        // "Blue|dark".
        s.path = styleFolder + (bar < 0 ? QString() : line.left(bar));
        s.caption = bar < 0 ? line : line.mid(bar + 1);
        if (!isInsideFolder(s.path, styleFolder))
            continue;
        out.push_back(std::move(s));
    }
    if (defaulted)
        *defaulted = out.empty();
    if (out.empty())
        out.push_back({styleFolder + QStringLiteral("st.css"), standardCaption});
    return out;
}

bool isInsideFolder(const QString &path, const QString &folder)
{
    // canonicalFilePath resolves links but returns an empty text for a file that does not exist,
    // hence the second way by the folder.
    auto resolved = [](const QString &p) {
        const QFileInfo fi(p);
        const QString canonical = fi.canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical;
        // A file not there yet: its folder resolved, its name as written.
        const QString dir = QFileInfo(fi.absolutePath()).canonicalFilePath();
        return (dir.isEmpty() ? QDir::cleanPath(fi.absolutePath()) : dir) + QLatin1Char('/') + fi.fileName();
    };
    if (path.isEmpty() || folder.isEmpty())
        return false;
    QString base = QFileInfo(folder).canonicalFilePath();
    if (base.isEmpty())
        base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString p = QDir::cleanPath(resolved(path));
    // The "/" is part of the comparison so that a folder "styles" does not take in
    // "styles2/a.css".
    return p == base || p.startsWith(base + QLatin1Char('/'));
}

} // namespace ReportMenu
