#pragma once
// A date or time picker that can stand empty: its display format "-" shows a dash and means "not set", while
// the value underneath is kept for when the format comes back. A date picker otherwise shows the system short
// date with a drop-down month calendar, a time picker "HH:mm".
#include <QDateTimeEdit>

class TDateTimePicker : public QDateTimeEdit {
    Q_OBJECT

public:
    enum Kind { Date, Time };
    explicit TDateTimePicker(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    // "-" while empty, "" (the system short date) or "HH:mm" while it holds a value.
    QString format() const;
    bool isEmpty() const { return m_empty; }
    // Shows the dash; the value stays underneath.
    void setEmpty();
    // Shows the value again in the kind's own format.
    void restoreFormat();
    // Sets the value without raising a change; the format stays.
    void setValueQuietly(const QDateTime &value);
    void setDateQuietly(const QDate &d);
    void setTimeQuietly(const QTime &t);
    // True while the drop-down calendar is shown.
    bool calendarOpen() const { return m_calendarOpen; }

Q_SIGNALS:
    // A mouse press on the editor (before the editor itself handles it).
    void clicked();
    // A key pressed in the editor (before the editor itself handles it).
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    // The drop-down calendar closed.
    void closedUp();

protected:
    QString textFromDateTime(const QDateTime &value) const override;
    // A typed date outside the range is refused, not clamped; an unfinished text goes back to the value.
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void refreshText();
    Kind m_kind;
    bool m_empty = false;
    bool m_calendarOpen = false;
};
