/*
 * Builds the dialog in which an alarm's user, date, time and message are entered, and hands the
 * result to the main form. The constructor creates all widgets and wires the buttons; the four
 * small buttons copy values held in the dialog's Tsk members into the fields. Nothing reaches
 * FormMain until SpeedButton1 is clicked, which stores the fields there and accepts. The opener
 * has to fill cbUsers, with the uid as each item's data, and the Tsk members, as the constructor
 * does neither.
 */
#include "AlarmAddForm.h"

#include "DatePicker.h"
#include "Mainunit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <limits>

namespace {

// Without a main form the captions are empty, so the dialog can still be built.
QString text(int line) { return FormMain ? FormMain->Lang(line) : QString(); }

QPushButton *smallButton(QWidget *parent, const char *name, int caption, int hint)
{
    auto *b = new QPushButton(text(caption), parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(text(hint));
    QFont f = b->font();
    // The button inherits the bold face of its group box, so bold is switched off before the size
    // is measured. The face shrinks to 70 percent, 10 points becoming 7.
    f.setBold(false);
    f.setPointSizeF(f.pointSizeF() * 0.7);
    b->setFont(f);
    // Keeps Enter with the dialog's default button even while a small button has the focus.
    b->setAutoDefault(false);
    // As large as the style draws the caption in this font, frame and margins included.
    QStyleOptionButton opt;
    // initFrom takes over the widget's state but not its caption, which is therefore set on its
    // own.
    opt.initFrom(b);
    opt.text = b->text();
    const QFontMetrics fm(f);
    const QSize need = b->style()->sizeFromContents(
        QStyle::CT_PushButton, &opt, QSize(fm.horizontalAdvance(b->text()), fm.height()), b);
    // The height is fixed so that two stacked buttons stay low, while the width is only a minimum
    // and may grow with the grid column.
    b->setFixedHeight(need.height());
    b->setMinimumWidth(need.width());
    return b;
}

} // namespace

TAlarmAddForm::TAlarmAddForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AlarmAddForm"));
    // CustomizeWindowHint with only the title hint leaves out the close button, so the dialog is
    // left by its two buttons or by Escape, which rejects.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(text(675));

    GroupBox1 = new QGroupBox(text(675), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    QFont bold = GroupBox1->font();
    bold.setBold(true);
    GroupBox1->setFont(bold);
    // Child widgets inherit the bold title font of the group box, so the normal face has to be set
    // on them explicitly.
    QFont normal = bold;
    normal.setBold(false);

    Label1 = new QLabel(text(483), GroupBox1);
    Label2 = new QLabel(text(480), GroupBox1);
    Label3 = new QLabel(text(479), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3->setObjectName(QStringLiteral("Label3"));
    cbUsers = new QComboBox(GroupBox1);
    cbUsers->setObjectName(QStringLiteral("cbUsers"));
    dtDate = new TDatePicker(TDatePicker::Date, GroupBox1);
    dtDate->setObjectName(QStringLiteral("dtDate"));
    dtDate->setFormat(QString());
    dtTime = new TDatePicker(TDatePicker::Time, GroupBox1);
    dtTime->setObjectName(QStringLiteral("dtTime"));
    dtTime->setFormat(QStringLiteral("HH:mm"));
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The default limit of a QLineEdit is 32767 characters, and longer text would be cut without
    // notice.
    Edit1->setMaxLength(std::numeric_limits<int>::max()); // the column's limit is checked on the write
    Button2 = smallButton(GroupBox1, "Button2", 848, 849);
    Button1 = smallButton(GroupBox1, "Button1", 850, 851);
    Button3 = smallButton(GroupBox1, "Button3", 852, 853);
    Button4 = smallButton(GroupBox1, "Button4", 854, 855);
    // The four quick-fill buttons keep their smaller face.
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, Label2, Label3, cbUsers, dtDate, dtTime, Edit1})
        w->setFont(normal);

    auto *grid = new QGridLayout(GroupBox1);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(cbUsers, 0, 1, 1, 3);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(dtDate, 1, 1);
    grid->addWidget(dtTime, 1, 2);
    auto *plan = new QVBoxLayout;
    plan->setSpacing(0);
    plan->addWidget(Button2);
    plan->addWidget(Button1);
    grid->addLayout(plan, 1, 3);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(Edit1, 2, 1, 1, 2);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(Button3);
    texts->addWidget(Button4);
    grid->addLayout(texts, 2, 3);
    cbUsers->setMinimumWidth(169);
    Edit1->setMinimumWidth(145);

    SpeedButton1 = new QPushButton(text(676), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setDefault(true);
    SpeedButton2 = new QPushButton(text(677), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(GroupBox1);
    lay->addLayout(buttons);
    // Ties the dialog to the size its contents need, so it follows the length of the captions and
    // cannot be resized by hand.
    lay->setSizeConstraint(QLayout::SetFixedSize);

    // Each call places the second widget right after the first, so the chain has to be built from
    // front to back. Among the small buttons it visits the upper one of each pair first, then the
    // lower ones.
    setTabOrder(cbUsers, dtDate);
    setTabOrder(dtDate, dtTime);
    setTabOrder(dtTime, Edit1);
    setTabOrder(Edit1, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, Button1);
    setTabOrder(Button1, Button4);
    setTabOrder(Button4, SpeedButton1);
    setTabOrder(SpeedButton1, SpeedButton2);

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
}

// Accepts even when no user is chosen, so the opener must check SelectedUID for -1 and not rely on
// the dialog's result alone.
void TAlarmAddForm::SpeedButton1Click()
{
    if (FormMain) {
        const int i = cbUsers->currentIndex();
        // Here the date, time and message in FormMain keep their former values, as only the uid is
        // reset.
        if (i < 0) {
            FormMain->SelectedUID = -1;
        } else {
            bool ok = false;
            // A failed toInt returns 0, which is the administrator's uid, so ok decides: "12"
            // gives 12, a text that is no number gives -1.
            const int uid = cbUsers->itemData(i).toString().toInt(&ok);
            FormMain->SelectedUID = ok ? uid : -1;
            FormMain->AlarmDate = dtDate->dateTime();
            FormMain->AlarmTime = dtTime->dateTime();
            FormMain->AlarmMsg = Edit1->text();
        }
    }
    accept();
}

// Leaves every value in FormMain as it was, SelectedUID included.
void TAlarmAddForm::SpeedButton2Click() { reject(); }

void TAlarmAddForm::Button2Click()
{
    // The date and the time come from two separate members, each of which contributes only its own
    // part.
    dtDate->setDate(TskPDB.date());
    dtTime->setTime(TskPTB.time());
}

void TAlarmAddForm::Button1Click()
{
    dtDate->setDate(TskPDE.date());
    dtTime->setTime(TskPTE.time());
}

// Replaces the whole message, including anything typed before.
void TAlarmAddForm::Button3Click() { Edit1->setText(TskNameText); }
void TAlarmAddForm::Button4Click() { Edit1->setText(TskFullText); }
