#include "DateText.h"
#include "Scrambler.h"
#include "UserIni.h"
#include "Win1251.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TDateTime today() { return TDateTime::encodeDate(2024, 6, 15); }

TUserSettings defaults()
{
    TUserSettings s;
    s.FormTickerLeftPosition = 1000;
    s.FormTickerTopPosition = 700;
    UserIni::setDefaults(s, QStringLiteral("/opt/vantrel/"), today());
    return s;
}

struct Parsed {
    TUserSettings s;
    QStringList trace;
};

Parsed parse(const QStringList &lines)
{
    Parsed p{defaults(), {}};
    UserIni::parse(lines, p.s, [&p](const QString &t) { p.trace << t; });
    return p;
}

} // namespace

TEST(UserIni, DefaultFileHasFixedLayout)
{
    const QStringList lines = UserIni::build(defaults());
    ASSERT_EQ(lines.size(), 540);
    EXPECT_EQ(lines.first(), ";--- Start of .INI file -------------------------------------------------------");
    EXPECT_EQ(lines.last(), ";--- End of .INI file ---------------------------------------------------------");
    EXPECT_EQ(lines.first().size(), 79);
    EXPECT_EQ(lines.last().size(), 79);
    const QStringList titles = {";[Main settings]",  ";[Hotkeys]", ";[Print settings]", ";[FolderObjectsTree settings]",
                                ";[FormObjects settings]", ";[LinkObjects settings]"};
    qsizetype at = 0;
    for (const QString &t : titles) {
        const qsizetype i = lines.indexOf(t, at);
        ASSERT_GT(i, 0) << t.toStdString();
        EXPECT_EQ(lines[i - 1], ";");
        EXPECT_EQ(lines[i + 1], ";");
        at = i + 1;
    }
    // Main block in table order, the last of its 58 lines ExportPathAlign.
    EXPECT_EQ(lines[1], ";");
    EXPECT_EQ(lines[4], "ProgramFirstStart=1");
    EXPECT_EQ(lines[7], "HostName=127.0.0.1");
    EXPECT_EQ(lines[9], "DBUser=root");
    EXPECT_EQ(lines[10], "DBPwd=kiwa");
    EXPECT_EQ(lines[12], "DBCharset=utf8mb4");
    EXPECT_EQ(lines[56], "FormTickerLeftPosition=1000");
    EXPECT_EQ(lines[60], "DefaultReportCSSFile=/opt/vantrel/repstylus/st.css");
    EXPECT_EQ(lines[61], "ExportPathAlign=2");
    EXPECT_EQ(lines[62], ";");
    EXPECT_EQ(lines[65], "HotKeyValue0=32845");
    EXPECT_EQ(lines[66], "HotKeyEnabled0=1");
    EXPECT_EQ(lines[67], "HotKeyValue1=32987");
    EXPECT_EQ(lines[127], "HotKeyValue31=32833");
    const qsizetype tree = lines.indexOf(";[FolderObjectsTree settings]");
    EXPECT_EQ(lines.mid(tree + 2, 6),
              QStringList({"ObjTreeAlignMethod=1", "ObjTreeAlignCount=4", "ObjTreeCustomize=0", ";",
                           "ObjTreeItemsColorMask=1", "ObjTreeBGColor=2147483653"}));
    EXPECT_EQ(lines[tree + 8], "ObjTreeFontName0=MS Sans Serif");
    EXPECT_TRUE(lines.contains("ObjTreeFontColor3=5242880"));
    EXPECT_TRUE(lines.contains("ObjTreeFontBold1=1"));
    const qsizetype link = lines.indexOf(";[LinkObjects settings]");
    EXPECT_EQ(lines[link + 2], "LinkFoldersFilter0_0=1");
    // The defaults carry the version of files without one, whose dates are read day first.
    EXPECT_EQ(lines[link + 8], "LinkWorkPeriodBegin0_0=15.06.2024");
    EXPECT_EQ(lines[link + 11], "LinkTskID0_0=");
    EXPECT_EQ(lines[link + 12], "LinkFoldersFilter0_1=1");
    EXPECT_EQ(lines[538], "LinkTskID4_4=");
    // No key is a prefix of another, so a line never feeds two settings.
    QStringList keys;
    for (const QString &l : lines)
        if (!l.startsWith(u';'))
            keys << l.section(u'=', 0, 0).remove(QRegularExpression("[0-9_]+$"));
    keys.removeDuplicates();
    for (const QString &a : keys)
        for (const QString &b : keys)
            EXPECT_TRUE(a == b || !b.startsWith(a)) << a.toStdString() << " / " << b.toStdString();
}

