// The speech menus: SPEECH MENU with its second page, SPEECH PITCH MENU and VOICE MENU.

#include <cstdio>
#include <cstring>

#include "runtime/buffer.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "speech/Speech.h"
#include "speech/audp.h"
#include "speech/spch_voice.h"
#include "ui/menu.h"
#include "ui/menu_speech_dict.h"
#include "ui/setup_cancel.h"

namespace {
// Holds the choice only while VOICE MENU runs; spch_voice_menu loads it and returns it, and the
// settings record is not written.
int g_voice_menu_voice = 0;

// The value row protocol: draw, speak and prompt text; the other events change the value.
void value_event(int event, int position, const char *text) {
    if (event == ME_SPEAK)
        menu_speak_text(text);
    else if (event == ME_PROMPT)
        audp_set_item_text(text);
    else
        menu_draw_value(position, text);
}

// Steps off either end come back at the other: with 0 to 9, 10 gives 0 and -1 gives 9. A stored 12
// stepped back gives 11, which is still too high, so it also lands on 0.
int wrap(int v, int lo, int hi) {
    return v > hi ? lo : v < lo ? hi : v;
}
// The step of a change event (activate +1, step back -1); 0 for other events.
int step_of(int event) {
    return event == ME_ACTIVATE ? 1 : event == ME_BACK ? -1 : 0;
}

// Each slot owns two bytes: slot 0 has 127 and 128, slot 1 has 129 and 130. Byte 0 holds the voice
// in bits 0 to 3 and the rate in bits 4 to 7; byte 1 holds pitch and range the same way.
int word_byte(int n) {
    return 127 + 2 * spch_edit_slot + n;
}

// Applies a new nibble value; stops speech first and rebuilds the prefix when it changed.
void set_nibble(int byte, int lo, int v) {
    spch_stop();
    if (int(status.get(byte, lo, lo + 3)) == v) return;
    status.set(byte, lo, lo + 3, unsigned(v));
    spch_set_voice(spch_edit_slot);
}

// A change event stores the new index and then turns into a draw, so the row shows the result at
// once. The number shown is the table index, not words per minute or hertz.
void nibble_row(int event, int position, int byte, int lo) {
    int v = int(status.get(byte, lo, lo + 3));
    int s = step_of(event);
    if (s || event == ME_DEFAULT) {
        set_nibble(byte, lo, event == ME_DEFAULT ? 0 : wrap(v + s, 0, 9));
        v = int(status.get(byte, lo, lo + 3));
        event = ME_DRAW;
    }
    char t[4];
    snprintf(t, sizeof t, "%d", v);
    value_event(event, position, t);
}

void row_voice_type(int event, int position) {
    if (event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT) {
        // The other rows read their values through spch_edit_slot, so switching slots needs the
        // whole menu redrawn, not just this row.
        spch_edit_slot = event == ME_DEFAULT ? 0 : spch_edit_slot ^ 1;
        menu_redraw(0);
        return;
    }
    // While the reload flag is up, spch_set_voice could open the definition editor for voice 9, so
    // drawing leaves it alone then.
    if (event == ME_DRAW && !spch_reload_voicedef) spch_set_voice(spch_edit_slot);
    value_event(event, position, prompt_text(spch_edit_slot ? 542 : 541));
}

void row_voice(int event, int position) {
    int v = int(status.get(word_byte(0), 0, 3));
    int s = step_of(event);
    if (s || event == ME_DEFAULT) {
        // Voice 9, the user's definition, can be reached only while spch_val_editable is set;
        // otherwise stepping on from 8 gives 0.
        int top = spch_val_editable ? 9 : 8;
        int nv = event == ME_DEFAULT ? 0 : wrap(v + s, 0, top);
        spch_stop();
        // The flag must be up before spch_set_voice runs, or that call would return early for
        // voice 9 and keep the old prefix.
        if (nv == 9) spch_reload_voicedef = 1;
        if (nv != v || nv == 9) {
            // A new voice brings its own default rate, pitch and range, replacing what the user
            // had set. The word is written first because spch_set_voice builds from it, and the
            // full redraw below shows the other changed rows.
            spch_voice_word_default(spch_edit_slot, nv);
            spch_set_voice(spch_edit_slot);
        }
        menu_redraw(0);
        return;
    }
    value_event(event, position, prompt_text(517 + (v > 9 ? 0 : v)));
}

void row_pitch(int event, int position) {
    nibble_row(event, position, word_byte(1), 0);
}
void row_rate(int event, int position) {
    nibble_row(event, position, word_byte(0), 4);
}
void row_range(int event, int position) {
    nibble_row(event, position, word_byte(1), 4);
}

void row_test(int event, int position) {
    if (event != ME_ACTIVATE) return;
    const char *t = prompt_text(470);
    // The extra byte is for the terminating zero; without a buffer the test is silently skipped.
    uint8_t *b = static_cast<uint8_t *>(buf_get(5, strlen(t) + 1));
    if (!b) return;
    strcpy(reinterpret_cast<char *>(b), t);
    spch_queue_buffer_voice(b, spch_edit_slot);
}

void row_dictionary(int event, int position) {
    if (event == ME_ACTIVATE) speech_dict_menu();
}

// Two pages share this table: the first nine rows, then the dictionary row with its own more,
// close and cancel rows. spch_menu computes the row count, while the two smaller menus pass a
// literal 3 that must follow their tables.
const DevMenuRow kSpeechMenu[] = {
    {row_voice_type, 459, 0x00, 1, 0x17},  {row_voice, 460, 0x10, 2, 0x17},
    {row_pitch, 461, 0x20, 3, 0x17},       {row_rate, 462, 0x03, 4, 0x17},
    {row_range, 463, 0x13, 5, 0x17},       {row_test, 469, 0x23, 6, 0x07},
    {menu_more_items, 583, 0x06, 7, 0x00}, {menu_item_close, 559, 0x16, 8, 0x00},
    {menu_cancel_a, 560, 0x26, 9, 0x40},   {row_dictionary, 467, 0x00, 1, 0x07},
    {menu_more_items, 583, 0x06, 7, 0x00}, {menu_item_close, 559, 0x16, 8, 0x00},
    {menu_cancel_a, 560, 0x26, 9, 0x40},
};

void row_avg_pitch(int event, int position) {
    int v = status.b[8];
    int s = step_of(event);
    if (s || event == ME_DEFAULT) {
        // The level runs from 0 to 20 with 10 as default. It is stored before io_set_pitch_level,
        // which is given no value.
        status.b[8] = uint8_t(event == ME_DEFAULT ? 10 : wrap(v + s, 0, 20));
        io_set_pitch_level();
        event = ME_DRAW;
    }
    char t[4];
    snprintf(t, sizeof t, "%d", status.b[8]);
    value_event(event, position, t);
}

const DevMenuRow kPitchMenu[] = {
    {row_avg_pitch, 461, 0x00, 1, 0x17},
    {menu_item_close, 559, 0x16, 8, 0x00},
    {menu_cancel_a, 560, 0x26, 9, 0x40},
};

void row_voice_choice(int event, int position) {
    int s = step_of(event);
    if (s || event == ME_DEFAULT) {
        g_voice_menu_voice = event == ME_DEFAULT ? 0 : wrap(g_voice_menu_voice + s, 0, 9);
        event = ME_DRAW;
    }
    value_event(event, position, prompt_text(517 + g_voice_menu_voice));
}

const DevMenuRow kVoiceMenu[] = {
    {row_voice_choice, 460, 0x00, 1, 0x17},
    {menu_item_close, 559, 0x16, 8, 0x00},
    {menu_item_close, 560, 0x26, 9, 0x40},
};
}  // namespace

