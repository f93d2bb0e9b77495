#pragma once
// The modeless find and find-and-replace window of the notes: downward search only.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TNotesFindDialog : public QDialog {
    Q_OBJECT
public:
    // texts: the caption, then the labels "find what", "replace with", "whole word", "match case" and the
    // buttons "find next", "replace", "replace all", "close".
    TNotesFindDialog(QWidget *parent, bool replace, const QStringList &texts);

    QLineEdit *EditFind = nullptr;
    QLineEdit *EditReplace = nullptr; // null in the find window
    QCheckBox *CheckWholeWord = nullptr;
    QCheckBox *CheckMatchCase = nullptr;
    QPushButton *ButtonFind = nullptr, *ButtonReplace = nullptr, *ButtonReplaceAll = nullptr;

    QString findText() const;
    QString replaceText() const;
    bool wholeWord() const;
    bool matchCase() const;
    // The replace request asked to replace every match.
    bool replaceAll() const { return m_replaceAll; }

signals:
    void findRequested();
    void replaceRequested();

private:
    bool m_replaceAll = false;
};
