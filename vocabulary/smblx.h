#pragma once
// The icon-sequence engine: icon keys combine into sequences that are looked up in the core
// vocabulary (area 1), with the hit key, dependent icons, dependent sequences, one-shot
// icons and Auto Spell. The entry modes, themes and the modal sequence selection are in
// vocabulary/smblx_modes.h.

#include <cstdint>

// ---- engine state ----
// Up to DB_MAX_ICONS icons, theme icons first; the byte after the last counted icon holds
// 255 after an icon was added, ICON_HIT after a hit completed the sequence, ICON_EMPTY
// after the sequence matched nothing.
extern uint8_t smblx_seq[6];
extern int smblx_seq_len;
// -120 empty, 0 no match, 1 prefix of stored keys, 2 a stored key, 3 both.
extern int smblx_status;
enum { SMBLX_EMPTY = -120, SMBLX_NONE = 0, SMBLX_PREFIX = 1, SMBLX_DONE = 2, SMBLX_BOTH = 3 };
// Length of the message the last lookup returned (0 when none).
extern int smblx_msg_len;
// The sequence as text: icon names, the theme's ':' and one status character.
constexpr int SMBLX_TEXT_MAX = 91;
extern char smblx_text[SMBLX_TEXT_MAX + 1];
// The keys pressed since the sequence began that could also be typed as letters (for Auto
// Spell): a count, -1 once remembering stopped; and the copy taken when it stopped.
constexpr int SMBLX_MAX_KEPT = 16;
extern int smblx_kept_count;
extern uint8_t smblx_kept_keys[SMBLX_MAX_KEPT];
extern int smblx_saved_count;
extern uint8_t smblx_saved_keys[SMBLX_MAX_KEPT];
// Set while a modal loop waits for a key or a sequence: one-shot icons do not restart it.
extern int smblx_selecting;

// ---- the engine ----
// Adds icon (or ICON_HIT) from key (-1: none) and looks the sequence up; the status. With
// status 2 *msg is the message (a work buffer the caller gives back), else nullptr. peek
// only looks; want_rec makes a recorded record the pending recording.
int smblx_key(int icon, int key, uint8_t **msg, int peek, int want_rec);
// The message the key's icon would complete now (a work buffer the caller gives back), or
// nullptr; the engine is left as it was.
uint8_t *smblx_peek(int key);
// Empties the sequence; prefill starts it with the theme icons, predict refreshes the lit
// keys.
void smblx_clear(int prefill, int predict);
// DELETE ICON: removes the last icon. Returns 1.
int smblx_backspace(int no_extras);
// The new length, or -1 when the icon is refused.
int smblx_add_icon(int icon);
// Rebuilds the sequence text, looking the sequence up again when lookup is set (the second
// argument is not used).
void smblx_show(int lookup, int unused = 0);
// Writes the status character at the text's write position.
void smblx_status_char();
void smblx_init();
// Applies an ending program to word (word_len bytes in a buffer of 256); 1 with *msg at
// the word and the status complete, 0 refused.
int smblx_apply_ending(uint8_t *word, int word_len, const uint8_t *prog, int prog_len,
                       uint8_t **msg);
// True when the key's spelling layer could be typed as a letter of the current language.
int smblx_key_spellable(int key);

// The entry mode, settings byte 10, bits 1-2.
enum { MODE_SPELL = 0, MODE_SPELL_WORD = 1, MODE_SEMBLEX = 2, MODE_COMPUTER = 3 };
int entry_mode();

// Test helper: forgets the engine's state.
void smblx_reset_for_test();
