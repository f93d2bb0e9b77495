/*
 * Turns finished report text into files on disk: a single page, or a zip archive holding the page,
 * its icons and its style sheet. Text on its way out passes through encodePage, which chooses the
 * bytes, and for single files then through saveBytes, which replaces the target only once the
 * whole content is written. writeArchive hands its members to ZipArchive instead and gives each
 * member name out once, the fixed names first. The writers and readTemplate report a failure as
 * false with a text in error.
 */
#include "ReportOutput.h"

#include "ProgramDir.h"
#include "ReportMenu.h"
#include "Win1251.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

namespace ReportOutput {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool saveBytes(const QString &path, const QByteArray &bytes, QString &error)
{
    QSaveFile f(path);
    // A short write counts as a failure too. Leaving before commit() makes QSaveFile drop its
    // temporary file, so the file at path keeps its old content.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        error = f.errorString();
        return false;
    }
    return true;
}

// The lines of a text file joined by CR LF with one after the last; false when it cannot be read.
bool readAsCrLfLines(const QString &path, QByteArray &out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = Win1251::splitLines(Win1251::decode(f.readAll()));
    out = Win1251::joinLines(lines);
    return true;
}

} // namespace

QString stampedName(const QString &templatePath, const QDateTime &at, const QString &ext)
{
    const QString name = QFileInfo(templatePath).fileName();
    // "Tasks.html" gives "Tasks". The qMax matters for names shorter than five characters, because
    // left() with a negative length returns the whole string.
    return name.left(qMax(0, int(name.size()) - 5)) + QLatin1Char('_') +
           at.toString(QStringLiteral("yyyy_MM_dd__hh_mm_ss")) + ext;
}

QString documentsFolder() { return ProgramDir::file(QStringLiteral("documents/")); }

bool readTemplate(const QString &path, QStringList &lines, QString &error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return false;
    }
    lines = Win1251::splitLines(Win1251::decode(f.readAll()));
    return true;
}

bool writeReport(const QString &path, const QStringList &lines, QString &error)
{
    QString text;
    qsizetype size = 0;
    for (const QString &l : lines)
        size += l.size() + 2;
    text.reserve(size);
    for (const QString &l : lines) {
        text += l;
        text += kCrLf;
    }
    // The result of mkpath is not checked: if the folder cannot be made, opening the file in
    // saveBytes fails and supplies the error text.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return saveBytes(path, encodePage(text, QString()), error);
}

