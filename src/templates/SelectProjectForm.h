#pragma once
// The project start dialog: the template folders by name and the new project's name. OK (Next) is enabled
// while the name holds a character; the caller reads the chosen row and the name as typed.
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TFormSelectProject : public QDialog {
    Q_OBJECT

public:
    explicit TFormSelectProject(QWidget *owner = nullptr);

    QGroupBox *GroupBox1 = nullptr;
    QListWidget *ListBox1 = nullptr; // the template names
    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;      // the project name
    QPushButton *Button1 = nullptr;  // Next (OK)
    QPushButton *Button2 = nullptr;  // Cancel

    // Empties the list and the name and disables Next.
    void Reset();
    // Shows the dialog modally (through the message layer); answers true for Next.
    bool Execute();

    void Edit1Change();

protected:
    void showEvent(QShowEvent *e) override;
};

// The one project start dialog, made with the main window.
extern TFormSelectProject *FormSelectProject;
