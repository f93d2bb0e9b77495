#include "DatePicker.h"

#include "LocaleProvider.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

TDatePicker::TDatePicker(Kind kind, QWidget *parent) : QDateTimeEdit(parent), m_kind(kind)
{
    // Dates a column can hold; the editor refuses a typed date outside them.
    setDateTimeRange(QDateTime(QDate(1899, 12, 30), QTime(0, 0)), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
    setCalendarPopup(kind == Date);
    setDisplayFormat(kind == Date ? LocaleProvider::shortDateFormat() : QStringLiteral("HH:mm"));
    // A click on the text reaches the inner line edit, not the editor.
    if (QLineEdit *edit = lineEdit())
        edit->installEventFilter(this);
    // Typing changes the value only when the text is interpreted: a section complete, Enter, leaving the field.
    setKeyboardTracking(false);
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_stepping && !m_calendarOpen)
            commitIfChanged();
    });
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { commitIfChanged(); });
    markCommitted();
}

void TDatePicker::markCommitted()
{
    m_committed = dateTime();
}

void TDatePicker::commitIfChanged()
{
    if (m_calendarOpen || dateTime() == m_committed)
        return;
    markCommitted();
    Q_EMIT committed();
}

void TDatePicker::stepBy(int steps)
{
    m_stepping = true;
    QDateTimeEdit::stepBy(steps);
    m_stepping = false;
}

void TDatePicker::setFormat(const QString &format)
{
    m_format = format;
    QString shown = format;
    if (format == QLatin1String("-") || format.isEmpty())
        shown = m_kind == Date ? LocaleProvider::shortDateFormat() : QStringLiteral("HH:mm");
    // Setting the display format repaints the text, through textFromDateTime; the value stays as it was.
    const QDateTime value = dateTime();
    const QSignalBlocker quiet(this);
    setDisplayFormat(QStringLiteral("yyyy"));
    setDisplayFormat(shown);
    setDateTime(value);
    markCommitted();
}

void TDatePicker::restoreFormat()
{
    const QSignalBlocker quiet(this);
    setFormat(m_kind == Date ? QString() : QStringLiteral("HH:mm"));
}

void TDatePicker::setValueQuietly(const QDateTime &value)
{
    const QSignalBlocker quiet(this);
    setDateTime(value);
    markCommitted();
}

void TDatePicker::setDateQuietly(const QDate &d)
{
    const QSignalBlocker quiet(this);
    setDate(d);
    markCommitted();
}

void TDatePicker::setTimeQuietly(const QTime &t)
{
    const QSignalBlocker quiet(this);
    setTime(t);
    markCommitted();
}

QString TDatePicker::textFromDateTime(const QDateTime &value) const
{
    if (!isSet())
        return QStringLiteral("-");
    return QDateTimeEdit::textFromDateTime(value);
}

QValidator::State TDatePicker::validate(QString &input, int &pos) const
{
    if (!isSet() && input == QLatin1String("-"))
        return QValidator::Acceptable;
    const QValidator::State state = QDateTimeEdit::validate(input, pos);
    const QDateTime typed = QDateTime::fromString(input, displayFormat());
    if (typed.isValid() && (typed < minimumDateTime() || typed > maximumDateTime()))
        return QValidator::Invalid;
    return state;
}

void TDatePicker::fixup(QString &input) const
{
    int pos = 0;
    QString probe = input;
    if (validate(probe, pos) != QValidator::Acceptable)
        input = textFromDateTime(dateTime());
}

// The drop-down calendar is made when it is first asked for; the mouse and the keys that open it reach the
// picker first, so it is watched before it can show.
void TDatePicker::watchCalendar()
{
    if (m_kind != Date || m_calendarWatched)
        return;
    m_calendarWatched = true;
    if (QCalendarWidget *cal = calendarWidget())
        cal->window()->installEventFilter(this);
}

void TDatePicker::mousePressEvent(QMouseEvent *e)
{
    Q_EMIT clicked();
    watchCalendar();
    QDateTimeEdit::mousePressEvent(e);
}

void TDatePicker::keyPressEvent(QKeyEvent *e)
{
    Q_EMIT keyDown(e->key(), e->modifiers());
    watchCalendar();
    // A picker not set takes no typing; the key reached the handlers all the same.
    if (!isSet())
        return;
    const int section = currentSectionIndex();
    QDateTimeEdit::keyPressEvent(e);
    if (e->key() < Qt::Key_0 || e->key() > Qt::Key_9 || !isSet())
        return;
    // The typed section is finished when the editor moved on or the section holds all its digits.
    const Section s = currentSection();
    const qsizetype full = s == YearSection ? 4 : 2;
    if (currentSectionIndex() != section || sectionText(s).size() >= full)
        interpretText();
}

bool TDatePicker::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == lineEdit()) {
        if (e->type() == QEvent::MouseButtonPress)
            Q_EMIT clicked();
        // A click into the text selects the section under the pointer, once the editor has placed its cursor
        // there, so that typed digits replace it; a dragged selection stays.
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
            QMetaObject::invokeMethod(this, [this] {
                if (isSet() && !lineEdit()->hasSelectedText())
                    setSelectedSection(currentSection());
            }, Qt::QueuedConnection);
        return QDateTimeEdit::eventFilter(watched, e);
    }
    if (e->type() == QEvent::Show) {
        m_calendarOpen = true;
    } else if (e->type() == QEvent::Hide && m_calendarOpen) {
        m_calendarOpen = false;
        Q_EMIT closedUp();
        commitIfChanged();
    }
    return QDateTimeEdit::eventFilter(watched, e);
}
