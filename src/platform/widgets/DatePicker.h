#pragma once
// A date or time picker that can show "not set": its format "-" shows a dash and the picker still keeps a value,
// the one offered when the user opens it. Any other format is a display format of the picker ("" the short date
// of the locale provider).
// committed() tells of a finished value only: typed text once a section's last digit is in, Enter, leaving the
// field, the drop-down calendar's choice, or a value set by code. A partly typed section, the arrow keys and the
// calendar while open change what is shown and commit nothing until then.
#include <QDateTimeEdit>

class TDatePicker : public QDateTimeEdit {
    Q_OBJECT

public:
    enum Kind { Date, Time };
    explicit TDatePicker(Kind kind, QWidget *parent = nullptr);

    // "-" not set; "" the short date (date pickers); "HH:mm" and the like for times.
    void setFormat(const QString &format);
    QString format() const { return m_format; }
    bool isSet() const { return m_format != QLatin1String("-"); }
    bool isEmpty() const { return !isSet(); }
    Kind kind() const { return m_kind; }
    // Shows the dash; the value stays underneath.
    void setEmpty() { setFormat(QStringLiteral("-")); }
    // Shows the value again in the kind's own format, without raising a change.
    void restoreFormat();
    // Set the value without raising a change; the format stays.
    void setValueQuietly(const QDateTime &value);
    void setDateQuietly(const QDate &d);
    void setTimeQuietly(const QTime &t);
    // True while the drop-down calendar is shown.
    bool calendarOpen() const { return m_calendarOpen; }
    // The value shown counts as committed: no committed() until it changes again.
    void markCommitted();

Q_SIGNALS:
    // A mouse press on the editor (before the editor itself handles it).
    void clicked();
    // A key pressed in the editor (before the editor itself handles it).
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    // The drop-down calendar closed.
    void closedUp();
    // A finished value differing from the last committed one.
    void committed();

protected:
    QString textFromDateTime(const QDateTime &value) const override;
    // A typed date outside the range is refused, not clamped; an unfinished text goes back to the value.
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void stepBy(int steps) override;

private:
    Kind m_kind;
    QString m_format = QStringLiteral("-");
    bool m_calendarOpen = false;
    bool m_calendarWatched = false;
    bool m_stepping = false;
    QDateTime m_committed;
    void commitIfChanged();
    void watchCalendar();
};
