#pragma once
// The work-period dialog: the begin and end date of a custom work period. OK hands them to the main window's
// TskWorkPeriodBegin and TskWorkPeriodEnd; Cancel leaves those as they were. Callers preset the two pickers.
#include <QDialog>

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
struct TDateTime;

class TSelectWPForm : public QDialog {
    Q_OBJECT

public:
    explicit TSelectWPForm(QWidget *owner = nullptr);

    QGroupBox *GroupBox1 = nullptr;
    QLabel *Label1 = nullptr;  // begin
    QLabel *Label2 = nullptr;  // end
    QDateEdit *dtpPDB = nullptr;
    QDateEdit *dtpPDE = nullptr;
    QPushButton *SpeedButton1 = nullptr;  // OK
    QPushButton *SpeedButton2 = nullptr;  // Cancel

    // Presets the pickers (the period in force for the caller's filter).
    void SetPeriod(const TDateTime &begin, const TDateTime &end);
    // Shows the dialog modally (through the message layer); answers true for OK.
    bool Execute();

    // Set by a caller whose period must not end before it begins: OK then refuses such dates with a message.
    bool RefuseReversedPeriod = false;
    // False (after the message) when OK must not take the dates.
    bool PeriodAcceptable();

    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void showEvent(QShowEvent *e) override;
};

// The one work-period dialog, made with the main window.
extern TSelectWPForm *SelectWPForm;
