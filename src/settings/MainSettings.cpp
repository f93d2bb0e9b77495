// The settings files of the main window: user settings, administrator record, type filters, the server
// option file check, the scrambler and the backup of the settings files.
#include "Mainunit.h"

#include "AdminRecord.h"
#include "AppExit.h"
#include "MsgDlg.h"
#include "MyCnf.h"
#include "ProgramDir.h"
#include "Scrambler.h"
#include "SettingsBackup.h"
#include "StartAhead.h"
#include "TypeFilterFile.h"
#include "UserIni.h"
#include "Win1251.h"

#include <QAction>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <sys/stat.h>

namespace {

constexpr int kLangFilesNotCopied = 903;
constexpr int kLangFileNotWritten = 904;
constexpr int kLangSystemINIMissing = 905;
constexpr int kLangSettingsFilesCaption = 906;

// The server's option file keeps its own line ends.
bool writeOptionFile(const QString &path, const QStringList &lines)
{
    const bool existed = QFileInfo::exists(path);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray data;
    for (const QString &l : lines)
        data += Win1251::encode(l) + '\n';
    if (f.write(data) != data.size())
        return false;
    if (!existed)
        ::fchmod(f.handle(), 0644);
    return f.commit();
}

QString pickFolder(const QString &caption, const QString &title)
{
    QFileDialog dlg(nullptr, caption);
    dlg.setObjectName(QStringLiteral("LMDBrowseDlgBackupRestore"));
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    dlg.setLabelText(QFileDialog::LookIn, title);
    if (MsgDlg::execDialog(&dlg) != QDialog::Accepted)
        return QString();
    return dlg.selectedFiles().value(0);
}

} // namespace

void TFormMain::LoadUserINI()
{
    UserINILines.clear();
    const QString path = ProgramDir::file(UserIni::fileName());
    // Read at the program's start already when the file is the same now, else read now.
    std::optional<StartAhead::UserSettingsFile> ahead =
        StartAhead::takeUserSettings(path, ProgramDir::path(), TDateTime::today());
    const StartAhead::UserSettingsFile file =
        ahead ? std::move(*ahead) : StartAhead::readUserSettings(ProgramDir::path(), TDateTime::today());
    const int left = FormTickerLeftPosition, top = FormTickerTopPosition;
    static_cast<TUserSettings &>(*this) = file.values;
    if (!file.tickerLeftRead)
        FormTickerLeftPosition = left;
    if (!file.tickerTopRead)
        FormTickerTopPosition = top;
    if (file.read) {
        UserINILines = file.lines;
        WriteTrace(QStringLiteral("UserINI loaded..."));
        for (const QString &t : file.trace)
            WriteTrace(t);
    } else if (file.stamp.exists) {
        WriteTrace(QStringLiteral("UserINI not read: ") + path);
    }
    ApplyUserINIToWindow();
}

bool TFormMain::SaveUserINI()
{
    UserINILines = UserIni::build(*this);
    const QString path = ProgramDir::file(UserIni::fileName());
    if (UserIni::save(path, UserINILines))
        return true;
    WriteTrace(QStringLiteral("UserINI not saved: ") + path);
    return false;
}

void TFormMain::ApplyUserINIToWindow()
{
    if (ToolButtonTskNotesJustifyAlign)
        ToolButtonTskNotesJustifyAlign->setVisible(TskNotesShowJustifyButton == 1);
    if (tbTextSearchType) {
        tbTextSearchType->setCheckable(true);
        tbTextSearchType->setChecked(TextSearchType == 1);
    }
    // The folder tree's automatic expanding is read from the setting where the current folder changes.
    const int options[3] = {GenerateReportsOption1, GenerateReportsOption2, GenerateReportsOption3};
    QAction *const optionItems[3] = {MenuGenerateReportOptions1, MenuGenerateReportOptions2, MenuGenerateReportOptions3};
    for (int n = 0; n < 3; ++n)
        if (optionItems[n])
            optionItems[n]->setChecked(options[n] == 1);
    // The Gantt strip's type and period items, where the strip has made them; a period it has no columns for
    // is the default one.
    if (GanttDiagrammPeriod < 0 || GanttDiagrammPeriod > 3)
        GanttDiagrammPeriod = 2;
    auto tick = [this](const char *pattern, int k) {
        if (k < 0 || k > 3)
            return;
        if (auto *a = findChild<QAction *>(QString::fromLatin1(pattern).arg(k))) {
            a->setCheckable(true);
            a->setChecked(true);
        }
    };
    for (const char *p : {"MenuDiagrammLinear%1", "pmDiagrammLinear%1"})
        tick(p, GanttDiagrammType);
    for (const char *p : {"pmMenuDiagrammLinearPeriod%1", "pmDiagrammLinearPeriod%1"})
        tick(p, GanttDiagrammPeriod);
    ApplyInterfaceStyle();
    ApplyAppearance();
    ApplyHotKeys();
}

