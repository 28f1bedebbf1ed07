// The makers of the calendar windows. The month calendar that stays open on the form
// is not made yet: a calendar with MonthOnly set fails its creation as when its
// window cannot be made.
#include "Xe_CalendarExWindows.h"

#include "Xe_DateTimePickerCtrl.h"

Xe_CalendarExInterface* XeCalendarMakeDatePicker(Xe_CalendarEx* component) {
    return new Xe_DateTimePickerCtrl(component);
}

Xe_CalendarExInterface* XeCalendarMakeMonthCalendar(Xe_CalendarEx*) {
    return nullptr;
}
