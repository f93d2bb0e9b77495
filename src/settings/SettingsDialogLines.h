#pragma once
// Language lines of the settings dialogs that have no line of their own elsewhere.
class QLineEdit;
class QString;

namespace SettingsDialogLines {

constexpr int kFiveSectionsText = 782;
constexpr int kFiveSectionsCaption = 783;
constexpr int kRollUpBox = 784;
constexpr int kRenameButton = 785;
constexpr int kTabSetupCaption = 786;
constexpr int kTabSetupGroup = 787;
constexpr int kTabSetupColumn = 795;
constexpr int kTabSetupOk = 1395;
constexpr int kTabSetupCancel = 1396;
constexpr int kTabSetupDefaultGroup = 1600;
constexpr int kDesktopGroup = 796;
constexpr int kDesktopEnabled = 797;
constexpr int kDesktopInterval = 798;
constexpr int kSoundFilter = 799;
constexpr int kBadNumber = 800;      // %s = the field's label
constexpr int kSoundNotCopied = 801; // %s = the sound file
constexpr int kFontColour = 802;
constexpr int kFileNotWritten = 904; // %s = the file
constexpr int kFilesCaption = 906;
constexpr int kNoRightText = 163;
constexpr int kNoRightCaption = 164;

// Says that the field holds no whole number (line 800 with the label, without its trailing colon) and puts
// the focus into it.
void reportBadNumber(QLineEdit *field, const QString &label, const QString &caption);

} // namespace SettingsDialogLines
