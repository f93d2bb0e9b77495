#pragma once
// The replicate dialog: one copy moved to a date, or a series up to a date with its step, and for the daily
// step the months, weeks of the month and weekdays that take copies and an on/off cycle of days. On OK the
// choice goes into the main window's Replicate* members.
#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TFormMain;

class TFormTaskCopy : public QDialog {
    Q_OBJECT

public:
    TFormTaskCopy(TFormMain *main, const std::function<QString(int)> &lang);

    void FormShow();
    void UpdateControls();
    void sbApplyClick();

    QGroupBox *GroupBox4 = nullptr, *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox3 = nullptr,
              *GroupBox5 = nullptr, *GroupBox6 = nullptr;
    QRadioButton *rbV1 = nullptr, *rbV2 = nullptr;
    QDateEdit *dtpV1 = nullptr, *dtpV2 = nullptr;
    std::array<QRadioButton *, 4> rbM{};  // rbM1 .. rbM4
    std::array<QCheckBox *, 12> cbM{};    // cbM1 .. cbM12
    std::array<QCheckBox *, 5> cbW{};     // cbW1 .. cbW5
    std::array<QCheckBox *, 7> cbD{};     // cbD1 .. cbD7
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    QPushButton *sbApply = nullptr, *sbCancel = nullptr;

private:
    TFormMain *m_main;
};