TEST(UserIni, EverySettingSurvivesSaveAndRead)
{
    TUserSettings s = defaults();
    s.INIFileVersion = "1.2.7.32";
    s.HostName = "db.example";
    s.DBUser = "admin";
    s.DBPwd = "p=ss word;";
    s.DefaultUserSignature = Scrambler::scramble("secret");
    s.SystemLangID = 1;
    s.TimerNetworkUpdateInterval = -5;
    s.FlatTaskPriorityEnabled = true;
    s.GenerateReportsOption3 = true;
    s.ExportPathAlign = 4;
    s.TskNotesDividerChar = "=";
    s.HotKeyValue[7] = 0;
    s.HotKeyEnabled[31] = 0;
    s.PrintMarginRigth = 11;
    s.ObjTreeBGColor = 0xFFFFFFFFu;
    s.ObjTreeFontName[11] = "Курьер";
    s.FormObjCustomize[5] = 1;
    s.FormObjBGColor[5] = 0x80000005u;
    s.LinkStatusFilters[4][3] = "20000101000000000001|";
    s.LinkWorkPeriodBegin[2][1] = TDateTime::encodeDate(2004, 3, 5);
    s.LinkTFID[0][4] = "x";
    s.MyCnfPath = "/srv/my.cnf";

    QStringList lines = UserIni::build(s);
    EXPECT_EQ(lines.size(), 541); // the changed option file path adds its line
    EXPECT_TRUE(lines.contains("DBUser=" + Scrambler::scramble("admin")));
    EXPECT_FALSE(lines.join('\n').contains("p=ss"));
    // Through the file's 8-bit form.
    lines = Win1251::splitLines(Win1251::decode(Win1251::joinLines(lines)));
    const Parsed p = parse(lines);
    EXPECT_TRUE(p.trace.isEmpty()) << p.trace.join('\n').toStdString();
    EXPECT_EQ(p.s.HostName, "db.example");
    EXPECT_EQ(p.s.DBUser, "admin");
    EXPECT_EQ(p.s.DBPwd, "p=ss word;");
    EXPECT_EQ(p.s.DefaultUserSignature, Scrambler::scramble("secret"));
    EXPECT_EQ(p.s.SystemLangID, 1);
    EXPECT_EQ(p.s.TimerNetworkUpdateInterval, -5);
    EXPECT_TRUE(p.s.FlatTaskPriorityEnabled);
    EXPECT_TRUE(p.s.GenerateReportsOption3);
    EXPECT_EQ(p.s.ExportPathAlign, 4);
    EXPECT_EQ(p.s.TskNotesDividerChar, "=");
    EXPECT_EQ(p.s.HotKeyValue[7], 0);
    EXPECT_EQ(p.s.HotKeyEnabled[31], 0);
    EXPECT_EQ(p.s.PrintMarginRigth, 11);
    EXPECT_EQ(p.s.ObjTreeBGColor, 0xFFFFFFFFu);
    EXPECT_EQ(p.s.ObjTreeFontName[11], "Курьер");
    EXPECT_EQ(p.s.FormObjCustomize[5], 1);
    EXPECT_EQ(p.s.FormObjBGColor[5], 0x80000005u);
    EXPECT_EQ(p.s.LinkStatusFilters[4][3], "20000101000000000001|");
    EXPECT_EQ(p.s.LinkWorkPeriodBegin[2][1], TDateTime::encodeDate(2004, 3, 5));
    EXPECT_EQ(p.s.LinkTFID[0][4], "x");
    EXPECT_EQ(p.s.MyCnfPath, "/srv/my.cnf");
    EXPECT_EQ(p.s.FormTickerLeftPosition, 1000);
    EXPECT_EQ(UserIni::build(p.s), UserIni::build(s));
}

