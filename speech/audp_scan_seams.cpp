// Seams until auditory prompts are built: the flags are plain state and a prompt speaks
// nothing.

#include "speech/audp_scan.h"

int audp_prompt_pending = 0;
int audp_prompt_suspended = 0;
int audp_restart_pending = 0;

void audp_speak_scan_prompt() {}
