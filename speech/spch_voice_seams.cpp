// Seam until the voices are built: the voice-setting words are left as they are.

#include "speech/spch_voice.h"

void spch_default_voice() {}
