// Blank key and icon tables for a keyboard size, and the hit key.

#include "vocabulary/overlay.h"

#include <cstdio>
#include <cstring>

#include "access/scan.h"
#include "access/scan_menu.h"
#include "host/Kbd_Olay.h"
#include "runtime/io.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/toolbox.h"
#include "ui/Editor.h"
#include "ui/menu.h"
#include "vocabulary/activity_frame.h"
#include "vocabulary/keytab.h"
#include "vocabulary/smblx.h"
#include "vocabulary/smblx_modes.h"
#include "vocabulary/store.h"

// 255 means no hit key; real keys are 0 to 127.
int ovl_hit_key = 255;

namespace {

int size_code_now() {
    return int(status.get(9, 0, 2));
}

// Rows and columns of keys of a size code (0 for a size without keys).
void key_grid(int size_code, int *rows, int *cols) {
    *rows = *cols = 0;
    // Guards the table index. Other codes keep the zeros set above, which callers take as a size
    // without keys.
    if (size_code < 0 || size_code >= 8) return;
    *rows = kbd_size_table[size_code].cells_down;
    *cols = kbd_size_table[size_code].cells_across;
}

}  // namespace

void ovl_blank_tables(int size_code) {
    int rows, cols;
    key_grid(size_code, &rows, &cols);
    // Leaves before the tables are cleared, so a size without keys keeps their contents, and the
    // divisions below never see a zero.
    if (rows == 0 || cols == 0) return;
    memset(keytab, 0, sizeof keytab);
    memset(icontab, 0, sizeof icontab);
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < cols; c++) {
            // The low four bits hold the column and the bits above them the row, with smaller
            // grids spread over the full 8 by 16. In a 4 by 8 grid, row 1, column 3 gives 32 | 6 =
            // 38.
            int p = (((8 / rows) * r) * 16) | ((16 / cols) * c);
            // Key and icon take the same number and point at each other, as icontab_keys_valid
            // requires.
            keytab[p][KEYREC_ICON] = uint8_t(p);
            icontab[p][ICONREC_KEY] = uint8_t(p);
            ovl_position_icon_name(p, reinterpret_cast<char *>(&icontab[p][ICONREC_NAME]));
        }
    }
}

void ovl_position_icon_name(int position, char *out) {
    char name[ICON_NAME_SIZE + 8] = {};
    // Position 38 ends in "_G3": column 6 is G and row 2 is 3. The name is cut to 8 characters, so
    // the ending fits whole only after a prompt text of up to 5.
    snprintf(name, sizeof name, "%s_%c%c", prompt_text(378), 'A' + (position & 15),
             '1' + (position >> 4));
    memcpy(out, name, ICON_NAME_SIZE - 1);
    out[ICON_NAME_SIZE - 1] = 0;
}

void ovl_reset() {
    int size_code = size_code_now();
    int rows, cols;
    key_grid(size_code, &rows, &cols);
    ovl_blank_tables(size_code);
    // For a size without keys the product is 0.
    olay_set_blank(rows * cols);
}

// Takes the lowest key holding the hit code. The result describes keytab at the time of the call,
// so it needs another call once the table changes.
void ovl_find_hit_key() {
    ovl_hit_key = 255;
    for (int k = 0; k < N_KEYS; k++) {
        if (keytab[k][KEYREC_SEMBLEX] == HIT_KEY_CODE) {
            ovl_hit_key = k;
            return;
        }
    }
}

// ---- the key prompt ----

namespace {

const DevMenuRow kKeyPromptRows[] = {
    {menu_item_close, P_CANCEL, 38, 9, 64},
};

}  // namespace

// Waits until a key is chosen and returns it, or -1 for cancel. The value 210 can also come back,
// so a caller must not assume a keytab index.
int ovl_prompt_for_key(const char *prompt, int flags) {
    MenuCtx ctx;
    // Menu state and input mode are saved before anything below changes them, and restored in
    // reverse order at the end.
    menu_ctx_save(&ctx, 1);
    InputModeRec saved;
    input_mode_save(&saved);
    if (status.bit(10, 3)) close_toolbox();
    smblx_mode_semblex(0);
    accept_every_key = 1;
    in_menu = 0;
    scan_end_special_mode(1);
    led_state_save();
    scan_menu_changed();
    led_state_restore();

    Editor *ed = crntedit;
    // Remembers whether the editor was hidden here, so that one left visible is not shown again at
    // the end.
    bool hid = false;
    if (ed && (!ctx.wasActive || in_get_entry)) {
        ed->Hide();
        hid = true;
    }

    menutab = kKeyPromptRows;
    menu_rows = 1;
    menu_first = 0;
    menu_set_title(prompt);
    in_menu = 1;
    menu_redraw(1);

    int key = -1;
    for (;;) {
        // Set only around the wait, so it is 0 while the result is handled.
        smblx_selecting = 1;
        key = WaitForInput(flags);
        smblx_selecting = 0;
        if (key < 0 || (key & 0x8000)) continue;  // releases are not choices
        // 0 is also a valid key location, so last_pc_key tells the two cases apart.
        if (key == 0 && last_pc_key) {
            // A PC key is no keyboard location: Esc cancels, anything else is refused.
            if (last_pc_key == 27) {
                // Esc takes the same value as cancel, which the return turns into -1.
                key = 128;
                break;
            }
            io_beep();
            continue;
        }
        // Ends on 0 to 128 or 210; anything else beeps and the wait goes on.
        if (key == 210 || key < 129) break;
        io_beep();
    }

    accept_every_key = 0;
    in_menu = 0;
    io_key_highlight_off();
    // The current editor may have changed during the wait, so only the one hidden above is shown.
    if (hid && crntedit == ed) ed->Show();
    input_mode_restore(&saved);
    act_frame_drawn = 0;
    menu_ctx_restore(&ctx);
    return key == 128 ? -1 : key;
}
