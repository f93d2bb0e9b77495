#include "FirstStartForm.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QStatusBar>
#include <QVBoxLayout>

TFirstStartForm::TFirstStartForm(QWidget *owner, const QString &caption) : QDialog(owner)
{
    setObjectName(QStringLiteral("FirstStartForm"));
    setWindowTitle(caption);
    resize(560, 260);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(ListBox1);
    l->addWidget(StatusBar1);
}

void TFirstStartForm::AddLine(const QString &text) { ListBox1->addItem(text); }

void TFirstStartForm::SetLine(int n, const QString &text)
{
    while (ListBox1->count() <= n)
        ListBox1->addItem(QString());
    ListBox1->item(n)->setText(text);
}

QString TFirstStartForm::Line(int n) const
{
    return n >= 0 && n < ListBox1->count() ? ListBox1->item(n)->text() : QString();
}

int TFirstStartForm::LineCount() const { return ListBox1->count(); }
void TFirstStartForm::Clear() { ListBox1->clear(); }

void TFirstStartForm::SelectLast()
{
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(ListBox1->count() - 1);
    QCoreApplication::processEvents();
}

QStringList TFirstStartForm::Lines() const
{
    QStringList out;
    for (int i = 0; i < ListBox1->count(); ++i)
        out << ListBox1->item(i)->text();
    return out;
}
