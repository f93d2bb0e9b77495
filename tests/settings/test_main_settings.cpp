#include "AdminRecord.h"
#include "AppExit.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "ProgramDir.h"
#include "Scrambler.h"
#include "LangFile.h"
#include "StartAhead.h"
#include "TestEnv.h"
#include "TraceLog.h"
#include "UserIni.h"
#include "Win1251.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The close handler, callable without the event loop.
struct Window : TFormMain {
    using TFormMain::closeEvent;
};

QString prog(const QString &name) { return ProgramDir::file(name); }

void removeSettingsFiles()
{
    for (const char *n : {"vantrel.ini", "vantrel.adm", "vantrel.tfs", "vantrel.sfg", "trace.log"})
        QFile::remove(prog(n));
}

void put(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QStringList traceTexts(const TFormMain &w)
{
    QStringList out;
    for (const QString &l : w.TraceLines->lines())
        out << l;
    return out;
}

qsizetype traceIndex(const QStringList &trace, const QString &text)
{
    for (qsizetype i = 0; i < trace.size(); ++i)
        if (trace[i].endsWith(u' ' + text))
            return i;
    return -1;
}

// The settings of a workplace that opens an existing embedded database.
void writeWorkplace(const QString &db, const QStringList &extra = {})
{
    TUserSettings s;
    UserIni::setDefaults(s, ProgramDir::path(), TDateTime::today());
    s.ProgramFirstStart = 0;
    s.HostName.clear();
    s.DBName = db;
    s.INIFileVersion = "1.2.7.32";
    QStringList lines = UserIni::build(s);
    lines << extra;
    ASSERT_TRUE(UserIni::save(prog("vantrel.ini"), lines));
}

void giveTexts(TFormMain &w)
{
    w.LangStrings.clear();
    for (int i = 0; i < 1400; ++i)
        w.LangStrings << QStringLiteral("line %1 %s").arg(i);
}

class MainSettingsTest : public ::testing::Test {
protected:
    // These tests decide themselves whether an administrator record is there.
    void SetUp() override
    {
        removeSettingsFiles();
        QFile::remove(prog("vantrel.adm.default"));
        TestEnv::resetBoxes();
    }
    void TearDown() override
    {
        TestEnv::resetDialogs();
        removeSettingsFiles();
        QFile::copy(QStringLiteral(VANTREL_BIN_DIR "/vantrel.adm.default"), prog("vantrel.adm.default"));
    }
};

} // namespace

TEST_F(MainSettingsTest, StartUpReadsTheSettingsFilesInOrder)
{
    const QString db = TestEnv::newDatabase();
    writeWorkplace(db, {"SystemLangID=1", "TimerNetworkUpdateInterval=oops", "ExportPathAlign=3",
                        "DefaultUserName=admin"});
    QByteArray adm(AdminRecord::kSize, '\0');
    adm[0] = 1;
    adm[3] = 1;
    put(prog("vantrel.adm"), adm);
    QStringList tfs;
    for (int i = 0; i < 55; ++i)
        tfs << QStringLiteral(",%1").arg(i);
    ASSERT_TRUE(Win1251::writeLines(prog("vantrel.tfs"), tfs));

    Window w;
    EXPECT_TRUE(w.DBConnected());
    EXPECT_EQ(w.QueryString("SELECT DATABASE()"), db);
    EXPECT_TRUE(w.SystemINILoaded);
    EXPECT_TRUE(w.SectionSwitches[0]);
    EXPECT_FALSE(w.SectionSwitches[3]);
    EXPECT_EQ(w.SystemLangID, 1);
    EXPECT_EQ(w.TimerNetworkUpdateInterval, 300000);
    EXPECT_EQ(w.ExportPathAlign, 3);
    EXPECT_EQ(w.UserINILines.size(), 544);
    ASSERT_EQ(w.TypeFilterLines.size(), 60);
    EXPECT_EQ(w.TypeFilterLines[54], ",54");
    EXPECT_EQ(w.TypeFilterLines[55], "");
    const QStringList trace = traceTexts(w);
    const qsizetype sys = traceIndex(trace, "SystemINI loaded..."), user = traceIndex(trace, "UserINI loaded..."),
                    tfsAt = traceIndex(trace, "TFSFile loaded..."), first = traceIndex(trace, "FirstStartTest start...");
    EXPECT_GE(sys, 0);
    EXPECT_LT(sys, user);
    EXPECT_LT(user, tfsAt);
    EXPECT_LT(tfsAt, first);
    bool badTraced = false;
    for (const QString &l : trace)
        badTraced |= l.contains("TimerNetworkUpdateInterval");
    EXPECT_TRUE(badTraced);
}

