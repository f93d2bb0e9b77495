#pragma once
// The tool bars' customising window: the buttons of every bar, ticked while they stand on it.
#include <QDialog>

class QTreeWidget;
class QTreeWidgetItem;
class TBarLayout;
class QToolBar;

class TBarCustomizeForm : public QDialog {
    Q_OBJECT
public:
    struct Bar {
        QString caption;
        QList<QToolBar *> toolBars;
    };
    TBarCustomizeForm(QWidget *owner, const QString &title, const QString &column, const QString &ok,
                      const QString &cancel, const QList<Bar> &bars, TBarLayout &layout);
    QTreeWidget *TreeButtons = nullptr;
    // Puts the ticks back onto the bars.
    void apply();

private:
    void fitToItems();
    TBarLayout &m_layout;
};
