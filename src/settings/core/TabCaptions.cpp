/*
 * Builds the fixed-length caption list of an object group, both for starting the editor and for
 * writing the file.
 */
#include "TabCaptions.h"

#include "SettingsRules.h"

#include <QRegularExpression>

namespace TabCaptions {

QString fileName(int group) { return QStringLiteral("vantrel_%1.tab").arg(group); }

QStringList startCaptions(const QStringList &fileLines, bool fileExists, const QStringList &current)
{
    QStringList out;
    // An empty line in the file counts as a caption. Past the end of current, value(j) gives an
    // empty text, so the count stays kLines.
    for (int j = 0; j < kLines; ++j)
        out << (fileExists && j < fileLines.size() ? fileLines[j] : current.value(j));
    return out;
}

QStringList compose(int group, const QMap<int, QString> &edited, const QStringList &current)
{
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
    QStringList out;
    for (int j = 0; j < kLines; ++j) {
        QString caption = SettingsRules::groupHasCardTab(group, j) && edited.contains(j) ? edited.value(j)
                                                                                         : current.value(j);
        // A run of breaks becomes one blank, so CR LF does not leave two.
        out << caption.replace(breaks, QStringLiteral(" "));
    }
    return out;
}

} // namespace TabCaptions