TEST(UserIni, SettingsOnlyAFileGivesSurviveItsRewrite)
{
    const QStringList given = {"MyCnfPath=/srv/my.cnf", "FirstStartDefaultUser=dba", "FirstStartDefaultPassword=s3cret",
                               "SupportSiteRussian=https://ru.corp.example/", "SupportSiteEnglish=https://corp.example/",
                               "SupportEMail=help@corp.example"};
    const Parsed p = parse(given);
    ASSERT_EQ(p.s.SupportEMail, "help@corp.example");
    const QStringList out = UserIni::build(p.s);
    for (const QString &line : given)
        EXPECT_TRUE(out.contains(line)) << line.toStdString();
    const Parsed again = parse(out);
    EXPECT_EQ(again.s.FirstStartDefaultUser, "dba");
    EXPECT_EQ(again.s.FirstStartDefaultPassword, "s3cret");
    EXPECT_EQ(again.s.SupportSiteRussian, "https://ru.corp.example/");
    EXPECT_EQ(again.s.SupportSiteEnglish, "https://corp.example/");
    EXPECT_EQ(again.s.SupportEMail, "help@corp.example");
    // Left at their defaults they add no line.
    EXPECT_EQ(UserIni::build(defaults()).size(), 540);
}

TEST(UserIni, LineForms)
{
    struct Case {
        const char *line;
        std::function<bool(const TUserSettings &)> check;
    };
    const Case cases[] = {
        {"  ignored line without key", [](const TUserSettings &s) { return s.HostName == "127.0.0.1"; }},
        {"HostName  =  server.lan \t", [](const TUserSettings &s) { return s.HostName == "server.lan"; }},
        {"HostName=a=b", [](const TUserSettings &s) { return s.HostName == "a=b"; }},
        {"HostName", [](const TUserSettings &s) { return s.HostName == "127.0.0.1"; }},
        {";HostName=x", [](const TUserSettings &s) { return s.HostName == "127.0.0.1"; }},
        {"hostname=x", [](const TUserSettings &s) { return s.HostName == "127.0.0.1"; }},
        {" HostName=x", [](const TUserSettings &s) { return s.HostName == "127.0.0.1"; }},
        {"DBNameOfMine=other", [](const TUserSettings &s) { return s.DBName == "other"; }},
        {"HostName=", [](const TUserSettings &s) { return s.HostName.isEmpty(); }},
        {"ObjTreeAlignMethod=7", [](const TUserSettings &s) { return s.ObjTreeAlignMethod == 1; }},
        {"ObjTreeAlignMethod=0", [](const TUserSettings &s) { return s.ObjTreeAlignMethod == 0; }},
        {"ObjTreeAlignCount=-2", [](const TUserSettings &s) { return s.ObjTreeAlignCount == 4; }},
        {"ObjTreeAlignCount=0", [](const TUserSettings &s) { return s.ObjTreeAlignCount == 0; }},
        {"TskNotesDividerChar=*-", [](const TUserSettings &s) { return s.TskNotesDividerChar == "-"; }},
        {"TskNotesDividerChar=", [](const TUserSettings &s) { return s.TskNotesDividerChar == "-"; }},
        {"TskNotesDividerChar=*", [](const TUserSettings &s) { return s.TskNotesDividerChar == "*"; }},
        {"FlatTaskPriorityEnabled=2", [](const TUserSettings &s) { return !s.FlatTaskPriorityEnabled; }},
        {"FlatTaskPriorityEnabled=01", [](const TUserSettings &s) { return s.FlatTaskPriorityEnabled; }},
        {"ObjTreeBGColor=4294967295", [](const TUserSettings &s) { return s.ObjTreeBGColor == 0xFFFFFFFFu; }},
        {"ObjTreeBGColor=4294967296", [](const TUserSettings &s) { return s.ObjTreeBGColor == 0u; }},
        {"ObjTreeBGColor=-1", [](const TUserSettings &s) { return s.ObjTreeBGColor == 0xFFFFFFFFu; }},
        {"HotKeyValue3=65601", [](const TUserSettings &s) { return s.HotKeyValue[3] == 65; }},
        {"HotKeyValue 31 = 16", [](const TUserSettings &s) { return s.HotKeyValue[31] == 16; }},
        {"HotKeyValue40=1", [](const TUserSettings &s) { return s.HotKeyValue == TUserSettings().HotKeyValue; }},
        {"HotKeyEnabled-1=0", [](const TUserSettings &s) { return s.HotKeyEnabled == TUserSettings().HotKeyEnabled; }},
        {"ObjTreeFontSize11=12", [](const TUserSettings &s) { return s.ObjTreeFontSize[11] == 12; }},
        {"ObjTreeFontSize12=12", [](const TUserSettings &s) { return s.ObjTreeFontSize == TUserSettings().ObjTreeFontSize; }},
        {"FormObjFontName5= Arial ", [](const TUserSettings &s) { return s.FormObjFontName[5] == "Arial"; }},
        {"LinkTFID4_3=abc", [](const TUserSettings &s) { return s.LinkTFID[4][3] == "abc"; }},
        {"LinkSearchType2x4=0", [](const TUserSettings &s) { return s.LinkSearchType[2][4] == 0; }},
        {"FirstStartDefaultUser=alice", [](const TUserSettings &s) { return s.FirstStartDefaultUser == "alice"; }},
    };
    for (const Case &c : cases) {
        const Parsed p = parse({QString::fromUtf8(c.line)});
        EXPECT_TRUE(c.check(p.s)) << c.line;
        EXPECT_TRUE(p.trace.isEmpty()) << c.line;
    }
}

