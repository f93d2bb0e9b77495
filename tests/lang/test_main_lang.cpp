// The language file of the main window, the texts of its controls and the visible sections, tabs and columns.
#include "AdminRecord.h"
#include "AppExit.h"
#include "BarItems.h"
#include "BarManager.h"
#include "LangFile.h"
#include "LangMap.h"
#include "ListColumns.h"
#include "Mainunit.h"
#include "PageControl.h"
#include "ProgramDir.h"
#include "MsgDlg.h"
#include "TestEnv.h"
#include "TraceLog.h"
#include "Win1251.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "TskListView.h"
#include <QDialog>
#include <gtest/gtest.h>

namespace {

// The lines of a shipped language file, prepared as the program prepares them.
QStringList shipped(bool russian)
{
    QStringList lines;
    Win1251::readLines(QStringLiteral(VANTREL_BIN_DIR) + (russian ? "/vantrel.rus" : "/vantrel.eng"), lines);
    LangFile::prepare(lines);
    return lines;
}

// Moves a file of the program folder aside for the scope.
struct FileAside {
    QString path, aside;
    explicit FileAside(const QString &name) : path(ProgramDir::file(name)), aside(path + ".aside")
    {
        QFile::remove(aside);
        QFile::rename(path, aside);
    }
    ~FileAside()
    {
        QFile::remove(path);
        QFile::rename(aside, path);
    }
};

// Writes a language file into the program folder for the scope.
struct OwnLangFile {
    FileAside keep;
    OwnLangFile(const QString &name, const QStringList &lines) : keep(name) { Win1251::writeLines(keep.path, lines); }
};

int count(const QStringList &lines, const QString &text)
{
    int n = 0;
    for (const QString &l : lines)
        n += l.endsWith(QLatin1Char(' ') + text);
    return n;
}

QStringList numberedLines(int n)
{
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines << QStringLiteral("L%1").arg(i);
    return lines;
}

void removeTabFiles()
{
    for (int g = 0; g < 5; ++g)
        QFile::remove(ProgramDir::file(QStringLiteral("vantrel_%1.tab").arg(g)));
}

class MainLangTest : public ::testing::Test {
protected:
    void SetUp() override { TestEnv::resetBoxes(); }
    void TearDown() override { TestEnv::resetBoxes(); }
};

} // namespace

TEST_F(MainLangTest, LoadsTheFileOfTheSettingAndPreparesIt)
{
    TFormMain w;
    EXPECT_EQ(w.LangLoaded, 1);
    const QStringList eng = shipped(false);
    w.SystemLangID = 1;
    w.LoadLangFile();
    EXPECT_EQ(w.LangLoaded, 1);
    EXPECT_EQ(w.LangStrings, eng);
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), eng[260]);
    EXPECT_FALSE(eng[260].contains(':'));
    w.SystemLangID = 5;
    w.LoadLangFile();
    EXPECT_EQ(w.LangStrings, shipped(true));

    // An own file: the name of the first alternative, both placeholders, another letter case left alone.
    QStringList own = numberedLines(1370);
    own[260] = "Program: Name A|Product: Name B";
    own[7] = "%ProgramName% / %ProgramName% / %programname%";
    OwnLangFile file("vantrel.eng", own);
    w.SystemLangID = 1;
    const int before = count(w.TraceLines->lines(), "LangFile loaded...");
    w.LoadLangFile();
    EXPECT_EQ(count(w.TraceLines->lines(), "LangFile loaded..."), before + 1);
    EXPECT_EQ(w.LangStrings[260], "Name A");
    EXPECT_EQ(w.LangStrings[7], "'Name A' / 'Name A' / %programname%");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Name A");
}

