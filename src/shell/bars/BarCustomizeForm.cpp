#include "BarCustomizeForm.h"

#include "BarLayout.h"
#include "SettingsWidgets.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kActionRole = Qt::UserRole + 10;
constexpr int kBarRole = Qt::UserRole + 11;

// What a button is called in the list: its caption, else its hint, else its name.
QString buttonText(const QAction *a)
{
    QString t = a->text();
    if (t.isEmpty())
        t = a->toolTip();
    if (t.isEmpty())
        t = a->objectName();
    return t.remove(QLatin1Char('&'));
}
} // namespace

TBarCustomizeForm::TBarCustomizeForm(QWidget *owner, const QString &title, const QString &column, const QString &ok,
                                     const QString &cancel, const QList<Bar> &bars, TBarLayout &layout)
    : QDialog(owner), m_layout(layout)
{
    setObjectName(QStringLiteral("BarCustomizeForm"));
    setWindowTitle(title);
    TreeButtons = new QTreeWidget(this);
    TreeButtons->setObjectName(QStringLiteral("TreeButtons"));
    TreeButtons->setHeaderLabels({column});
    for (const Bar &b : bars) {
        auto *top = new QTreeWidgetItem(TreeButtons, QStringList(b.caption));
        for (QToolBar *bar : b.toolBars)
            for (QAction *a : layout.buttons(bar)) {
                if (a->isSeparator())
                    continue;
                auto *item = new QTreeWidgetItem(top, QStringList(buttonText(a)));
                item->setIcon(0, a->icon());
                item->setCheckState(0, layout.shown(a) ? Qt::Checked : Qt::Unchecked);
                item->setData(0, kActionRole, QVariant::fromValue(static_cast<QObject *>(a)));
                item->setData(0, kBarRole, QVariant::fromValue(static_cast<QObject *>(bar)));
            }
        top->setExpanded(true);
    }
    QPushButton *okButton = nullptr, *cancelButton = nullptr;
    QHBoxLayout *buttons = SettingsWidgets::okCancelRow(this, okButton, "ButtonOk", ok, cancelButton, "ButtonCancel", cancel);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(TreeButtons);
    lay->addLayout(buttons);
    fitToItems();
}

void TBarCustomizeForm::fitToItems()
{
    // Wide enough for the longest item and high enough for all of them, within most of the screen.
    TreeButtons->resizeColumnToContents(0);
    const QRect screen = (parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    const int frame = 2 * TreeButtons->frameWidth();
    const int width = TreeButtons->columnWidth(0) + TreeButtons->verticalScrollBar()->sizeHint().width() + frame;
    int items = 0;
    for (QTreeWidgetItemIterator it(TreeButtons); *it; ++it)
        ++items;
    const int row = std::max(TreeButtons->sizeHintForRow(0), TreeButtons->fontMetrics().height() + 4);
    const int height = items * row + TreeButtons->header()->sizeHint().height() + frame;
    TreeButtons->setMinimumSize(std::min(std::max(width, 360), screen.width() * 9 / 10),
                                std::min(std::max(height, 420), screen.height() * 7 / 10));
}

void TBarCustomizeForm::apply()
{
    for (int t = 0; t < TreeButtons->topLevelItemCount(); ++t) {
        QTreeWidgetItem *top = TreeButtons->topLevelItem(t);
        for (int i = 0; i < top->childCount(); ++i) {
            QTreeWidgetItem *item = top->child(i);
            auto *a = qobject_cast<QAction *>(item->data(0, kActionRole).value<QObject *>());
            auto *bar = qobject_cast<QToolBar *>(item->data(0, kBarRole).value<QObject *>());
            if (a && bar)
                m_layout.setShown(bar, a, item->checkState(0) == Qt::Checked);
        }
    }
}
