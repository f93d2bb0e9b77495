#pragma once
// What a report run produces: the report output file in documents/, the published report archive, and the
// report file saved again after an edit in the report's own character set.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace ReportOutput {

// The template's file name less its last five characters, "_", the stamp "yyyy_MM_dd__hh_mm_ss", then ext
// (".html" or ".zip").
QString stampedName(const QString &templatePath, const QDateTime &at, const QString &ext);
// documents/ beside the program, ending in "/".
QString documentsFolder();

// Reads a template (Windows-1251, any line ends) into lines; false with the reason when it cannot be read.
bool readTemplate(const QString &path, QStringList &lines, QString &error);
// Writes the output lines (each ended by CR LF, Windows-1251) through a temporary file and a rename; an old
// file of the name stays until the new one is complete. False with the reason when it was not written.
bool writeReport(const QString &path, const QStringList &lines, QString &error);

struct TArchiveInput {
    QString reportText;   // the output lines joined, CR LF after each
    QString templatePath;
    QString imageBase;    // the icon folder, ending in "/"
    QString cssFile;      // the style sheet's full path
    QString styleFolder;  // the folder the style sheet must lie in
};
struct TArchiveResult {
    QStringList members;  // in the order added
    QStringList skipped;  // image references left out: missing, outside the icon folder, or a name taken
};
// Writes the published report archive (flat: images, index.html, index.ini, the style sheet) to a temporary
// file and renames it over path, so an old archive stays until the new one is complete. Images are taken only
// when their resolved path lies under the icon folder, one member per name. False with the reason when the
// style sheet cannot be read or the archive cannot be written; nothing is left at path then but what was there.
bool writeArchive(const QString &path, const TArchiveInput &in, TArchiveResult &result, QString &error);

// The character set a page declares in its meta element (lower case); empty when it declares none.
QString declaredCharset(const QByteArray &head);
// The page text in the given character set: "utf-8" as UTF-8, anything else as Windows-1251 with every
// character it lacks written as a numeric character reference, so nothing typed is lost.
QByteArray encodePage(const QString &html, const QString &charset);
// Writes the page (as the view holds it) to path in the character set it declares (Windows-1251 when none),
// lines ended by CR LF, through a temporary file and a rename.
bool savePage(const QString &path, const QString &html, QString &error);

} // namespace ReportOutput
