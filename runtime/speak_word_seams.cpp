// Seams until PLURAL and the word, time and date speakers are built: nothing changes and
// nothing is spoken.

#include "runtime/speak_word.h"

void morph_word() {}
void speak_word(int) {}
void speak_time_date(int) {}
