#pragma once
// Small controls of the settings dialogs: the arrows that step a number box, a radio group with an item
// index, and the hot-key entry box.
#include "UserSettings.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QWidget>

class QDialog;
class QHBoxLayout;
class QPushButton;

class QButtonGroup;
class QToolButton;

// Two arrows beside a text box; they step the number in the box within the range. The box stays free text.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    TUpDown(QWidget *parent, const char *name, QLineEdit *associate, int min, int max, int increment = 1);
    void setPosition(int value);
    int min() const { return m_min; }
    int max() const { return m_max; }
    void step(int direction);

private:
    QLineEdit *m_edit;
    int m_min, m_max, m_increment;
};

// A group of radio buttons, in columns, answering the index of the chosen item (-1 none).
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(QWidget *parent, const char *name, const QString &caption, const QStringList &items, int columns = 1);
    int itemIndex() const;
    void setItemIndex(int index);

private:
    QButtonGroup *m_group;
};

// A key box: shows a key combination and takes the one pressed. A combination without Shift, Ctrl or Alt
// gets Alt; Backspace or Delete alone empty the box.
class THotKeyEdit : public QLineEdit {
    Q_OBJECT
public:
    THotKeyEdit(QWidget *parent, const char *name);
    TShortCut hotKey() const { return m_value; }
    void setHotKey(TShortCut value);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool event(QEvent *e) override;

private:
    TShortCut m_value = 0;
};

namespace SettingsWidgets {
// A dialog in the centre of the screen it will show on.
void centreOnScreen(QWidget *dialog);

// The OK and Cancel buttons of a dialog, right-aligned in a row; OK is the default button.
QHBoxLayout *okCancelRow(QDialog *dialog, QPushButton *&ok, const char *okName, const QString &okText,
                         QPushButton *&cancel, const char *cancelName, const QString &cancelText);
// A dialog frame without border icons (no close, minimise or maximise buttons).
void dialogFrame(QWidget *dialog, bool stayOnTop = false);
} // namespace SettingsWidgets
