#pragma once
// Windows-1251 text: the 8-bit form of the language files, settings and exchange files.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Win1251 {

// Every byte maps to one character and back (0x98, unassigned, maps to U+0098).
QString decode(const QByteArray &bytes);
// Characters with no Windows-1251 byte become '?'.
QByteArray encode(const QString &text);
// True when every character of the text has a Windows-1251 byte.
bool canEncode(const QString &text);

// Lines of an 8-bit text file; CR, LF and CR LF all end a line. A last line
// without an ending counts; an ending at the very end adds no empty line.
QStringList splitLines(const QString &text);
// The lines, each ended by CR LF, encoded.
QByteArray joinLines(const QStringList &lines);

// Reads a whole Windows-1251 file into lines; false when it cannot be opened.
bool readLines(const QString &path, QStringList &lines);
// Writes the lines through a temporary file and a rename; mode applied when non-zero (octal, e.g. 0600).
bool writeLines(const QString &path, const QStringList &lines, int mode = 0);

} // namespace Win1251
