// The settings dialogs of the main window: page setup, personal and administrator settings, and the
// group-wide card-tab captions; each opening fills the dialog from the members, only OK writes them back.
#include "Mainunit.h"

#include "AdminSettingsForm.h"
#include "ColorValue.h"
#include "MsgDlg.h"
#include "PageSetupForm.h"
#include "ProgramDir.h"
#include "SettingsDialogLines.h"
#include "SettingsRules.h"
#include "SettingsWidgets.h"
#include "TabCaptions.h"
#include "TabSetupForm.h"
#include "TimerPauseGuard.h"
#include "UserIni.h"
#include "UserSettingsForm.h"
#include "Win1251.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include "AlarmWave.h"
#include <QTextEdit>
#include <cstdio>

namespace SettingsDialogLines {

void reportBadNumber(QLineEdit *field, const QString &label, const QString &caption)
{
    QString name = label.trimmed();
    if (name.endsWith(u':'))
        name.chop(1);
    MsgDlg::show(FormMain->Lang(kBadNumber).replace(QLatin1String("%s"), name), caption, MsgDlg::Ok,
                 MsgDlg::Warning);
    field->setFocus();
    field->selectAll();
}

} // namespace SettingsDialogLines

namespace {

const QString kAlarmSound = QStringLiteral("sound/alarm.wav");

// Copies the chosen sound over the program's alarm sound: a temporary file beside it, then a rename.
bool copyAlarmSound(const QString &source, const QString &target)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString temp = target + QStringLiteral(".new");
    QFile::remove(temp);
    if (!QFile::copy(source, temp))
        return false;
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

// The file is written or the user is told that it was not.
bool saveUserIniReported(TFormMain &m)
{
    if (m.SaveUserINI())
        return true;
    MsgDlg::show(m.Lang(SettingsDialogLines::kFileNotWritten)
                     .replace(QLatin1String("%s"), ProgramDir::file(UserIni::fileName())),
                 m.Lang(SettingsDialogLines::kFilesCaption), MsgDlg::Ok, MsgDlg::Error);
    return false;
}

} // namespace

void TFormMain::initSettingsDialogs()
{
    if (PageSetup)
        connect(PageSetup, &QAction::triggered, this, [this] { PageSetupClick(); });
    if (MenuPersonalSettings)
        connect(MenuPersonalSettings, &QAction::triggered, this, [this] { MenuPersonalSettingsClick(); });
    if (MenuAdminSettings)
        connect(MenuAdminSettings, &QAction::triggered, this, [this] { MenuAdminSettingsClick(); });
    if (MenuBackupINIFiles)
        connect(MenuBackupINIFiles, &QAction::triggered, this, [this] { MenuBackupINIFilesClick(); });
    if (MenuRestoreINIFiles)
        connect(MenuRestoreINIFiles, &QAction::triggered, this, [this] { MenuRestoreINIFilesClick(); });
}

void TFormMain::PageSetupClick()
{
    const TimerPauseGuard pause(*this);
    if (!PageSetupForm)
        PageSetupForm = new TPageSetupForm(this);
    TPageSetupForm *d = PageSetupForm;
    d->setMargins(PrintMarginLeft, PrintMarginRigth, PrintMarginTop, PrintMarginBottom);
    if (MsgDlg::execDialog(d) != QDialog::Accepted)
        return;
    // All four are read before any is stored.
    const std::optional<std::array<int, 4>> m = d->margins();
    if (!m)
        return;
    PrintMarginLeft = (*m)[0];
    PrintMarginRigth = (*m)[1];
    PrintMarginTop = (*m)[2];
    PrintMarginBottom = (*m)[3];
    saveUserIniReported(*this);
}

