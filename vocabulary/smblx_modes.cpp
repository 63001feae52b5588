// Entry modes, themes and the modal selection of an icon sequence.

#include "vocabulary/smblx_modes.h"

#include <cstring>

#include "access/scan_menu.h"
#include "host/Kbd_Olay.h"
#include "language/wordpred.h"
#include "language/wp_list.h"
#include "runtime/assert.h"
#include "runtime/exec.h"
#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/io.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "runtime/toolbox.h"
#include "ui/Editor.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/activity_frame.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"
#include "vocabulary/overlay.h"
#include "vocabulary/smblx.h"

// Switches between the entry modes and runs the modal loops in which the user picks theme icons or
// a whole icon sequence. The loops save the mode and toolbox state, enter MODE_SEMBLEX, feed icons
// to smblx_add_icon and put the saved state back at the end. A picked theme travels in fn_p1 and
// fn_p2, which smblx_set_theme stores in the settings; a selected sequence stays in the engine's
// own smblx_seq and smblx_status. The flag below lets smblx_mode_toggle tell whether anything was
// typed since MODE_SPELL_WORD began.
int smblx_typed_since_word = 0;

namespace {

constexpr int FN_DELETE_LAST = 57;
constexpr int FN_CLEAR_DISPLAY = 58;
constexpr int FN_SPELL_SEMBLEX = 132;
constexpr int FN_DELETE_ICON = 138;
constexpr int FN_ICON = 139;
constexpr int FN_EXIT_THEME = 140;
constexpr int FN_PICK_1_THEME = 145;
constexpr int FN_PICK_2_THEME = 146;
constexpr int FN_CALL = 148;
constexpr int FN_TOOLBOX = 149;
constexpr int FN_CLOSE_TOOLBOX = 151;

bool toolbox_shown() {
    return status.bit(10, 3);
}

void set_mode(int m) {
    status.set(10, 1, 2, unsigned(m));
}

// The common end of the spelling and computer mode switches.
void enter_typing_mode(int m) {
    wp_set_active(status.bit(137, 0));
    set_mode(m);
    io_mode_lights();
    // Starts the count afresh on entry, so an immediate second toggle can go on to MODE_SPELL.
    if (m == MODE_SPELL_WORD) smblx_typed_since_word = 0;
    olay_load_bitmap(0);
    db_predict_icons(0);
}

// Codes that run inside the theme picker and the sequence selection: EXIT THEME (where
// asked), CALL and the toolbox functions.
bool runs_inside(int code) {
    // The range takes in all codes from 148 to 151, including 150, which has no name here.
    return code == FN_EXIT_THEME || (code >= FN_CALL && code <= FN_CLOSE_TOOLBOX);
}

void run_code(int code) {
    // do_function takes its code from fn_code, so this overwrites the code of the key that was
    // read last.
    fn_code = code;
    do_function(1);
}

// ---- Themes Menu ----
int g_theme_choice = 0;

void theme_row(int event, int position) {
    if (event != ME_ACTIVATE) return;
    switch (position) {
        // The positions are the third values of kThemeRows. The last two rows, 22 and 38, fall to
        // the default and leave the menu without a choice.
        case 0:
            g_theme_choice = FN_PICK_1_THEME;
            break;
        case 16:
            g_theme_choice = FN_PICK_2_THEME;
            break;
        case 32:
            g_theme_choice = FN_EXIT_THEME;
            break;
        default:
            g_theme_choice = 0;
            break;
    }
    in_menu = 0;
}

const DevMenuRow kThemeRows[] = {
    {theme_row, 247, 0, 1, 7},  {theme_row, 248, 16, 2, 7},  {theme_row, 249, 32, 3, 7},
    {theme_row, 559, 22, 8, 0}, {theme_row, 560, 38, 9, 64},
};

// ---- sequence selection ----
void select_row(int, int) {}

// The handler does nothing because smblx_select reads the keys in its own loop. The number of rows
// must agree with menu_rows there.
const DevMenuRow kSelectRows[] = {
    {select_row, 157, 6, 7, 0},
    {select_row, 559, 22, 8, 0},
    {select_row, 560, 38, 9, 64},
};

void draw_prompt_box() {
    // The box is filled first because the text is drawn transparent and would otherwise lie over
    // the previous sequence.
    disp_fill_rect(56, 72, 595, 142, 247);
    Rect r{56, 72, 596, 143};
    disp_text(247, 0, 4, smblx_text, r, DT_WORDBREAK | DT_NOPREFIX | DT_TRANSPARENT);
}

}  // namespace