bool writeArchive(const QString &path, const TArchiveInput &in, TArchiveResult &result, QString &error)
{
    // Emptied first, so names from an earlier call do not mix with this one. After a failure it
    // may still list members added before it.
    result = {};
    const QString cssName = QFileInfo(in.cssFile).fileName();
    QByteArray css;
    // Checked before the archive is opened, so a bad style sheet ends the call early; error then
    // holds its path, not a system message.
    if (cssName.isEmpty() || !ReportMenu::isInsideFolder(in.cssFile, in.styleFolder) ||
        !QFileInfo(in.cssFile).isFile() || !readAsCrLfLines(in.cssFile, css)) {
        error = in.cssFile;
        return false;
    }
    // The names of the pages and the style sheet are taken before any image is.
    QSet<QString> taken{QStringLiteral("index.html"), QStringLiteral("index.ini"), cssName};

    ZipArchive zip;
    if (!zip.open(path, ZipArchive::Create)) {
        error = zip.errorString();
        return false;
    }
    auto add = [&](const QString &member, const QByteArray &data) {
        if (!zip.add(member, data)) {
            error = zip.errorString();
            return false;
        }
        result.members << member;
        return true;
    };

    const QString &t = in.reportText;
    QSet<QString> seen;
    if (!in.imageBase.isEmpty()) {
        const QString base = QFileInfo(in.imageBase).canonicalFilePath();
        qsizetype from = 0;
        // A reference runs from the folder path to the next quote of either kind: in
        // src='C:/p/icons/7.png' it is C:/p/icons/7.png. Without a closing quote it runs to the
        // end of the text.
        while ((from = t.indexOf(in.imageBase, from)) >= 0) {
            qsizetype end = from;
            while (end < t.size() && t[end] != QLatin1Char('\'') && t[end] != QLatin1Char('"'))
                ++end;
            const QString ref = t.mid(from, end - from);
            from = end;
            // Without this an icon used twice would land in skipped, since its name is already
            // taken by its first use.
            if (seen.contains(ref))
                continue;
            seen.insert(ref);
            const QFileInfo fi(ref);
            const QString canonical = fi.canonicalFilePath();
            const QString name = fi.fileName();
            // The canonical path has links and ".." resolved and is empty for a missing file. The
            // added "/" keeps a folder "icons2" from passing as part of "icons".
            if (base.isEmpty() || canonical.isEmpty() || !fi.isFile() || !canonical.startsWith(base + QLatin1Char('/')) ||
                taken.contains(name) || !ZipArchive::isSafeMemberName(name)) {
                result.skipped << ref;
                continue;
            }
            QFile f(canonical);
            if (!f.open(QIODevice::ReadOnly)) {
                result.skipped << ref;
                continue;
            }
            if (!add(name, f.readAll()))
                return false;
            taken.insert(name);
        }
    }

    // Done on a copy and after the scan, which needs the full paths. C:/p/icons/7.png becomes
    // 7.png, the member beside index.html.
    QString page = t;
    if (!in.imageBase.isEmpty())
        page.remove(in.imageBase);
    if (!in.cssFile.isEmpty())
        page.replace(in.cssFile, cssName);
    const QString templateName = QFileInfo(in.templatePath).fileName();
    const QStringList ini{QStringLiteral("ReportName=") + templateName.left(qMax(0, int(templateName.size()) - 5)),
                          QStringLiteral("ApplicationName=VANTREL"), QStringLiteral("TargetBlank=1"),
                          QStringLiteral("FixedFormat=1")};
    if (!add(QStringLiteral("index.html"), encodePage(page, QString())) ||
        !add(QStringLiteral("index.ini"), Win1251::joinLines(ini)) || !add(cssName, css))
        return false;
    if (!zip.close()) {
        error = zip.errorString();
        return false;
    }
    return true;
}

QString declaredCharset(const QByteArray &head)
{
    static const QRegularExpression re(QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_:.\\-]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so the pattern works before the real character set
    // is known. A declaration beyond the first 4096 bytes is not seen.
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(head.left(4096)));
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

QByteArray encodePage(const QString &html, const QString &charset)
{
    // The comparison is case-sensitive and relies on the lower case declaredCharset returns.
    if (charset == QLatin1String("utf-8") || charset == QLatin1String("utf8"))
        return html.toUtf8();
    if (Win1251::canEncode(html))
        return Win1251::encode(html);
    QString out;
    out.reserve(html.size() + 64);
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar ch = html[i];
        char32_t code = ch.unicode();
        // A surrogate pair is one character and must give one reference: U+1F600 becomes
        // "&#128512;", not two references to its halves.
        if (ch.isHighSurrogate() && i + 1 < html.size() && html[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(ch, html[i + 1]);
            ++i;
        } else if (Win1251::canEncode(QString(ch))) {
            out += ch;
            continue;
        }
        out += QStringLiteral("&#") + QString::number(uint(code)) + QLatin1Char(';');
    }
    return Win1251::encode(out);
}

bool savePage(const QString &path, const QString &html, QString &error)
{
    QString text = html;
    // Line ends as the program writes its files.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Pairs were reduced to LF first; otherwise an existing CR LF would become CR CR LF here.
    text.replace(QLatin1Char('\n'), kCrLf);
    return saveBytes(path, encodePage(text, declaredCharset(html.left(4096).toLatin1())), error);
}

} // namespace ReportOutput
