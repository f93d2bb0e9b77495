/*
 * Builds a tool bar action whose widget is a caption label followed by one editor of the chosen
 * kind. The constructor makes the row once; afterwards each change of the action runs sync, which
 * copies its state onto the label and editor.
 */
#include "BarItems.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

TBarControlItem::TBarControlItem(Kind kind, const QString &name, QObject *parent, int editorWidth)
    : QWidgetAction(parent), m_kind(kind)
{
    setObjectName(name);
    auto *box = new QWidget;
    auto *lay = new QHBoxLayout(box);
    lay->setContentsMargins(2, 0, 2, 0);
    lay->setSpacing(4);
    m_label = new QLabel(box);
    m_label->setVisible(false);
    lay->addWidget(m_label);
    QWidget *editor = nullptr;
    switch (kind) {
    case Edit:
        editor = m_edit = new QLineEdit(box);
        break;
    case Combo:
        editor = m_combo = new QComboBox(box);
        break;
    case Spin:
        editor = m_spin = new QSpinBox(box);
        break;
    }
    editor->setObjectName(name + QStringLiteral("Editor"));
    editor->setMinimumWidth(editorWidth);
    lay->addWidget(editor, 1);
    setDefaultWidget(box);
    // The label starts hidden and is filled only when the action first changes, for instance
    // through setText.
    connect(this, &QAction::changed, this, &TBarControlItem::sync);
}

void TBarControlItem::sync()
{
    m_label->setText(text());
    m_label->setVisible(!text().isEmpty());
    // Only the pointer for the chosen kind is set; the other two stay null and are passed over.
    for (QWidget *w : {static_cast<QWidget *>(m_edit), static_cast<QWidget *>(m_combo), static_cast<QWidget *>(m_spin)})
        if (w) {
            w->setToolTip(toolTip());
            w->setEnabled(isEnabled());
        }
}
