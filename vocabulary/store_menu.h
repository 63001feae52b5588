#pragma once
// The STORE menu, the recording menu and erasing messages.

#include <cstdint>

#include "vocabulary/store_text.h"

// Stores a new message or changes an existing one for the sequence seq of len codes (null
// and -1: the user picks it first). The first argument is not used.
void store_menu(int exists, const uint8_t *seq, int len);
// The STORE menu for a given sequence, its record loaded.
void store_sequence_menu(const uint8_t *seq, int len);
// Erases a sequence: with 0 the user picks it and confirms; otherwise the engine's current
// sequence goes without a question.
void store_erase(int preselected);

// The recording state of the message being edited: an icon sequence's (letter 'M') or, in
// the activity key editor, an activity key's (letter 'A').
struct StoreRecInfo {
    uint32_t temp_no;     // number of the temporary recording
    uint32_t had_rec;     // the record had a recording when it was read
    uint32_t rec_exists;  // a recording exists now
    uint32_t new_rec;     // a new recording was made in this edit
    uint32_t recorded;    // message type: 1 Recorded, 0 Synthesized
    uint8_t key[6];       // what the recording file is named after
    uint32_t key_len;
    uint8_t letter;
};
// Zero until a STORE menu fills it.
extern StoreRecInfo store_rec_info;

// The recording menu (record, listen, microphone volume, import) on a recording state.
void store_record_menu(StoreRecInfo *rec);
