#pragma once
// The modal link dialog: picks objects of a target group and links the current object to them. Its folder tree,
// object list and filters come with the link pickers; until then it holds the source, the picked object
// (SelTskTFID, SelTskID) and the chosen completion condition, and its Add button writes the link.
#include "DateValue.h"

#include <QDialog>
#include <QString>

class QPushButton;

class TAddLinkObjectForm : public QDialog {
    Q_OBJECT

public:
    explicit TAddLinkObjectForm(QWidget *owner = nullptr);

    int PObjGR = 0;  // target group
    int ObjGR = 0;   // the linking object's group
    QString SrcTFID, SrcTskID;
    QString SelTskTFID, SelTskID;  // the object picked in the list
    // The next action chosen as completion condition of a task-to-task link; twenty zeros for none.
    QString NextActionID = QStringLiteral("00000000000000000000");
    TDateTime HistoryPeriodBegin, HistoryPeriodEnd;
    QPushButton *Button1 = nullptr; // Add
    QPushButton *Button2 = nullptr; // Close

    void InitPicker(int pobjgr, int objgr, const QString &tfid, const QString &tskid, TDateTime planBegin,
                    TDateTime planEnd);
    // Shows the dialog modally; answers 1 (OK) when it was closed with its Close button.
    int ShowModal();
    void Button1Click();
};
