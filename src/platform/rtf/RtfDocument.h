#pragma once
// A rich text document as RTF and back: the stored form of the notes and the notes files.
#include <QByteArray>

class QTextDocument;

namespace Rtf {

// One RTF unit is a twip; the document's margins and indents are in pixels of 96 per inch.
constexpr double kTwipsPerPixel = 15.0;

// The document as RTF of 7-bit bytes: characters of Windows-1251 as \'hh, others as \uN with '?' for
// readers without Unicode. Fonts, sizes, bold, italic, underline, strike-out, text and background colours,
// alignment, left, right and first-line indents and bullets are kept.
QByteArray writeDocument(const QTextDocument &doc);

// Replaces the content of the document by the RTF, read as far as it goes. False, and the document
// unchanged, when the bytes are no RTF. The load is not an undo step of the document.
bool readDocument(const QByteArray &rtf, QTextDocument &doc);

} // namespace Rtf
