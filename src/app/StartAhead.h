#pragma once
// Work of the start-up that can begin before the main window is built.
#include "AdminSettings.h"
#include "CatalogStore.h"
#include "SchemaUpgrade.h"
#include "UserSettings.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class DbSession;

namespace StartAhead {

// Queues the embedded server's start on the database thread with the character set of the user settings
// file, so that it runs while the window is built; the start-up sequence waits for it where it starts the
// server. Nothing is queued when the language file is missing (the program then ends before the server).
// The password check of the remembered login on the embedded database begins before the start from the rows
// known then (a new database's from the package, an existing one's from the copy its last login kept); after a
// clean stop the rows read right after the start keep it, or a check of their own follows.
// The administrator record and the language file of the settings are read on a worker thread meanwhile, and
// after a clean stop the schema normalisation of the settings' database runs right after the database is
// ensured; the start-up sequence takes each when it would read or run the same now.
void beginServer();

// What tells a file's contents apart without reading it: a file written again through a rename is a new inode,
// one written in place has a new change time.
struct FileStamp {
    bool exists = false;
    bool regular = false;
    quint64 device = 0, inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0, changedNs = 0;
    bool operator==(const FileStamp &) const = default;
};
FileStamp stampOf(const QString &path);

// The user settings file as LoadUserINI reads it: the defaults of the program folder and the day, then the
// file's lines, with the entries the reading traced.
struct UserSettingsFile {
    QString path, programDir;
    TDateTime today;
    FileStamp stamp;
    bool read = false; // false for a file missing or not readable (stamp.exists tells which)
    QStringList lines;
    TUserSettings values;
    // The ticker's place is the start-up's own (from the screen) unless the file gave it.
    bool tickerLeftRead = false, tickerTopRead = false;
    QStringList trace;
    bool stable = false; // the file did not change while it was read
};
UserSettingsFile readUserSettings(const QString &programDir, TDateTime today);

// The administrator record as LoadSystemINI reads it.
struct AdminRecordFile {
    QString path;
    FileStamp stamp;
    bool loaded = false;
    QString error;
    TAdminSettings values;
    bool stable = false;
};
AdminRecordFile readAdminRecord(const QString &path);

// The language file as LoadLangFile reads it, prepared.
struct LanguageFile {
    QString path;
    FileStamp stamp;
    bool read = false; // a regular file that was read
    QStringList lines;
    QString programName;
    bool stable = false;
};
LanguageFile readLanguage(const QString &path);

// Keeps the user settings read ahead and begins the reading of the administrator record and of the language
// file on a worker thread.
void beginFiles(UserSettingsFile settings, const QString &adminPath, const QString &languagePath);
// What was read ahead of the file at path, when it was read once (not while it changed) and the file is the
// same now; each is taken once, and a later call reads as now. Waits for the worker where it reads still.
std::optional<UserSettingsFile> takeUserSettings(const QString &path, const QString &programDir, TDateTime today);
std::optional<AdminRecordFile> takeAdminRecord(const QString &path);
std::optional<LanguageFile> takeLanguage(const QString &path);

// The schema normalisation of one database, run on the database thread over a connection of its own. What it
// would have told the window (trace entries, a stopped upgrade, the settings saved or the icons reset, the
// title) is kept in order for the start-up sequence, which shows it where it normalises.
struct SchemaRun {
    struct Event {
        // Trace: the normalisation's own entry; DbTrace: one of the database classes (a failed statement).
        enum Kind { Trace, DbTrace, UpgradeStopped, SaveSettings, IconsReset, Title } kind = Trace;
        QString text, more;
        // The settings values at a save.
        QString iniVersion;
        int iconsMain = 0, iconsQBuilder = 0;
    };
    // The run's inputs.
    QString dbName, dbUser, dbPassword;
    QString iniVersion;
    int iconsMain = 0, iconsQBuilder = 0;
    bool madeFromPackage = false;
    // What it gave.
    SchemaUpgrade::Identity identity;
    QString iniVersionAfter;
    int iconsMainAfter = 0, iconsQBuilderAfter = 0;
    // The administrator token needed the login's digest of a plain password: it is made where the run is taken.
    bool tokenLeft = false;
    std::vector<Event> events;
};
// The start-up's reads and repairs that need only the database and follow the normalisation, run after it
// ahead: the task results, then the repairs of parked folders, of parked objects and interrupted operations,
// and of an interrupted project start, each with the entries its statements traced.
struct FollowingRun {
    bool resultsRead = false;
    QList<TTypeEntry> results;
    QStringList resultsTrace;
    int parkedFolders = 0, parkedObjects = 0, operations = 0, projectStart = 0;
    QStringList foldersTrace, objectsTrace, operationsTrace, projectTrace;
};
// The normalisation of db run now for the settings values of s, kept as a run ahead keeps it; the progress and
// the digest are given's (the window's progress window, the login's digest).
SchemaRun normalizeNow(DbSession &db, const TUserSettings &s, bool madeFromPackage,
                       const SchemaUpgrade::Context &given);
// Runs the normalisation now on the calling (database) thread; nothing when the connection does not open or
// the database is old enough for an upgrade step that fills the notes text (that step shows its progress).
void normalizeAhead(const QString &dbName, const QString &dbUser, const QString &dbPassword, const TUserSettings &s,
                    bool madeFromPackage);
// The run ahead when it was for these values (on the embedded server); once. When it is taken, what followed it is kept for
// takeTaskResults and takeRepairs.
std::optional<SchemaRun> takeSchema(const QString &hostName, const QString &dbName, const QString &dbUser, const QString &dbPassword,
                                    const QString &iniVersion, int iconsMain, int iconsQBuilder, bool madeFromPackage);

// What followed the normalisation taken last, once each.
std::optional<FollowingRun> takeTaskResults();
std::optional<FollowingRun> takeRepairs();
// The repairs of a FollowingRun run now over db, for a start that took none ahead.
FollowingRun repairNow(DbSession &db, bool embedded);

} // namespace StartAhead
