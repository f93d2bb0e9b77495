#pragma once
// The start-up normalisation of the program database: the upgrade chain from any listed older version to
// the current one, the settings-file version chain, the database UID, the administrator token and the
// repairs that every start repeats. This is the only code that alters tables.
#include <QByteArray>
#include <QString>
#include <functional>

class DbSession;

namespace SchemaUpgrade {

// The current database version, "1.2.1102".
QString currentVersion();
// "Версия " + version + ", " + the fixed label: the text of task_properties s1 (objgr 1000, objid 1).
QString versionText(const QString &version);
// The version inside such a text: from the 8th character up to the first comma; empty without a comma.
QString versionOf(const QString &text);

// The steps of the chain, in the order in which they are tried (index 0 is step 1).
int stepCount();
QString stepFrom(int index);
QString stepTo(int index);

// The settings-file members that the normalisation reads and writes.
struct Settings {
    QString *INIFileVersion = nullptr;
    int *UseStdIconsMain = nullptr;
    int *UseStdIconsQBuilder = nullptr;
};

// What the normalisation tells and asks of its caller; every member may be empty.
struct Context {
    std::function<void(const QString &)> trace;
    std::function<void()> saveUserSettings;
    // The settings-file step reset the icon switches: one information message.
    std::function<void()> iconsResetNotice;
    // A step failed: the database stays at reached; said once per start.
    std::function<void(const QString &reached, const QString &failedTarget)> upgradeStopped;
    // Progress of filling the notes search text (step 6).
    std::function<void(int maximum)> progressBegin;
    std::function<void(int position)> progressPosition;
    std::function<void()> progressEnd;
    // The database has a title: show it.
    std::function<void(const QString &title)> showTitle;
    // The administrator token of a login and its stored password value: a one-way digest of the login and
    // the plain password, or empty when the stored value is a hash (the plain password is not known then).
    std::function<QString(const QString &login, const QString &storedPassword)> digest;
    // The title written beside a new UID (quotes are removed).
    QString initialTitle;
    // The database was just made from the package, which holds the current schema and rows that need no
    // repair: the start-up repairs are left out.
    bool madeFromPackage = false;
};

struct Identity {
    QString DBUID;
    QString DBTitle;
    QString DBVersion;
    QString DBAdminToken;
};

struct ChainResult {
    QString version;     // the version the database is at now
    int failedStep = -1; // index of the step that failed; -1 when none did
};

// Runs every step whose start version is the version reached so far. A step whose statement fails stops
// the chain: its target version is not written, the failure is traced and upgradeStopped called once.
ChainResult runChain(DbSession &db, const QString &version, const Settings &settings, const Context &ctx,
                     Identity *identity = nullptr);

// Raises INIFileVersion "1.2.7.29" -> "1.2.7.30" -> "1.2.7.31" -> "1.2.7.32".
void upgradeSettingsVersion(const Settings &settings, const Context &ctx);

// A fresh UID: the local time as yyyymmddhhnnss.
QString newUid();
// Gives the database a new UID and the initial title; false when the statement failed.
bool writeNewUid(DbSession &db, const Context &ctx, Identity &identity, bool rowExists = true);

// The administrator token of the database. Its input is the administrator's login and plain password, which
// do not change when the stored password becomes a salted hash: the token is kept in task_properties (objgr
// 1000, objid 2, s1), written by storeAdminToken at every login of the administrator, and made here from a
// legacy plain password (a new database) when the row is missing. Empty without the administrator, without
// a digest function, or when the row is missing and the password is already a hash (until his next login).
QString adminToken(DbSession &db, const Context &ctx);
// Keeps the token of the administrator's row; false when the statement failed.
bool storeAdminToken(DbSession &db, const QString &token);

// The repairs run at every start.
void runFixups(DbSession &db);
// The text columns a database made before holds narrower than the current schema are widened, over any
// connection (query answers one text, exec whether the statement succeeded); false when an ALTER failed.
// runFixups does it at every start, and a copy into an older database before it stages.
bool widenColumns(const std::function<QString(const QString &)> &query,
                  const std::function<bool(const QString &)> &exec);

// The whole start-up normalisation. Writes the trace entries "StartDBVersion...", "CurrentDBVersion...",
// "CurrentINIVersion..." and "DBCorrect done...".
Identity normalize(DbSession &db, const Settings &settings, const Context &ctx);

// The RTF of a stored notes value with the notes substitution undone, as bytes.
QByteArray notesToRtf(const QString &stored);
// The search text of a notes document: its plain text with quotes, backslashes and line breaks as blanks.
QString notesSearchText(const QByteArray &rtf);

} // namespace SchemaUpgrade
