// The makers of the calendar windows.
#include "components/XeCalendarEx/Xe_CalendarExWindows.h"

#include "components/XeCalendarEx/Xe_DateTimePickerCtrl.h"
#include "components/XeCalendarEx/Xe_MonthCalendarCtrlEx.h"

// Allocates a date picker or a month calendar for the given component and hands it back as a bare
// pointer that nothing here keeps.
Xe_CalendarExInterface* XeCalendarMakeDatePicker(Xe_CalendarEx* component) {
    return new Xe_DateTimePickerCtrl(component);
}

Xe_CalendarExInterface* XeCalendarMakeMonthCalendar(Xe_CalendarEx* component) {
    return new CMonthCalendarCtrlEx(component);
}
