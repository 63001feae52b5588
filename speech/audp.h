#pragma once
// Auditory prompts: what menu rows give the prompt reader.

// A row handler's answer to menu event 6: copies text into the lent reply buffer, when one
// is lent.
void audp_set_item_text(const char *text);
// Index mark 4, the end of a prompt-voice utterance: clears audp_speaking and restarts the
// scan timers.
void audp_scan_done();
// Writes the spoken name of a character into out (at most 32 bytes), or the character.
void audp_key_name(int ch, char *out);
