#pragma once
// The page setup dialog: the four page margins in millimetres.
#include <QDialog>
#include <array>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TPageSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TPageSetupForm(QWidget *owner);

    QGroupBox *GroupBox1 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    QLineEdit *EditL = nullptr, *EditR = nullptr, *EditT = nullptr, *EditB = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    void setMargins(int left, int right, int top, int bottom);
    // The four margins in the order left, right, top, bottom; none when a field holds no whole number
    // (that field then has the focus and the message has been shown).
    std::optional<std::array<int, 4>> margins();

    void done(int r) override;

protected:
    void showEvent(QShowEvent *e) override;
};
