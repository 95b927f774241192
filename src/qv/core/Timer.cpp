#include "qv/core/Timer.h"

#include <cmath>

#include "platform/OS.h"

void Timer_GetSystemTime(TimerInfo* out) { Timer_FromTicks(OSGetTime(), out); }

void Timer_FromTicks(long long ticks, TimerInfo* out) {
    OSCalendarTime ct;
    OSTicksToCalendarTime(ticks, &ct);
    out->hours = ct.hour;
    out->minutes = ct.min;
    out->seconds = ct.sec;
    out->milliseconds = ct.msec;
    out->day = ct.mday;
    out->month = ct.mon + 1;
    out->year = ct.year;
}

namespace {

// In double precision: single precision cannot tell apart two stamps of one
// day a millisecond apart, and autosave relies on seeing that difference.
double ToSeconds(const TimerInfo* t) {
    return (double)t->hours * 3600.0 + (double)t->minutes * 60.0 + (double)t->seconds + (double)t->day * 86400.0 +
           (double)t->milliseconds / 1000.0;
}

}  // namespace

void Timer_GetDifference(TimerInfo* out, TimerInfo* a, TimerInfo* b) {
    double d = ToSeconds(b) - ToSeconds(a);
    int w = (int)d;
    out->seconds = w % 60;
    out->minutes = (w / 60) % 60;
    out->hours = (w / 3600) % 24;
    out->day = w / 86400;
    out->milliseconds = (int)lround(1000.0 * (d - (double)w));
    // Days count within a month only; the months and years themselves are
    // compared so that stamps a month or a year apart never read as equal.
    out->month = b->month - a->month;
    out->year = b->year - a->year;
}