TEST_F(MainLangTest, AMissingFileShowsItsBoxAndLeavesNothingLoaded)
{
    TFormMain w;
    struct Case {
        int id;
        const char *file, *caption;
    };
    for (const Case &c : {Case{0, "vantrel.rus", "Загрузка..."}, Case{5, "vantrel.rus", "Loading..."},
                          Case{1, "vantrel.eng", "Loading..."}}) {
        FileAside gone(c.file);
        TestEnv::resetBoxes();
        w.SystemLangID = c.id;
        const int before = count(w.TraceLines->lines(), "LangFile loaded...");
        w.LoadLangFile();
        EXPECT_EQ(w.LangLoaded, 0) << c.id;
        EXPECT_TRUE(w.LangStrings.isEmpty());
        EXPECT_EQ(count(w.TraceLines->lines(), "LangFile loaded..."), before);
        ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
        EXPECT_EQ(TestEnv::boxes().shown[0].caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(TestEnv::boxes().shown[0].buttons, MsgDlg::Ok);
        EXPECT_TRUE(TestEnv::boxes().shown[0].text.contains(c.file));
    }
}

TEST_F(MainLangTest, StartUpWithoutTheFileEndsWithCodeZeroBeforeTheServer)
{
    FileAside gone("vantrel.rus");
    // A start that ends before it holds the data folder writes no trace file (its entries go to the standard
    // error); what an earlier start left must not count.
    QFile::remove(ProgramDir::file("trace.log"));
    try {
        TFormMain w;
        FAIL() << "the start-up went on";
    } catch (const AppExit::Requested &r) {
        EXPECT_EQ(r.code, 0);
    }
    TestEnv::resetBoxes();
    QStringList trace;
    Win1251::readLines(ProgramDir::file("trace.log"), trace);
    EXPECT_EQ(count(trace, "FirstStartTest start..."), 0);
    EXPECT_EQ(count(trace, "SetLangString start..."), 0);
    EXPECT_EQ(count(trace, "LangFile loaded..."), 0);
}

TEST(ProgramWithoutLanguageFile, EndsWithCodeZeroAndMakesNoDatabase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(TestEnv::programExecutable(), dir.filePath("vantrel")));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VANTREL_TEST_ANSWER_BOXES", "1");
    p.setProcessEnvironment(env);
    p.start(dir.filePath("vantrel"), {});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardError().contains("vantrel.rus"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("data")));
}

// Every entry of the text map reaches its control, in both languages.
TEST_F(MainLangTest, EveryControlOfTheTextMapCarriesItsText)
{
    TFormMain w;
    w.FormCreate();
    for (bool russian : {false, true}) {
        const QStringList lines = shipped(russian);
        w.SystemLangID = russian ? 0 : 1;
        w.LoadLangFile();
        w.SetLangString();
        for (const TLangMapEntry &e : LangTextMap()) {
            QObject *control = e.control == "FormMain" ? static_cast<QObject *>(&w) : w.findChild<QObject *>(e.control);
            ASSERT_NE(control, nullptr) << e.control.toStdString();
            if (e.control != "FormMain") {
                // The analysis window and the docked linking window name their own list and items as the
                // main window does.
                auto ownedByMain = [](QObject *o) {
                    for (QObject *p = o->parent(); p; p = p->parent())
                        if (p->objectName() == "FormSummury" || p->objectName() == "DragDropObjectForm")
                            return false;
                    return true;
                };
                qsizetype own = 0;
                for (QObject *o : w.findChildren<QObject *>(e.control))
                    own += ownedByMain(o) ? 1 : 0;
                EXPECT_EQ(own, 1) << e.control.toStdString();
                EXPECT_TRUE(ownedByMain(control)) << e.control.toStdString() << " is found in another window first";
            }
            const QString shown = LangApply::text(control, e.prop, e.column);
            EXPECT_FALSE(shown.isEmpty()) << e.control.toStdString() << " line " << e.line;
            EXPECT_EQ(shown, lines[e.line]) << e.control.toStdString() << " line " << e.line << " column " << e.column;
        }
        // A few read straight from the controls.
        EXPECT_EQ(w.windowTitle(), lines[260]);
        EXPECT_EQ(w.MenuExit->text(), lines[552]);
        EXPECT_EQ(w.MenuFile->title(), lines[546]);
        EXPECT_EQ(w.PageControl1->pageText(ctNotes), lines[361]);
        EXPECT_EQ(w.PageControl2->pageText(ftFilter), lines[315]);
        EXPECT_EQ(w.ListViewTasks->headerItem()->text(16), lines[341]);
        EXPECT_EQ(w.ListViewTasks->headerItem()->text(1), ""); // a marker column: no text of its own
        EXPECT_EQ(w.ToolButtonTFAddFolder->toolTip(), lines[303]);
        EXPECT_EQ(w.LMDPanelFill20->text(), lines[356]);
        // The notes' file dialogs are made at their first use, titled in the language of that moment.
        QStringList titles;
        MsgDlg::setDialogResponder([&](QDialog *d) {
            titles << d->windowTitle();
            return int(QDialog::Rejected);
        });
        w.ToolButtonTskNotesSaveFileClick();
        w.ToolButtonTskNotesSaveFileClick();
        TestEnv::resetDialogs();
        EXPECT_EQ(titles, QStringList({lines[662], lines[662]}));
        ASSERT_NE(w.DocumentSaveDialog, nullptr);
        EXPECT_EQ(w.cbSearchQuery->toolTip(), lines[723] + ": " + lines[542]);
        ASSERT_EQ(w.lvTypeValuesList->topLevelItemCount(), 6);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(w.lvTypeValuesList->topLevelItem(i)->text(1), lines[1213 + i]);
        EXPECT_EQ(w.ValTypeNames.size(), 13);
        for (int n = 0; n < 13; ++n)
            EXPECT_FALSE(w.ValTypeFormats[n].isEmpty()) << n;
        // Qt's own texts follow the language.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                  russian ? QString::fromUtf8("Отмена") : QStringLiteral("Cancel"));
    }
    EXPECT_EQ(count(w.TraceLines->lines(), "Value kinds: malformed item skipped:"), 0);
    for (const QString &l : w.TraceLines->lines())
        EXPECT_FALSE(l.contains("SetLangString: no control")) << l.toStdString();
}

