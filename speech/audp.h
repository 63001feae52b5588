#pragma once
// Auditory prompts: what menu rows give the prompt reader, the prompt chooser and the
// stored prompts of keys and groups.

#include <cstdint>

// Kinds of stored prompt (the first key byte of their records in area 2).
enum {
    AUDP_KEY = 0x20,
    AUDP_ROW = 0x24,
    AUDP_COLUMN = 0x28,
    AUDP_QUADRANT = 0x2C,
    AUDP_MIDSEQ = 0x30
};

// While a menu row's prompt is built, the 256-byte buffer lent to its handler; else null.
extern uint8_t *QAPBuf;

// A row handler's answer to menu event 6: copies text into the lent reply buffer, when one
// is lent.
void audp_set_item_text(const char *text);
// Index mark 4, the end of a prompt-voice utterance: clears audp_speaking and restarts the
// scan timers.
void audp_scan_done();
// Writes the spoken name of a character into out (at most 32 bytes), or the character.
void audp_key_name(int ch, char *out);

// The index a group prompt of that kind is stored under for a key location: the row (half
// row with Quarter Row/Column on), the column (half column) or the quadrant.
int audp_group_index(int kind, int location);
// The speech text of a message (at most 253 characters, out holds 256): words looked up in
// the speech dictionary, function items skipped, TEXT MARKER and SERIAL MARKER obeyed;
// "macro " when nothing outside functions is text.
void audp_message_text(const uint8_t *msg, int len, char *out);
// The prompt for the current scan position (out holds 256 bytes).
void audp_choose_prompt(char *out);
