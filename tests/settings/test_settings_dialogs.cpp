// The settings dialogs driven through their handlers: each opening fills the controls from the members, the
// dialog responder changes them and accepts or rejects, and the files are read back.
#include "AdminRecord.h"
#include "AdminSettingsForm.h"
#include "FontPickDialog.h"
#include "GlobalHotKey.h"
#include "HotKeys.h"
#include "LangFile.h"
#include "Mainunit.h"
#include "PageSetupForm.h"
#include "ProgramDir.h"
#include "SettingsRules.h"
#include "SettingsWidgets.h"
#include "ShellFixture.h"
#include "TabSetupForm.h"
#include "TestEnv.h"
#include "UserIni.h"
#include "UserSettingsForm.h"
#include "Win1251.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

QString prog(const QString &name) { return ProgramDir::file(name); }

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// The settings file as the program reads it.
TUserSettings readIni()
{
    TUserSettings s;
    UserIni::setDefaults(s, ProgramDir::path(), TDateTime::today());
    QStringList lines;
    EXPECT_TRUE(Win1251::readLines(prog("vantrel.ini"), lines));
    UserIni::parse(lines, s, [](const QString &) {});
    return s;
}

TAdminSettings readAdm()
{
    TAdminSettings a;
    EXPECT_TRUE(AdminRecord::load(prog("vantrel.adm"), a));
    return a;
}

QStringList shippedEnglish()
{
    QStringList lines;
    Win1251::readLines(QStringLiteral(VANTREL_BIN_DIR "/vantrel.eng"), lines);
    LangFile::prepare(lines);
    return lines;
}

// Dialogs answered by their object names; any other dialog is cancelled.
struct Answers {
    std::map<QString, std::function<int(QDialog *)>> by;
    QStringList seen;
    void install()
    {
        MsgDlg::setDialogResponder([this](QDialog *d) {
            seen << d->objectName();
            auto it = by.find(d->objectName());
            return it == by.end() ? int(QDialog::Rejected) : it->second(d);
        });
    }
};

template <class T> T *child(QObject *parent, const char *name)
{
    T *c = parent->findChild<T *>(QLatin1String(name));
    EXPECT_TRUE(c) << name;
    return c;
}

class SettingsDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const QString &n : QDir(ProgramDir::path()).entryList({"vantrel.ini", "vantrel_*.tab", "vantrel.adm"}))
            QFile::remove(prog(n));
        QFile::remove(prog("sound/alarm.wav"));
        TestEnv::resetBoxes();
        TestEnv::resetDialogs();
        w = std::make_unique<TFormMain>();
        w->Session = ShellFixture::schemaSession();
        w->LangStrings = shippedEnglish();
        w->MinimizeOnStart = 0;
        w->FormCreate();
        w->CurrentUID = 0;
        w->CurrentObjectGR = 0;
        w->WindowHidden = false;
        answers.install();
        TestEnv::resetBoxes();
        iniBefore = bytesOf(prog("vantrel.ini"));
    }
    void TearDown() override
    {
        TestEnv::resetDialogs();
        w.reset();
    }
    // Runs the personal settings with the responder's changes; answers the dialog.
    TFormPersonalSettings *personal(const std::function<int(TFormPersonalSettings *)> &change)
    {
        answers.by["FormPersonalSettings"] = [change](QDialog *d) {
            return change(static_cast<TFormPersonalSettings *>(d));
        };
        w->MenuPersonalSettingsClick();
        return w->FormPersonalSettings;
    }
    TFormAdminSettings *admin(const std::function<int(TFormAdminSettings *)> &change)
    {
        answers.by["FormAdminSettings"] = [change](QDialog *d) { return change(static_cast<TFormAdminSettings *>(d)); };
        w->MenuAdminSettingsClick();
        return w->FormAdminSettings;
    }
    bool iniUnchanged() const { return bytesOf(prog("vantrel.ini")) == iniBefore; }
    std::unique_ptr<TFormMain> w;
    Answers answers;
    QByteArray iniBefore; // as the start-up left it
};

// ---- page setup ----

