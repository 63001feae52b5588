#pragma once
// Default vocabulary sets (Qaps.def) and demo vocabularies (folders under VOC\DemoVOC).

#include <cstdint>

// A default vocabulary set of Qaps.def: its folder under VOC, its OVERLAY MENU button text
// ("nobutton" for none; '|' breaks it), its size code (0 for a location count without one)
// and the user area a factory reset loads it into (0 none).
struct QapsEntry {
    char *folder;
    char *button;
    int32_t size_code;
    int32_t reset_area;
};
constexpr int QAPS_MAX = 36;
extern QapsEntry qaps_table[QAPS_MAX];
extern int qaps_count;
extern int qaps_buttons;     // the first entries, offered by the OVERLAY MENU
extern int qaps_start_area;  // where a factory reset ends

// Fills qaps_table from Qaps.def in the data folder (also run once at start-up).
void qaps_def_read();
void qaps_def_free();
// Raises the report a start-up read held back (no Qaps.def, too many entries).
void qaps_def_report_held();

// Loads each default vocabulary set into its user area and switches to the start area.
void qaps_factory_load();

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
// The "Demo Vocabularies" row of the OVERLAY MENU.
void demovoc_row(int event, int position);
