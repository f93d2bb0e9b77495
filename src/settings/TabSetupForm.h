#pragma once
// The tab setup dialog in its group-wide form: the card-tab captions of one object group, edited in place.
#include <QDialog>
#include <QMap>
#include <QStringList>

class QGroupBox;
class QPushButton;
class QTreeWidget;

class TFormSetupTypeProperties : public QDialog {
    Q_OBJECT
public:
    explicit TFormSetupTypeProperties(QWidget *owner);

    QGroupBox *GroupBox1 = nullptr;
    QTreeWidget *lvTabs = nullptr; // columns: the caption, and the hidden tab number "TN"
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

    // Lists the tabs that the group has, with the captions given (line j for tab j); the first row selected.
    void setup(int group, const QStringList &captions);
    // The caption of every listed tab, by tab number.
    QMap<int, QString> captions() const;

protected:
    void showEvent(QShowEvent *e) override;
};