void smblx_mode_semblex(int force) {
    // Without force a repeated call returns here and keeps the current sequence; a real switch
    // clears it and starts again with the theme.
    if (!force && entry_mode() == MODE_SEMBLEX) return;
    if (!(status.bit(137, 4) && !status.bit(31, 7))) wp_list_reset(0);
    set_mode(MODE_SEMBLEX);
    io_mode_lights();
    act_frame_drawn = 0;
    smblx_clear(1, 1);
    olay_load_bitmap(0);
    db_predict_icons(0);
}

void smblx_mode_spell(int force) {
    if (!force && entry_mode() == MODE_SPELL) return;
    enter_typing_mode(MODE_SPELL);
}

void smblx_mode_spell_word(int force) {
    if (!force && entry_mode() == MODE_SPELL_WORD) return;
    enter_typing_mode(MODE_SPELL_WORD);
}

void smblx_mode_computer(int force) {
    if (!force && entry_mode() == MODE_COMPUTER) return;
    enter_typing_mode(MODE_COMPUTER);
}

void smblx_mode_toggle() {
    switch (entry_mode()) {
        case MODE_SPELL_WORD:
            // With bit 7 of byte 29 set, presses in a row go from MODE_SEMBLEX to MODE_SPELL_WORD
            // to MODE_SPELL and back. Once something was typed, or another function ran in
            // between, MODE_SPELL_WORD returns straight to MODE_SEMBLEX.
            if (!smblx_typed_since_word && fn_prev == FN_SPELL_SEMBLEX)
                smblx_mode_spell(0);
            else
                smblx_mode_semblex(0);
            break;
        case MODE_SEMBLEX:
            if (status.bit(29, 7))
                smblx_mode_spell_word(0);
            else
                smblx_mode_spell(0);
            break;
        default:
            smblx_mode_semblex(0);
            break;
    }
}

void input_mode_save(InputModeRec *rec) {
    rec->toolbox = toolbox_shown() ? 1 : 0;
    rec->mode = entry_mode();
}

void input_mode_restore(const InputModeRec *rec) {
    bool moved = false;
    // Two toggles at most: a toolbox that does not follow must not hang the device.
    for (int i = 0; i < 2 && (toolbox_shown() ? 1 : 0) != (rec->toolbox ? 1 : 0); i++) {
        toggle_toolbox();
        moved = true;
    }
    // The mode is compared after the toolbox has been toggled, as that may change it. An unchanged
    // mode is not entered again, which would clear the sequence in MODE_SEMBLEX.
    if (entry_mode() == rec->mode) {
        if (!moved) {
            olay_load_bitmap(0);
            db_predict_icons(0);
        }
        return;
    }
    // Forced, because the saved mode has to be set up in full.
    switch (rec->mode) {
        case MODE_SPELL:
            smblx_mode_spell(1);
            break;
        case MODE_SPELL_WORD:
            smblx_mode_spell_word(1);
            break;
        case MODE_COMPUTER:
            smblx_mode_computer(1);
            break;
        default:
            smblx_mode_semblex(1);
            break;
    }
}

