// The access subsystem owns this table; it is complete here because its rows are fixed.
// The timing table: row 0 is 3 ticks; rows 1-20 step by 0.1 s, rows 21-35 by 0.2 s up to
// 5.0 s. The second time is twice the first, at least 100 and at most 500 ticks (row 0: 0,
// row 1: 80).

#include "access/scan_speed.h"

const ScanSpeedRow scan_speed_tab[SCAN_SPEEDS] = {
    {"0.01", 3, 0},    {"0.1", 10, 80},   {"0.2", 20, 100},  {"0.3", 30, 100},  {"0.4", 40, 100},
    {"0.5", 50, 100},  {"0.6", 60, 120},  {"0.7", 70, 140},  {"0.8", 80, 160},  {"0.9", 90, 180},
    {"1.0", 100, 200}, {"1.1", 110, 220}, {"1.2", 120, 240}, {"1.3", 130, 260}, {"1.4", 140, 280},
    {"1.5", 150, 300}, {"1.6", 160, 320}, {"1.7", 170, 340}, {"1.8", 180, 360}, {"1.9", 190, 380},
    {"2.0", 200, 400}, {"2.2", 220, 440}, {"2.4", 240, 480}, {"2.6", 260, 500}, {"2.8", 280, 500},
    {"3.0", 300, 500}, {"3.2", 320, 500}, {"3.4", 340, 500}, {"3.6", 360, 500}, {"3.8", 380, 500},
    {"4.0", 400, 500}, {"4.2", 420, 500}, {"4.4", 440, 500}, {"4.6", 460, 500}, {"4.8", 480, 500},
    {"5.0", 500, 500},
};

const ScanSpeedRow &scan_speed(unsigned index) {
    return scan_speed_tab[index < SCAN_SPEEDS ? index : SCAN_SPEEDS - 1];
}
