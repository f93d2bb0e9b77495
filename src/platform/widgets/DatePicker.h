#pragma once
// A date or time picker that can show "not set": its format "-" shows a dash and the picker still keeps a value,
// the one offered when the user opens it. Any other format is a display format of the picker ("" the short date
// of the locale provider).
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
    Kind kind() const { return m_kind; }

protected:
    QString textFromDateTime(const QDateTime &value) const override;
    QValidator::State validate(QString &input, int &pos) const override;

private:
    Kind m_kind;
    QString m_format = QStringLiteral("-");
};
