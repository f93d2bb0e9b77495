#pragma once
// The add-alarm dialog: addressee, date and time, message, and the quick fills from the object's plan begin and
// end, its name and its full text. It writes nothing itself: OK leaves the values in the main window's
// SelectedUID, AlarmDate, AlarmTime and AlarmMsg.
#include <QDateTime>
#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDatePicker;

class TAlarmAddForm : public QDialog {
    Q_OBJECT
public:
    explicit TAlarmAddForm(QWidget *owner);

    // Filled by the caller before each showing.
    QString TskNameText, TskFullText;
    QDateTime TskPDB, TskPTB, TskPDE, TskPTE;

    // OK: SelectedUID the chosen addressee (-1 when none is chosen; the other results then stay), AlarmDate,
    // AlarmTime and AlarmMsg.
    void SpeedButton1Click();
    // Cancel: nothing changes.
    void SpeedButton2Click();
    // Quick fills: plan begin (TB), plan end (TE), the name (OT), the full text (FOT).
    void Button2Click();
    void Button1Click();
    void Button3Click();
    void Button4Click();

    QGroupBox *GroupBox1;
    QLabel *Label1, *Label2, *Label3;
    QComboBox *cbUsers;
    TDatePicker *dtDate, *dtTime;
    QLineEdit *Edit1;
    QPushButton *Button1, *Button2, *Button3, *Button4;
    QPushButton *SpeedButton1, *SpeedButton2;
};
