#pragma once
// The work-calendar form: made first at start and kept to the end, it holds the parsed effective calendar
// that every working-time computation reads.
#include "WorkCalendar.h"

class TResourceCalendarForm : public TWorkCalendar {
public:
    TResourceCalendarForm() = default;
};

// The single work-calendar form (made by the start-up, or by TFormMain::CalendarHolder at its first use).
extern TResourceCalendarForm *ResourceCalendarForm;
