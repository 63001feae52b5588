// The OUTPUT MENU: its value rows are the setup rows, except "Keyboard Layout"; typing H, S,
// K while it runs opens the Hardware Handshake menu.

#include "ui/outmenu.h"

#include <cstring>

#include "access/hid.h"
#include "runtime/assert.h"
#include "runtime/crt.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/stubs.h"
#include "speech/audp.h"
#include "ui/menu.h"
#include "ui/menu_fn.h"
#include "ui/setup.h"
#include "ui/setup_cancel.h"
#include "ui/setup_links.h"

// Runs two menus from row tables, where menu_run calls a row's handler with an event and the
// handler changes its setting and then draws, speaks or passes on the value. While the main menu
// runs, a letter hook counts the hidden sequence in outmenu_seq_stage and starts the second menu
// from inside the first. The layout row changes its setting only with USB output, and the
// handshake row keeps a marker file in step with hs_ignore.
int hs_ignore = 0;
int outmenu_seq_stage = 0;

namespace {

constexpr int P_KEYBOARD_LAYOUT = 457;
// Must stay the index of the out_keyboard_layout row in kOutputMenu, since the handler looks
// itself up there.
constexpr int KBD_LAYOUT_ROW = 10;
// The layout names are prompts 450 to 456, just below the row's own label 457.
constexpr int KBD_LAYOUTS = 7;
const char kHiddenSequence[3] = {'H', 'S', 'K'};
const char kMarkerText[] = "Welcome to Kludge City.\n";

// Two pages, each closed by an MS_PAGE_END row. The third column is the cell: low digit across,
// high digit down, so 0x23 is column 3, row 2.
const DevMenuRow kOutputMenu[14] = {
    {setup_output_method, 581, 0x00, 1, 0x17},
    {setup_output, 142, 0x10, 2, 0x17},
    {setup_auto_line_feed, 144, 0x20, 3, 0x17},
    {setup_output_mode, 143, 0x03, 4, 0x17},
    {setup_baud_rate, 146, 0x13, 5, 0x17},
    {setup_character_pacing, 145, 0x23, 6, 0x17},
    {menu_more_items, 583, 0x06, 7, 0x00},
    {menu_item_close, 559, 0x16, 8, 0x00},
    {menu_cancel_a, 560, 0x26, 9, MS_PAGE_END},
    {setup_character_set, 150, 0x00, 1, 0x17},
    {out_keyboard_layout, P_KEYBOARD_LAYOUT, 0x10, 2, 0x17},
    {menu_more_items, 583, 0x06, 7, 0x00},
    {menu_item_close, 559, 0x16, 8, 0x00},
    {menu_cancel_a, 560, 0x26, 9, MS_PAGE_END},
};

const DevMenuRow kHandshakeMenu[3] = {
    {out_hw_handshake, 627, 0x00, 1, 0x17},
    {menu_item_close, 559, 0x16, 8, 0x00},
    {menu_cancel_b, 560, 0x26, 9, 0x00},
};

bool usb_output() {
    return status.get(134, 4, 5) == 1;
}

void value_event(int event, int position, const char *text) {
    if (event == ME_SPEAK)
        menu_speak_text(text);
    else if (event == ME_PROMPT)
        audp_set_item_text(text);
    else
        menu_draw_value(position, text);
}

}  // namespace

void out_menu() {
    // The former hook is put back after menu_run, so the sequence is heard only while this menu
    // runs.
    void (*saved)(int) = menu_key_hook;
    outmenu_seq_stage = 0;
    menu_key_hook = out_menu_keyhook;
    menu_run(kOutputMenu, 14, prompt_text(147), 1, 1, 0);
    // The USB link is started again when it lost its host; no link exists on the PC.
    if (usb_output() && !(stub_return0_1arg(0) & 2)) stub_noop();
    menu_key_hook = saved;
}

// A wrong letter beeps and starts the count again without being counted itself: in H, H, S, K the
// second H resets the stage to 0, and S and K then fail too.
void out_menu_keyhook(int letter) {
    if (letter >= 'a' && letter <= 'z') letter -= 'a' - 'A';
    if (outmenu_seq_stage < 2 && letter == kHiddenSequence[outmenu_seq_stage]) {
        outmenu_seq_stage++;
    } else if (outmenu_seq_stage == 2 && letter == kHiddenSequence[2]) {
        menu_run(kHandshakeMenu, 3, nullptr, 1, 1, 0);
        outmenu_seq_stage = 0;
    } else {
        io_beep();
        outmenu_seq_stage = 0;
    }
}

void out_keyboard_layout(int event, int position) {
    bool ours =
        menutab && menu_rows > KBD_LAYOUT_ROW && menutab[KBD_LAYOUT_ROW].label == P_KEYBOARD_LAYOUT;
    ASSERT_TEXT(ours, "menutab[10].label == _SERL22");
    int v = globals.KbdLayout.value;
    if (event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT) {
        // Without USB output the layout cannot be changed; a key press beeps, a reset stays
        // silent.
        if (!usb_output()) {
            if (event != ME_DEFAULT) io_beep();
        } else {
            // Adding KBD_LAYOUTS before the modulo keeps a step back from 0 positive: (0 + 6) % 7
            // = 6.
            v = event == ME_DEFAULT    ? 0
                : event == ME_ACTIVATE ? (v + 1) % KBD_LAYOUTS
                                       : (v + KBD_LAYOUTS - 1) % KBD_LAYOUTS;
            globals.KbdLayout.Set(v, 1);
            setup_links().hid_set_layout(globals.KbdLayout.value);
        }
    }
    v = globals.KbdLayout.value;
    if (v < 0 || v >= KBD_LAYOUTS) v = 0;
    value_event(event, position, prompt_text(450 + v));
    if (event == ME_DRAW && !usb_output() && ours) {
        // The value button again without its label, then the label engraved.
        int x = 54 + 91 * (position & 15), y = 48 + 72 * (position >> 4);
        // Cell 0x10 gives x = 54 and y = 48 + 72 = 120. The bitmap goes first, as it would cover
        // the label and value.
        draw_bitmap_res(x, y, 267, 68, 121, 0, 0, 0);
        menu_draw_key_label(KBD_LAYOUT_ROW, nullptr);
        menu_draw_value(position, prompt_text(450 + v));
    }
}

void out_hw_handshake(int event, int position) {
    if (event == ME_ACTIVATE || event == ME_BACK) {
        hs_ignore = !hs_ignore;
        // The marker is only a sign for the service technician: failures do not matter.
        if (hs_ignore) {
            if (HFILE_T f = crt_open(HS_MARKER_FILE, "w")) {
                crt_write(f, kMarkerText, strlen(kMarkerText));
                crt_close(f);
            }
        } else {
            crt_remove(HS_MARKER_FILE);
        }
    }
    // The row shows the handshake and not the flag, so the texts look reversed: ignoring shows
    // 497.
    value_event(event, position, prompt_text(hs_ignore ? 497 : 498));
}
