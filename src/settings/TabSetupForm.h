#pragma once
// The tab setup dialog: in its group-wide form the card-tab captions of one object group, edited in place; in
// its type form also which tabs an object type shows (ticked rows) and the tab that opens first.
#include "TypeTabLayout.h"

#include <QDialog>
#include <QMap>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TFormSetupTypeProperties : public QDialog {
    Q_OBJECT
public:
    explicit TFormSetupTypeProperties(QWidget *owner);

    QGroupBox *GroupBox1 = nullptr;
    QTreeWidget *lvTabs = nullptr; // columns: the caption, and the hidden tab number "TN"
    QGroupBox *GroupBox2 = nullptr; // the default tab, type form only
    QComboBox *cbTabs = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

    // Group-wide form: lists the tabs that the group has, with the captions given (line j for tab j); the first
    // row selected.
    void setup(int group, const QStringList &captions);
    // Type form: the rows with their ticks, and the default tab (-1 none) chosen in the combo.
    void setupType(const TypeTabLayout::TStart &start);
    // The caption of every listed tab, by tab number.
    QMap<int, QString> captions() const;
    // Type form: the rows as they stand, and the caption of the chosen default (empty when none is chosen).
    QList<TypeTabLayout::TRow> rows() const;
    QString defaultCaption() const;

    // The combo of the default tab from the ticked rows; the chosen tab stays chosen while it is ticked.
    void RefreshDefaultTabCombo();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void setTypeMode(bool on);
    // Ticked rows are drawn black and may be renamed; the others are grey.
    void showTick(QTreeWidgetItem *item);
    bool m_typeMode = false;
    bool m_filling = false;
};
