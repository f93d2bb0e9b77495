#include "StartAhead.h"

#include "AdminRecord.h"
#include "CatalogTables.h"
#include "DateShift.h"
#include "TaskStore.h"
#include "FolderEdit.h"
#include "ImportFolder.h"
#include "ImportRecord.h"
#include "OutlookUpdate.h"
#include "ProjectStart.h"
#include "TreeEdit.h"
#include "DateText.h"
#include "DbHooks.h"
#include "DbSession.h"
#include "EmbeddedServer.h"
#include "LangFile.h"
#include "LoginAhead.h"
#include "LoginCore.h"
#include "LoginRows.h"
#include "NewDatabase.h"
#include "Passwords.h"
#include "ProgramDir.h"
#include "StartTimes.h"
#include "UserIni.h"
#include "Win1251.h"

#include <QFile>
#include <future>
#include <limits>
#include <mutex>
#include <sys/stat.h>

namespace StartAhead {

FileStamp stampOf(const QString &path)
{
    FileStamp s;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.regular = S_ISREG(st.st_mode);
    s.device = quint64(st.st_dev);
    s.inode = quint64(st.st_ino);
    s.size = qint64(st.st_size);
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

namespace {

// The ticker's place before the reading, which no file writes in practice; a second reading with another tells
// a file that does write it from one that does not.
constexpr int kTickerUnset = std::numeric_limits<int>::min();
constexpr int kTickerUnsetToo = std::numeric_limits<int>::min() + 1;

TUserSettings parseOver(const QStringList &lines, const QString &programDir, TDateTime today, int ticker,
                        QStringList *trace)
{
    TUserSettings s;
    s.FormTickerLeftPosition = ticker;
    s.FormTickerTopPosition = ticker;
    UserIni::setDefaults(s, programDir, today);
    UserIni::parse(lines, s, [trace](const QString &t) {
        if (trace)
            *trace << t;
    });
    return s;
}

} // namespace

UserSettingsFile readUserSettings(const QString &programDir, TDateTime today)
{
    UserSettingsFile f;
    f.programDir = programDir;
    f.today = today;
    f.path = ProgramDir::file(UserIni::fileName());
    f.stamp = stampOf(f.path);
    if (f.stamp.exists)
        f.read = Win1251::readLines(f.path, f.lines);
    if (!f.read)
        f.lines.clear();
    f.values = parseOver(f.lines, programDir, today, kTickerUnset, &f.trace);
    f.tickerLeftRead = f.values.FormTickerLeftPosition != kTickerUnset;
    f.tickerTopRead = f.values.FormTickerTopPosition != kTickerUnset;
    if (!f.tickerLeftRead || !f.tickerTopRead) {
        const TUserSettings again = parseOver(f.lines, programDir, today, kTickerUnsetToo, nullptr);
        f.tickerLeftRead = again.FormTickerLeftPosition != kTickerUnsetToo;
        f.tickerTopRead = again.FormTickerTopPosition != kTickerUnsetToo;
    }
    f.stable = stampOf(f.path) == f.stamp;
    return f;
}

AdminRecordFile readAdminRecord(const QString &path)
{
    AdminRecordFile f;
    f.path = path;
    f.stamp = stampOf(path);
    f.loaded = AdminRecord::load(path, f.values, &f.error);
    f.stable = stampOf(path) == f.stamp;
    return f;
}

LanguageFile readLanguage(const QString &path)
{
    LanguageFile f;
    f.path = path;
    f.stamp = stampOf(path);
    if (f.stamp.regular)
        f.read = Win1251::readLines(path, f.lines);
    if (f.read)
        f.programName = LangFile::prepare(f.lines);
    else
        f.lines.clear();
    f.stable = stampOf(path) == f.stamp;
    return f;
}

namespace {

struct Files {
    AdminRecordFile admin;
    LanguageFile language;
};

std::mutex g_filesLock;
std::optional<UserSettingsFile> g_settings;
std::shared_future<Files> g_files;
bool g_adminTaken = true, g_languageTaken = true;

template <class T> std::optional<T> sameNow(const T &f)
{
    if (!f.stable || stampOf(f.path) != f.stamp)
        return std::nullopt;
    return f;
}

} // namespace

void beginFiles(UserSettingsFile settings, const QString &adminPath, const QString &languagePath)
{
    const std::lock_guard lock(g_filesLock);
    g_settings = std::move(settings);
    g_files = std::async(std::launch::async, [adminPath, languagePath] {
                  Files f;
                  f.admin = readAdminRecord(adminPath);
                  f.language = readLanguage(languagePath);
                  StartTimes::mark("settings and language files read ahead");
                  return f;
              }).share();
    g_adminTaken = g_languageTaken = false;
}

std::optional<UserSettingsFile> takeUserSettings(const QString &path, const QString &programDir, TDateTime today)
{
    std::optional<UserSettingsFile> f;
    {
        const std::lock_guard lock(g_filesLock);
        f.swap(g_settings);
    }
    if (!f || f->path != path || f->programDir != programDir || f->today != today)
        return std::nullopt;
    return sameNow(*f);
}

namespace {
// One of the files read ahead, once: when it is the file asked for and unchanged since its reading.
template <class T> std::optional<T> takeFile(bool &taken, T Files::*file, const QString &path)
{
    std::shared_future<Files> files;
    {
        const std::lock_guard lock(g_filesLock);
        if (taken)
            return std::nullopt;
        taken = true;
        files = g_files;
    }
    const T &f = files.get().*file;
    if (f.path != path)
        return std::nullopt;
    return sameNow(f);
}
} // namespace

std::optional<AdminRecordFile> takeAdminRecord(const QString &path)
{
    return takeFile(g_adminTaken, &Files::admin, path);
}

std::optional<LanguageFile> takeLanguage(const QString &path)
{
    return takeFile(g_languageTaken, &Files::language, path);
}

namespace {

// The index of the upgrade step that fills the notes search text under a progress window.
constexpr int kNotesTextStep = 5;

std::mutex g_schemaLock;
std::optional<SchemaRun> g_schema;
std::optional<FollowingRun> g_following;
// What followed the run taken last, until the start-up sequence asks.
std::optional<FollowingRun> g_resultsTaken, g_repairsTaken;

// The statements of fn, with the entries they trace kept in trace.
template <class F> auto tracedInto(QStringList &trace, F &&fn)
{
    const DbHooks::TraceHere here([&trace](const QString &t) { trace << t; });
    return fn();
}

// The repairs of a FollowingRun over db, each with the entries it traced.
void repairInto(FollowingRun &next, DbSession &db, bool embedded)
{
    next.parkedFolders = tracedInto(next.foldersTrace, [&] { return FolderEdit::repairParkedFolders(db); });
    next.parkedObjects = tracedInto(next.objectsTrace, [&] { return TreeEdit::repairParkedObjects(db); });
    next.operations = tracedInto(next.operationsTrace, [&] {
        return TreeEdit::repairInterruptedOperations(db) + DateShift::repairInterruptedShifts(db) +
               TaskStore::repairRecordedFlush(db) + ImportRecord::repairInterrupted(db) +
               std::max(0, OutlookUpdate::repairInterrupted(db)) + ImportFolder::repair(db, embedded);
    });
    next.projectStart = tracedInto(next.projectTrace, [&] { return ProjectStart::repairInterrupted(db); });
}

} // namespace

FollowingRun repairNow(DbSession &db, bool embedded)
{
    FollowingRun next;
    repairInto(next, db, embedded);
    return next;
}

namespace {

// A run's inputs: the database and the settings values it normalises.
SchemaRun inputsOf(const QString &dbName, const QString &dbUser, const QString &dbPassword, const TUserSettings &s,
                   bool madeFromPackage)
{
    SchemaRun run;
    run.dbName = dbName;
    run.dbUser = dbUser;
    run.dbPassword = dbPassword;
    run.iniVersion = s.INIFileVersion;
    run.iconsMain = s.UseStdIconsMain;
    run.iconsQBuilder = s.UseStdIconsQBuilder;
    run.madeFromPackage = madeFromPackage;
    return run;
}

// The normalisation of db for the run's inputs; what it tells is kept in the run's events, in order. The
// progress and the digest are given's.
void normalizeInto(SchemaRun &run, DbSession &db, const SchemaUpgrade::Context &given)
{
    run.iniVersionAfter = run.iniVersion;
    run.iconsMainAfter = run.iconsMain;
    run.iconsQBuilderAfter = run.iconsQBuilder;
    auto keep = [&run](SchemaRun::Event::Kind kind, const QString &text = QString(), const QString &more = QString()) {
        run.events.push_back({.kind = kind,
                              .text = text,
                              .more = more,
                              .iniVersion = run.iniVersionAfter,
                              .iconsMain = run.iconsMainAfter,
                              .iconsQBuilder = run.iconsQBuilderAfter});
    };
    const DbHooks::TraceHere here([&keep](const QString &t) { keep(SchemaRun::Event::DbTrace, t); });
    const SchemaUpgrade::Settings settings{.INIFileVersion = &run.iniVersionAfter,
                                           .UseStdIconsMain = &run.iconsMainAfter,
                                           .UseStdIconsQBuilder = &run.iconsQBuilderAfter};
    SchemaUpgrade::Context ctx;
    ctx.trace = [&keep](const QString &t) { keep(SchemaRun::Event::Trace, t); };
    ctx.saveUserSettings = [&keep] { keep(SchemaRun::Event::SaveSettings); };
    ctx.iconsResetNotice = [&keep] { keep(SchemaRun::Event::IconsReset); };
    ctx.upgradeStopped = [&keep](const QString &reached, const QString &target) {
        keep(SchemaRun::Event::UpgradeStopped, reached, target);
    };
    ctx.showTitle = [&keep](const QString &title) { keep(SchemaRun::Event::Title, title); };
    ctx.progressBegin = given.progressBegin;
    ctx.progressPosition = given.progressPosition;
    ctx.progressEnd = given.progressEnd;
    ctx.digest = given.digest;
    ctx.madeFromPackage = run.madeFromPackage;
    run.identity = SchemaUpgrade::normalize(db, settings, ctx);
}

} // namespace

SchemaRun normalizeNow(DbSession &db, const TUserSettings &s, bool madeFromPackage,
                       const SchemaUpgrade::Context &given)
{
    SchemaRun run = inputsOf(db.DBName, db.DBUser, db.DBPwd, s, madeFromPackage);
    normalizeInto(run, db, given);
    return run;
}

void normalizeAhead(const QString &dbName, const QString &dbUser, const QString &dbPassword, const TUserSettings &s,
                    bool madeFromPackage)
{
    {
        const std::lock_guard lock(g_schemaLock);
        g_schema.reset();
        g_following.reset();
    }
    SchemaRun run = inputsOf(dbName, dbUser, dbPassword, s, madeFromPackage);
    // What the statements outside the normalisation trace (the closing) is told with it.
    const DbHooks::TraceHere here([&run](const QString &t) {
        SchemaRun::Event e;
        e.kind = SchemaRun::Event::DbTrace;
        e.text = t;
        run.events.push_back(std::move(e));
    });
    DbSession db;
    db.DBName = dbName;
    db.DBUser = dbUser;
    db.DBPwd = dbPassword;
    if (!db.Open())
        return;
    // The version row as the normalisation reads it first: an upgrade through the notes text is left to the
    // start-up sequence, under its progress window.
    const QString version = SchemaUpgrade::versionOf(
        db.QueryString(QStringLiteral("select s1 from task_properties where objgr=1000 and objid=1")));
    for (int i = 0; i <= kNotesTextStep; ++i)
        if (version == SchemaUpgrade::stepFrom(i))
            return;
    run.events.clear(); // the read's own trace, if any, is not the normalisation's

    // The digest of a plain password is the login check's: left to the window's thread, which has it.
    SchemaUpgrade::Context given;
    given.digest = [&run](const QString &, const QString &stored) {
        if (!Passwords::isHash(stored))
            run.tokenLeft = true;
        return QString();
    };
    normalizeInto(run, db, given);
    StartTimes::mark("schema normalised ahead");
    FollowingRun next;
    next.results = tracedInto(next.resultsTrace, [&] { return CatalogTables::taskResults(db); });
    next.resultsRead = true;
    repairInto(next, db, true);
    db.Close();
    StartTimes::mark("task results read and repairs done ahead");
    const std::lock_guard lock(g_schemaLock);
    g_schema = std::move(run);
    g_following = std::move(next);
}

std::optional<FollowingRun> takeTaskResults()
{
    const std::lock_guard lock(g_schemaLock);
    std::optional<FollowingRun> f;
    f.swap(g_resultsTaken);
    return f;
}

std::optional<FollowingRun> takeRepairs()
{
    const std::lock_guard lock(g_schemaLock);
    std::optional<FollowingRun> f;
    f.swap(g_repairsTaken);
    return f;
}

std::optional<SchemaRun> takeSchema(const QString &hostName, const QString &dbName, const QString &dbUser, const QString &dbPassword,
                                    const QString &iniVersion, int iconsMain, int iconsQBuilder, bool madeFromPackage)
{
    std::optional<SchemaRun> run;
    std::optional<FollowingRun> following;
    const std::lock_guard lock(g_schemaLock);
    run.swap(g_schema);
    following.swap(g_following);
    g_resultsTaken.reset();
    g_repairsTaken.reset();
    if (!run || !hostName.isEmpty() || run->dbName != dbName || run->dbUser != dbUser || run->dbPassword != dbPassword ||
        run->iniVersion != iniVersion || run->iconsMain != iconsMain || run->iconsQBuilder != iconsQBuilder ||
        run->madeFromPackage != madeFromPackage)
        return std::nullopt;
    g_resultsTaken = following;
    g_repairsTaken = std::move(following);
    return run;
}

void beginServer()
{
    // The same reading of the same file as the start-up sequence's, kept for it.
    UserSettingsFile read = readUserSettings(ProgramDir::path(), TDateTime::today());
    const TUserSettings s = read.values;
    const QString language = ProgramDir::file(LangFile::fileName(s.SystemLangID));
    beginFiles(std::move(read), ProgramDir::file(AdminRecord::fileName()), language);
    if (!stampOf(language).regular)
        return;
    // On the embedded server the program database is made from the package (when missing) right after the
    // server's start, as the start-up sequence would (the database of a first start or that of the settings);
    // the sequence takes the outcome when its values are the same.
    const bool firstStart = s.ProgramFirstStart == 1;
    const bool embedded = firstStart || s.HostName.isEmpty();
    const QString dbName = firstStart ? QStringLiteral("vantrelpe") : s.DBName;
    // The remembered login's password check begins on the database thread, while the window is still being
    // built: on a database that is there before the database is ensured, on one made now after it. The login
    // takes its answer when the rows are the same. A first start's wizard finds that database on the embedded
    // server with no account.
    // It begins even before the server's start from the rows that are known already: a new database's from the
    // package, an existing one's from the copy the last login kept beside the tables.
    std::function<void()> checkLogin;
    if (embedded)
        if (const QString password = rememberedPassword(s.DefaultUserName, s.DefaultUserSignature); !password.isEmpty()) {
            const std::optional<std::vector<LoginRows::Row>> known =
                firstStart ? LoginRows::fromPackage(ProgramDir::path(), s.DefaultUserName)
                           : LoginRows::readCache(LoginRows::cacheFile(ProgramDir::path()), dbName, s.DefaultUserName);
            if (known)
                LoginCore::checkAheadBefore(*known, s.DefaultUserName, password);
            checkLogin = [db = dbName, user = firstStart ? QString() : s.DBUser, pwd = firstStart ? QString() : s.DBPwd,
                          login = s.DefaultUserName, password] {
                LoginCore::checkAheadEarly(db, user, pwd, login, password);
            };
        }
    std::function<void()> ahead;
    // The database of the settings is normalised right after it is ensured; a first start's is chosen in its
    // wizard first.
    if (embedded)
        ahead = [db = dbName, user = s.DBUser, pwd = s.DBPwd, folder = ProgramDir::path(), then = std::move(checkLogin),
                 firstStart, s] {
            if (then)
                then();
            const NewDatabase::Outcome made = NewDatabase::ensureAhead(db, user, pwd, folder);
            StartTimes::mark("program database ensured after the server's start");
            const bool fromPackage = made == NewDatabase::Outcome::Created || made == NewDatabase::Outcome::Remade;
            if (then && fromPackage)
                then();
            if (!firstStart && made != NewDatabase::Outcome::Incomplete && made != NewDatabase::Outcome::Failed)
                normalizeAhead(db, user, pwd, s, fromPackage);
        };
    EmbeddedServer::beginStart(ProgramDir::path(), s.DBCharset, std::move(ahead));
}

} // namespace StartAhead
