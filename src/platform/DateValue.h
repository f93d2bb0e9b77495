#pragma once
// The platform date number: days since 30 December 1899, the time of day as the fraction.
#include <QDate>
#include <QDateTime>
#include <stdexcept>

// Raised where a date text cannot be converted.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TDateTime {
    double Value = 0.0;

    TDateTime() = default;
    explicit TDateTime(double v) : Value(v) {}

    static TDateTime fromDate(const QDate &d);
    static TDateTime fromDateTime(const QDateTime &dt);
    // Throws EConvertError when the parts make no valid date (year 1-9999).
    static TDateTime encodeDate(int year, int month, int day);
    static TDateTime now();
    static TDateTime today();

    QDate date() const;
    QTime time() const;
    QDateTime toDateTime() const;
    double datePart() const;

    friend bool operator==(TDateTime a, TDateTime b) { return a.Value == b.Value; }
};
