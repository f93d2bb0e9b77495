#pragma once
// The administrator settings dialog: the sections of the navigator, the folder tabs, card tabs and list
// columns of each object group, the quick name search and the roll-up of sums.
#include "AdminSettings.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QTabWidget;
class TFormMain;
class TRadioGroup;

class TFormAdminSettings : public QDialog {
    Q_OBJECT
public:
    explicit TFormAdminSettings(TFormMain *main);

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet8 = nullptr;
    std::array<QWidget *, kAdminGroups> GroupPages{}; // TabSheet1, 2, 3, 5, 4 for groups 0 to 4
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

    QGroupBox *GroupBox5 = nullptr, *GroupBox22 = nullptr;
    // By section index 0 to 7; none for 5.
    std::array<QCheckBox *, kSections> SectionBoxes{};
    QCheckBox *CheckBox179 = nullptr, *CheckBox180 = nullptr;
    TRadioGroup *RadioGroup1 = nullptr;

    // By object group.
    std::array<std::array<QCheckBox *, kFolderTabs>, kAdminGroups> FolderTabBoxes{};
    std::array<std::array<QCheckBox *, kCardTabs>, kAdminGroups> CardTabBoxes{};    // none for tabs a group lacks
    std::array<std::array<QCheckBox *, kListColumns>, kAdminGroups> ColumnBoxes{}; // none for 0, 1, 3, 17, 18
    std::array<QCheckBox *, kAdminGroups> RollUpBoxes{};
    std::array<QPushButton *, kAdminGroups> RenameButtons{};

    // Opening: every control from the record's members.
    void fill(const TAdminSettings &s);
    // OK: every control back into the members.
    void store(TAdminSettings &s) const;
    void RefreshCardTabCaptions();
    // The five-section rule after a click on the section box of object group g.
    void SectionBoxClick(int g);
    void CheckBox1Click() { SectionBoxClick(0); }
    void CheckBox35Click() { SectionBoxClick(1); }
    void CheckBox36Click() { SectionBoxClick(2); }
    void CheckBox38Click() { SectionBoxClick(3); }
    void CheckBox37Click() { SectionBoxClick(4); }
    // Renames the card tabs of object group g.
    void RenameClick(int g);
    void Button7Click() { RenameClick(0); }
    void Button6Click() { RenameClick(1); }
    void Button5Click() { RenameClick(2); }
    void Button3Click() { RenameClick(3); }
    void Button4Click() { RenameClick(4); }

protected:
    void showEvent(QShowEvent *e) override;

private:
    TFormMain *m_main;
    void buildGeneral();
    void buildGroupPage(int g);
};