TEST_F(MainLangTest, ComposedTextsShowTheHotKeys)
{
    TFormMain w;
    w.FormCreate();
    const QStringList &L = w.LangStrings;
    w.HotKeyValue[0] = 0x8000 | 'M';
    w.HotKeyValue[1] = 0x8000 | 'K';
    w.HotKeyValue[2] = 0x4000 | 'L';
    w.HotKeyValue[6] = 0x8000 | '1';
    w.HotKeyValue[15] = 0x2000 | '0';
    w.HotKeyValue[21] = 0xC000 | '1';
    w.HotKeyValue[30] = 0xC000 | '0';
    w.HotKeyValue[31] = 0x8000 | 'A';
    w.HotKeyValue[3] = 0;
    w.ApplyHotKeyTexts();
    EXPECT_EQ(w.MenuMinimize->text(), L[551] + " (Alt+M)");
    EXPECT_EQ(w.MenuMinimize->toolTip(), w.MenuMinimize->text());
    EXPECT_EQ(w.N11->text(), L[644] + " (Alt+M)");
    EXPECT_EQ(w.ToolButtonTskAlarmsAdd->toolTip(), L[475] + " (Alt+A)");
    EXPECT_EQ(w.tbCreateCurrentTask->toolTip(), L[917] + " ()");
    EXPECT_EQ(w.pmCreateCurrentTask->text(), L[917] + " ()");
    EXPECT_EQ(w.pmCreateCurrentContact->text(), L[918] + " (Alt+C)");
    QString tsc = L[612];
    tsc.replace("%1", "Ctrl+L").replace("%2", "Alt+K");
    EXPECT_EQ(w.MenuTskSelectForCard->toolTip(), tsc);
    QString nav = L[541];
    nav.replace("%1", "Alt+1 ... Shift+0").replace("%2", "Ctrl+Alt+1 ... Ctrl+Alt+0");
    EXPECT_EQ(w.ToolButton25->menuAction()->toolTip(), nav);
    EXPECT_EQ(w.ToolButton25->title(), nav.left(nav.indexOf('(')));
    EXPECT_FALSE(w.ToolButton25->title().isEmpty());

    // A navigator line without "(" gives no caption; slot 0 without a key, an empty pair of parentheses.
    w.LangStrings[541] = "Quick folders %1 %2";
    w.HotKeyValue[0] = 0;
    w.ApplyHotKeyTexts();
    EXPECT_EQ(w.ToolButton25->title(), "");
    EXPECT_EQ(w.MenuMinimize->text(), L[551] + " ()");
}

