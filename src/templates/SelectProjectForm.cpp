/*
 * Builds the modal dialog in which a template is picked and the new project named, and holds the
 * global pointer to it. The object is kept between uses, so the caller runs Reset(), fills
 * ListBox1, calls Execute() and then reads the row and the name from the public controls.
 */
#include "SelectProjectForm.h"

#include "Mainunit.h"
#include "MsgDlg.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TFormSelectProject *FormSelectProject = nullptr;

TFormSelectProject::TFormSelectProject(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormSelectProject"));
    // A dialog border without border icons: the buttons close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    // Without a main window the captions stay empty instead of going through a null pointer.
    auto lang = [](int n) { return FormMain ? FormMain->Lang(n) : QString(); };
    setWindowTitle(lang(2800));

    auto *lay = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(lang(2801), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *g = new QVBoxLayout(GroupBox1);
    ListBox1 = new QListWidget(GroupBox1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    Label1 = new QLabel(lang(2802), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label1->setBuddy(Edit1);
    g->addWidget(ListBox1);
    g->addWidget(Label1);
    g->addWidget(Edit1);
    lay->addWidget(GroupBox1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(lang(2803), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(lang(2804), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    lay->addLayout(buttons);
    resize(420, 360);

    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// Next is disabled explicitly because setText() signals only a real change: on first use the name
// is already empty, so Edit1Change() would not run.
void TFormSelectProject::Reset()
{
    ListBox1->clear();
    Edit1->setText(QString());
    Button1->setEnabled(false);
}

bool TFormSelectProject::Execute() { return MsgDlg::execDialog(this) == QDialog::Accepted; }

// The text is not trimmed, so a name of blanks alone enables Next.
void TFormSelectProject::Edit1Change() { Button1->setEnabled(!Edit1->text().isEmpty()); }

void TFormSelectProject::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Centred on the desktop.
    if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        // The frame's rectangle is used because move() places the frame's corner, title bar
        // included.
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}
