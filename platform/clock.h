#pragma once
// Time of day, read through one function that tests can set, and the setter of the PC's
// clock (the only code that sets it).

#include <ctime>

// Seconds since the epoch: the real clock, or the test clock while one is set.
time_t clock_now();
// Local broken-down time of clock_now().
struct tm clock_local();

// Test clock: while set, clock_now() returns this value (plus any clock_advance()).
void clock_set_for_test(time_t t);
void clock_advance_for_test(long seconds);
void clock_clear_for_test();

// Sets the PC's local time (month 1..12). Without the right to set the clock nothing
// changes and nothing is reported. While the test clock is set, the call is only recorded.
void clock_set_local(int year, int month, int day, int hours, int minutes, int seconds);
// The last call recorded under the test clock, and how many came.
struct ClockSetCall {
    int year, month, day, hours, minutes, seconds;
};
ClockSetCall clock_last_set_for_test();
int clock_set_count_for_test();
