#include "FontPickDialog.h"

#include "Mainunit.h"
#include "MsgDlg.h"
#include "SettingsDialogLines.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

TFontPickDialog::TFontPickDialog(QWidget *parent) : QDialog(parent), m_fonts(new QFontDialog(this))
{
    setObjectName(QStringLiteral("FontDialog1"));
    // The font chooser without its own buttons, inside this dialog.
    m_fonts->setObjectName(QStringLiteral("FontChooser"));
    m_fonts->setWindowFlags(Qt::Widget);
    m_fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    m_fonts->setVisible(true);

    m_colorButton = new QPushButton(FormMain->Lang(SettingsDialogLines::kFontColour), this);
    m_colorButton->setObjectName(QStringLiteral("FontColorButton"));
    connect(m_colorButton, &QPushButton::clicked, this, [this] { pickColor(); });

    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setText(FormMain->Lang(706));
    box->button(QDialogButtonBox::Cancel)->setText(FormMain->Lang(707));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_colorButton);
    bottom->addStretch(1);
    bottom->addWidget(box);
    auto *l = new QVBoxLayout(this);
    l->addWidget(m_fonts, 1);
    l->addLayout(bottom);
    setWindowTitle(FormMain->Lang(946).remove(QStringLiteral("...")));
    paintColorButton();
}

void TFontPickDialog::setCurrentFont(const QFont &font) { m_fonts->setCurrentFont(font); }

QFont TFontPickDialog::currentFont() const { return m_fonts->currentFont(); }

void TFontPickDialog::setCurrentColor(const QColor &color)
{
    m_color = color;
    paintColorButton();
}

void TFontPickDialog::pickColor()
{
    QColorDialog dlg(m_color, this);
    dlg.setObjectName(QStringLiteral("FontColorDialog"));
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    if (MsgDlg::execDialog(&dlg) == QDialog::Accepted)
        setCurrentColor(dlg.currentColor());
}

void TFontPickDialog::paintColorButton()
{
    QPixmap p(16, 16);
    p.fill(m_color.isValid() ? m_color : QColor(Qt::black));
    QPainter(&p).drawRect(0, 0, 15, 15);
    m_colorButton->setIcon(QIcon(p));
}
