#include "AddLinkObjectForm.h"

#include "LinkStore.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "DbSession.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPushButton>

TAddLinkObjectForm::TAddLinkObjectForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AddLinkObjectForm"));
    auto *lay = new QHBoxLayout(this);
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);
    lay->addStretch(1);
    lay->addWidget(Button1);
    lay->addWidget(Button2);
    if (FormMain) {
        setWindowTitle(FormMain->Lang(736));
        Button1->setText(FormMain->Lang(737));
        Button2->setText(FormMain->Lang(738));
    }
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { accept(); });
}

void TAddLinkObjectForm::InitPicker(int pobjgr, int objgr, const QString &tfid, const QString &tskid,
                                    TDateTime planBegin, TDateTime planEnd)
{
    PObjGR = pobjgr;
    ObjGR = objgr;
    SrcTFID = tfid;
    SrcTskID = tskid;
    if (objgr == 0) {
        HistoryPeriodBegin = planBegin;
        HistoryPeriodEnd = planEnd;
    }
    SelTskTFID.clear();
    SelTskID.clear();
    Button1->setEnabled(false);
}

int TAddLinkObjectForm::ShowModal()
{
    return MsgDlg::execDialog(this) == QDialog::Accepted ? 1 : 2;
}

void TAddLinkObjectForm::Button1Click()
{
    TFormMain *w = FormMain;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    if (!w || !w->LiveSession() || SelTskTFID.isEmpty() || SelTskID.isEmpty())
        return;
    const bool taskToTask = ObjGR == 0 && PObjGR == 0;
    const QString result =
        taskToTask && NextActionID != QLatin1String("00000000000000000000") ? NextActionID : QString();
    const LinkStore::TLinkWrite written =
        LinkStore::writeLink(*w->LiveSession(), ObjGR, SrcTFID, SrcTskID, PObjGR, SelTskTFID, SelTskID, result, stamp);
    if (written == LinkStore::TLinkWrite::Exists)
        MsgDlg::show(w->Lang(250), w->Lang(251), MsgDlg::Ok);
    if (written != LinkStore::TLinkWrite::Written)
        return;
    switch (PObjGR) {
    case 0: w->LoadTskTasks(); break;
    case 1: w->LoadTskContacts(); break;
    case 2: w->LoadTskResources(); break;
    case 3:
        w->LoadTskPerformers();
        w->UpdatePerformerTUP(false, SelTskTFID, SelTskID, ObjGR, SrcTFID, SrcTskID);
        w->LoadTskPermission();
        break;
    case 4: w->LoadTskMail(); break;
    default: break;
    }
    Button1->setEnabled(false);
}
