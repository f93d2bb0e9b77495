#pragma once
// The language catalogue: which file, the program-name line, the placeholder, and the value-kind lines.
#include <QString>
#include <QStringList>
#include <array>

namespace LangFile {

constexpr int kLastLine = 2999;          // lines 0..2999 are read by the program
constexpr int kProgramNameLine = 260;    // "label: name|label: name"
constexpr int kValueKindsLine = 1219;    // "N-name," items
constexpr int kValueFormatsLine = 1220;  // "N-M-name," items
constexpr int kValueKinds = 13;          // attribute value kinds 0..12

// "vantrel.eng" for 1, "vantrel.rus" for 0 and any other value.
QString fileName(int systemLangId);
// The tips files to read, first found wins: vantrel.tts beside the program, then the installation's tips of the
// chosen language, tips/rus/vantrel.tts or tips/eng/vantrel.tts.
QStringList tipsFiles(int systemLangId);

// The program name of line 260: the first alternative before "|", without its label, colon and blank.
QString programName(const QString &line260);

// Prepares freshly read lines: line 260 becomes the bare program name and every "%ProgramName%"
// becomes the name in apostrophes. Answers the program name.
QString prepare(QStringList &lines);

// Kinds and formats of attribute values from lines 1219 and 1220.
struct TValueKinds {
    QStringList names;                                // "N-name" items in the order of line 1219
    std::array<QStringList, kValueKinds> formats;     // list N: the kind's name, then its format names
    std::array<bool, kValueKinds> created{};          // list N was named by line 1219
    QStringList skipped;                              // malformed items, for the trace
};
TValueKinds parseValueKinds(const QString &kindsLine, const QString &formatsLine);

// "text (keys)" as the composed captions and hints are written.
QString withKey(const QString &text, const QString &keyText);
// Every "%1" replaced by first, then every "%2" by second.
QString fillTwo(const QString &text, const QString &first, const QString &second);
// The text before its first "(" (empty when it has none).
QString beforeParen(const QString &text);

} // namespace LangFile
