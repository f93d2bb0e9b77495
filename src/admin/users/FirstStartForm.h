#pragma once
// The first-start window: the log of the connection search.
#include <QDialog>
#include <memory>

class QListWidget;
class QStatusBar;

class TFirstStartForm : public QDialog {
    Q_OBJECT
public:
    TFirstStartForm(QWidget *owner, const QString &caption);

    // Builds the window ahead, hidden: its widgets laid out and styled, its native window made and drawn
    // once off screen, so that its showing later costs the map and the drawing only. Nothing is seen.
    static void prepare(const QString &caption);
    // The window built ahead when it has this caption, else a new one; an unused one is dropped.
    static std::unique_ptr<TFirstStartForm> take(const QString &caption);

    // The log: lines counted from 0.
    void AddLine(const QString &text);
    void SetLine(int n, const QString &text);
    QString Line(int n) const;
    int LineCount() const;
    void Clear();
    void SelectLast();
    QStringList Lines() const;

    QListWidget *ListBox1;
    QStatusBar *StatusBar1;
};