bool TFormMain::LoadSystemINI()
{
    const QString path = ProgramDir::file(AdminRecord::fileName());
    // A new installation takes the record that ships beside the program.
    const QString shipped = path + QStringLiteral(".default");
    if (!QFileInfo::exists(path) && QFileInfo::exists(shipped) && QFile::copy(shipped, path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Read at the program's start already when the file is the same now, else read now.
    std::optional<StartAhead::AdminRecordFile> ahead = StartAhead::takeAdminRecord(path);
    const StartAhead::AdminRecordFile file = ahead ? std::move(*ahead) : StartAhead::readAdminRecord(path);
    static_cast<TAdminSettings &>(*this) = file.values;
    SystemINILoaded = file.loaded;
    const qint64 size = file.stamp.size;
    if (!SystemINILoaded) {
        SystemINIError = path + QStringLiteral(": ") + file.error;
        WriteTrace(QStringLiteral("SystemINI not loaded: ") + SystemINIError);
        return false;
    }
    SystemINIError.clear();
    if (size < AdminRecord::kSizeNoQuickSearch)
        WriteTrace(QStringLiteral("SystemINI short record: %1 bytes").arg(size));
    WriteTrace(QStringLiteral("SystemINI loaded..."));
    return true;
}

bool TFormMain::SaveSystemINI()
{
    const QString path = ProgramDir::file(AdminRecord::fileName());
    QString error;
    if (AdminRecord::save(path, *this, &error))
        return true;
    WriteTrace(QStringLiteral("SystemINI not saved: ") + path + QStringLiteral(": ") + error);
    MsgDlg::show(Lang(kLangFileNotWritten).replace(QLatin1String("%s"), path), Lang(kLangSettingsFilesCaption),
                 MsgDlg::Ok, MsgDlg::Error);
    return false;
}

void TFormMain::ReportSystemINIProblem()
{
    MsgDlg::show(Lang(kLangSystemINIMissing).replace(QLatin1String("%s"), ProgramDir::file(AdminRecord::fileName())),
                 Lang(kLangSettingsFilesCaption), MsgDlg::Ok, MsgDlg::Error);
}

QString TFormMain::ScrambleText(const QString &text) { return Scrambler::scramble(text); }

QString TFormMain::UnscrambleText(const QString &text) { return Scrambler::unscramble(text); }

void TFormMain::LoadTFSFile()
{
    const QString path = ProgramDir::file(TypeFilterFile::fileName());
    QStringList lines;
    if (QFileInfo::exists(path)) {
        WriteTrace(QStringLiteral("TFSFile loaded..."));
        if (!Win1251::readLines(path, lines)) {
            WriteTrace(QStringLiteral("TFSFile not read: ") + path);
            lines.clear();
        }
    }
    TypeFilterLines = TypeFilterFile::normalize(lines);
}

bool TFormMain::SaveTFSFile()
{
    const QString path = ProgramDir::file(TypeFilterFile::fileName());
    if (TypeFilterFile::save(path, TypeFilterLines))
        return true;
    WriteTrace(QStringLiteral("TFSFile not saved: ") + path);
    return false;
}

void TFormMain::TestMyCnf()
{
    QStringList lines;
    if (QFileInfo::exists(MyCnfPath) && !Win1251::readLines(MyCnfPath, lines)) {
        WriteTrace(QStringLiteral("My.cnf not read: ") + MyCnfPath);
        return;
    }
    if (!MyCnf::ensureCharset(lines, DBCharset))
        return;
    if (!writeOptionFile(MyCnfPath, lines)) {
        WriteTrace(QStringLiteral("My.cnf not written: ") + MyCnfPath);
        return;
    }
    MsgDlg::show(Lang(1), Lang(2), MsgDlg::Ok, MsgDlg::Information);
}

void TFormMain::MenuBackupINIFilesClick()
{
    const QString folder = pickFolder(Lang(899), Lang(897));
    if (folder.isEmpty())
        return;
    const QStringList failed = SettingsBackup::copyFiles(ProgramDir::path(), folder);
    if (failed.isEmpty()) {
        MsgDlg::show(Lang(901), Lang(897), MsgDlg::Ok);
        return;
    }
    WriteTrace(QStringLiteral("Settings backup: not copied: ") + failed.join(QStringLiteral(", ")));
    MsgDlg::show(Lang(kLangFilesNotCopied).replace(QLatin1String("%s"), failed.join(QStringLiteral(", "))), Lang(897),
                 MsgDlg::Ok, MsgDlg::Warning);
}

void TFormMain::MenuRestoreINIFilesClick()
{
    const QString folder = pickFolder(Lang(900), Lang(898));
    if (folder.isEmpty())
        return;
    const QStringList failed = SettingsBackup::copyFiles(folder, ProgramDir::path());
    if (failed.isEmpty()) {
        MsgDlg::show(Lang(902), Lang(898), MsgDlg::Ok);
    } else {
        WriteTrace(QStringLiteral("Settings restore: not copied: ") + failed.join(QStringLiteral(", ")));
        MsgDlg::show(Lang(kLangFilesNotCopied).replace(QLatin1String("%s"), failed.join(QStringLiteral(", "))),
                     Lang(898), MsgDlg::Ok, MsgDlg::Warning);
    }
    AppExit::exit(0);
}
