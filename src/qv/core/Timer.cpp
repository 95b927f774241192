#include "qv/core/Timer.h"

#include "platform/OS.h"

void Timer_GetSystemTime(TimerInfo* out) {
    OSCalendarTime ct;
    OSTicksToCalendarTime(OSGetTime(), &ct);
    out->hours = ct.hour;
    out->minutes = ct.min;
    out->seconds = ct.sec;
    out->milliseconds = ct.msec;
    out->day = ct.mday;
    out->month = ct.mon + 1;
    out->year = ct.year;
}

namespace {

float ToSeconds(const TimerInfo* t) {
    return (float)t->hours * 3600.0f + (float)t->minutes * 60.0f + (float)t->seconds + (float)t->day * 86400.0f +
           (float)t->milliseconds / 1000.0f;
}

}  // namespace

void Timer_GetDifference(TimerInfo* out, TimerInfo* a, TimerInfo* b) {
    float d = ToSeconds(b) - ToSeconds(a);
    int w = (int)d;
    out->seconds = w % 60;
    out->minutes = (w / 60) % 60;
    out->hours = (w / 3600) % 24;
    out->day = w / 86400;
    out->milliseconds = (int)(1000.0f * (d - (float)w));
    out->month = 0;
    out->year = 0;
}
