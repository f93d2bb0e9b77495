#pragma once
// The date-shift dialog: the date the current task's plan begin moves to, handed back in ReplicateEndDate.
#include <QDialog>
#include <functional>

class QDateEdit;
class QGroupBox;
class QPushButton;
class TFormMain;

class TFormTaskShift : public QDialog {
    Q_OBJECT

public:
    TFormTaskShift(TFormMain *main, const std::function<QString(int)> &lang);

    void FormShow();
    void Button1Click();

    QGroupBox *GroupBox1 = nullptr;
    QDateEdit *dtpV1 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

private:
    TFormMain *m_main;
};
