#pragma once
// The timing table that acceptance, release, key-repeat and scanning times index with a
// 6-bit settings field.

struct ScanSpeedRow {
    const char *label;  // "0.01", "0.1" .. "2.0", "2.2" .. "5.0"
    int t1, t2;         // first and second time, in 10 ms ticks
};
constexpr int SCAN_SPEEDS = 36;
extern const ScanSpeedRow scan_speed_tab[SCAN_SPEEDS];
// The row of a settings field; an index beyond the table counts as its last row.
const ScanSpeedRow &scan_speed(unsigned index);
