// Seams until the word, time and date speakers are built: nothing is spoken.

#include "runtime/speak_word.h"

void speak_word(int) {}
void speak_time_date(int) {}
