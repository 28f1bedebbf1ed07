// The makers of the calendar's two window kinds, and the makers the component uses.
// Each maker answers a new window object for the component (not yet a window), or
// null when it cannot make one, which fails the component's creation.
#pragma once

class Xe_CalendarEx;
class Xe_CalendarExInterface;

// The date picker: the date text with its drop button, or its spin.
Xe_CalendarExInterface* XeCalendarMakeDatePicker(Xe_CalendarEx* component);
// The month calendar that stays open on the form.
Xe_CalendarExInterface* XeCalendarMakeMonthCalendar(Xe_CalendarEx* component);

struct Xe_CalendarWindowMakers {
    Xe_CalendarExInterface* (*datePicker)(Xe_CalendarEx*);
    Xe_CalendarExInterface* (*monthCalendar)(Xe_CalendarEx*);
};

// The makers the components of this module use: the two above, unless a host of
// the module (a test) brings windows of its own. Set them on the user-interface
// thread while no calendar is being created; the previous ones are answered.
Xe_CalendarWindowMakers XeCalendarGetWindowMakers();
Xe_CalendarWindowMakers XeCalendarSetWindowMakers(const Xe_CalendarWindowMakers& makers);
