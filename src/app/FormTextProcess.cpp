#include "FormTextProcess.h"

#include <QProgressBar>
#include <QTextEdit>
#include <QVBoxLayout>

TFormTextProcess::TFormTextProcess(const QString &caption) : QWidget(nullptr, Qt::Dialog)
{
    setObjectName(QStringLiteral("FormTextProcess"));
    setWindowTitle(caption);
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto *lay = new QVBoxLayout(this);
    // The rich-text control takes a document for its plain text; it is not shown.
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setVisible(false);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(true);
    lay->addWidget(ProgressBar1);
    resize(380, sizeHint().height());
}
