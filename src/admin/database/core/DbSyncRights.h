#pragma once
// What a synchronisation run by a user who is not the administrator may write: the rows he could write in the
// windows. His rights are those of the current database (the one he logged in to); the folders and objects of
// both copies place a row that only the other copy has.
#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <vector>

class PrivateConnection;

namespace DbSync {

class UserLimits {
public:
    // Reads the user's rights rows from current and the folders and objects of both databases. False when a
    // read failed (the run must then write nothing).
    bool read(PrivateConnection &current, PrivateConnection &other, int grid, int uid);

    // The user's rights (bits of UserRights) on a folder: the union of his live rows on the folder and every
    // folder above it in the current database; a folder only the other copy has takes its parent's.
    int folderBits(int objgr, const QByteArray &tfid) const;
    // On an object: his rights on its folder united with his live rows on the object and every object above it
    // in that folder, in the current database.
    int objectBits(int objgr, const QByteArray &tfid, const QByteArray &tskid) const;
    // Whether a row of a merged table may be written: names are the columns, values the row's raw values;
    // isNew: the target lacks the row; parentTfid: a new folder's parent. A folder or object needs the create
    // right on the folder it is made in, else the edit right on itself (and the delete right when it comes
    // marked deleted); a link the edit right on the linking object and a view of the linked one's folder; a note
    // or attribute the edit right on its object; an alarm must be his own, on an object he may view. Rows of
    // any other table never.
    bool mayWrite(const QString &table, const QStringList &names, const std::vector<QByteArray> &values,
                  bool isNew, const QByteArray &parentTfid = QByteArray()) const;
    // Whether an object new to a folder has an id that is not his to use there: not of the program's form
    // (20 digits), or held by another folder of the group in either copy.
    bool foreignObjectId(int objgr, const QByteArray &tfid, const QByteArray &tskid) const;
    // The tables a limited run leaves as they are in both databases.
    static QStringList tablesLeftOut();

private:
    int bitsOfPath(int objgr, const QByteArray &path) const;
    int objectFolderBits(int objgr, const QByteArray &tskid) const;
    int m_grid = 0, m_uid = -1;
    QHash<QByteArray, int> m_rows;          // objgr + ':' + path in the current database -> bits of his live row
    QHash<QByteArray, QByteArray> m_path;   // objgr + ':' + tfid -> path in the current database
    QHash<QByteArray, QByteArray> m_other;  // objgr + ':' + tfid -> path in the other copy (folders current lacks)
    QHash<QByteArray, QByteArray> m_otherId; // objgr + ':' + path in the other copy -> tfid
    QHash<QByteArray, QList<QByteArray>> m_objectFolders; // objgr + ':' + tskid -> the folders holding it
    QHash<QByteArray, QByteArray> m_objectPath; // objgr + ':' + tfid + '/' + tskid -> path in the current database
    QHash<QByteArray, int> m_objectRows;        // objgr + ':' + tfid + '/' + path -> bits of his live row
    mutable QHash<QByteArray, int> m_bits;
};

} // namespace DbSync
