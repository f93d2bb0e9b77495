#include "PageSetupForm.h"

#include "Mainunit.h"
#include "MsgDlg.h"
#include "SettingsDialogLines.h"
#include "SettingsRules.h"
#include "SettingsWidgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

TPageSetupForm::TPageSetupForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("PageSetupForm"));
    SettingsWidgets::dialogFrame(this);
    setWindowTitle(FormMain->Lang(789));

    GroupBox1 = new QGroupBox(FormMain->Lang(790), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    QFont bold = GroupBox1->font();
    bold.setBold(true);
    GroupBox1->setFont(bold);

    auto label = [this](const char *name, int line) {
        auto *l = new QLabel(FormMain->Lang(line), GroupBox1);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        QFont f = l->font();
        f.setBold(false);
        l->setFont(f);
        return l;
    };
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(GroupBox1);
        e->setObjectName(QLatin1String(name));
        QFont f = e->font();
        f.setBold(false);
        e->setFont(f);
        e->setMinimumWidth(73);
        return e;
    };
    Label1 = label("Label1", 791);
    Label2 = label("Label2", 792);
    Label3 = label("Label3", 793);
    Label4 = label("Label4", 794);
    EditL = edit("EditL");
    EditR = edit("EditR");
    EditT = edit("EditT");
    EditB = edit("EditB");

    auto *grid = new QGridLayout(GroupBox1);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(EditL, 0, 1);
    grid->addWidget(Label2, 0, 2);
    grid->addWidget(EditR, 0, 3);
    grid->addWidget(Label4, 1, 0);
    grid->addWidget(EditT, 1, 1);
    grid->addWidget(Label3, 1, 2);
    grid->addWidget(EditB, 1, 3);
    grid->setColumnMinimumWidth(2, 40);
    grid->setHorizontalSpacing(8);

    QHBoxLayout *buttons = SettingsWidgets::okCancelRow(this, OKBtn, "OKBtn", FormMain->Lang(780), CancelBtn, "CancelBtn", FormMain->Lang(781));
    auto *top = new QVBoxLayout(this);
    top->addWidget(GroupBox1);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);
}

void TPageSetupForm::setMargins(int left, int right, int top, int bottom)
{
    EditL->setText(QString::number(left));
    EditR->setText(QString::number(right));
    EditT->setText(QString::number(top));
    EditB->setText(QString::number(bottom));
}

std::optional<std::array<int, 4>> TPageSetupForm::margins()
{
    std::array<int, 4> out{};
    const std::array<std::pair<QLineEdit *, QLabel *>, 4> fields{
        {{EditL, Label1}, {EditR, Label2}, {EditT, Label4}, {EditB, Label3}}};
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::optional<int> v = SettingsRules::parseInt(fields[i].first->text());
        if (!v) {
            SettingsDialogLines::reportBadNumber(fields[i].first, fields[i].second->text(), windowTitle());
            return std::nullopt;
        }
        out[i] = *v;
    }
    // The margins must leave room to print on the printer's page; larger ones are refused here, where typed.
    const QSizeF page = FormMain->MainPrinter().pageLayout().pageSize().size(QPageSize::Millimeter);
    QLineEdit *bad = nullptr;
    QString text;
    for (size_t i = 0; i < fields.size() && !bad; ++i)
        if (out[i] < 0) {
            bad = fields[i].first;
            text = FormMain->Lang(2429);
        }
    if (!bad && (out[0] + out[1] >= page.width() || out[2] + out[3] >= page.height())) {
        bad = out[0] + out[1] >= page.width() ? EditL : EditT;
        text = FormMain->Lang(2428).replace(QLatin1String("%s"), QStringLiteral("%1 x %2")
                                                                     .arg(qRound(page.width()))
                                                                     .arg(qRound(page.height())));
    }
    if (bad) {
        MsgDlg::show(text, windowTitle(), MsgDlg::Ok, MsgDlg::Warning);
        bad->setFocus();
        bad->selectAll();
        return std::nullopt;
    }
    return out;
}

void TPageSetupForm::done(int r)
{
    // A field that holds no whole number keeps the dialog open.
    if (r == QDialog::Accepted && !margins())
        return;
    QDialog::done(r);
}

void TPageSetupForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    SettingsWidgets::centreOnScreen(this);
}
