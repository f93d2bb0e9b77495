/*
 * Asks the user for one date and passes it to the main form. The constructor builds the widgets
 * and wires the buttons, FormShow presets today's date, and Button1Click stores the picked date in
 * ReplicateEndDate. Rejecting the dialog leaves that field as it was.
 */
#include "TaskShiftForm.h"

#include "LocaleProvider.h"
#include "Mainunit.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFormTaskShift::TFormTaskShift(TFormMain *main, const std::function<QString(int)> &lang) : m_main(main)
{
    setObjectName(QStringLiteral("FormTaskShift"));
    // CustomizeWindowHint switches off the default title bar buttons, so the window shows a title
    // without a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(lang(778));
    auto *top = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(lang(779), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    QFont bold = GroupBox1->font();
    bold.setBold(true);
    GroupBox1->setFont(bold);
    auto *box = new QVBoxLayout(GroupBox1);
    dtpV1 = new QDateEdit(GroupBox1);
    dtpV1->setObjectName(QStringLiteral("dtpV1"));
    dtpV1->setCalendarPopup(true);
    dtpV1->setDisplayFormat(LocaleProvider::shortDateFormat());
    // The bold font of the group box would pass to its children; the dialog's own font keeps the
    // date plain.
    dtpV1->setFont(font());
    box->addWidget(dtpV1);
    top->addWidget(GroupBox1);
    auto *buttons = new QHBoxLayout();
    Button1 = new QPushButton(lang(780), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(lang(781), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);
    connect(Button1, &QPushButton::clicked, this, [this] {
        // Stored before accept(), so the date is in place when the dialog reports acceptance.
        Button1Click();
        accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormTaskShift::FormShow() { dtpV1->setDate(QDate::currentDate()); }

void TFormTaskShift::Button1Click() { m_main->ReplicateEndDate = TDateTime::fromDate(dtpV1->date()); }