void smblx_set_theme(int count) {
    if (count < 1 || count > 2) return;
    // The parameters carry the icon plus 0x40: 0x45 is icon 5. Both are checked before anything is
    // stored, so a bad one leaves the old theme whole.
    int t0 = fn_p1 - 0x40, t1 = fn_p2 - 0x40;
    if (t0 < 0 || t0 >= N_ICONS || (count == 2 && (t1 < 0 || t1 >= N_ICONS))) {
        io_beep();
        return;
    }
    status.b[2] = uint8_t(t0);
    if (count == 2) status.b[3] = uint8_t(t1);
    fn_p1 = fn_p2 = 0;
    // The count must be set before smblx_clear, which reads it to prefill the sequence with the
    // new theme.
    status.set(9, 3, 4, unsigned(count));
    smblx_clear(1, 1);
    io_refresh_lights();
    act_frame_drawn = 0;
}

int smblx_pick_theme(int count, int) {
    if (count < 1 || count > 2) return 0;
    InputModeRec saved;
    input_mode_save(&saved);
    if (toolbox_shown()) close_toolbox();
    smblx_mode_semblex(0);
    // The old theme is left out, so the display shows just the icons picked here.
    smblx_clear(0, 1);
    // The picks are kept apart from smblx_seq because a one-shot icon can restart that sequence
    // and drop the first pick.
    uint8_t icons[2] = {0, 0};
    int picked = 0;
    bool cancelled = false;
    while (picked < count && !cancelled) {
        int prompt = count == 1 ? 246 : (picked == 0 ? 245 : 244);
        int key = ovl_prompt_for_key(prompt_text(prompt), 0);
        if (key < 0) {
            cancelled = true;
            break;
        }
        int icon = -1;
        if (key < N_KEYS) {
            int c = key_function_code(key);
            if (c != 255) {
                icon = c;
            } else if (fn_code == FN_ICON) {
                // The parameter counts icons from 1, so 1 is icon 0. A zero gives -1 and ends in
                // the beep below.
                icon = fn_p1 - 1;
            } else if (fn_code == FN_CANCEL || fn_code == FN_EXIT_THEME) {
                cancelled = true;
                break;
            } else if (fn_code == FN_CALL || (fn_code > FN_CALL && fn_code <= FN_CLOSE_TOOLBOX)) {
                // The function runs and the same prompt comes again, since picked has not changed.
                run_code(fn_code);
                continue;
            }
        }
        if (icon < 0 || icon >= N_ICONS) {
            io_beep();
            continue;
        }
        if (smblx_add_icon(icon) < 0) continue;
        icons[picked++] = uint8_t(icon);
    }
    db_lights_off();
    input_mode_restore(&saved);
    if (cancelled) {
        // The settings were not touched, so this puts the theme still in force back into the
        // sequence.
        smblx_clear(1, 0);
        return 0;
    }
    // Set after input_mode_restore so that nothing run in between can overwrite them, in the form
    // smblx_set_theme expects.
    fn_p1 = uint8_t(0x40 + icons[0]);
    fn_p2 = count == 2 ? uint8_t(0x40 + icons[1]) : 0;
    return 1;
}

void theme_menu() {
    g_theme_choice = 0;
    menu_run(kThemeRows, 5, prompt_text(250), 1, 1, 0);
    // The row handler just notes the choice; it runs here, after the menu has closed, and is
    // cleared first so that it cannot be taken twice.
    int code = g_theme_choice;
    g_theme_choice = 0;
    if (!code) return;
    run_code(code);
    if (code == FN_EXIT_THEME) {
        // The second run in a row clears the theme for good.
        fn_prev = FN_EXIT_THEME;
        run_code(code);
    }
}

