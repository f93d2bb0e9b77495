#pragma once
// The first-start window: the log of the connection search.
#include <QDialog>

class QListWidget;
class QStatusBar;

class TFirstStartForm : public QDialog {
    Q_OBJECT
public:
    TFirstStartForm(QWidget *owner, const QString &caption);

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
