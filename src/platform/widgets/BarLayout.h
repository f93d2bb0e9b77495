#pragma once
// The buttons the user took off the tool bars, kept in the layout file beside the program: one line
// "Hidden=<button name>" per button. Taking a button off a bar leaves it in the menus.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class QAction;
class QToolBar;
class QWidget;

class TBarLayout {
public:
    // The tool bars of bar widget w: w itself, or the tool bars it holds.
    static QList<QToolBar *> toolBars(QWidget *w);
    // Remembers the buttons of the bars as built (their order), reads the file and takes its buttons off.
    void attach(const QList<QToolBar *> &bars, const QString &file);
    // The buttons of a bar as built, whether shown now or not.
    QList<QAction *> buttons(QToolBar *bar) const { return m_original.value(bar); }
    bool shown(QAction *button) const { return !m_hidden.contains(button); }
    void setShown(QToolBar *bar, QAction *button, bool on);
    bool save() const;
    QString file() const { return m_file; }

private:
    QString m_file;
    QHash<QToolBar *, QList<QAction *>> m_original;
    QSet<QAction *> m_hidden;
    // The drop-down menus of the buttons taken off, given back with them.
    struct DropDown {
        class QMenu *menu = nullptr;
        int mode = 0;
    };
    QHash<QAction *, DropDown> m_dropDowns;
};
