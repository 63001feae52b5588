// Auditory-prompt seam until the prompts are built: no reply buffer is ever lent, so a
// row's text goes nowhere.

#include "speech/audp.h"

void audp_set_item_text(const char *) {}

// Seams until the auditory prompts exist: the end of a prompt only clears the speaking
// state (no scan timers run yet), and a character is spoken as itself.
#include "speech/Speech.h"

void audp_scan_done() {
    audp_speaking = 0;
}
void audp_key_name(int ch, char *out) {
    out[0] = char(ch);
    out[1] = 0;
}
