#pragma once
// Calendar time and time differences.

struct TimerInfo {
    int hours;
    int minutes;
    int seconds;
    int milliseconds;
    int day;    // day of the month
    int month;  // 1-12
    int year;
};

void Timer_GetSystemTime(TimerInfo* out);
// The calendar time of a clock reading in ticks (a file's time, say).
void Timer_FromTicks(long long ticks, TimerInfo* out);
void Timer_GetDifference(TimerInfo* out, TimerInfo* a, TimerInfo* b);
