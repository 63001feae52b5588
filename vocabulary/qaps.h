#pragma once
// Default vocabulary sets and demo vocabularies.

// Loads each default vocabulary set into its user area and switches to the start area.
void qaps_factory_load();

#include <cstdint>

// A default vocabulary set of Qaps.def: its folder under VOC, its OVERLAY MENU button text
// ("nobutton" for none), its size code and the user area a factory reset loads it into.
struct QapsEntry {
    char *folder;
    char *button;
    int32_t size_code;
    int32_t reset_area;
};
constexpr int QAPS_MAX = 36;
extern QapsEntry qaps_table[QAPS_MAX];
extern int qaps_count;

// The demo vocabularies (folders under VOC\DemoVOC) and their display names.
struct DemoVoc {
    char folder[50];
    char name[26];
};
constexpr int DEMOVOC_MAX = 30;
extern DemoVoc demovoc_table[DEMOVOC_MAX];
extern int demovoc_count;
// Fills the demo vocabulary table; 0 when no folder exists.
int demovoc_scan();
