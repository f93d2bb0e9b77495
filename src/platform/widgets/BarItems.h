#pragma once
// Bar items that hold an editor (edit, combo or spin box); the item's caption stands before the editor
// and follows the action's text, its hint is the editor's tool tip.
#include <QWidgetAction>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class TBarControlItem : public QWidgetAction {
public:
    enum Kind { Edit, Combo, Spin };
    TBarControlItem(Kind kind, const QString &name, QObject *parent, int editorWidth = 120);

    Kind kind() const { return m_kind; }
    QLineEdit *edit() const { return m_edit; }
    QComboBox *combo() const { return m_combo; }
    QSpinBox *spin() const { return m_spin; }
    QLabel *captionLabel() const { return m_label; }

private:
    void sync();
    Kind m_kind;
    QLabel *m_label = nullptr;
    QLineEdit *m_edit = nullptr;
    QComboBox *m_combo = nullptr;
    QSpinBox *m_spin = nullptr;
};