TEST_F(SettingsDialogsTest, PageSetupStoresTheFourMarginsOnOkOnly)
{
    answers.by["PageSetupForm"] = [](QDialog *d) {
        auto *f = static_cast<TPageSetupForm *>(d);
        EXPECT_EQ(f->EditL->text(), "25"); // filled from the settings
        f->EditL->setText("10");
        f->EditR->setText("15");
        f->EditT->setText("20");
        f->EditB->setText("25");
        return int(QDialog::Rejected);
    };
    w->PageSetupClick();
    EXPECT_EQ(w->PrintMarginLeft, 25);
    EXPECT_TRUE(iniUnchanged());

    const auto accept = answers.by["PageSetupForm"];
    answers.by["PageSetupForm"] = [accept](QDialog *d) {
        accept(d);
        return int(QDialog::Accepted);
    };
    w->PageSetup->setEnabled(true);
    w->PageSetup->trigger(); // the menu item runs the same handler
    const TUserSettings s = readIni();
    EXPECT_EQ(s.PrintMarginLeft, 10);
    EXPECT_EQ(s.PrintMarginRigth, 15);
    EXPECT_EQ(s.PrintMarginTop, 20);
    EXPECT_EQ(s.PrintMarginBottom, 25);
    EXPECT_EQ(w->PrintMarginRigth, 15);
}

TEST_F(SettingsDialogsTest, PageSetupWithATextThatIsNoNumberStoresNothing)
{
    answers.by["PageSetupForm"] = [](QDialog *d) {
        auto *f = static_cast<TPageSetupForm *>(d);
        f->EditL->setText("12");
        f->EditR->setText("13");
        f->EditT->setText("2x");
        return int(QDialog::Accepted);
    };
    w->PageSetupClick();
    EXPECT_EQ(w->PrintMarginLeft, 25); // not half of the change
    EXPECT_EQ(w->PrintMarginRigth, 25);
    EXPECT_TRUE(iniUnchanged());
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(TestEnv::boxes().shown[0].text, w->Lang(800).replace("%s", w->Lang(794)));
    EXPECT_EQ(w->TimerPauseDepth, 0);
}

// ---- personal settings ----