TEST(UserIni, BadValueKeepsItsDefaultAndIsTraced)
{
    const char *bad[] = {"MinimizeOnStart=yes", "TimerNetworkUpdateInterval=99999999999", "HotKeyValue3=Alt+T",
                         "ObjTreeBGColor=white", "FlatTaskPriorityEnabled=", "ObjTreeFontSize=9",
                         "ObjTreeFontSizeX=9", "LinkWorkPeriodBegin1_1=2004-13-40",
                         "LinkWorkPeriodEnd1_1=2004-xx-01",
                         // Out of the link pickers' bounds: the pair's index, the performer entry, the period kind.
                         "LinkTFID7_0=abc", "LinkTFID0_5=abc", "LinkTFID1=abc", "LinkPerformersFilter0_0=3",
                         "LinkWorkPeriodFilter4_4=9", "LinkSearchType2_2=-1"};
    for (const char *line : bad) {
        const Parsed p = parse({"INIFileVersion=1.2.7.32", QString::fromUtf8(line), "SystemLangID=1"});
        EXPECT_EQ(p.trace.size(), 1) << line;
        EXPECT_TRUE(p.trace.value(0).contains("line 2")) << p.trace.value(0).toStdString();
        EXPECT_EQ(p.s.SystemLangID, 1) << line; // the lines after it are read
        TUserSettings d = defaults();
        d.INIFileVersion = "1.2.7.32";
        d.SystemLangID = 1;
        EXPECT_EQ(UserIni::build(p.s), UserIni::build(d)) << line;
    }
}

TEST(UserIni, CredentialsFollowTheFileVersion)
{
    const QString user = Scrambler::scramble("dbadmin"), pwd = Scrambler::scramble("pw");
    {
        const Parsed p = parse({"INIFileVersion=1.2.7.30", "DBUser=dbadmin", "DBPwd=pw"});
        EXPECT_EQ(p.s.DBUser, "dbadmin");
        EXPECT_EQ(p.s.DBPwd, "pw");
        const QStringList out = UserIni::build(p.s);
        EXPECT_TRUE(out.contains("DBUser=dbadmin"));
        EXPECT_TRUE(out.contains("DBPwd=pw"));
    }
    {
        const Parsed p = parse({"INIFileVersion=1.2.7.31", "DBUser=" + user, "DBPwd=" + pwd});
        EXPECT_EQ(p.s.DBUser, "dbadmin");
        EXPECT_EQ(p.s.DBPwd, "pw");
        const QStringList out = UserIni::build(p.s);
        EXPECT_TRUE(out.contains("DBUser=" + user));
        EXPECT_TRUE(out.contains("DBPwd=" + pwd));
    }
    {
        // Without the key the file counts as 1.2.7.29: plain.
        const Parsed p = parse({"DBUser=" + user});
        EXPECT_EQ(p.s.DBUser, user);
    }
    {
        // A scrambled file without the credential lines keeps the plain defaults.
        const Parsed p = parse({"INIFileVersion=1.2.7.32", "HostName="});
        EXPECT_EQ(p.s.DBUser, "root");
        EXPECT_EQ(p.s.DBPwd, "kiwa");
    }
    {
        // The version in force at the end decides, wherever its line stands.
        const Parsed p = parse({"DBUser=" + user, "INIFileVersion=1.2.7.32"});
        EXPECT_EQ(p.s.DBUser, "dbadmin");
    }
}