void spch_menu(int save) {
    settings_page_copy();
    // Alt with shift opens the speech menu with voice 9 on offer, alt alone opens the pitch menu,
    // and neither opens the plain speech menu. The pending flags are cleared so that they count
    // once.
    if (menu_alt_once && shift_pending) {
        menu_alt_once = 0;
        shift_pending = 0;
        spch_val_editable = 1;
    } else if (menu_alt_once) {
        menu_alt_once = 0;
        menu_run(kPitchMenu, 3, prompt_text(468), save, 1, 0);
        return;
    }
    spch_edit_slot = 0;
    menu_run(kSpeechMenu, int(sizeof kSpeechMenu / sizeof kSpeechMenu[0]), prompt_text(464), save,
             1, 0);
    // Ends the offer of voice 9 with this menu run, so later spch_set_voice calls cannot open the
    // editor.
    spch_val_editable = 0;
}

int spch_voice_menu() {
    g_voice_menu_voice = int(status.get(127 + 2 * spch_edit_slot, 0, 3));
    // Keeps the prompt number within 517 to 526.
    if (g_voice_menu_voice > 9) g_voice_menu_voice = 0;
    menu_run(kVoiceMenu, 3, prompt_text(488), 1, 1, 0);
    return g_voice_menu_voice;
}