void TFormMain::MenuPersonalSettingsClick()
{
    const TimerPauseGuard pause(*this);
    StopAlarmSignal();
    if (!FormPersonalSettings)
        FormPersonalSettings = new TFormPersonalSettings(this);
    TFormPersonalSettings *d = FormPersonalSettings;
    d->fill(*this);
    if (MsgDlg::execDialog(d) != QDialog::Accepted)
        return;
    // Every number box is read before anything is stored.
    const std::optional<TFormPersonalSettings::TNumbers> n = d->numbers();
    if (!n)
        return;
    auto flag = [](const QCheckBox *c) { return c->isChecked() ? 1 : 0; };

    // 1. Hot-key slots, their bindings and the texts that show them.
    for (int s = 0; s < kHotKeySlots; ++s) {
        HotKeyValue[s] = d->HotKeyBoxes[s]->hotKey();
        if (d->HotKeySwitches[s])
            HotKeyEnabled[s] = flag(d->HotKeySwitches[s]);
    }
    ApplyHotKeys();
    ApplyHotKeyTexts();

    // 2. Icon sets (a ticked box uses the user's own icons) and the flat priority.
    UseStdIconsMain = d->CheckBox36->isChecked() ? 0 : 1;
    UseStdIconsQBuilder = d->CheckBox37->isChecked() ? 0 : 1;
    UseStdIconsUser = d->CheckBox38->isChecked() ? 0 : 1;
    FlatTaskPriorityEnabled = d->CheckBox39->isChecked();

    // 3. Switches; the folder tree reads its automatic expanding from the setting.
    AutoExpandCollapseFoldersTreeView = flag(d->CheckBox27);
    MinimizeOnStart = flag(d->CheckBox1);
    ShowTrayCalendar = flag(d->CheckBox7);
    DynamicQueryEnable = flag(d->CheckBox8);
    CardPopupCopyToBuffer = flag(d->CheckBox9);
    TextSearchSwitchZone = flag(d->CheckBox42);
    if (d->RadioGroup2->itemIndex() >= 0)
        EventsShowMethod = d->RadioGroup2->itemIndex();
    EventsOffAfterGotoObject = flag(d->CheckBox11);

    // 4. Alarm sound: the chosen file replaces the program's one now; without that file there is no sound.
    int soundType = d->RadioGroup3->itemIndex() >= 0 ? d->RadioGroup3->itemIndex() : AlarmSoundType;
    const QString soundFile = ProgramDir::file(kAlarmSound);
    if (!d->PendingAlarmSound.isEmpty()) {
        if (!copyAlarmSound(d->PendingAlarmSound, soundFile)) {
            WriteTrace(QStringLiteral("Alarm sound not copied: ") + d->PendingAlarmSound);
            MsgDlg::show(Lang(SettingsDialogLines::kSoundNotCopied).replace(QLatin1String("%s"), soundFile),
                         d->windowTitle(), MsgDlg::Ok, MsgDlg::Error);
        }
        d->PendingAlarmSound.clear();
    }
    if (QFileInfo(soundFile).isFile()) {
        if (!AlarmWave)
            AlarmWave = new TAlarmWave(this);
        AlarmWave->setSource(soundFile);
    } else {
        soundType = 0;
    }
    AlarmSoundType = soundType;

    // 5. Digits per level of exported outline numbers.
    ExportPathAlign = n->exportAlign;

    // 6. The divider inserted into notes.
    const SettingsRules::TDivider div = SettingsRules::divider(n->dividerLen, n->dividerOff, d->Edit7->text());
    TskNotesDividerLen = div.len;
    TskNotesDividerOff = div.off;
    TskNotesDividerChar = div.ch;
    TskNotesDividerPrevLine = flag(d->CheckBox12);
    TskNotesDividerNextLine = flag(d->CheckBox13);

    // 7. The notes editor.
    TskNotesShowJustifyButton = flag(d->CheckBox14);
    if (ToolButtonTskNotesJustifyAlign)
        ToolButtonTskNotesJustifyAlign->setVisible(TskNotesShowJustifyButton == 1);
    DocumentEditorWordWrap = flag(d->CheckBox10);
    if (RichEditTskNotes)
        RichEditTskNotes->setLineWrapMode(DocumentEditorWordWrap == 1 ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    DocumentEditorMaximizeDelta = SettingsRules::maximizeDelta(n->maximizeDelta);

    // 8. Caption style of the object list.
    if (d->RadioGroup1->itemIndex() >= 0)
        ObjTreeAlignMethod = d->RadioGroup1->itemIndex();
    ObjTreeAlignCount = SettingsRules::alignCount(n->alignCount);

    // 9. A ticked password box forgets the saved password, so the next start asks for it.
    if (!DefaultUserSignature.isEmpty() && d->CheckBox2->isChecked())
        DefaultUserSignature.clear();

    // 10. Fonts and colours from the working copy.
    const TFormPersonalSettings::TLook &look = d->Look;
    ObjTreeCustomize = d->CheckBox3->isChecked() ? 0 : 1;
    ObjTreeItemsColorMask = flag(d->CheckBox4);
    ObjTreeFontName = look.treeName;
    ObjTreeFontSize = look.treeSize;
    ObjTreeFontColor = look.treeColor;
    ObjTreeFontBold = look.treeBold;
    ObjTreeFontItalic = look.treeItalic;
    ObjTreeFontUnderline = look.treeUnderline;
    ObjTreeFontStrikeout = look.treeStrikeout;
    ObjTreeBGColor = look.treeBG;
    for (int s = 0; s < kFormObjSlots; ++s)
        FormObjCustomize[s] = d->SlotSystemBoxes[s]->isChecked() ? 0 : 1;
    FormObjFontName = look.slotName;
    FormObjFontSize = look.slotSize;
    FormObjFontColor = look.slotColor;
    FormObjBGColor = look.slotBG;
    FormObjFontBold = look.slotBold;
    FormObjFontItalic = look.slotItalic;
    FormObjFontUnderline = look.slotUnderline;
    FormObjFontStrikeout = look.slotStrikeout;
    ApplyAppearance();

    // 11. The periodic jobs; every countdown starts again at its full interval.
    using SettingsRules::intervalFromMinutes;
    TimerNetworkUpdateEnabled = flag(d->CheckBox5);
    TimerNetworkUpdateInterval = intervalFromMinutes(n->networkMin, SettingsRules::kNetworkFallbackMs);
    TimerDesktopUpdateEnabled = flag(d->CheckBox40);
    TimerDesktopUpdateInterval = intervalFromMinutes(n->desktopMin, SettingsRules::kDesktopFallbackMs);
    TimerAlarmsUpdateEnabled = flag(d->CheckBox6);
    TimerAlarmsUpdateInterval = intervalFromMinutes(n->alarmsMin, SettingsRules::kAlarmsFallbackMs);
    TimerScanAlarmsUpdateEnabled = flag(d->CheckBox41);
    TimerScanAlarmsUpdateInterval = intervalFromMinutes(n->scanMin, SettingsRules::kScanAlarmsFallbackMs);
    ReloadTimerCountdowns();

    // 12, 13.
    saveUserIniReported(*this);
    FormResize();
}

void TFormMain::MenuAdminSettingsClick()
{
    // Reserved to the administrator, whatever the state of the menu item.
    if (CurrentUID != 0) {
        MsgDlg::show(Lang(SettingsDialogLines::kNoRightText), Lang(SettingsDialogLines::kNoRightCaption), MsgDlg::Ok,
                     MsgDlg::Warning);
        return;
    }
    if (!FormAdminSettings)
        FormAdminSettings = new TFormAdminSettings(this);
    TFormAdminSettings *d = FormAdminSettings;
    d->fill(*this);
    if (MsgDlg::execDialog(d) != QDialog::Accepted)
        return;
    d->store(*this);
    // The card gives the cost boxes their look again when it next loads an object.
    const QColor window = ColorValue::toQColor(kWindowSystemColor);
    for (const char *name : {"ePCost", "eFCost"})
        if (auto *w = findChild<QWidget *>(QLatin1String(name))) {
            QPalette p = w->palette();
            p.setColor(QPalette::Base, window);
            w->setPalette(p);
        }
    SaveSystemINI();
    CurrentObjectGR = SettingsRules::moduleAfterSections(CurrentObjectGR, SectionSwitches);
    ApplyGroupLayout();
    FormResize();
    ApplySectionSwitches();
}

void TFormMain::tbTypePropertiesClick()
{
    // The group-wide captions are edited here; the layout of one object type is the catalogs' own.
    if (!TabSetupGlobal) {
        SetupTypeTabLayout();
        return;
    }
    const int g = CurrentObjectGR;
    if (g < 0 || g >= kAdminGroups)
        return;
    const QString path = ProgramDir::file(TabCaptions::fileName(g));
    QStringList fileLines;
    const bool exists = QFileInfo(path).isFile() && Win1251::readLines(path, fileLines);
    if (!FormSetupTypeProperties)
        FormSetupTypeProperties = new TFormSetupTypeProperties(this);
    TFormSetupTypeProperties *d = FormSetupTypeProperties;
    d->setup(g, TabCaptions::startCaptions(fileLines, exists, CardTabCaptions[g]));
    if (MsgDlg::execDialog(d) != QDialog::Accepted)
        return;
    const QStringList lines = TabCaptions::compose(g, d->captions(), CardTabCaptions[g]);
    if (!Win1251::writeLines(path, lines)) {
        WriteTrace(QStringLiteral("Tab captions not saved: ") + path);
        MsgDlg::show(Lang(SettingsDialogLines::kFileNotWritten).replace(QLatin1String("%s"), path),
                     Lang(SettingsDialogLines::kFilesCaption), MsgDlg::Ok, MsgDlg::Error);
    }
}
