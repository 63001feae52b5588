// Until the speech engine exists nothing is spoken, so there is nothing to start or stop.
#include "speech/Speech.h"

void tts_start() {}
void tts_shutdown() {}
void spch_init_buffers() {}
void spch_task(int) {}