TEST_F(SettingsDialogsTest, PersonalSettingsRoundTripStoresEveryPageAndRestartsTheCountdowns)
{
    w->TimerAlarmsUpdateCountdown = w->TimerScanAlarmsUpdateCountdown = 1;
    w->TimerNetworkUpdateCountdown = w->TimerDesktopUpdateCountdown = 1;
    personal([](TFormPersonalSettings *d) {
        // Filled from the members.
        EXPECT_EQ(d->Edit3->text(), "5");   // 300000 ms
        EXPECT_EQ(d->Edit10->text(), "6");  // 360000 ms
        EXPECT_FALSE(d->CheckBox1->isChecked());
        EXPECT_FALSE(d->CheckBox5->isEnabled());
        d->CheckBox1->setChecked(true);
        d->CheckBox7->setChecked(false);
        d->CheckBox39->setChecked(true);
        d->Edit8->setText("3");
        d->CheckBox10->setChecked(false);
        d->Edit4->setText("120");
        d->CheckBox14->setChecked(true);
        d->Edit5->setText("60");
        d->Edit6->setText("7");
        d->Edit7->setText("=");
        d->Edit3->setText("7");
        d->CheckBox41->setChecked(false);
        d->Edit9->setText("15");
        d->CheckBox40->setChecked(true);
        d->RadioGroup2->setItemIndex(1);
        d->RadioGroup1->setItemIndex(0);
        d->Edit1->setText("6");
        d->CheckBox36->setChecked(true);
        d->CheckBox3->setChecked(false);
        d->SlotSystemBoxes[2]->setChecked(false);
        d->HotKeyBoxes[4]->setHotKey(HotKeys::kCtrl | HotKeys::kShift | 'K');
        d->HotKeySwitches[19]->setChecked(false);
        return int(QDialog::Accepted);
    });
    const TUserSettings s = readIni();
    EXPECT_EQ(s.MinimizeOnStart, 1);
    EXPECT_EQ(s.ShowTrayCalendar, 0);
    EXPECT_TRUE(s.FlatTaskPriorityEnabled);
    EXPECT_EQ(s.ExportPathAlign, 3);
    EXPECT_EQ(s.DocumentEditorWordWrap, 0);
    EXPECT_EQ(s.DocumentEditorMaximizeDelta, 120);
    EXPECT_EQ(s.TskNotesShowJustifyButton, 1);
    EXPECT_EQ(s.TskNotesDividerLen, 60);
    EXPECT_EQ(s.TskNotesDividerOff, 7);
    EXPECT_EQ(s.TskNotesDividerChar, "=");
    EXPECT_EQ(s.TimerAlarmsUpdateInterval, 7 * 60000);
    EXPECT_EQ(s.TimerScanAlarmsUpdateEnabled, 0);
    EXPECT_EQ(s.TimerDesktopUpdateInterval, 15 * 60000);
    EXPECT_EQ(s.TimerDesktopUpdateEnabled, 1);
    EXPECT_EQ(s.EventsShowMethod, 1);
    EXPECT_EQ(s.ObjTreeAlignMethod, 0);
    EXPECT_EQ(s.ObjTreeAlignCount, 6);
    EXPECT_EQ(s.UseStdIconsMain, 0);
    EXPECT_EQ(s.UseStdIconsQBuilder, 1);
    EXPECT_EQ(s.ObjTreeCustomize, 1);
    EXPECT_EQ(s.FormObjCustomize[2], 1);
    EXPECT_EQ(s.HotKeyValue[4], HotKeys::kCtrl | HotKeys::kShift | 'K');
    EXPECT_EQ(s.HotKeyEnabled[19], 0);
    EXPECT_EQ(s.TimerNetworkUpdateInterval, 300000); // disabled box, written back as shown
    // Applied to the running window.
    EXPECT_TRUE(w->ToolButtonTskNotesJustifyAlign->isVisible());
    EXPECT_EQ(w->RichEditTskNotes->lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_EQ(w->TimerAlarmsUpdateCountdown, 7 * 60000);
    EXPECT_EQ(w->TimerNetworkUpdateCountdown, 300000);
    EXPECT_EQ(w->TimerPauseDepth, 0);

    // The next opening shows the stored values again.
    personal([](TFormPersonalSettings *d) {
        EXPECT_EQ(d->Edit3->text(), "7");
        EXPECT_EQ(d->Edit7->text(), "=");
        EXPECT_TRUE(d->CheckBox36->isChecked());
        EXPECT_FALSE(d->CheckBox3->isChecked());
        EXPECT_TRUE(d->TreeFontButtons[5]->isEnabled());
        EXPECT_TRUE(d->SlotFontButtons[2]->isEnabled());
        EXPECT_FALSE(d->SlotFontButtons[3]->isEnabled());
        return int(QDialog::Rejected);
    });
}

TEST_F(SettingsDialogsTest, PersonalSettingsCancelChangesNothing)
{
    answers.by["FormPersonalSettings"] = [](QDialog *) { return int(QDialog::Accepted); };
    w->MenuPersonalSettings->setEnabled(true);
    w->MenuPersonalSettings->trigger();
    const QByteArray before = bytesOf(prog("vantrel.ini"));
    ASSERT_FALSE(before.isEmpty());
    w->TimerAlarmsUpdateCountdown = 1;
    personal([](TFormPersonalSettings *d) {
        d->CheckBox1->setChecked(true);
        d->Edit3->setText("9");
        d->Edit7->setText("");
        d->HotKeyBoxes[0]->setHotKey(0);
        d->CheckBox3->setChecked(false);
        d->PageControl1->setCurrentWidget(d->TabSheet5);
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(bytesOf(prog("vantrel.ini")), before);
    EXPECT_EQ(w->MinimizeOnStart, 0);
    EXPECT_EQ(w->TimerAlarmsUpdateInterval, 300000);
    EXPECT_EQ(w->HotKeyValue[0], 32845);
    EXPECT_EQ(w->TimerAlarmsUpdateCountdown, 1);
    EXPECT_EQ(w->TimerPauseDepth, 0);
    // The page last shown stays for the next opening.
    personal([](TFormPersonalSettings *d) {
        EXPECT_EQ(d->PageControl1->currentWidget(), d->TabSheet5);
        return int(QDialog::Rejected);
    });
}

TEST_F(SettingsDialogsTest, PersonalSettingsCorrectOutOfRangeNumbers)
{
    struct Case {
        const char *name;
        QString alarms, scan, desktop, network, len, off, ch, align, delta;
        int alarmsMs, scanMs, desktopMs, lenOut, offOut, alignOut, deltaOut;
        QString chOut;
    };
    const Case cases[] = {
        {"zero minutes, short divider", "0", "0", "0", "0", "10", "5", "", "25", "-5", 20000, 25000, 60000, 10, 0,
         4, 0, "-"},
        {"negative minutes, long divider", "-3", "-1", "-7", "-2", "100", "90", "", "-1", "0", 20000, 25000, 60000,
         100, 80, 4, 0, "-"},
        {"negative length", "1", "2", "3", "1", "-4", "3", "*", "20", "300", 60000, 120000, 180000, 80, 3, 20, 300,
         "*"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        personal([&c](TFormPersonalSettings *d) {
            d->Edit3->setText(c.alarms);
            d->Edit10->setText(c.scan);
            d->Edit9->setText(c.desktop);
            d->Edit2->setText(c.network);
            d->Edit5->setText(c.len);
            d->Edit6->setText(c.off);
            d->Edit7->setText(c.ch);
            d->Edit1->setText(c.align);
            d->Edit4->setText(c.delta);
            return int(QDialog::Accepted);
        });
        const TUserSettings s = readIni();
        EXPECT_EQ(s.TimerAlarmsUpdateInterval, c.alarmsMs);
        EXPECT_EQ(s.TimerScanAlarmsUpdateInterval, c.scanMs);
        EXPECT_EQ(s.TimerDesktopUpdateInterval, c.desktopMs);
        EXPECT_EQ(s.TimerNetworkUpdateInterval, c.network.toInt() < 1 ? 60000 : c.network.toInt() * 60000);
        EXPECT_EQ(s.TskNotesDividerLen, c.lenOut);
        EXPECT_EQ(s.TskNotesDividerOff, c.offOut);
        EXPECT_EQ(s.TskNotesDividerChar, c.chOut);
        EXPECT_EQ(s.ObjTreeAlignCount, c.alignOut);
        EXPECT_EQ(s.DocumentEditorMaximizeDelta, c.deltaOut);
    }
}

TEST_F(SettingsDialogsTest, PersonalSettingsWithABadNumberStoreNothing)
{
    for (const char *bad : {"abc", "", "99999999", "4.5"}) {
        SCOPED_TRACE(bad);
        TestEnv::resetBoxes();
        personal([bad](TFormPersonalSettings *d) {
            d->CheckBox1->setChecked(true);
            d->HotKeyBoxes[3]->setHotKey(0);
            d->Edit3->setText(bad); // minutes: too large for an interval as well
            return int(QDialog::Accepted);
        });
        EXPECT_TRUE(iniUnchanged());
        EXPECT_EQ(w->MinimizeOnStart, 0);
        EXPECT_EQ(w->HotKeyValue[3], 32852);
        ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
        EXPECT_TRUE(TestEnv::boxes().shown[0].text.contains(w->Lang(716)));
        EXPECT_EQ(w->TimerPauseDepth, 0);
    }
}

TEST_F(SettingsDialogsTest, PasswordBoxForgetsTheSavedPasswordOnlyWhenOneIsSaved)
{
    personal([](TFormPersonalSettings *d) {
        EXPECT_FALSE(d->CheckBox2->isEnabled());
        return int(QDialog::Accepted);
    });
    w->DefaultUserSignature = TFormMain::ScrambleText("secret");
    personal([](TFormPersonalSettings *d) {
        EXPECT_TRUE(d->CheckBox2->isEnabled());
        EXPECT_FALSE(d->CheckBox2->isChecked());
        return int(QDialog::Accepted);
    });
    EXPECT_FALSE(w->DefaultUserSignature.isEmpty());
    personal([](TFormPersonalSettings *d) {
        d->CheckBox2->setChecked(true);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(w->DefaultUserSignature.isEmpty());
    EXPECT_TRUE(readIni().DefaultUserSignature.isEmpty());
}

TEST_F(SettingsDialogsTest, HotKeyChangeComposesTheKeyTextsAndBindsTheShortcuts)
{
    auto text = [](TShortCut v) { return HotKeys::toSequence(v).toString(QKeySequence::NativeText); };
    const TShortCut minimise = HotKeys::kCtrl | HotKeys::kAlt | 'X';
    personal([&](TFormPersonalSettings *d) {
        d->HotKeyBoxes[0]->setHotKey(minimise);
        d->HotKeySwitches[0]->setChecked(false); // the key still shows in the captions
        d->HotKeyBoxes[3]->setHotKey(0);
        d->HotKeyBoxes[6]->setHotKey(HotKeys::kShift | '1');
        d->HotKeyBoxes[15]->setHotKey(HotKeys::kShift | '0');
        d->HotKeySwitches[21]->setChecked(false);
        d->HotKeyBoxes[31]->setHotKey(HotKeys::kAlt | 'Z');
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(w->MenuMinimize->text(), w->Lang(551) + " (" + text(minimise) + ")");
    EXPECT_EQ(w->MenuMinimize->toolTip(), w->MenuMinimize->text());
    EXPECT_EQ(w->N11->text(), w->Lang(644) + " (" + text(minimise) + ")");
    EXPECT_EQ(w->pmCreateCurrentTask->text(), w->Lang(917) + " ()");
    EXPECT_TRUE(w->ToolButton25->menuAction()->toolTip().contains(text(HotKeys::kShift | '1') + " ... " +
                                                                   text(HotKeys::kShift | '0')));
    EXPECT_EQ(w->ToolButtonTskAlarmsAdd->toolTip(), w->Lang(475) + " (" + text(HotKeys::kAlt | 'Z') + ")");
    EXPECT_EQ(w->ActionAddEvent->shortcut(), HotKeys::toSequence(HotKeys::kAlt | 'Z'));
    // The store row is switched off: no shortcuts, the keys stay stored.
    EXPECT_TRUE(w->ActionCtrlShift1->shortcut().isEmpty());
    EXPECT_TRUE(w->ActionCtrlShift0->shortcut().isEmpty());
    EXPECT_EQ(w->HotKeyValue[21], 49201);
    EXPECT_EQ(w->HotKeyEnabled[21], 0);
    EXPECT_EQ(w->HotKeyEnabled[0], 0);
    EXPECT_EQ(w->MenuTskSelectForCard->shortcut(), HotKeys::toSequence(49373));
    // The system-wide keys: a disabled slot still gets its key; the go-to row follows the switch of slot 6.
    ASSERT_TRUE(w->LMDGlobalHotKey[0]);
    EXPECT_EQ(w->LMDGlobalHotKey[0]->key(), HotKeys::toQt(minimise));
    EXPECT_FALSE(w->LMDGlobalHotKey[0]->active());
    EXPECT_EQ(w->LMDGlobalHotKey[6]->key(), HotKeys::toQt(HotKeys::kShift | '1'));
    EXPECT_TRUE(w->LMDGlobalHotKey[15]->active());
    const TUserSettings s = readIni();
    EXPECT_EQ(s.HotKeyValue[0], minimise);
    EXPECT_EQ(s.HotKeyValue[3], 0);
    EXPECT_EQ(s.HotKeyEnabled[21], 0);
    // Slots without a switch box keep their switches.
    EXPECT_EQ(s.HotKeyEnabled[7], 1);
}

TEST(HotKeyEdit, TakesTheKeyPressedWithAltForAPlainKey)
{
    THotKeyEdit e(nullptr, "HotKey1");
    auto press = [&e](int key, Qt::KeyboardModifiers mods) {
        QKeyEvent ev(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(&e, &ev);
    };
    press(Qt::Key_K, Qt::NoModifier);
    EXPECT_EQ(e.hotKey(), HotKeys::kAlt | 'K');
    press(Qt::Key_Control, Qt::ControlModifier); // a modifier alone changes nothing
    EXPECT_EQ(e.hotKey(), HotKeys::kAlt | 'K');
    press(Qt::Key_Exclam, Qt::ShiftModifier);
    EXPECT_EQ(e.hotKey(), HotKeys::kShift | '1');
    press(Qt::Key_Backspace, Qt::NoModifier);
    EXPECT_EQ(e.hotKey(), 0);
    EXPECT_TRUE(e.text().isEmpty());
}

TEST_F(SettingsDialogsTest, FontsAreEditedInAWorkingCopyThatOnlyOkStores)
{
    w->ObjTreeCustomize = 1;
    answers.by["FontDialog1"] = [](QDialog *d) {
        auto *f = static_cast<TFontPickDialog *>(d);
        EXPECT_FALSE(f->currentFont().bold()); // slot 3 has no style
        QFont font("DejaVu Serif", 14);
        font.setItalic(true);
        f->setCurrentFont(font);
        f->setCurrentColor(QColor(1, 2, 3));
        return int(QDialog::Accepted);
    };
    answers.by["ColorDialog1"] = [](QDialog *d) {
        static_cast<QColorDialog *>(d)->setCurrentColor(QColor(10, 20, 30));
        return int(QDialog::Accepted);
    };
    personal([](TFormPersonalSettings *d) {
        d->EditTreeFont(1); // bold level 1 first
        d->EditTreeFont(3);
        d->EditWindowColor(0);
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(w->ObjTreeFontSize[3], 8);
    EXPECT_TRUE(iniUnchanged());

    personal([](TFormPersonalSettings *d) {
        EXPECT_EQ(d->Look.treeSize[3], 8); // the choice before Cancel is gone
        d->EditTreeFont(3);
        d->SlotSystemBoxes[0]->setChecked(false);
        d->WindowElementBoxClick(0);
        EXPECT_TRUE(d->SlotColorButtons[0]->isEnabled());
        d->EditWindowColor(0);
        d->EditWindowColor(5); // slot 5 has no background button
        return int(QDialog::Accepted);
    });
    const TUserSettings s = readIni();
    EXPECT_EQ(s.ObjTreeFontName[3], "DejaVu Serif");
    EXPECT_EQ(s.ObjTreeFontSize[3], 14);
    EXPECT_EQ(s.ObjTreeFontItalic[3], 1);
    EXPECT_EQ(s.ObjTreeFontBold[3], 0);
    EXPECT_EQ(s.ObjTreeFontColor[3], 0x030201u);
    EXPECT_EQ(s.FormObjCustomize[0], 1);
    EXPECT_EQ(s.FormObjBGColor[0], 0x1E140Au);
    EXPECT_EQ(s.FormObjBGColor[5], w->FormObjBGColor[5]);
}

TEST_F(SettingsDialogsTest, SystemFontsBoxGreysTheFontButtons)
{
    personal([](TFormPersonalSettings *d) {
        EXPECT_TRUE(d->CheckBox3->isChecked()); // ObjTreeCustomize 0
        for (QPushButton *b : d->TreeFontButtons)
            EXPECT_FALSE(b->isEnabled());
        EXPECT_FALSE(d->CheckBox4->isEnabled());
        EXPECT_FALSE(d->Button19->isEnabled());
        d->CheckBox3->click();
        for (QPushButton *b : d->TreeFontButtons)
            EXPECT_TRUE(b->isEnabled());
        EXPECT_TRUE(d->Button19->isEnabled());
        return int(QDialog::Rejected);
    });
}

TEST_F(SettingsDialogsTest, AlarmSoundIsCopiedOnlyOnOk)
{
    const QString source = prog("chosen.wav");
    put(source, "RIFF-chosen");
    answers.by["OpenDialog1"] = [source](QDialog *d) {
        auto *fd = static_cast<QFileDialog *>(d);
        fd->setDirectory(QFileInfo(source).absolutePath());
        fd->selectFile(source);
        return int(QDialog::Accepted);
    };
    personal([](TFormPersonalSettings *d) {
        d->SpeedButton1Click();
        d->RadioGroup3->setItemIndex(2);
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(QFileInfo::exists(prog("sound/alarm.wav")));

    // Without the sound file the alarm stays silent.
    personal([](TFormPersonalSettings *d) {
        d->RadioGroup3->setItemIndex(2);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(readIni().AlarmSoundType, 0);

    personal([](TFormPersonalSettings *d) {
        d->SpeedButton1Click();
        d->RadioGroup3->setItemIndex(2);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(bytesOf(prog("sound/alarm.wav")), "RIFF-chosen");
    EXPECT_EQ(readIni().AlarmSoundType, 2);
    ASSERT_TRUE(w->AlarmWave);
    QFile::remove(source);
}

// ---- administrator settings ----

TEST_F(SettingsDialogsTest, AdminSettingsAreRefusedToOtherUsers)
{
    w->CurrentUID = 3;
    const QByteArray before = bytesOf(prog("vantrel.adm"));
    admin([](TFormAdminSettings *) { return int(QDialog::Accepted); });
    EXPECT_FALSE(answers.seen.contains("FormAdminSettings"));
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(TestEnv::boxes().shown[0].text, w->Lang(163));
    EXPECT_EQ(TestEnv::boxes().shown[0].caption, w->Lang(164));
    EXPECT_EQ(bytesOf(prog("vantrel.adm")), before);
}

TEST_F(SettingsDialogsTest, AdminSettingsRoundTripAndCancel)
{
    w->ColumnWidths[1][6] = 120;
    w->ColumnWidths[1][8] = 0;
    w->ColumnWidths[4][12] = 33; // hidden page: rewritten to the fixed width too
    w->ColumnWidths[0][0] = 77;  // no box
    w->CardTabFlags[1][3] = true; // no box for contacts: kept
    w->SectionSwitches[5] = true;
    const TAdminSettings kept = *w;

    admin([](TFormAdminSettings *d) {
        EXPECT_TRUE(d->ColumnBoxes[1][6]->isChecked());
        EXPECT_FALSE(d->ColumnBoxes[1][8]->isChecked());
        EXPECT_FALSE(d->SectionBoxes[3]->isEnabled());
        EXPECT_FALSE(d->CardTabBoxes[0][1]->isEnabled());
        EXPECT_EQ(d->CardTabBoxes[3][3]->objectName(), "CheckBox178");
        EXPECT_EQ(d->CardTabBoxes[1][5]->text(), FormMain->CardTabCaptions[1][5]);
        d->CheckBox179->setChecked(true);
        d->SectionBoxes[7]->setChecked(false);
        d->ColumnBoxes[1][8]->setChecked(true);
        d->ColumnBoxes[0][16]->setChecked(false);
        d->CardTabBoxes[1][5]->setChecked(false);
        d->FolderTabBoxes[2][1]->setChecked(false);
        d->RollUpBoxes[2]->setChecked(true);
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(w->QuickSearchMaskStart);
    EXPECT_EQ(w->ColumnWidths[1][8], 0);
    EXPECT_FALSE(QFileInfo::exists(prog("vantrel.adm")) && readAdm().QuickSearchMaskStart);

    const auto change = answers.by["FormAdminSettings"];
    answers.by["FormAdminSettings"] = [change](QDialog *d) {
        change(d); // the dialog was filled again from the members
        return int(QDialog::Accepted);
    };
    w->MenuAdminSettings->setEnabled(true);
    w->MenuAdminSettings->trigger();
    const TAdminSettings a = readAdm();
    EXPECT_TRUE(a.QuickSearchMaskStart);
    EXPECT_EQ(a.QuickSearchMaskEnd, kept.QuickSearchMaskEnd);
    EXPECT_FALSE(a.SectionSwitches[7]);
    EXPECT_FALSE(a.SectionSwitches[5]);
    EXPECT_EQ(a.ColumnWidths[1][6], 102);
    EXPECT_EQ(a.ColumnWidths[1][8], 102);
    EXPECT_EQ(a.ColumnWidths[0][16], 0);
    EXPECT_EQ(a.ColumnWidths[4][12], 50);
    EXPECT_EQ(a.ColumnWidths[0][0], 77);
    EXPECT_FALSE(a.CardTabFlags[1][5]);
    EXPECT_FALSE(a.FolderTabFlags[2][1]);
    EXPECT_TRUE(a.RollUpEnabled[2]);
    EXPECT_TRUE(w->CardTabFlags[1][3]);
    // Applied: the catalogs button is gone.
    EXPECT_FALSE(w->PanelSelectProperties->isVisibleTo(w.get()));
}

TEST_F(SettingsDialogsTest, AdminSettingsKeepOneOfTheFiveMainSections)
{
    w->SectionSwitches[0] = w->SectionSwitches[1] = w->SectionSwitches[2] = true;
    admin([](TFormAdminSettings *d) {
        d->SectionBoxes[0]->click();
        d->SectionBoxes[1]->click();
        EXPECT_TRUE(TestEnv::boxes().shown.isEmpty());
        d->SectionBoxes[2]->click(); // the last one
        EXPECT_TRUE(d->SectionBoxes[2]->isChecked());
        EXPECT_FALSE(d->SectionBoxes[0]->isChecked());
        EXPECT_EQ(TestEnv::boxes().shown.size(), 1);
        return int(QDialog::Rejected);
    });
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(TestEnv::boxes().shown[0].text, w->Lang(782));
    EXPECT_EQ(TestEnv::boxes().shown[0].caption, w->Lang(783));
}

TEST_F(SettingsDialogsTest, HidingTheShownSectionMovesTheWindowToTheFirstShownOne)
{
    struct Case {
        int module;
        std::array<bool, 3> sections; // tasks, contacts, objects
        bool alarms, catalogs;
        int expected;
    };
    const Case cases[] = {
        {0, {false, true, true}, true, true, 1},   {0, {false, false, true}, true, true, 2},
        {101, {true, true, true}, true, true, 101}, {101, {false, true, true}, false, true, 1},
        {100, {true, true, true}, true, true, 100}, {100, {true, true, true}, true, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.module);
        w->CurrentObjectGR = c.module;
        admin([&c](TFormAdminSettings *d) {
            for (int g = 0; g < 3; ++g)
                d->SectionBoxes[g]->setChecked(c.sections[g]);
            d->SectionBoxes[6]->setChecked(c.alarms);
            d->SectionBoxes[7]->setChecked(c.catalogs);
            return int(QDialog::Accepted);
        });
        EXPECT_EQ(w->CurrentObjectGR, c.expected);
    }
}

TEST_F(SettingsDialogsTest, RenamingCardTabsWritesTheCaptionFileWhateverTheDialogAnswers)
{
    const QString file = prog("vantrel_1.tab");
    const QByteArray before = bytesOf(file);
    ASSERT_FALSE(before.isEmpty()); // made by the language texts
    w->CurrentObjectGR = 0;
    answers.by["FormSetupTypeProperties"] = [](QDialog *d) {
        auto *f = static_cast<TFormSetupTypeProperties *>(d);
        EXPECT_TRUE(FormMain->TabSetupGlobal);
        EXPECT_EQ(FormMain->CurrentObjectGR, 1);
        EXPECT_EQ(f->lvTabs->topLevelItemCount(), 18); // contacts lack tab 3
        EXPECT_TRUE(f->GroupBox2->isHidden()); // captions only: no default tab, no ticks
        EXPECT_FALSE(f->lvTabs->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());
        for (int i = 0; i < f->lvTabs->topLevelItemCount(); ++i)
            if (f->lvTabs->topLevelItem(i)->text(1) == "5")
                f->lvTabs->topLevelItem(i)->setText(0, "Addresses\nand more");
        return int(QDialog::Rejected);
    };
    admin([](TFormAdminSettings *d) {
        d->Button6Click();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(bytesOf(file), before);

    const auto edit = answers.by["FormSetupTypeProperties"];
    answers.by["FormSetupTypeProperties"] = [edit](QDialog *d) {
        edit(d);
        return int(QDialog::Accepted);
    };
    QString shownCaption;
    admin([&shownCaption](TFormAdminSettings *d) {
        d->Button6Click();
        shownCaption = d->CardTabBoxes[1][5]->text();
        return int(QDialog::Rejected); // does not undo the rename
    });
    QStringList lines;
    ASSERT_TRUE(Win1251::readLines(file, lines));
    ASSERT_EQ(lines.size(), 19);
    EXPECT_EQ(lines[5], "Addresses and more");
    EXPECT_EQ(lines[3], w->CardTabCaptions[1][3]); // a tab contacts lack keeps its line
    EXPECT_EQ(w->CardTabCaptions[1][5], "Addresses and more");
    EXPECT_EQ(shownCaption, "Addresses and more");
    EXPECT_EQ(w->CurrentObjectGR, 0);
    EXPECT_FALSE(w->TabSetupGlobal);
    EXPECT_TRUE(bytesOf(file).endsWith("\r\n"));
}

// ---- the rules ----

TEST(SettingsRules, CardTabsOfEachGroupAndFixedWidths)
{
    int counts[5] = {};
    for (int g = 0; g < 5; ++g)
        for (int j = 0; j < 19; ++j)
            counts[g] += SettingsRules::groupHasCardTab(g, j) ? 1 : 0;
    EXPECT_EQ(counts[0], 16);
    EXPECT_EQ(counts[1], 18);
    EXPECT_EQ(counts[2], 16);
    EXPECT_EQ(counts[3], 19);
    EXPECT_EQ(counts[4], 16);
    EXPECT_FALSE(SettingsRules::groupHasCardTab(1, 3));
    EXPECT_TRUE(SettingsRules::groupHasCardTab(1, 5));
    const std::pair<int, int> widths[] = {{2, 16}, {4, 16}, {5, 16}, {6, 102}, {9, 102}, {10, 16},
                                          {11, 16}, {12, 50}, {15, 50}, {16, 400}};
    for (auto [c, px] : widths)
        EXPECT_EQ(SettingsRules::fixedColumnWidth(c), px) << c;
    EXPECT_EQ(SettingsRules::divider(30, 3, "ab").ch, "-");
    EXPECT_EQ(SettingsRules::divider(30, 30, "#").off, 10);
    EXPECT_EQ(SettingsRules::parseInt(" 12 "), 12);
    EXPECT_EQ(SettingsRules::parseInt("-3"), -3);
    EXPECT_FALSE(SettingsRules::parseInt("1 2"));
    EXPECT_FALSE(SettingsRules::parseInt(""));
}

} // namespace