TEST_F(MainSettingsTest, FirstStartSavesTheEmbeddedConnection)
{
    {
        Window w;
        EXPECT_FALSE(w.SystemINILoaded);
        EXPECT_TRUE(w.SystemINIError.contains("vantrel.adm"));
        EXPECT_EQ(w.TypeFilterLines.size(), 60);
        const QStringList trace = traceTexts(w);
        EXPECT_LT(traceIndex(trace, "UserINI loaded..."), 0);
        EXPECT_LT(traceIndex(trace, "TFSFile loaded..."), 0);
        EXPECT_GE(traceIndex(trace, "SystemINI not loaded: " + w.SystemINIError), 0);
    }
    QStringList lines;
    ASSERT_TRUE(Win1251::readLines(prog("vantrel.ini"), lines));
    EXPECT_TRUE(lines.contains("ProgramFirstStart=0"));
    EXPECT_TRUE(lines.contains("HostName="));
    EXPECT_TRUE(lines.contains("DBName=vantrelpe"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(prog("vantrel.ini")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The next start uses it.
    Window again;
    EXPECT_EQ(again.ProgramFirstStart, 0);
    EXPECT_EQ(again.QueryString("SELECT DATABASE()"), "vantrelpe");
}

TEST_F(MainSettingsTest, ExitSavesBothFiles)
{
    const QString db = TestEnv::newDatabase();
    writeWorkplace(db);
    put(prog("vantrel.adm"), QByteArray(AdminRecord::kSize, '\0'));
    Window w;
    w.ExportPathAlign = 5;
    w.DBPwd = "new secret";
    w.ColumnWidths[1][2] = 77;
    w.WindowHidden = true; // Exit: closing ends the program
    QCloseEvent ev;
    try {
        w.closeEvent(&ev);
        FAIL() << "no exit";
    } catch (const AppExit::Requested &r) {
        EXPECT_EQ(r.code, 0);
    }
    EXPECT_TRUE(traceTexts(w).last().endsWith(" Exit..."));
    QStringList lines;
    ASSERT_TRUE(Win1251::readLines(prog("vantrel.ini"), lines));
    EXPECT_TRUE(lines.contains("ExportPathAlign=5"));
    EXPECT_TRUE(lines.contains("DBPwd=" + Scrambler::scramble("new secret")));
    TAdminSettings a;
    ASSERT_TRUE(AdminRecord::load(prog("vantrel.adm"), a));
    EXPECT_EQ(a.ColumnWidths[1][2], 77);
}

TEST_F(MainSettingsTest, ExitDoesNotWriteARecordThatWasNotRead)
{
    const QString db = TestEnv::newDatabase();
    writeWorkplace(db);
    Window w;
    ASSERT_FALSE(w.SystemINILoaded);
    QCloseEvent ev;
    EXPECT_THROW(w.closeEvent(&ev), AppExit::Requested);
    EXPECT_FALSE(QFile::exists(prog("vantrel.adm")));
}

TEST_F(MainSettingsTest, FilesThatCannotBeWrittenAreReported)
{
    const QString db = TestEnv::newDatabase();
    writeWorkplace(db);
    Window w;
    giveTexts(w);
    TestEnv::resetBoxes();
    QDir(ProgramDir::path()).mkdir("vantrel.adm");
    EXPECT_FALSE(w.SaveSystemINI());
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_TRUE(TestEnv::boxes().shown[0].text.startsWith("line 904 " + prog("vantrel.adm")));
    QDir(ProgramDir::path()).rmdir("vantrel.adm");

    w.ReportSystemINIProblem();
    ASSERT_EQ(TestEnv::boxes().shown.size(), 2);
    EXPECT_EQ(TestEnv::boxes().shown[1].text, "line 905 " + prog("vantrel.adm"));

    QFile::remove(prog("vantrel.ini"));
    QDir(ProgramDir::path()).mkdir("vantrel.ini");
    EXPECT_FALSE(w.SaveUserINI());
    QDir(ProgramDir::path()).rmdir("vantrel.ini");
    EXPECT_TRUE(traceTexts(w).last().contains("UserINI not saved: "));
    EXPECT_TRUE(w.SaveUserINI());

    w.TypeFilterLines[3] = ",x";
    ASSERT_TRUE(w.SaveTFSFile());
    QStringList tfs;
    ASSERT_TRUE(Win1251::readLines(prog("vantrel.tfs"), tfs));
    EXPECT_EQ(tfs.size(), 60);
    EXPECT_EQ(tfs[3], ",x");
}

TEST_F(MainSettingsTest, TypeFilterFileOfAnyOtherLengthIsDiscarded)
{
    const QString db = TestEnv::newDatabase();
    writeWorkplace(db);
    Window w;
    for (int n : {59, 61}) {
        QStringList lines;
        for (int i = 0; i < n; ++i)
            lines << ",a";
        ASSERT_TRUE(Win1251::writeLines(prog("vantrel.tfs"), lines));
        w.TraceLines->clear();
        w.LoadTFSFile();
        EXPECT_EQ(w.TypeFilterLines, QStringList(60, QString())) << n;
        EXPECT_GE(traceIndex(traceTexts(w), "TFSFile loaded..."), 0) << n;
    }
}

TEST_F(MainSettingsTest, ServerOptionFileCheck)
{
    const QString db = TestEnv::newDatabase();
    writeWorkplace(db);
    Window w;
    giveTexts(w);
    QTemporaryDir dir;
    w.MyCnfPath = dir.filePath("my.cnf");
    w.DBCharset = "cp1251";
    TestEnv::resetBoxes();

    w.TestMyCnf(); // no file: made, one message
    QStringList lines;
    ASSERT_TRUE(Win1251::readLines(w.MyCnfPath, lines));
    EXPECT_EQ(lines, QStringList({"[mysqld]", "character-set-server=cp1251"}));
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(TestEnv::boxes().shown[0].text, "line 1 %s");
    EXPECT_EQ(TestEnv::boxes().shown[0].caption, "line 2 %s");
    QFile raw(w.MyCnfPath);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_EQ(raw.readAll(), "[mysqld]\ncharacter-set-server=cp1251\n");
    raw.close();

    w.TestMyCnf(); // already right: untouched, no message
    EXPECT_EQ(TestEnv::boxes().shown.size(), 1);

    put(w.MyCnfPath, "# own\n[mysqld]\ncharacter-set-server=latin1\nport=3306\n");
    w.TestMyCnf();
    ASSERT_TRUE(Win1251::readLines(w.MyCnfPath, lines));
    EXPECT_EQ(lines, QStringList({"# own", "[mysqld]", "character-set-server=cp1251", "port=3306"}));
    EXPECT_EQ(TestEnv::boxes().shown.size(), 2);

    // A file that cannot be written is traced; no message claims it changed.
    w.MyCnfPath = dir.filePath("none/my.cnf");
    w.TestMyCnf();
    EXPECT_EQ(TestEnv::boxes().shown.size(), 2);
    EXPECT_TRUE(traceTexts(w).last().contains("My.cnf not written: " + w.MyCnfPath));
}

TEST_F(MainSettingsTest, BackupAndRestoreOfTheSettingsFiles)
{
    const QString db = TestEnv::newDatabase();
    writeWorkplace(db);
    put(prog("vantrel.adm"), QByteArray(AdminRecord::kSize, '\1'));
    Window w;
    giveTexts(w);
    QTemporaryDir backup;
    QString chosen;
    QString seenCaption;
    MsgDlg::setDialogResponder([&](QDialog *d) {
        auto *fd = qobject_cast<QFileDialog *>(d);
        if (!fd || chosen.isEmpty())
            return int(QDialog::Rejected);
        seenCaption = fd->windowTitle();
        fd->setDirectory(chosen);
        fd->selectFile(chosen);
        return int(QDialog::Accepted);
    });

    // Cancelled: nothing.
    TestEnv::resetBoxes();
    w.MenuBackupINIFilesClick();
    EXPECT_TRUE(TestEnv::boxes().shown.isEmpty());

    // Backup without vantrel.sfg: the other two, reported done.
    chosen = backup.path();
    put(backup.filePath("vantrel.ini"), "older");
    w.MenuBackupINIFilesClick();
    EXPECT_EQ(seenCaption, "line 899 %s");
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(TestEnv::boxes().shown[0].text, "line 901 %s");
    EXPECT_EQ(TestEnv::boxes().shown[0].caption, "line 897 %s");
    QFile a(prog("vantrel.ini")), b(backup.filePath("vantrel.ini"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    EXPECT_TRUE(QFile::exists(backup.filePath("vantrel.adm")));
    EXPECT_FALSE(QFile::exists(backup.filePath("vantrel.sfg")));

    // A copy that fails is named.
    QFile::remove(backup.filePath("vantrel.adm"));
    QDir(backup.path()).mkdir("vantrel.adm");
    TestEnv::resetBoxes();
    w.MenuBackupINIFilesClick();
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(TestEnv::boxes().shown[0].text, "line 903 vantrel.adm");
    QDir(backup.path()).rmdir("vantrel.adm");

    // Restore from a folder with only vantrel.ini: that file, the message, the end without saving.
    QTemporaryDir only;
    chosen = only.path();
    put(only.filePath("vantrel.ini"), "ProgramFirstStart=0\r\nExportPathAlign=9\r\n");
    w.ExportPathAlign = 1;
    TestEnv::resetBoxes();
    try {
        w.MenuRestoreINIFilesClick();
        FAIL() << "no exit";
    } catch (const AppExit::Requested &r) {
        EXPECT_EQ(r.code, 0);
    }
    EXPECT_EQ(seenCaption, "line 900 %s");
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(TestEnv::boxes().shown[0].text, "line 902 %s");
    EXPECT_EQ(TestEnv::boxes().shown[0].caption, "line 898 %s");
    QFile restored(prog("vantrel.ini"));
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
    EXPECT_EQ(restored.readAll(), "ProgramFirstStart=0\r\nExportPathAlign=9\r\n");
    QFile adm(prog("vantrel.adm"));
    ASSERT_TRUE(adm.open(QIODevice::ReadOnly));
    EXPECT_EQ(adm.readAll(), QByteArray(AdminRecord::kSize, '\1'));
}

TEST_F(MainSettingsTest, SettingsAreAppliedToTheWindow)
{
    struct Case {
        QStringList extra;
        bool justifyShown, searchTypeDown;
    };
    const Case cases[] = {
        {{"TskNotesShowJustifyButton=1", "TextSearchType=1"}, true, true},
        {{"TskNotesShowJustifyButton=0", "TextSearchType=0"}, false, false},
        {{"TskNotesShowJustifyButton=2", "TextSearchType=7"}, false, false},
    };
    for (const Case &c : cases) {
        writeWorkplace(TestEnv::newDatabase(), c.extra);
        Window w;
        SCOPED_TRACE(c.extra.join(' ').toStdString());
        ASSERT_TRUE(w.ToolButtonTskNotesJustifyAlign);
        EXPECT_EQ(w.ToolButtonTskNotesJustifyAlign->isVisible(), c.justifyShown);
        EXPECT_EQ(w.tbTextSearchType->isChecked(), c.searchTypeDown);
    }
}

// Credentials with characters that Windows-1251 cannot hold come back unchanged at the next start; those that
// fit keep the file's old form.
TEST(MainSettings, CredentialsOutsideWindows1251SurviveTheFile)
{
    TestEnv::resetBoxes();
    TFormMain w;
    const QString user = QString::fromUtf8("Zoë-用户"), pwd = QString::fromUtf8("pässwörd €ű😀");
    const QString signature = Scrambler::scramble(QString::fromUtf8("ключ ő"));
    w.DBUser = user;
    w.DBPwd = pwd;
    w.DefaultUserSignature = signature;
    ASSERT_TRUE(w.SaveUserINI());
    w.DBUser.clear();
    w.DBPwd.clear();
    w.DefaultUserSignature.clear();
    w.LoadUserINI();
    EXPECT_EQ(w.DBUser, user);
    EXPECT_EQ(w.DBPwd, pwd);
    EXPECT_EQ(Scrambler::unscramble(w.DefaultUserSignature), QString::fromUtf8("ключ ő"));
    // A value that fits is written as before: two hex digits per Windows-1251 byte.
    EXPECT_EQ(Scrambler::scramble(QString::fromUtf8("Пароль")).size(), 12);
    EXPECT_EQ(Scrambler::unscramble(Scrambler::scramble(QString::fromUtf8("Пароль"))), QString::fromUtf8("Пароль"));
    TestEnv::resetBoxes();
}

namespace {

// What the window took from the three files: every setting, the record, the language lines and what it told.
struct Taken {
    QStringList settings, lines, trace, boxes;
    QByteArray record;
    bool recordLoaded = false;
    QString recordError, displayName;
    int langLoaded = 0;
    bool operator==(const Taken &) const = default;
};

void PrintTo(const Taken &t, std::ostream *os)
{
    *os << (t.trace + t.boxes).join(" / ").toStdString() << " | " << t.lines.size() << " lines";
}

// The three files as LoadSystemINI, LoadUserINI and LoadLangFile take them, read ahead first when asked; between
// the reading ahead and the window's, change may alter the files.
Taken take(Window &w, bool ahead, const std::function<void()> &change = {})
{
    // The ticker's place as the start-up gives it from the screen.
    w.FormTickerLeftPosition = 1234;
    w.FormTickerTopPosition = 567;
    TestEnv::resetBoxes();
    w.TraceLines->clear();
    if (ahead) {
        StartAhead::UserSettingsFile read = StartAhead::readUserSettings(ProgramDir::path(), TDateTime::today());
        const QString language = prog(LangFile::fileName(read.values.SystemLangID));
        StartAhead::beginFiles(std::move(read), prog("vantrel.adm"), language);
    }
    if (change)
        change();
    w.LoadSystemINI();
    w.LoadUserINI();
    w.LoadLangFile();
    Taken t;
    t.settings = UserIni::build(w);
    t.lines = w.LangStrings;
    for (const QString &l : traceTexts(w))
        t.trace << l.section(u' ', 2);
    for (const MsgDlg::Request &r : TestEnv::boxes().shown)
        t.boxes << r.caption + ": " + r.text;
    t.record = AdminRecord::encode(w);
    t.recordLoaded = w.SystemINILoaded;
    t.recordError = w.SystemINIError;
    t.displayName = QGuiApplication::applicationDisplayName();
    t.langLoaded = w.LangLoaded;
    return t;
}

// Writes through a temporary file and a rename, as the program writes its settings.
void replace(const QString &path, const QByteArray &data)
{
    QSaveFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    ASSERT_TRUE(f.commit());
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(MainSettingsTest, FilesReadAheadGiveTheWindowWhatItWouldReadItself)
{
    const QString db = TestEnv::newDatabase();
    writeWorkplace(db);
    Window w;
    ASSERT_TRUE(w.DBConnected());
    const QByteArray rus = bytesOf(prog("vantrel.rus")), eng = bytesOf(prog("vantrel.eng"));
    ASSERT_FALSE(rus.isEmpty());
    ASSERT_FALSE(eng.isEmpty());
    QByteArray record(AdminRecord::kSize, '\0');
    record[0] = 1;
    record[AdminRecord::kSize - 1] = 1;

    struct Case {
        const char *name;
        std::function<void()> files;
    };
    const Case cases[] = {
        {"workplace in English with a value that does not read, full record",
         [&] {
             writeWorkplace(db, {"SystemLangID=1", "TimerNetworkUpdateInterval=oops", "FormTickerTopPosition=40"});
             put(prog("vantrel.adm"), record);
         }},
        {"a few lines without the ticker in Russian, every line end and none at the end, short record",
         [&] {
             put(prog("vantrel.ini"), "DefaultUserName=admin\rDBName=" + db.toUtf8() +
                                          "\n\n;\r\n\r\nDBUser=\xc8\xe2\r\rExportPathAlign=2");
             put(prog("vantrel.adm"), record.left(AdminRecord::kSizeNoQuickSearch));
         }},
        {"no settings file, no record",
         [&] {
             QFile::remove(prog("vantrel.ini"));
             QFile::remove(prog("vantrel.adm"));
         }},
        {"record unreadable, language file missing",
         [&] {
             writeWorkplace(db);
             QFile::remove(prog("vantrel.adm"));
             QDir().mkdir(prog("vantrel.adm"));
             QFile::remove(prog("vantrel.rus"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.files();
        // What is taken ahead, then the same files read by the window alone.
        const Taken ahead = take(w, true);
        EXPECT_EQ(ahead, take(w, false));
        QDir().rmdir(prog("vantrel.adm"));
        put(prog("vantrel.rus"), rus);
    }
    {
        const Taken plain = take(w, false);
        EXPECT_EQ(plain.langLoaded, 1);
        EXPECT_EQ(plain.displayName, w.LangStrings.value(LangFile::kProgramNameLine));
    }

    // Each file changed after the reading ahead began: the window reads it again.
    writeWorkplace(db, {"SystemLangID=1"});
    put(prog("vantrel.adm"), record);
    const Taken changed = take(w, true, [&] {
        // The same length through a rename, another length in place.
        writeWorkplace(db, {"SystemLangID=1", "ExportPathAlign=4"});
        QByteArray other = record;
        other[1] = 1;
        replace(prog("vantrel.adm"), other);
        put(prog("vantrel.eng"), eng + "extra line\r\n");
    });
    EXPECT_EQ(changed, take(w, false));
    EXPECT_EQ(w.ExportPathAlign, 4);
    EXPECT_TRUE(w.SectionSwitches[1]);
    EXPECT_EQ(w.LangStrings.last(), "extra line");
    put(prog("vantrel.eng"), eng);

    // Taken once: what was read ahead of a file goes to the first reading only, and not to another file's.
    writeWorkplace(db);
    StartAhead::beginFiles(StartAhead::readUserSettings(ProgramDir::path(), TDateTime::today()), prog("vantrel.adm"),
                           prog("vantrel.rus"));
    EXPECT_FALSE(StartAhead::takeLanguage(prog("vantrel.eng")));
    EXPECT_FALSE(StartAhead::takeLanguage(prog("vantrel.rus")));
    ASSERT_TRUE(StartAhead::takeAdminRecord(prog("vantrel.adm")));
    EXPECT_FALSE(StartAhead::takeAdminRecord(prog("vantrel.adm")));
    EXPECT_FALSE(StartAhead::takeUserSettings(prog("vantrel.ini"), ProgramDir::path(), TDateTime(TDateTime::today().Value + 1)));
}
