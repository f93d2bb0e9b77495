/*
 * Builds a small modal picker around an editable combo box and hands its result to the main window
 * instead of returning it. The caller fills cbUsers, giving each entry its uid as item data,
 * before the dialog runs. OK writes FormMain->SelectedUID and then accepts; Cancel only rejects.
 * The caller therefore reads SelectedUID after the dialog has closed.
 */
#include "UserSelectForm.h"

#include "Mainunit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TUserSelectForm::TUserSelectForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("UserSelectForm"));
    // With CustomizeWindowHint only the hints named here apply, so the title bar gets no close
    // button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(FormMain ? FormMain->Lang(815) : QString());

    GroupBox1 = new QGroupBox(FormMain ? FormMain->Lang(818) : QString(), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    QFont bold = GroupBox1->font();
    bold.setBold(true);
    GroupBox1->setFont(bold);
    cbUsers = new QComboBox(GroupBox1);
    cbUsers->setObjectName(QStringLiteral("cbUsers"));
    cbUsers->setEditable(true);
    // Without NoInsert, pressing Return on a typed text would add it to the list as an entry that
    // carries no uid.
    cbUsers->setInsertPolicy(QComboBox::NoInsert);
    cbUsers->setFixedWidth(237);
    QFont normal = cbUsers->font();
    normal.setBold(false);
    cbUsers->setFont(normal);
    auto *inner = new QVBoxLayout(GroupBox1);
    inner->addWidget(cbUsers);

    SpeedButton1 = new QPushButton(FormMain ? FormMain->Lang(816) : QString(), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setDefault(true);
    SpeedButton2 = new QPushButton(FormMain ? FormMain->Lang(817) : QString(), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(GroupBox1);
    lay->addLayout(buttons);
    // The dialog keeps to its size hint, so the user cannot resize it.
    lay->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(cbUsers, SpeedButton1);
    setTabOrder(SpeedButton1, SpeedButton2);
}

void TUserSelectForm::SpeedButton1Click()
{
    // An entry counts as chosen only while the box shows its text; a typed text chooses nobody.
    const int i = cbUsers->currentIndex();
    // The index can stay on the last picked entry while other text is typed, hence the comparison
    // with that entry's text.
    const bool chosen = i >= 0 && cbUsers->currentText() == cbUsers->itemText(i);
    if (FormMain)
        FormMain->SelectedUID = chosen ? cbUsers->itemData(i).toString().toInt() : -1;
    accept();
}

void TUserSelectForm::SpeedButton2Click()
{
    reject();
}
