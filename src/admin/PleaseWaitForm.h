#pragma once
// The notice shown while a long operation runs on the window's thread, and the two long operations of the
// database menu that it holds: the support report and the database pack.
#include <QDialog>
#include <memory>

class QLabel;
class QProgressBar;

class TFormPleaseWait : public QDialog {
    Q_OBJECT
public:
    explicit TFormPleaseWait(QWidget *owner = nullptr);
    ~TFormPleaseWait() override;

    // Shows the notice and paints it; the user's input to every window is held back until it hides.
    void showNotice();
    void hideNotice();
    // A bar of count steps under the notice; step() moves it on and repaints.
    void setSteps(int count);
    void step();

    // Writes dbinfo.html beside the program and opens it; false when the file could not be written.
    bool MakeSupportReport();
    // Removes the flagged rows for good and optimises the tables (the caller asked and paused the timer);
    // answers the statements that failed, -1 when the connection could not be opened again.
    int PackDatabase();

    QLabel *Panel1;
    QProgressBar *ProgressBar1;

private:
    std::unique_ptr<QObject> m_blocker;
};

// A please-wait notice for the life of the object, with the standard texts unless given.
class PleaseWait {
public:
    explicit PleaseWait(const QString &notice = QString());
    ~PleaseWait();
    PleaseWait(const PleaseWait &) = delete;
    PleaseWait &operator=(const PleaseWait &) = delete;
    TFormPleaseWait &form() { return *m_form; }

private:
    std::unique_ptr<TFormPleaseWait> m_form;
};
