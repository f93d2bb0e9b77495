/*
 * Builds the tip dialog and, at each Execute, shows the next entry of Tips. The position is kept
 * in the dialog object, so the turn goes on only while the same object is reused.
 */
#include "TipDialog.h"

#include "MsgDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

TTipDialog::TTipDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LMDTipDlg"));
    auto *layout = new QVBoxLayout(this);
    m_tip = new QLabel(this);
    m_tip->setObjectName(QStringLiteral("LabelTip"));
    m_tip->setWordWrap(true);
    m_tip->setMinimumSize(360, 100);
    m_tip->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_tip->setFrameShape(QFrame::StyledPanel);
    m_tip->setMargin(8);
    layout->addWidget(m_tip);
    m_showAtStart = new QCheckBox(this);
    m_showAtStart->setObjectName(QStringLiteral("CheckBoxShowAtStart"));
    layout->addWidget(m_showAtStart);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

void TTipDialog::setShowAtStartText(const QString &text)
{
    m_showAtStart->setText(text);
}

void TTipDialog::Execute()
{
    if (!Tips.isEmpty()) {
        // The remainder is taken before indexing, because Tips can be replaced between showings:
        // with m_next at 5 and three tips left, entry 2 is shown. It also wraps the turn back to
        // entry 0 after the last tip.
        m_next %= static_cast<int>(Tips.size());
        m_tip->setText(Tips[m_next]);
        ++m_next;
    } else {
        m_tip->clear();
    }
    m_showAtStart->setChecked(ShowAtStart);
    MsgDlg::execDialog(this);
    // Read back however the dialog was closed, so there is no way to cancel a change of the box.
    ShowAtStart = m_showAtStart->isChecked();
}