// Dates follow the file's version wherever its line stands, compared by numbers; a file without a version
// line reads either form.
TEST(UserIni, LinkDatesFollowTheFilesVersion)
{
    struct Case {
        QStringList lines;
        TDateTime expected;
    };
    const Case cases[] = {
        {{"INIFileVersion=1.2.7.31", "LinkWorkPeriodBegin0_0=05.03.2004"}, TDateTime::encodeDate(2004, 3, 5)},
        {{"LinkWorkPeriodBegin0_0=05.03.2004"}, TDateTime::encodeDate(2004, 3, 5)},
        {{"INIFileVersion=1.2.7.32", "LinkWorkPeriodBegin0_0=2004-03-05"}, TDateTime::encodeDate(2004, 3, 5)},
        {{"LinkWorkPeriodBegin0_0=2004-03-05", "INIFileVersion=1.2.7.32"}, TDateTime::encodeDate(2004, 3, 5)},
        {{"LinkWorkPeriodBegin0_0=05.03.2004", "INIFileVersion=1.2.7.32"}, today()},
        {{"LinkWorkPeriodBegin0_0=2004-03-05"}, TDateTime::encodeDate(2004, 3, 5)},
        {{"INIFileVersion=1.2.10.0", "LinkWorkPeriodBegin0_0=2004-03-05"}, TDateTime::encodeDate(2004, 3, 5)},
        {{"INIFileVersion=1.2.7.100", "LinkWorkPeriodBegin0_0=2004-03-05"}, TDateTime::encodeDate(2004, 3, 5)},
        {{"INIFileVersion=1.2.7.4", "LinkWorkPeriodBegin0_0=05.03.2004"}, TDateTime::encodeDate(2004, 3, 5)},
        {{"INIFileVersion=1.2.7.32", "LinkWorkPeriodBegin0_0=05.03.2004"}, today()},
        {{"INIFileVersion=1.2.7.31", "LinkWorkPeriodBegin0_0=2004-03-05"}, today()},
        {{"INIFileVersion=1.2.7.31", "LinkWorkPeriodBegin0_0=31.02.2004"}, today()},
    };
    for (const Case &c : cases) {
        const Parsed p = parse(c.lines);
        EXPECT_EQ(DateToSQLText(p.s.LinkWorkPeriodBegin[0][0]), DateToSQLText(c.expected))
            << c.lines.join(" ").toStdString();
    }
    // Written back under its own version, a file keeps its dates in the form that version reads.
    for (const char *version : {"1.2.7.4", "1.2.7.31", "1.2.7.32"}) {
        const Parsed old = parse({QString("INIFileVersion=") + version, "LinkWorkPeriodBegin1_2=05.03.2004",
                                  "LinkWorkPeriodBegin1_2=2004-03-05"});
        const Parsed again = parse(UserIni::build(old.s));
        EXPECT_EQ(again.s.INIFileVersion, version);
        EXPECT_EQ(DateToSQLText(again.s.LinkWorkPeriodBegin[1][2]), "2004-03-05") << version;
    }
    // A short or zero date in the current form gives the current day.
    const Parsed z = parse({"INIFileVersion=1.2.7.32", "LinkWorkPeriodEnd3_3=0000-00-00"});
    EXPECT_EQ(z.s.LinkWorkPeriodEnd[3][3].date(), QDate::currentDate());
    EXPECT_TRUE(z.trace.isEmpty());
}

TEST(UserIni, FixedMembersAndVersionText)
{
    TUserSettings s = defaults();
    s.ListAttrColumnEnabled = 1;
    s.WorkPeriodUseFactDates = 0;
    UserIni::parse({}, s, [](const QString &) {});
    EXPECT_EQ(s.ListAttrColumnEnabled, 0);
    EXPECT_EQ(s.WorkPeriodUseFactDates, 1);
    EXPECT_FALSE(UserIni::scrambledCredentials("1.2.7.30"));
    EXPECT_TRUE(UserIni::scrambledCredentials("1.2.7.31"));
    EXPECT_TRUE(UserIni::scrambledCredentials("1.2.10.0"));
    EXPECT_FALSE(UserIni::scrambledCredentials("1.2.7.4"));
}

TEST(UserIni, SavedFileIsOwnerOnlyAndReplacedWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("vantrel.ini");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'x'));
    old.close();
    ::chmod(path.toLocal8Bit().constData(), 0644);
    ASSERT_TRUE(UserIni::save(path, UserIni::build(defaults())));
    struct stat st {};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QStringList back;
    ASSERT_TRUE(Win1251::readLines(path, back));
    EXPECT_EQ(back, UserIni::build(defaults()));
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().startsWith(";--- Start of .INI file ---"));
    EXPECT_FALSE(UserIni::save(dir.filePath("missing/vantrel.ini"), {}));
}
