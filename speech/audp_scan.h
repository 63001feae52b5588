#pragma once
// Auditory prompts: what scanning, key input and the idle pump share.

// Set when an auditory prompt is due; the idle pump speaks it and clears it.
extern int audp_prompt_pending;
// Prompts are held back while set.
extern int audp_prompt_suspended;
// A restart of scanning after a prompt is asked for.
extern int audp_restart_pending;
// Speaks the pending prompt of the current scan row, column, key or menu item.
void audp_speak_scan_prompt();
