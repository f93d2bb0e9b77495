#pragma once
// The login window; without its login row it serves as the About box.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The texts and the connection the login window shows.
struct TLoginFormInfo {
    QString programName; // language line 260
    QString loginCaption, passwordCaption, storeCaption;
    QString connectionHeading, serverCaption, databaseCaption, titleCaption;
    QString hostName, dbName, dbTitle;
    int languageId = 0;
};

class TLoginForm : public QDialog {
    Q_OBJECT
public:
    using Info = TLoginFormInfo;
    TLoginForm(QWidget *owner, const Info &info);

    // Hides the login row and leaves one "Ok" button.
    void MakeAboutBox();

    QLabel *Image2, *Image4;
    QLabel *Label1, *Label2, *Label9, *Label11, *Label12, *Label13, *Label14, *Label15, *Label16, *Label17,
        *Label18, *Label19;
    QLineEdit *EditLogin, *EditPwd;
    QCheckBox *CheckBoxStore;
    QPushButton *Button1, *Button2;
};
