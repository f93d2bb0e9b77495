#include "DatePicker.h"

#include "LocaleProvider.h"

TDatePicker::TDatePicker(Kind kind, QWidget *parent) : QDateTimeEdit(parent), m_kind(kind)
{
    setCalendarPopup(kind == Date);
    setDisplayFormat(kind == Date ? LocaleProvider::shortDateFormat() : QStringLiteral("HH:mm"));
}

void TDatePicker::setFormat(const QString &format)
{
    m_format = format;
    QString shown = format;
    if (format == QLatin1String("-") || format.isEmpty())
        shown = m_kind == Date ? LocaleProvider::shortDateFormat() : QStringLiteral("HH:mm");
    // Setting the display format repaints the text, through textFromDateTime.
    setDisplayFormat(QStringLiteral("yyyy"));
    setDisplayFormat(shown);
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
    return QDateTimeEdit::validate(input, pos);
}
