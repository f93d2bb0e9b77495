#include "TaskCopyForm.h"

#include "LocaleProvider.h"
#include "Mainunit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

template <class W> W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

} // namespace

TFormTaskCopy::TFormTaskCopy(TFormMain *main, const std::function<QString(int)> &lang) : m_main(main)
{
    setObjectName(QStringLiteral("FormTaskCopy"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(lang(740));
    auto *top = new QVBoxLayout(this);

    auto dateEdit = [&](QWidget *parent, const char *name) {
        auto *d = named(new QDateEdit(parent), QLatin1String(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(LocaleProvider::shortDateFormat());
        return d;
    };
    GroupBox4 = named(new QGroupBox(lang(743), this), QStringLiteral("GroupBox4"));
    auto *kind = new QGridLayout(GroupBox4);
    rbV1 = named(new QRadioButton(lang(744), GroupBox4), QStringLiteral("rbV1"));
    dtpV1 = dateEdit(GroupBox4, "dtpV1");
    rbV2 = named(new QRadioButton(lang(745), GroupBox4), QStringLiteral("rbV2"));
    dtpV2 = dateEdit(GroupBox4, "dtpV2");
    kind->addWidget(rbV1, 0, 0);
    kind->addWidget(dtpV1, 0, 1);
    kind->addWidget(rbV2, 1, 0);
    kind->addWidget(dtpV2, 1, 1);
    top->addWidget(GroupBox4);

    GroupBox1 = named(new QGroupBox(lang(746), this), QStringLiteral("GroupBox1"));
    auto *method = new QHBoxLayout(GroupBox1);
    for (int i = 0; i < 4; ++i) {
        rbM[size_t(i)] = named(new QRadioButton(lang(747 + i), GroupBox1), QStringLiteral("rbM%1").arg(i + 1));
        method->addWidget(rbM[size_t(i)]);
    }
    top->addWidget(GroupBox1);

    auto checks = [&](QGroupBox *&box, const char *boxName, int caption, auto &list, const char *prefix, int first,
                      int columns) {
        box = named(new QGroupBox(lang(caption), this), QLatin1String(boxName));
        auto *grid = new QGridLayout(box);
        for (int i = 0; i < int(list.size()); ++i) {
            list[size_t(i)] = named(new QCheckBox(lang(first + i), box), QLatin1String(prefix) + QString::number(i + 1));
            grid->addWidget(list[size_t(i)], i / columns, i % columns);
        }
        top->addWidget(box);
    };
    checks(GroupBox2, "GroupBox2", 751, cbM, "cbM", 752, 6);
    checks(GroupBox3, "GroupBox3", 764, cbW, "cbW", 765, 5);
    checks(GroupBox5, "GroupBox5", 770, cbD, "cbD", 771, 7);

    GroupBox6 = named(new QGroupBox(lang(965), this), QStringLiteral("GroupBox6"));
    auto *cycle = new QHBoxLayout(GroupBox6);
    Edit1 = named(new QLineEdit(GroupBox6), QStringLiteral("Edit1"));
    Label1 = named(new QLabel(lang(966), GroupBox6), QStringLiteral("Label1"));
    Edit2 = named(new QLineEdit(GroupBox6), QStringLiteral("Edit2"));
    Label2 = named(new QLabel(lang(967), GroupBox6), QStringLiteral("Label2"));
    for (QWidget *w : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(Label1), static_cast<QWidget *>(Edit2),
                       static_cast<QWidget *>(Label2)})
        cycle->addWidget(w);
    top->addWidget(GroupBox6);

    auto *buttons = new QHBoxLayout();
    sbApply = named(new QPushButton(lang(741), this), QStringLiteral("sbApply"));
    sbApply->setDefault(true);
    sbCancel = named(new QPushButton(lang(742), this), QStringLiteral("sbCancel"));
    buttons->addStretch();
    buttons->addWidget(sbApply);
    buttons->addWidget(sbCancel);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);

    for (QRadioButton *b : {rbV1, rbV2, rbM[0], rbM[1], rbM[2], rbM[3]})
        connect(b, &QRadioButton::toggled, this, [this] { UpdateControls(); });
    connect(dtpV1, &QDateEdit::dateChanged, this, [this] { rbV1->setChecked(true); });
    connect(dtpV2, &QDateEdit::dateChanged, this, [this] { rbV2->setChecked(true); });
    connect(sbApply, &QPushButton::clicked, this, [this] {
        sbApplyClick();
        accept();
    });
    connect(sbCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormTaskCopy::FormShow()
{
    const QDate today = QDate::currentDate();
    dtpV1->setDate(today);
    dtpV2->setDate(today);
    rbV1->setChecked(true);
    rbM[0]->setChecked(true);
    for (QCheckBox *c : cbM)
        c->setChecked(true);
    for (QCheckBox *c : cbW)
        c->setChecked(true);
    for (QCheckBox *c : cbD)
        c->setChecked(true);
    UpdateControls();
}

void TFormTaskCopy::UpdateControls()
{
    const bool series = !rbV1->isChecked();
    const bool daily = series && rbM[3]->isChecked();
    for (QRadioButton *b : rbM)
        b->setEnabled(series);
    for (QCheckBox *c : cbM)
        c->setEnabled(daily);
    for (QCheckBox *c : cbW)
        c->setEnabled(daily);
    for (QCheckBox *c : cbD)
        c->setEnabled(daily);
    for (QWidget *w : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(Edit2), static_cast<QWidget *>(Label1),
                       static_cast<QWidget *>(Label2)})
        w->setEnabled(daily);
}

void TFormTaskCopy::sbApplyClick()
{
    if (rbV1->isChecked()) {
        m_main->ReplicateMode = 0;
        m_main->ReplicateEndDate = TDateTime::fromDate(dtpV1->date());
        return;
    }
    m_main->ReplicateMode = 1;
    m_main->ReplicateEndDate = TDateTime::fromDate(dtpV2->date());
    m_main->ReplicatePeriod = rbM[0]->isChecked() ? 0 : rbM[1]->isChecked() ? 1 : rbM[2]->isChecked() ? 2 : 3;
    if (m_main->ReplicatePeriod != 3)
        return;
    size_t i = 0;
    for (QCheckBox *c : cbM)
        m_main->ReplicateMasks[i++] = c->isChecked();
    for (QCheckBox *c : cbW)
        m_main->ReplicateMasks[i++] = c->isChecked();
    for (QCheckBox *c : cbD)
        m_main->ReplicateMasks[i++] = c->isChecked();
}
