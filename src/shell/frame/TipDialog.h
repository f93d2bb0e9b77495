#pragma once
// The tip-of-the-day dialog: one tip per showing, in turn, with a switch for showing it at start.
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;

class TTipDialog : public QDialog {
    Q_OBJECT

public:
    explicit TTipDialog(QWidget *parent = nullptr);

    QStringList Tips;
    bool ShowAtStart = true;

    // Shows the next tip modally (through the message layer); ShowAtStart follows the box afterwards.
    void Execute();
    void setShowAtStartText(const QString &text);
    QLabel *tipLabel() const { return m_tip; }
    QCheckBox *showAtStartBox() const { return m_showAtStart; }

private:
    QLabel *m_tip = nullptr;
    QCheckBox *m_showAtStart = nullptr;
    int m_next = 0;
};
