#include "TabSetupForm.h"

#include "Mainunit.h"
#include "SettingsDialogLines.h"
#include "SettingsRules.h"
#include "SettingsWidgets.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TFormSetupTypeProperties::TFormSetupTypeProperties(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormSetupTypeProperties"));
    SettingsWidgets::dialogFrame(this);
    setWindowTitle(FormMain->Lang(SettingsDialogLines::kTabSetupCaption));

    GroupBox1 = new QGroupBox(FormMain->Lang(SettingsDialogLines::kTabSetupGroup), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    lvTabs = new QTreeWidget(GroupBox1);
    lvTabs->setObjectName(QStringLiteral("lvTabs"));
    lvTabs->setColumnCount(2);
    lvTabs->setHeaderLabels({FormMain->Lang(SettingsDialogLines::kTabSetupColumn), QStringLiteral("TN")});
    lvTabs->setColumnHidden(1, true);
    lvTabs->setRootIsDecorated(false);
    lvTabs->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::SelectedClicked);
    lvTabs->header()->setStretchLastSection(true);
    lvTabs->setMinimumSize(320, 380);
    (new QVBoxLayout(GroupBox1))->addWidget(lvTabs);

    QHBoxLayout *buttons = SettingsWidgets::okCancelRow(this, Button1, "Button1", FormMain->Lang(SettingsDialogLines::kTabSetupOk), Button2, "Button2",
                                                         FormMain->Lang(SettingsDialogLines::kTabSetupCancel));
    auto *top = new QVBoxLayout(this);
    top->addWidget(GroupBox1);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormSetupTypeProperties::setup(int group, const QStringList &captions)
{
    lvTabs->clear();
    for (int j = 0; j < captions.size(); ++j) {
        if (!SettingsRules::groupHasCardTab(group, j))
            continue;
        auto *item = new QTreeWidgetItem(lvTabs, {captions[j], QString::number(j)});
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    if (lvTabs->topLevelItemCount() > 0)
        lvTabs->setCurrentItem(lvTabs->topLevelItem(0));
}

QMap<int, QString> TFormSetupTypeProperties::captions() const
{
    QMap<int, QString> out;
    for (int i = 0; i < lvTabs->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lvTabs->topLevelItem(i);
        out.insert(item->text(1).toInt(), item->text(0));
    }
    return out;
}

void TFormSetupTypeProperties::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    SettingsWidgets::centreOnScreen(this);
}
