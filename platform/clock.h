#pragma once
// Time of day, read through one function that tests can set. Nothing sets the system clock.

#include <ctime>

// Seconds since the epoch: the real clock, or the test clock while one is set.
time_t clock_now();
// Local broken-down time of clock_now().
struct tm clock_local();

// Test clock: while set, clock_now() returns this value (plus any clock_advance()).
void clock_set_for_test(time_t t);
void clock_advance_for_test(long seconds);
void clock_clear_for_test();
