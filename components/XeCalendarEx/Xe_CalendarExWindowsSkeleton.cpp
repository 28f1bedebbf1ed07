// Placeholder makers of the calendar windows: the date picker and the month
// calendar are not part of the module yet, so no window object is made and a
// calendar's creation fails as when its window cannot be made.
#include "Xe_CalendarExWindows.h"

Xe_CalendarExInterface* XeCalendarMakeDatePicker(Xe_CalendarEx*) {
    return nullptr;
}

Xe_CalendarExInterface* XeCalendarMakeMonthCalendar(Xe_CalendarEx*) {
    return nullptr;
}
