#pragma once
// The personal settings dialog: start-up, the periodic jobs, the notes editor, alarms, the look of the object
// list and of the window elements, the icon sets and the 32 hot-key slots.
#include "UserSettings.h"

#include <QDialog>
#include <array>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TFormMain;
class THotKeyEdit;
class TRadioGroup;
class TUpDown;

class TFormPersonalSettings : public QDialog {
    Q_OBJECT
public:
    explicit TFormPersonalSettings(TFormMain *main);

    // Frame
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr, *TabSheet4 = nullptr,
            *TabSheet5 = nullptr;
    QPushButton *ButtonOk = nullptr, *ButtonCancel = nullptr;

    // General
    QGroupBox *GroupBox1 = nullptr, *GroupBox5 = nullptr, *GroupBox7 = nullptr, *GroupBox8 = nullptr,
              *GroupBox22 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox5 = nullptr, *CheckBox7 = nullptr,
              *CheckBox9 = nullptr, *CheckBox27 = nullptr, *CheckBox39 = nullptr, *CheckBox42 = nullptr,
              *CheckBox8 = nullptr;
    QLabel *Label2 = nullptr, *Label41 = nullptr;
    QLineEdit *Edit2 = nullptr, *Edit8 = nullptr;
    TUpDown *UpDown2 = nullptr, *UpDown7 = nullptr;

    // Document
    QGroupBox *GroupBox10 = nullptr, *GroupBox11 = nullptr;
    QCheckBox *CheckBox10 = nullptr, *CheckBox14 = nullptr, *CheckBox12 = nullptr, *CheckBox13 = nullptr;
    QLabel *Label4 = nullptr, *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr;
    QLineEdit *Edit4 = nullptr, *Edit5 = nullptr, *Edit6 = nullptr, *Edit7 = nullptr;
    TUpDown *UpDown4 = nullptr, *UpDown5 = nullptr, *UpDown6 = nullptr;

    // Events / Analytics
    QGroupBox *GroupBox6 = nullptr, *GroupBox23 = nullptr;
    QCheckBox *CheckBox6 = nullptr, *CheckBox41 = nullptr, *CheckBox11 = nullptr, *CheckBox40 = nullptr;
    QLabel *Label3 = nullptr, *Label43 = nullptr, *Label8 = nullptr, *Label42 = nullptr;
    QLineEdit *Edit3 = nullptr, *Edit10 = nullptr, *Edit9 = nullptr;
    TUpDown *UpDown3 = nullptr, *UpDown9 = nullptr, *UpDown8 = nullptr;
    TRadioGroup *RadioGroup2 = nullptr, *RadioGroup3 = nullptr;
    QToolButton *SpeedButton1 = nullptr;

    // Interface
    QTabWidget *PageControl3 = nullptr;
    QWidget *TabSheet6 = nullptr, *TabSheet9 = nullptr, *TabSheet10 = nullptr;
    std::array<QGroupBox *, kFormObjSlots> SlotGroups{};      // GroupBox2, GroupBox16 .. GroupBox20
    std::array<QCheckBox *, kFormObjSlots> SlotSystemBoxes{}; // CheckBox30 .. CheckBox35
    std::array<QPushButton *, kFormObjSlots> SlotFontButtons{};
    std::array<QPushButton *, kFormObjSlots> SlotColorButtons{}; // none for slot 5
    QGroupBox *GroupBox4 = nullptr, *GroupBox3 = nullptr, *GroupBox21 = nullptr;
    TRadioGroup *RadioGroup1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    TUpDown *UpDown1 = nullptr;
    QCheckBox *CheckBox3 = nullptr, *CheckBox4 = nullptr;
    std::array<QPushButton *, kObjTreeFontEntries> TreeFontButtons{}; // slot 0 Button12, slots 1..11 Button1..11
    QPushButton *Button19 = nullptr;
    QCheckBox *CheckBox36 = nullptr, *CheckBox37 = nullptr, *CheckBox38 = nullptr;

    // Hot keys
    QTabWidget *PageControl2 = nullptr;
    QWidget *TabSheet7 = nullptr, *TabSheet8 = nullptr;
    QGroupBox *GroupBox12 = nullptr, *GroupBox13 = nullptr, *GroupBox14 = nullptr, *GroupBox15 = nullptr;
    std::array<THotKeyEdit *, kHotKeySlots> HotKeyBoxes{}; // by slot
    std::array<QCheckBox *, kHotKeySlots> HotKeySwitches{}; // by slot; only the slots that have a box
    std::array<QLabel *, kHotKeySlots> HotKeyLabels{};      // by slot

    // The working copy of the fonts and colours.
    struct TLook {
        std::array<QString, kObjTreeFontEntries> treeName;
        std::array<int, kObjTreeFontEntries> treeSize{}, treeBold{}, treeItalic{}, treeUnderline{}, treeStrikeout{};
        std::array<TColorValue, kObjTreeFontEntries> treeColor{};
        TColorValue treeBG = 0;
        std::array<QString, kFormObjSlots> slotName;
        std::array<int, kFormObjSlots> slotSize{}, slotBold{}, slotItalic{}, slotUnderline{}, slotStrikeout{};
        std::array<TColorValue, kFormObjSlots> slotColor{}, slotBG{};
    };
    TLook Look;
    // The sound file chosen since the opening; copied over sound/alarm.wav only at OK.
    QString PendingAlarmSound;

    // Opening: every control and the working copy from the settings.
    void fill(const TUserSettings &s);
    // The number boxes as typed, checked before anything is stored; none (and a message) when one holds no
    // whole number.
    struct TNumbers {
        int networkMin, desktopMin, alarmsMin, scanMin, maximizeDelta, dividerLen, dividerOff, exportAlign, alignCount;
    };
    std::optional<TNumbers> numbers();

    void SpeedButton1Click();
    void EditTreeFont(int slot);
    void EditWindowFont(int slot);
    void EditWindowColor(int slot);
    void Button19Click();
    void CheckBox3Click();
    void WindowElementBoxClick(int slot);

    void done(int r) override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    TFormMain *m_main;
    void buildGeneral();
    void buildDocument();
    void buildEvents();
    void buildInterface();
    void buildHotKeys();
    void fillInterface(const TUserSettings &s);
    void fillHotKeys(const TUserSettings &s);
    bool editFont(QString &name, int &size, TColorValue &color, int &bold, int &italic, int &underline,
                  int &strikeout);
    bool editColor(TColorValue &color);
};
