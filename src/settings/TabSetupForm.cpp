#include "TabSetupForm.h"

#include "Mainunit.h"
#include "SettingsDialogLines.h"
#include "SettingsRules.h"
#include "SettingsWidgets.h"

#include <QComboBox>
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
    GroupBox2 = new QGroupBox(FormMain->Lang(SettingsDialogLines::kTabSetupDefaultGroup), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    cbTabs = new QComboBox(GroupBox2);
    cbTabs->setObjectName(QStringLiteral("cbTabs"));
    (new QVBoxLayout(GroupBox2))->addWidget(cbTabs);
    // A tick or a new caption changes what the default can be.
    connect(lvTabs, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        if (m_filling || !m_typeMode)
            return;
        showTick(item);
        RefreshDefaultTabCombo();
    });

    QHBoxLayout *buttons = SettingsWidgets::okCancelRow(this, Button1, "Button1", FormMain->Lang(SettingsDialogLines::kTabSetupOk), Button2, "Button2",
                                                         FormMain->Lang(SettingsDialogLines::kTabSetupCancel));
    auto *top = new QVBoxLayout(this);
    top->addWidget(GroupBox1);
    top->addWidget(GroupBox2);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormSetupTypeProperties::setTypeMode(bool on)
{
    m_typeMode = on;
    GroupBox2->setVisible(on);
    lvTabs->clear();
    cbTabs->clear();
}

void TFormSetupTypeProperties::showTick(QTreeWidgetItem *item)
{
    const bool ticked = item->checkState(0) == Qt::Checked;
    const bool was = m_filling;
    m_filling = true;
    item->setForeground(0, ticked ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80));
    item->setFlags(ticked ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
    m_filling = was;
}

void TFormSetupTypeProperties::setupType(const TypeTabLayout::TStart &start)
{
    setTypeMode(true);
    m_filling = true;
    for (const TypeTabLayout::TRow &r : start.rows) {
        auto *item = new QTreeWidgetItem(lvTabs, {r.caption, QString::number(r.tab)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, r.ticked ? Qt::Checked : Qt::Unchecked);
        showTick(item);
        if (r.ticked)
            cbTabs->addItem(TypeTabLayout::comboText(r.tab, r.caption));
    }
    m_filling = false;
    cbTabs->setCurrentIndex(-1);
    for (int i = 0; i < cbTabs->count(); ++i)
        if (TypeTabLayout::comboTab(cbTabs->itemText(i)) == start.defaultTab)
            cbTabs->setCurrentIndex(i);
    if (lvTabs->topLevelItemCount() > 0)
        lvTabs->setCurrentItem(lvTabs->topLevelItem(0));
}

QList<TypeTabLayout::TRow> TFormSetupTypeProperties::rows() const
{
    QList<TypeTabLayout::TRow> out;
    for (int i = 0; i < lvTabs->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lvTabs->topLevelItem(i);
        out << TypeTabLayout::TRow{item->text(1).toInt(), item->text(0), item->checkState(0) == Qt::Checked};
    }
    return out;
}

QString TFormSetupTypeProperties::defaultCaption() const
{
    return cbTabs->currentIndex() < 0 ? QString() : TypeTabLayout::comboCaption(cbTabs->currentText());
}

void TFormSetupTypeProperties::RefreshDefaultTabCombo()
{
    if (!m_typeMode)
        return;
    const int chosen = cbTabs->currentIndex() < 0 ? -1 : TypeTabLayout::comboTab(cbTabs->currentText());
    cbTabs->clear();
    int at = -1;
    for (int i = 0; i < lvTabs->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lvTabs->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked)
            continue;
        const int tab = item->text(1).toInt();
        cbTabs->addItem(TypeTabLayout::comboText(tab, item->text(0)));
        if (tab == chosen)
            at = cbTabs->count() - 1;
    }
    cbTabs->setCurrentIndex(at);
}

void TFormSetupTypeProperties::setup(int group, const QStringList &captions)
{
    setTypeMode(false);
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