TEST_F(MainLangTest, ValueKindLinesAndTheirMalformedItems)
{
    TFormMain w;
    w.FormCreate();
    w.LangStrings[1219] = "3-Counter,0-Text,x-Bad,4-Integer";
    w.LangStrings[1220] = "4-9-Decimal,4-0-Binary,7-0-NoKind,";
    w.SetLangString();
    EXPECT_EQ(w.ValTypeNames, QStringList({"3-Counter", "0-Text"}));
    EXPECT_EQ(w.ValTypeFormats[3], QStringList({"Counter"}));
    EXPECT_EQ(w.ValTypeFormats[0], QStringList({"Text"}));
    EXPECT_TRUE(w.ValTypeFormats[4].isEmpty());
    const QStringList &t = w.TraceLines->lines();
    for (const char *item : {"x-Bad", "4-Integer", "4-9-Decimal", "4-0-Binary", "7-0-NoKind"})
        EXPECT_EQ(count(t, QStringLiteral("Value kinds: malformed item skipped: ") + item), 1) << item;
}

TEST_F(MainLangTest, AShortLanguageFileReadsMissingLinesAsEmpty)
{
    TFormMain w;
    w.FormCreate();
    QStringList own = numberedLines(500);
    own[260] = "Program: Short|x";
    OwnLangFile file("vantrel.eng", own);
    w.SystemLangID = 1;
    w.LoadLangFile();
    removeTabFiles();
    w.SetLangString();
    EXPECT_EQ(w.ToolButtonTFAddFolder->text(), "L303");
    EXPECT_EQ(w.PageControl1->pageText(ctProperties), "L342");
    EXPECT_EQ(w.MenuTaskNetCalc->text(), "");  // line 1324 is past the end
    EXPECT_TRUE(w.ValTypeNames.isEmpty());
    EXPECT_EQ(count(w.TraceLines->lines(), "Language line 1324 is missing"), 1);
    removeTabFiles();
}

