// The table of default vocabulary sets and of the demo vocabularies.

#include "vocabulary/qaps.h"

QapsEntry qaps_table[QAPS_MAX];
int qaps_count = 0;
DemoVoc demovoc_table[DEMOVOC_MAX];
int demovoc_count = 0;
