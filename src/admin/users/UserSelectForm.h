#pragma once
// The user pick dialog: one system user chosen from a list the caller fills; the answer is the main
// window's SelectedUID.
#include <QDialog>

class QComboBox;
class QGroupBox;
class QPushButton;

class TUserSelectForm : public QDialog {
    Q_OBJECT
public:
    explicit TUserSelectForm(QWidget *owner);

    // OK: SelectedUID becomes the uid of the chosen entry, -1 when no entry is chosen.
    void SpeedButton1Click();
    // Cancel: SelectedUID stays as it was.
    void SpeedButton2Click();

    QGroupBox *GroupBox1;
    QComboBox *cbUsers;
    QPushButton *SpeedButton1, *SpeedButton2;
};
