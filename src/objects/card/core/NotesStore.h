#pragma once
// The notes of an object in task_notes: the storage form of the rich text (ten characters replaced by high
// bytes), the plain search text beside it, and loading and saving the one row of an object.
#include <QByteArray>
#include <QString>

class DbSession;

namespace NotesStore {

// The rich text in its storage form: LF CR " ' ; < > \ { } become the bytes FC FA F6 FF FE F7 F8 FD F5 F9;
// every byte is one character of the same code (Latin-1), so the form holds no quote, backslash or line break.
QString toStored(const QByteArray &rtf);
// The rich text of a stored value: the ten bytes back to their characters, every other byte unchanged
// (also when the value was read as Windows-1251 letters).
QByteArray fromStored(const QString &stored);
// The search text of a document's plain text: LF, CR, double and single quotes and backslashes as blanks.
QString searchText(const QString &plainText);

// Reads the stored rich text of object (objgr, tskid). True with an empty text when there is no row or no
// value; false when the statement failed.
bool load(DbSession &db, int objgr, const QString &tskid, QByteArray &rtf);
// Stores the rich text and search text with the stamp: inserts the row at the first save, updates it later.
// Only the notes row changes. False when a statement failed (nothing is known to be stored).
bool save(DbSession &db, int objgr, const QString &tskid, const QByteArray &rtf, const QString &search,
          const QString &stamp);

} // namespace NotesStore
