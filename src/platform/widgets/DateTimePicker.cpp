/*
 * Edits a date or a time in one field that can also stand empty, showing a dash while the value
 * underneath is kept. The flag m_empty decides: textFromDateTime yields the dash or the formatted
 * value, and refreshText writes that into the inner line edit. eventFilter watches the line edit
 * and the drop-down calendar's window, and turns a click on the text and the closing of the
 * calendar into signals of the picker.
 */
#include "DateTimePicker.h"

#include "LocaleProvider.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {
const QString kDash = QStringLiteral("-");
const QString kTimeFormat = QStringLiteral("HH:mm");
} // namespace

TDateTimePicker::TDateTimePicker(Kind kind, QWidget *parent) : QDateTimeEdit(parent), m_kind(kind)
{
    // Dates a column can hold; the editor refuses a typed date outside them.
    setDateTimeRange(QDateTime(QDate(1899, 12, 30), QTime(0, 0)), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
    // A typed value counts when the editing ends, not at every key.
    setKeyboardTracking(false);
    // calendarWidget() gives a calendar only once the pop-up is switched on and the format has
    // date sections, so those two calls come first.
    if (kind == Date) {
        setDisplayFormat(LocaleProvider::shortDateFormat());
        setCalendarPopup(true);
        if (QCalendarWidget *cal = calendarWidget())
            cal->window()->installEventFilter(this);
    } else {
        setDisplayFormat(kTimeFormat);
    }
    // A click on the text reaches the inner line edit, not the editor.
    if (QLineEdit *edit = lineEdit())
        edit->installEventFilter(this);
}

QString TDateTimePicker::format() const
{
    if (m_empty)
        return kDash;
    return m_kind == Date ? QString() : kTimeFormat;
}

void TDateTimePicker::setEmpty()
{
    if (m_empty)
        return;
    // The flag goes first, because refreshText gets its text from textFromDateTime, which reads
    // it.
    m_empty = true;
    setReadOnly(true);
    refreshText();
}

void TDateTimePicker::restoreFormat()
{
    const QString f = m_kind == Date ? LocaleProvider::shortDateFormat() : kTimeFormat;
    // A picker that is not empty also takes up a changed short date format here, before the early
    // return.
    if (displayFormat() != f) {
        const QSignalBlocker quiet(this);
        setDisplayFormat(f);
    }
    if (!m_empty)
        return;
    m_empty = false;
    setReadOnly(false);
    refreshText();
}

void TDateTimePicker::setValueQuietly(const QDateTime &value)
{
    const QSignalBlocker quiet(this);
    setDateTime(value);
    refreshText();
}

void TDateTimePicker::setDateQuietly(const QDate &d)
{
    const QSignalBlocker quiet(this);
    setDate(d);
    refreshText();
}

void TDateTimePicker::setTimeQuietly(const QTime &t)
{
    const QSignalBlocker quiet(this);
    setTime(t);
    refreshText();
}

QString TDateTimePicker::textFromDateTime(const QDateTime &value) const
{
    return m_empty ? kDash : QDateTimeEdit::textFromDateTime(value);
}

QValidator::State TDateTimePicker::validate(QString &input, int &pos) const
{
    const QValidator::State state = QDateTimeEdit::validate(input, pos);
    // A time alone parses with the date 1900-01-01, inside the range, so the check below refuses
    // no time. A text that does not parse yet keeps the base class's answer.
    const QDateTime typed = QDateTime::fromString(input, displayFormat());
    if (typed.isValid() && (typed < minimumDateTime() || typed > maximumDateTime()))
        return QValidator::Invalid;
    return state;
}

void TDateTimePicker::fixup(QString &input) const
{
    int pos = 0;
    // validate may rewrite its arguments, so a copy is tested and acceptable input stays as typed.
    QString probe = input;
    if (QDateTimeEdit::validate(probe, pos) != QValidator::Acceptable)
        input = textFromDateTime(dateTime());
}

void TDateTimePicker::refreshText()
{
    if (QLineEdit *edit = lineEdit()) {
        // Without this the spin box would take the new text for typing.
        const QSignalBlocker quiet(edit);
        edit->setText(textFromDateTime(dateTime()));
    }
}

void TDateTimePicker::mousePressEvent(QMouseEvent *e)
{
    Q_EMIT clicked();
    QDateTimeEdit::mousePressEvent(e);
}

void TDateTimePicker::keyPressEvent(QKeyEvent *e)
{
    Q_EMIT keyDown(e->key(), e->modifiers());
    // An empty editor takes no typing; the key reached the handlers all the same.
    if (!m_empty)
        QDateTimeEdit::keyPressEvent(e);
}

bool TDateTimePicker::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == lineEdit()) {
        if (e->type() == QEvent::MouseButtonPress)
            Q_EMIT clicked();
        return QDateTimeEdit::eventFilter(watched, e);
    }
    if (e->type() == QEvent::Show) {
        m_calendarOpen = true;
    } else if (e->type() == QEvent::Hide && m_calendarOpen) {
        // Cleared before the signal, so a handler of closedUp() reads calendarOpen() as false.
        m_calendarOpen = false;
        Q_EMIT closedUp();
    }
    return QDateTimeEdit::eventFilter(watched, e);
}
