/*
 * Builds the login dialog in code from the texts and connection data in Info, and can strip it
 * down to an About box. The constructor creates the widgets, connects the two buttons and then
 * lays everything out in one column, with the login row at the bottom. Nothing typed is checked
 * here: the dialog only ends as accepted or rejected, and the texts stay in the public edit
 * fields. MakeAboutBox() works on the finished widgets.
 */
#include "LoginForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const char *kVersion = "1.2";
const char *kBuild = "20.07";
const char *kCompiled = "20.08.2006";
} // namespace

TLoginForm::TLoginForm(QWidget *owner, const Info &info) : QDialog(owner)
{
    setObjectName(QStringLiteral("LoginForm"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(info.programName);
    setMinimumSize(500, 341);

    // Each label gets its object name here and the dialog as parent, which deletes it.
    auto label = [this](const char *name, const QString &text = QString()) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    // The splash picture of each language edition: a heading band with the program's name.
    Image2 = label("Image2", info.programName);
    Image4 = label("Image4", info.programName);
    // Both bands are styled alike and start hidden; the line after the loop shows one of them. A
    // hidden widget takes no room in the layout, so the column has a single band.
    for (QLabel *img : {Image2, Image4}) {
        img->setAlignment(Qt::AlignCenter);
        img->setMinimumHeight(150);
        img->setStyleSheet(QStringLiteral("background:#1f4d89; color:white; font-size:28pt; font-weight:bold;"));
        img->hide();
    }
    (info.languageId != 0 ? Image4 : Image2)->show();

    // Language 0 gives the Russian texts, any other number the English ones, the same test that
    // picks the band.
    const bool english = info.languageId != 0;
    Label9 = label("Label9", (english ? QStringLiteral("Version ") : QStringLiteral("Версия ")) +
                                 QLatin1String(kVersion) + QStringLiteral(", ") + info.programName);
    Label11 = label("Label11", english ? QStringLiteral("Build %1, Compiled %2").arg(kBuild, kCompiled)
                                       : QStringLiteral("Сборка %1, Компиляция %2").arg(kBuild, kCompiled));
    Label18 = label("Label18");
    Label18->setStyleSheet(QStringLiteral("background-color: rgb(31, 77, 137);"));
    // An empty label 3 pixels high serves as the coloured rule under the connection heading.
    Label18->setFixedHeight(3);
    Label19 = label("Label19", info.connectionHeading);
    Label12 = label("Label12", info.serverCaption);
    // An empty host name means there is no server to name, so the word "Embedded" stands in its
    // place.
    Label13 = label("Label13", info.hostName.isEmpty() ? QStringLiteral("Embedded") : info.hostName);
    Label14 = label("Label14", info.databaseCaption);
    Label15 = label("Label15", info.dbName);
    Label16 = label("Label16", info.titleCaption);
    Label17 = label("Label17", info.dbTitle);
    Label17->setWordWrap(true);

    Label1 = label("Label1", info.loginCaption);
    Label2 = label("Label2", info.passwordCaption);
    // Qt's tab order follows the order of creation: login, password, check box, Ok, Cancel. Moving
    // these blocks changes it.
    EditLogin = new QLineEdit(this);
    EditLogin->setObjectName(QStringLiteral("EditLogin"));
    EditPwd = new QLineEdit(this);
    EditPwd->setObjectName(QStringLiteral("EditPwd"));
    EditPwd->setEchoMode(QLineEdit::Password);
    CheckBoxStore = new QCheckBox(info.storeCaption, this);
    CheckBoxStore->setObjectName(QStringLiteral("CheckBoxStore"));
    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // The default button lets Enter in either edit field accept the dialog.
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto *top = new QVBoxLayout(this);
    top->addWidget(Image2);
    top->addWidget(Image4);
    top->addWidget(Label9);
    top->addWidget(Label11);
    top->addWidget(Label19);
    top->addWidget(Label18);
    auto *grid = new QGridLayout;
    grid->addWidget(Label12, 0, 0);
    grid->addWidget(Label13, 0, 1);
    grid->addWidget(Label14, 1, 0);
    grid->addWidget(Label15, 1, 1);
    grid->addWidget(Label16, 2, 0);
    grid->addWidget(Label17, 2, 1);
    grid->setColumnStretch(1, 1);
    top->addLayout(grid);
    // The stretch takes the spare height, which keeps the login row at the bottom edge.
    top->addStretch();
    auto *row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(EditLogin);
    row->addWidget(Label2);
    row->addWidget(EditPwd);
    row->addWidget(CheckBoxStore);
    row->addWidget(Button1);
    row->addWidget(Button2);
    top->addLayout(row);
}

void TLoginForm::MakeAboutBox()
{
    // Hidden widgets leave the row's layout, so Button2 remains alone in it. Nothing here shows
    // them again: the change is for the life of the dialog.
    for (QWidget *w : std::initializer_list<QWidget *>{CheckBoxStore, Label1, Label2, EditLogin, EditPwd, Button1})
        w->hide();
    // Only the caption changes: the button is still connected to reject(), so an About box closed
    // with "Ok" ends as Rejected.
    Button2->setText(QStringLiteral("Ok"));
    Button2->setDefault(true);
}