TEST_F(MainLangTest, TabCaptionFilesAreMadeFromTheCardOrLoadedAsTheyAre)
{
    TFormMain w;
    removeTabFiles();
    QStringList five = {"a", "b", "c", "d", "e"};
    ASSERT_TRUE(Win1251::writeLines(ProgramDir::file("vantrel_1.tab"), five));
    w.FormCreate();
    const QStringList &L = w.LangStrings;
    QStringList made;
    ASSERT_TRUE(Win1251::readLines(ProgramDir::file("vantrel_3.tab"), made));
    ASSERT_EQ(made.size(), 19);
    EXPECT_EQ(made, w.CardTabCaptions[3]);
    const int captionLines[19] = {342, 357, 361, 382, 386, 400, 401, 402, 403, 407, 411, 415, 419, 430, 441, 452, 463, 474, 484};
    for (int j = 0; j < 19; ++j)
        EXPECT_EQ(made[j], j == ctPerformers ? L[158] : L[captionLines[j]]) << j;
    for (int g : {0, 2, 4}) {
        const int performers[5] = {146, 149, 152, 158, 155};
        EXPECT_EQ(w.CardTabCaptions[g][ctPerformers], L[performers[g]]) << g;
    }
    EXPECT_EQ(w.CardTabCaptions[1], five);
    QFile f(ProgramDir::file("vantrel_3.tab"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().endsWith("\r\n"));
    removeTabFiles();
}

TEST_F(MainLangTest, GroupLayoutShowsTheTabsAndColumnsOfTheRecord)
{
    TFormMain w;
    w.FormCreated = false;
    w.CurrentObjectGR = ogContacts;
    w.CardTabFlags[ogContacts].fill(true);
    w.CardTabFlags[ogContacts][ctAttributes1] = false;
    w.FolderTabFlags[ogContacts] = {true, false, true};
    for (int c = 0; c < kListColumns; ++c)
        w.ColumnWidths[ogContacts][c] = c % 3 == 0 ? 0 : 50 + c;
    w.CardTabCaptions[ogContacts] = numberedLines(19);
    w.ApplyGroupLayout(); // not before the create handler
    EXPECT_TRUE(w.PageControl2->isPageVisible(ftFilter));

    w.FormCreated = true;
    w.ApplyGroupLayout();
    EXPECT_FALSE(w.PageControl2->isPageVisible(ftFilter));
    EXPECT_TRUE(w.PageControl2->isPageVisible(ftProperties));
    EXPECT_FALSE(w.PageControl1->isPageVisible(ctAttributes1));
    EXPECT_EQ(w.PageControl1->pageIndex(w.TabSheetTskAttributes1), int(ctAttributes1));
    EXPECT_EQ(w.PageControl1->pageIndex(w.TabSheetTskPermission), int(ctPermission));
    EXPECT_EQ(w.PageControl1->pageText(ctMail), "L11");
    for (int c = 0; c < kListColumns; ++c)
        EXPECT_EQ(ListColumns::width(w.ListViewTasks, c), w.ColumnWidths[ogContacts][c]) << c;
    EXPECT_EQ(ListColumns::width(w.ListViewTasks, 22), 0);
    EXPECT_EQ(ListColumns::width(w.ListViewTasks, 37), 0);

    w.CurrentObjectGR = ogTasks;
    w.CardTabFlags[ogTasks].fill(true);
    w.ApplyGroupLayout();
    EXPECT_EQ(ListColumns::width(w.ListViewTasks, 37), 103);
    EXPECT_EQ(w.ListViewTasks->header()->sectionResizeMode(37), QHeaderView::Fixed);
    EXPECT_TRUE(w.PageControl1->isPageVisible(ctAttributes0));
    EXPECT_FALSE(w.PageControl1->isPageVisible(ctAttributes1)); // tasks have no address tab

    // The alarms and catalogs modules leave the window as it is.
    w.CurrentObjectGR = mmAlarms;
    w.CardTabFlags[ogTasks].fill(false);
    w.ApplyGroupLayout();
    EXPECT_TRUE(w.PageControl1->isPageVisible(ctProperties));
}

// A record that switches every card tab on: each group's card shows the tabs of its group and no other, when its
// module is opened and after the card's page is chosen, and the record read back holds the others off.
TEST_F(MainLangTest, TheCardShowsOnlyTheTabsItsGroupHas)
{
    const QString record = ProgramDir::file(AdminRecord::fileName());
    QFile::remove(record + ".keep");
    ASSERT_TRUE(!QFileInfo::exists(record) || QFile::copy(record, record + ".keep"));
    TAdminSettings all;
    AdminRecord::setStartValues(all);
    for (auto &g : all.CardTabFlags)
        g.fill(true);
    ASSERT_TRUE(AdminRecord::save(record, all));
    struct Case {
        int group;
        QList<int> hidden;
    } cases[] = {
        {ogTasks, {ctPerformers, ctUsers, ctAttributes1, ctAttributes2, ctMail, ctPerformerHistory, ctMailHistory,
                   ctPermission}},
        {ogContacts, {ctPerformers, ctUsers, ctMail, ctPerformerHistory, ctMailHistory, ctPermission}},
        {ogObjects, {ctPerformers, ctUsers, ctAttributes1, ctAttributes2, ctMail, ctPerformerHistory, ctMailHistory,
                     ctPermission}},
        {ogCompanies, {}},
        {ogMail, {ctUsers, ctAttributes1, ctAttributes2}},
    };
    {
        TFormMain w;
        w.FormCreate();
        for (const Case &c : cases) {
            // The last page shown was one the group lacks: the card opens on a tab it has.
            w.LastCardPage[size_t(c.group)] = ctAttributes2;
            w.OpenObjectModule(c.group);
            for (int t = 0; t < kCardTabs; ++t)
                EXPECT_EQ(w.PageControl1->isPageVisible(t), !c.hidden.contains(t)) << c.group << " tab " << t;
            EXPECT_TRUE(w.PageControl1->isPageVisible(w.PageControl1->activePage())) << c.group;
        }
    }
    TAdminSettings read;
    ASSERT_TRUE(AdminRecord::load(record, read));
    for (const Case &c : cases)
        for (int t : c.hidden)
            EXPECT_FALSE(read.CardTabFlags[size_t(c.group)][size_t(t)]) << c.group << " tab " << t;
    QFile::remove(record);
    if (QFileInfo::exists(record + ".keep"))
        QFile::rename(record + ".keep", record);
}

TEST_F(MainLangTest, ColumnWidthsAreKeptPerGroup)
{
    TFormMain w;
    w.CurrentObjectGR = ogContacts;
    w.ColumnWidths[ogContacts].fill(40);
    w.RestoreColumnWidths();
    ListColumns::setWidth(w.ListViewTasks, 5, 77);
    ListColumns::setWidth(w.ListViewTasks, 6, 0);
    ListColumns::setWidth(w.ListViewTasks, 22, 60);
    w.SaveColumnWidths();
    EXPECT_EQ(w.ColumnWidths[ogContacts][5], 77);
    EXPECT_EQ(w.ColumnWidths[ogContacts][6], 0);
    EXPECT_EQ(w.ColumnWidths[ogContacts][4], 40);
    w.CurrentObjectGR = ogTasks;
    w.ColumnWidths[ogTasks].fill(30);
    w.RestoreColumnWidths();
    EXPECT_EQ(ListColumns::width(w.ListViewTasks, 5), 30);
    EXPECT_EQ(ListColumns::width(w.ListViewTasks, 22), 0);
    w.CurrentObjectGR = ogContacts;
    w.RestoreColumnWidths();
    EXPECT_EQ(ListColumns::width(w.ListViewTasks, 5), 77);
    EXPECT_EQ(ListColumns::width(w.ListViewTasks, 6), 0);
    const auto before = w.ColumnWidths;
    w.CurrentObjectGR = mmCatalogs;
    w.SaveColumnWidths();
    EXPECT_EQ(w.ColumnWidths, before);
}

TEST_F(MainLangTest, SectionSwitchesNeverShowUnitsOrCommunications)
{
    TFormMain w;
    w.SectionSwitches.fill(true);
    w.SectionSwitches[0] = false;
    w.ApplySectionSwitches();
    EXPECT_TRUE(w.PanelSelectTask->isHidden());
    EXPECT_FALSE(w.PanelSelectContatcts->isHidden());
    EXPECT_FALSE(w.PanelSelectInformation->isHidden());
    EXPECT_TRUE(w.PanelSelectCompany->isHidden());
    EXPECT_TRUE(w.PanelSelectMail->isHidden());
    EXPECT_FALSE(w.PanelSelectAlarms->isHidden());
    EXPECT_FALSE(w.PanelSelectProperties->isHidden());
    w.SectionSwitches[7] = false;
    w.ApplySectionSwitches();
    EXPECT_TRUE(w.PanelSelectProperties->isHidden());
}

TEST_F(MainLangTest, ModuleBarsShowTheCategoriesOfTheModule)
{
    TFormMain w;
    TBarManager *bm = w.dxBarManagerMain;
    w.ApplyModuleBars(1);
    EXPECT_TRUE(w.MenuAlarmsObjectsDel->isVisible());
    EXPECT_TRUE(w.MenuAlarmsObjects->menuAction()->isVisible());
    EXPECT_FALSE(w.MenuFolders->menuAction()->isVisible());
    EXPECT_FALSE(w.ToolButtonTskAddTaskTask->isVisible());
    EXPECT_FALSE(w.MenuReportOpen->isVisible());
    EXPECT_FALSE(w.MenuPRPAdd->isVisible());
    EXPECT_TRUE(bm->barVisible(5));
    EXPECT_FALSE(bm->barVisible(2));
    EXPECT_FALSE(bm->barVisible(3));
    EXPECT_FALSE(bm->barVisible(4));
    EXPECT_TRUE(w.MenuExit->isVisible()); // category 1 is never changed

    w.ApplyModuleBars(2);
    EXPECT_TRUE(w.MenuPRPAdd->isVisible());
    EXPECT_FALSE(w.MenuAlarmsObjectsDel->isVisible());
    EXPECT_TRUE(bm->barVisible(4));
    EXPECT_FALSE(bm->barVisible(5));

    w.ApplyModuleBars(0);
    EXPECT_TRUE(w.MenuFolders->menuAction()->isVisible());
    EXPECT_TRUE(w.ToolButtonTskAddTaskTask->isVisible());
    EXPECT_TRUE(w.MenuReportOpen->isVisible());
    EXPECT_FALSE(w.MenuPRPAdd->isVisible());
    EXPECT_FALSE(w.MenuAlarmsObjectsDel->isVisible());
    EXPECT_TRUE(bm->barVisible(2));
    EXPECT_TRUE(bm->barVisible(3));
    EXPECT_FALSE(bm->barVisible(4));
    EXPECT_FALSE(bm->barVisible(5));
    // The items this program does not offer stay hidden, the refresh commands as the start-up left them.
    EXPECT_FALSE(w.MenuTaskTimeIntervalSearch->isVisible());
    EXPECT_FALSE(w.ToolButtonTskPerformerFilterSelect->isVisible());
    EXPECT_FALSE(w.MenuSynchronizeNetServer->isVisible());
}
