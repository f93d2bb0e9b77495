// The main window's work calendars: the effective calendar of a task folder with its one-entry cache, the
// working-day arithmetic, and durations and costs as texts.
#include "Mainunit.h"

#include "CalendarResolve.h"
#include "DbSession.h"
#include "DurationCommit.h"
#include "DurUnits.h"
#include "DurationText.h"
#include "MsgDlg.h"
#include "ResourceCalendarForm.h"
#include "WorkTime.h"

TResourceCalendarForm *ResourceCalendarForm = nullptr;

// Created on first use without a parent and kept. The constructor builds no controls, so the form
// can serve as the holder of the parsed calendar long before it is shown as a dialog.
TResourceCalendarForm &TFormMain::CalendarHolder()
{
    if (!ResourceCalendarForm)
        ResourceCalendarForm = new TResourceCalendarForm();
    return *ResourceCalendarForm;
}

// A true result tells MakeTFWorkCalendarCurrent to parse the cached text again. Without a session
// a new folder gets the default calendar, and asking twice in a row for the same new folder gives
// true, then false.
bool TFormMain::LoadTFWorkCalendar(const QString &tfid)
{
    const QString &defaultCalendar = CalendarHolder().DefaultCalendar;
    if (!Session) {
        if (tfid == WorkCalendarTFID)
            return false;
        WorkCalendarTFID = tfid;
        WorkCalendar = defaultCalendar;
        return true;
    }
    return CalendarResolve::loadTFWorkCalendar(*Session, {WorkCalendar, WorkCalendarTFID}, defaultCalendar, tfid);
}

QString TFormMain::GetTFWorkCalendar(const QString &tfid, const QString &tfpath)
{
    const QString &defaultCalendar = CalendarHolder().DefaultCalendar;
    // Without a session the cached folder is the one whose text is known; another folder gets the
    // default, and the cache is left as it is.
    if (!Session)
        return tfid == WorkCalendarTFID ? WorkCalendar : defaultCalendar;
    return CalendarResolve::getTFWorkCalendar(*Session, {WorkCalendar, WorkCalendarTFID}, defaultCalendar,
                                              CurrentObjectGR, tfid, tfpath);
}

// Copies the holder's last parsed values without switching folders, so a caller who needs a given
// folder calls MakeTFWorkCalendarCurrent first.
DurUnits::TCalendarUnits TFormMain::ParsedCalendarUnits()
{
    const TResourceCalendarForm &holder = CalendarHolder();
    DurUnits::TCalendarUnits c;
    c.defaultEffortUnit = holder.DefaultEffortUnit;
    c.hoursPerDay = holder.HoursPerDay;
    c.hoursPerWeek = holder.HoursPerWeek;
    c.hoursPerMonth = holder.HoursPerMonth;
    c.hoursPerYear = holder.HoursPerYear;
    return c;
}

void TFormMain::MakeTFWorkCalendarCurrent(const QString &tfid)
{
    TResourceCalendarForm &holder = CalendarHolder();
    // On false the earlier parse is kept, which spares parsing on repeated calls for one folder.
    if (LoadTFWorkCalendar(tfid)) {
        holder.CalendarText = WorkCalendar;
        holder.ParseCalendar();
    } else if (holder.HoursPerDay < 1) {
        // Nothing parsed yet (the cache already names tfid): the holder's text, else the default.
        holder.ParseCalendar();
    }
}

namespace {

// Shows why a working-time step was refused; the caller writes nothing.
void reportRefusal(TFormMain *w, const QString &tfid, WorkTime::Outcome outcome)
{
    const bool noDay = outcome != WorkTime::Outcome::OutOfRange;
    w->WriteTrace(QStringLiteral("Work calendar of folder %1: %2").arg(
        tfid, noDay ? QStringLiteral("no working day within %1 days").arg(WorkTime::kWorkDaySearchDays)
                    : QStringLiteral("working time out of the date range")));
    MsgDlg::show(w->Lang(noDay ? 1440 : 1442), w->Lang(1441), MsgDlg::Ok, MsgDlg::Warning);
}

} // namespace

// A refused step is told to the user here, but a date still comes back, so a caller that stores
// the result must look at ok first. The folder's calendar stays current in the holder afterwards.
TDateTime TFormMain::AddWorkHours(const QString &tfid, TDateTime start, double hours, bool *ok)
{
    MakeTFWorkCalendarCurrent(tfid);
    const WorkTime::Result r = WorkTime::addWorkHours(CalendarHolder(), start, hours);
    if (!r.ok())
        reportRefusal(this, tfid, r.outcome);
    if (ok)
        *ok = r.ok();
    return r.date;
}

TDateTime TFormMain::SubWorkHours(const QString &tfid, TDateTime start, double hours, bool *ok)
{
    MakeTFWorkCalendarCurrent(tfid);
    const WorkTime::Result r = WorkTime::subWorkHours(CalendarHolder(), start, hours);
    if (!r.ok())
        reportRefusal(this, tfid, r.outcome);
    if (ok)
        *ok = r.ok();
    return r.date;
}

int TFormMain::CountWorkDays(const QString &tfid, TDateTime from, TDateTime to)
{
    MakeTFWorkCalendarCurrent(tfid);
    return WorkTime::countWorkDays(CalendarHolder(), from, to);
}

TDateTime TFormMain::ParseSQLDate(const QString &date)
{
    return WorkTime::parseSQLDate(date);
}

QString TFormMain::FormatDuration(const QString &tfid, int unit, double value, int toUnit)
{
    // -1 keeps the unit of the value. Zero and equal units need no conversion, so both return
    // before the folder's calendar is made current; zero is still written in the target unit.
    if (toUnit == -1)
        toUnit = unit;
    if (value == 0)
        return DurationText::durationText(0, toUnit);
    if (unit == toUnit)
        return DurationText::durationText(value, toUnit);
    MakeTFWorkCalendarCurrent(tfid);
    return DurationText::durationText(DurationText::convert(CalendarHolder(), value, unit, toUnit), toUnit);
}

bool TFormMain::ParseDuration(const QString &text, const QString &tfid, double &value, double &unitMul, int &unit)
{
    // The calendar is handed over as a callback, so the folder's calendar is made current only
    // when parseTyped calls for it. The reference it gets is the shared holder, which a later
    // switch to another folder changes.
    return DurationCommit::parseTyped(text, [&]() -> const TWorkCalendar & {
        MakeTFWorkCalendarCurrent(tfid);
        return CalendarHolder();
    }, value, unitMul, unit);
}

QString TFormMain::FormatCost(double value)
{
    return DurationText::numberText(value);
}

bool TFormMain::ParseCost(const QString &text, double &value)
{
    return DurationText::parseCost(text, value);
}

bool TFormMain::IsDigitChar(QChar c)
{
    return DurationText::isDigitChar(c);
}

bool TFormMain::IsLetterChar(QChar c)
{
    return DurationText::isLetterChar(c);
}