int smblx_select(const char *prompt, int ok_code, int prefill, int selecting) {
    MenuCtx ctx;
    menu_ctx_save(&ctx, 1);
    InputModeRec saved;
    input_mode_save(&saved);
    smblx_mode_semblex(0);
    smblx_clear(prefill, 1);
    // From here on one-shot icons are added like others, so sequences that contain them can be
    // selected. It has to be cleared again on the way out.
    smblx_selecting = selecting;
    if (toolbox_shown()) close_toolbox();
    Editor *ed = crntedit;
    if (ed) ed->Hide();
    scan_end_special_mode(1);
    if (!prompt) prompt = "";
    ASSERT_TEXT(strlen(prompt) <= MAX_MENU_MSG, "strlen(msg) <= MAX_MENU_MSG");
    menutab = kSelectRows;
    menu_rows = 3;
    menu_first = 0;
    in_menu = 1;
    menu_set_title(prompt);
    menu_redraw(1);

    // Results are 0 for cancelled, 1 when a stored sequence completed the selection by itself
    // (ok_code 0), and 2 when ok_code was pressed. With 2 the sequence may match nothing or be a
    // mere prefix, so the caller has to look at smblx_status.
    int result = -1;
    while (result < 0) {
        draw_prompt_box();
        int key = WaitForInput(0);
        int code = 0, icon = -1;
        if (key < 0 || (key & 0x8000)) continue;
        if (key == 0) {
            // With key 0 the input is a PC key: 9, 13 and 27 are tab, return and escape.
            switch (last_pc_key) {
                case 9:
                    code = FN_DELETE_ICON;
                    break;
                case 13:
                    code = FN_OK;
                    break;
                case 27:
                    code = FN_CANCEL;
                    break;
                default:
                    io_beep();
                    continue;
            }
        } else if (key == 128) {
            code = FN_DELETE_ICON;
        } else if (key == 129) {
            code = FN_OK;
        } else if (key == 130) {
            code = FN_CANCEL;
        } else if (key == 208) {
            code = FN_TOOLBOX;
        } else if (key == 209) {
            io_beep();
            continue;
        } else if (key < N_KEYS) {
            int c = key_function_code(key);
            if (c != 255)
                icon = c;
            else
                code = fn_code;
        } else {
            io_beep();
            continue;
        }
        if (icon < 0 && ok_code != 0 && code == ok_code) {
            // Confirming settles a sequence that also begins longer ones, much as a hit does.
            if (smblx_status == SMBLX_BOTH) smblx_status = SMBLX_DONE;
            result = 2;
            break;
        }
        if (icon < 0 && code == FN_ICON) icon = fn_p1 - 1;
        if (icon < 0) {
            if (code == FN_DELETE_LAST || code == FN_DELETE_ICON) {
                smblx_backspace(1);
                // The shorter sequence may match nothing, which is marked, or be complete with no
                // longer keys behind it. In both cases no icon can follow, so the lights go off.
                if (smblx_status == SMBLX_NONE) {
                    smblx_add_icon(ICON_EMPTY);
                    db_lights_off();
                } else if (smblx_status == SMBLX_DONE) {
                    db_lights_off();
                }
            } else if (code == FN_CLEAR_DISPLAY) {
                // Clearing returns to the starting state, with the theme icons when prefill was
                // asked for.
                smblx_clear(prefill, 1);
            } else if (code == FN_CANCEL) {
                result = 0;
            } else if (runs_inside(code)) {
                run_code(code);
            } else {
                io_beep();
            }
            continue;
        }
        if (icon >= N_ICONS || smblx_add_icon(icon) < 0) {
            if (icon >= N_ICONS) io_beep();
            status_line_refresh();
            continue;
        }
        // With an ok_code a stored sequence does not end the loop, so the user can still delete
        // icons or confirm.
        if (smblx_status == SMBLX_DONE && ok_code == 0) {
            result = 1;
        } else if (smblx_status == SMBLX_NONE) {
            smblx_add_icon(ICON_EMPTY);
            db_lights_off();
        } else {
            db_predict_icons(1);
        }
        status_line_refresh();
    }

    in_menu = 0;
    io_key_highlight_off();
    smblx_selecting = 0;
    // A function run inside the loop may have changed the current editor, so the hidden one is
    // shown only if it is still current.
    if (ed && crntedit == ed) ed->Show();
    input_mode_restore(&saved);
    // Comes after input_mode_restore, which may light keys again through db_predict_icons.
    db_lights_off();
    // Confirming an empty sequence counts as cancelling, so a result above 0 means at least one
    // icon.
    if (smblx_seq_len == 0) result = 0;
    menu_ctx_restore(&ctx);
    return result;
}
