#pragma once
// Writes of the value settings of one attribute type, and the reads their editor offers: the folders a
// reference can name and the object names of a referenced folder.
#include <QList>
#include <QString>
#include <QStringList>

class DbSession;

namespace AttrTypeStore {

// The entry written to: its object group, type group and id.
struct TEntryRef {
    int objgr = -1;
    int typegroup = -1;
    QString id;
};

// A new kind: the format goes back to 0 and the default, row source and rules are emptied (NULL).
void setKind(DbSession &db, const TEntryRef &e, int kind, const QString &stamp);
void setFormat(DbSession &db, const TEntryRef &e, int format, const QString &stamp);
// Settings rows 2 to 5: rules, row source, default, error message; stored as typed. False, with nothing
// written, when the text does not fit its column whole (trailing blanks counted) or the write failed.
bool setText(DbSession &db, const TEntryRef &e, int settingsRow, const QString &text, const QString &stamp);
// The stored command line (with its markers) of the entry typeid of catalog typegroup in group objgr.
QString execPath(DbSession &db, int objgr, int typegroup, const QString &typeId);
// The command line, with its quotes stored as markers; false as setText.
bool setExecPath(DbSession &db, const TEntryRef &e, const QString &typed, const QString &stamp);

// The names of the live objects of the folder a reference (group digit, tfid, path) names, sorted, each once
// whatever its letter case; none for a reference shorter than 22 characters.
QStringList referencedObjectNames(DbSession &db, const QString &reference);

// A live folder that the reference picker offers: the ordinary folders of groups 0 to 2, by group and path.
struct TFolderRow {
    int objgr = 0;
    QString tfid, path, name;
    int iconC = 0, iconO = 0;
};
QList<TFolderRow> pickerFolders(DbSession &db);

} // namespace AttrTypeStore
