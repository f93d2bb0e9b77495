#pragma once
// The small window shown while the schema upgrade fills the plain text of the notes.
#include <QWidget>

class QProgressBar;
class QTextEdit;

class TFormTextProcess : public QWidget {
    Q_OBJECT
public:
    // caption: the window's title (language line 932).
    explicit TFormTextProcess(const QString &caption);
    QTextEdit *RichEdit1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
};
