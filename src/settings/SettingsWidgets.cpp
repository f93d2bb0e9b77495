#include "SettingsWidgets.h"

#include "HotKeys.h"
#include "SettingsRules.h"

#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

TUpDown::TUpDown(QWidget *parent, const char *name, QLineEdit *associate, int min, int max, int increment)
    : QWidget(parent), m_edit(associate), m_min(min), m_max(max), m_increment(increment)
{
    setObjectName(QLatin1String(name));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    const int h = qMax(8, associate->sizeHint().height() / 2);
    for (int dir : {1, -1}) {
        auto *b = new QToolButton(this);
        b->setArrowType(dir > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(h + 4, h);
        connect(b, &QToolButton::clicked, this, [this, dir] { step(dir); });
        l->addWidget(b);
    }
}

void TUpDown::setPosition(int value) { m_edit->setText(QString::number(qBound(m_min, value, m_max))); }

void TUpDown::step(int direction)
{
    const std::optional<int> v = SettingsRules::parseInt(m_edit->text());
    const int now = v ? qBound(m_min, *v, m_max) : m_min;
    setPosition(now + direction * m_increment);
}

TRadioGroup::TRadioGroup(QWidget *parent, const char *name, const QString &caption, const QStringList &items,
                         int columns)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this))
{
    setObjectName(QLatin1String(name));
    auto *l = new QGridLayout(this);
    const int rows = (int(items.size()) + columns - 1) / qMax(1, columns);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        b->setObjectName(QLatin1String(name) + QStringLiteral("Item%1").arg(i));
        m_group->addButton(b, i);
        l->addWidget(b, i % rows, i / rows);
    }
}

int TRadioGroup::itemIndex() const { return m_group->checkedId(); }

void TRadioGroup::setItemIndex(int index)
{
    if (QAbstractButton *b = m_group->button(index)) {
        b->setChecked(true);
        return;
    }
    // No item: clear the choice.
    m_group->setExclusive(false);
    for (QAbstractButton *b : m_group->buttons())
        b->setChecked(false);
    m_group->setExclusive(true);
}

THotKeyEdit::THotKeyEdit(QWidget *parent, const char *name) : QLineEdit(parent)
{
    setObjectName(QLatin1String(name));
    setReadOnly(true);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void THotKeyEdit::setHotKey(TShortCut value)
{
    m_value = value;
    setText(value == 0 ? QString() : HotKeys::toSequence(value).toString(QKeySequence::NativeText));
}

bool THotKeyEdit::event(QEvent *e)
{
    // Tab and the dialog's keys would otherwise never reach the box.
    if (e->type() == QEvent::ShortcutOverride) {
        auto *k = static_cast<QKeyEvent *>(e);
        const Qt::KeyboardModifiers mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (mods != Qt::NoModifier) {
            e->accept();
            return true;
        }
    }
    return QLineEdit::event(e);
}

void THotKeyEdit::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                                   Qt::KeypadModifier);
    const bool plain = !(mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case 0:
    case Qt::Key_unknown:
        e->accept();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (plain) {
            e->ignore(); // for the dialog: focus moves, the dialog closes
            return;
        }
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (plain) {
            setHotKey(0);
            e->accept();
            return;
        }
        break;
    default:
        break;
    }
    if (plain)
        mods |= Qt::AltModifier;
    const TShortCut v = HotKeys::fromQt(QKeyCombination(mods, Qt::Key(key)));
    if (v != 0)
        setHotKey(v);
    e->accept();
}

namespace SettingsWidgets {

void centreOnScreen(QWidget *dialog)
{
    QScreen *screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    dialog->adjustSize();
    const QRect area = screen->availableGeometry();
    const QSize size = dialog->frameGeometry().size();
    dialog->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void dialogFrame(QWidget *dialog, bool stayOnTop)
{
    Qt::WindowFlags f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (stayOnTop)
        f |= Qt::WindowStaysOnTopHint;
    dialog->setWindowFlags(f);
}

} // namespace SettingsWidgets

QHBoxLayout *SettingsWidgets::okCancelRow(QDialog *dialog, QPushButton *&ok, const char *okName, const QString &okText,
                         QPushButton *&cancel, const char *cancelName, const QString &cancelText)
{
    ok = new QPushButton(okText, dialog);
    ok->setObjectName(QLatin1String(okName));
    ok->setDefault(true);
    cancel = new QPushButton(cancelText, dialog);
    cancel->setObjectName(QLatin1String(cancelName));
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}
