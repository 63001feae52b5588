// The USER AREA MENU: switching, renaming, copying and erasing user areas, and the
// COMPUTER ACCESS MENU.

#include "vocabulary/user_area_menu.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "access/mouse.h"
#include "access/scan_restart.h"
#include "host/Kbd_Olay.h"
#include "language/language.h"
#include "language/wordpred.h"
#include "language/wp_list.h"
#include "language/wpdbase.h"
#include "platform/file.h"
#include "platform/path.h"
#include "runtime/Datalog.h"
#include "runtime/assert.h"
#include "runtime/crt.h"
#include "runtime/globals.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/toolbox.h"
#include "speech/audp.h"
#include "speech/digspch.h"
#include "speech/spch_say.h"
#include "ui/Editor.h"
#include "ui/maint.h"
#include "ui/menu.h"
#include "ui/notebook.h"
#include "vocabulary/activity.h"
#include "vocabulary/dbase.h"
#include "vocabulary/overlay.h"
#include "vocabulary/seq_family.h"
#include "vocabulary/smblx_modes.h"
#include "vocabulary/store_text.h"
#include "vocabulary/user_area.h"
#include "vocabulary/user_area_refresh.h"

namespace {

// Turns menu rows into changes of whole user areas. menu_run gets a constant table of rows, and a
// row's handler receives an event and its position; the handlers here that change areas act on
// ME_ACTIVATE alone. Copying and erasing work on the vocabulary in memory: they make the wanted
// area current, change it, mark it dirty and return to the area noted at the start, and that
// switch saves the changed one. The status record, current area number and menu title are shared
// globals, so the toolbox bit is noted beforehand and compared afterwards.
enum : int {
    P_SWITCH = 365,
    P_CANNOT_RENAME = 370,
    P_CANNOT_COPY = 371,
    P_TITLE = 373,
    P_ACCESS_TITLE = 377,
    P_COPY_SELECTED = 381,
    P_COPY_ALL = 382,
    P_HOST_TYPE = 391,
    P_RENAME = 397,
    P_COPY = 398,
    P_ERASE = 399,
    P_OVERLAY = 400,
    P_ACCESS = 401,
    P_PICK_SWITCH = 402,
    P_PICK_RENAME = 403,
    P_PICK_FROM = 404,
    P_PICK_TO = 405,
    P_PICK_ERASE = 406,
    P_ERASE_ASK = 407,
    P_ENTER_NAME = 408,
    P_COPY_OF = 409,
    P_PLEASE_WAIT = 236,
    P_MORE = 583,
    P_CALIBRATE = 1167,
    P_SEQ_COPY = 687,
    P_SEQ_ERASE = 688,
};
constexpr int FN_OK_CODE = 129;
constexpr int MSG_YES = 6;
constexpr int HOST_INTERNAL = 3;
constexpr uint8_t W = 7, V = 0x17;

// Tests the same bit of status byte 10 that switch_row reads as 0x08 from its noted copy.
bool toolbox_bit() {
    return status.bit(10, 3);
}

// Asks "Are you sure you want to erase everything in <name>?".
bool erase_confirmed(int area) {
    char name[AREA_NAME_LEN + 1], text[MAX_MSGBOX_LEN + 1];
    area_get_name(area, name);
    snprintf(text, sizeof text, prompt_text(P_ERASE_ASK), name);
    // Any result other than MSG_YES counts as a refusal.
    return msgbox(MSGBOX_YESNO, text) == MSG_YES;
}

// Back to the entry mode a loaded settings record holds, with its lights and overlay.
void apply_entry_mode(int mode) {
    switch (mode) {
        case MODE_SPELL:
            smblx_mode_spell(1);
            break;
        case MODE_SPELL_WORD:
            smblx_mode_spell_word(1);
            break;
        case MODE_COMPUTER:
            smblx_mode_computer(1);
            break;
        // Any mode without a case of its own ends up here, so some entry mode is always applied.
        default:
            smblx_mode_semblex(1);
            break;
    }
}

// The title text is set even with no menu open; drawing it needs in_menu.
void update_title() {
    area_menu_title();
    if (in_menu) menu_draw_title();
}

// ---- the rows ----

void switch_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    int area = area_select(P_PICK_SWITCH);
    if (area == 0) return;
    // Byte 10 must be copied before area_switch loads another record over it. Bit 3 is the toolbox
    // and bits 1 and 2 are the entry mode: 0x0C means toolbox on and mode (0x0C >> 1) & 3 = 2.
    uint8_t noted = status.b[10];
    datalog_user_area(area);
    if (!area_switch(area, 1, 1)) return;
    wp_dict_load(nullptr);
    // The toolbox keeps its state from before the switch, whereas the entry mode below follows the
    // loaded record. A toggle can only flip, hence the comparison first.
    if (toolbox_bit() != bool(noted & 0x08)) toggle_toolbox();
    int mode = int(status.get(10, 1, 2));
    if (mode != ((noted >> 1) & 3)) apply_entry_mode(mode);
    io_refresh_lights();
    update_title();
}

void rename_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    int area = area_select(P_PICK_RENAME);
    if (area == 0) return;
    if (olay_demo_voc_loaded(area, P_CANNOT_RENAME, 0)) return;
    char name[AREA_NAME_LEN + 1];
    // The present name, or "Area %d" for an unnamed area, is the starting text for the entry.
    area_get_name(area, name);
    int len = int(strlen(name));
    if (!store_enter_text(AREA_NAME_LEN, name, &len, FN_OK_CODE, prompt_text(P_ENTER_NAME), 0, 0, 1,
                          1))
        return;
    // The buffer has AREA_NAME_LEN + 1 bytes, so the clamp keeps the terminator inside it whatever
    // length comes back.
    name[len < AREA_NAME_LEN ? len : AREA_NAME_LEN] = 0;
    area_set_name(area, name);
    update_title();
}

// Copies the overlay name file of one area over another's; a source without one leaves the
// target without one too, so both show the same overlay.
void copy_overlay_file(int from, int to) {
    // Sixteen bytes are enough: "VOC\OVERLAY.6" takes 13 characters and a terminator.
    char src[16], dst[16];
    snprintf(src, sizeof src, "VOC\\OVERLAY.%d", from);
    snprintf(dst, sizeof dst, "VOC\\OVERLAY.%d", to);
    std::vector<uint8_t> data;
    if (file_read_all(path_host(src), data, nullptr, 4096))
        file_write_atomic(path_host(dst), data.data(), data.size());
    else
        crt_remove(dst);
}

void copy_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    if (!io_check_memory() || !confirm_pattern_gate()) return;
    int source = area_select(P_PICK_FROM);
    if (source == 0) return;
    if (olay_demo_voc_loaded(source, P_CANNOT_COPY, 0)) return;
    int target = area_select(P_PICK_TO);
    if (target == 0) return;
    if (target == source) {
        io_beep();  // the copy would delete the recordings and notebooks it copies
        return;
    }
    // The last question; up to here nothing has been changed, so every return above leaves both
    // areas as they were.
    if (!erase_confirmed(target)) return;

    int start = globals.Area.value;
    bool toolbox = toolbox_bit();
    // When the source is already current no switch will save it, so edits still in memory are
    // written out here before its files are copied.
    if (source == start) db_save_all(0, 1);
    Notice wait;
    wait.Open(prompt_text(P_PLEASE_WAIT), 0);
    rsp_delete_all(0, -1, target);
    nb_delete_area_files(target);
    if (source != start && !area_switch(source, 0, 0)) return;
    rsp_copy_area(source, target);
    nb_copy_area_files(source, target);

    // copy_name is no longer than a plain name, so a long source name loses its end once the copy
    // prompt's words are added.
    char from_name[AREA_NAME_LEN + 1], copy_name[AREA_NAME_LEN + 1];
    area_get_name(source, from_name);
    snprintf(copy_name, sizeof copy_name, prompt_text(P_COPY_OF), from_name);
    // The source's vocabulary stays in memory and just the current area number changes, which
    // makes that memory the target's. The naming must come after this, so that it also reaches the
    // name in memory.
    globals.Area.Set(target, 1);
    area_set_name(target, copy_name);
    // The data came unchanged from the source; marking it all dirty makes the next save write it
    // in full to the target.
    db_mark_all_dirty();
    copy_overlay_file(source, target);

    // If the target was current at the start, the copy simply stays loaded. Otherwise switching
    // back saves it as the area being left.
    if (target == start)
        io_refresh_lights();
    else
        area_switch(start, 0, 0);
    if (toolbox_bit() != toolbox) toggle_toolbox();
    update_title();
    wait.Close();
}

void erase_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    if (!confirm_pattern_gate()) return;
    int area = area_select(P_PICK_ERASE);
    if (area == 0 || !erase_confirmed(area)) return;

    bool toolbox = toolbox_bit();
    int start = globals.Area.value;
    // The erasing below acts on the current area, so another area has to be loaded first; if that
    // fails, nothing is erased.
    if (area != start && !area_switch(area, 0, 0)) return;
    scan_restart();
    spch_stop();
    // Noted before the defaults replace the settings, because the dictionary steps before and
    // after them must take the same branch.
    bool other_language = status.get(187, 0, 3) != 0;
    if (other_language) {
        if (wp_enabled) wp_off();
        // Changed words are saved before the dictionary is freed, or they would be lost.
        if (wp_dict_changed) wp_dict_save();
        wp_dict_free();
    }
    SetLanguage(0);
    settings_factory_defaults(1);
    area_refresh_device(0);
    rsp_delete_all(0, -1, 0);
    db_erase_vocabulary(0, 1);
    if (other_language) {
        wp_dict_init(1);
        wp_dict_load(nullptr);
    }
    area_set_name(area, nullptr);
    update_title();
    // Marks the emptied vocabulary for writing, so that the next save replaces what the area's
    // files held.
    db_mark_all_dirty();
    int rows, cols;
    overlay_key_grid(KEYS128, &rows, &cols);
    // The blank overlay gets one cell for each key of the KEYS128 grid, rows times columns.
    olay_set_blank(rows * cols);
    db_reload_dictionary();
    db_reload_ir();
    if (area == start)
        show_text_area(0);
    else
        area_switch(start, 0, 0);
    if (toolbox_bit() != toolbox) toggle_toolbox();
    // Comes last, when the area that stays current is settled.
    olay_load_bitmap(1);
}

void overlay_row(int event, int) {
    if (event == ME_ACTIVATE) ovl_menu();
}

void copy_activities_row(int event, int position) {
    if (event != ME_ACTIVATE || !io_check_memory()) return;
    // Two rows share this handler and differ by position: 0x00 (copy selected) passes 0 and 0x10
    // (copy all) passes 1.
    act_copy_to_area(position == 0x10 ? 1 : 0);
}

// ---- COMPUTER ACCESS MENU ----

const int kHostNames[4] = {392, 393, 385, 411};

int host_type() {
    return int(status.get(134, 2, 3));
}

void redraw_calibrate_row() {
    // The search starts at menu_first, the page on show, and does nothing if no table is set or no
    // row sits at 0x10.
    for (int i = menu_first; menutab && i < menu_rows; i++) {
        if (menutab[i].position != 0x10) continue;
        menu_draw_button(i);
        if (menutab[i].handler) menutab[i].handler(ME_DRAW, 0x10);
        return;
    }
}

// Activating steps 0, 1, 2 and back to 0; going back steps 2, 1, 0 and round to 2. A stored 3
// (HOST_INTERNAL) is displayed but cannot be chosen: forward leads from it to 0, back to 2.
void host_type_row(int event, int position) {
    int v = host_type();
    int was = v;
    if (event == ME_ACTIVATE)
        v = v >= 2 ? 0 : v + 1;
    else if (event == ME_BACK)
        v = v == 0 || v > 2 ? 2 : v - 1;
    else if (event == ME_DEFAULT)
        v = 0;
    if (v != was) status.set(134, 2, 3, unsigned(v));
    // The mask keeps the index within the four names.
    const char *text = prompt_text(kHostNames[v & 3]);
    if (event == ME_SPEAK)
        menu_speak_text(text);
    else if (event == ME_PROMPT)
        audp_set_item_text(text);
    else
        menu_draw_value(position, text);
    // The calibrate row is redrawn when the value enters or leaves HOST_INTERNAL, as its look may
    // depend on that.
    if ((was == HOST_INTERNAL) != (v == HOST_INTERNAL)) redraw_calibrate_row();
}

// redraw_calibrate_row finds the calibrate row by its position 0x10, so the two must change
// together.
const DevMenuRow kAccessMenu[] = {
    {host_type_row, P_HOST_TYPE, 0x00, 1, V},
    {mouse_calibrate, P_CALIBRATE, 0x10, 2, W},
    {menu_item_close, P_OK, 0x16, 8, 0x00},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

void access_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    menu_run(kAccessMenu, int(sizeof kAccessMenu / sizeof kAccessMenu[0]),
             prompt_text(P_ACCESS_TITLE), 1, 1, 0);
}

// Two pages, each closed by MS_PAGE_END, so positions and item numbers start again on the second.
// copy_activities_row decides by position, so moving its rows changes what they copy.
const DevMenuRow kUserAreaMenu[] = {
    {switch_row, P_SWITCH, 0x00, 1, W},
    {rename_row, P_RENAME, 0x10, 2, W},
    {copy_row, P_COPY, 0x20, 3, W},
    {erase_row, P_ERASE, 0x03, 4, W},
    {overlay_row, P_OVERLAY, 0x13, 5, W},
    {access_row, P_ACCESS, 0x23, 6, W},
    {menu_more_items, P_MORE, 0x06, 7, 0x00},
    {menu_item_close, P_OK, 0x16, 8, 0x00},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
    {copy_activities_row, P_COPY_SELECTED, 0x00, 1, W},
    {copy_activities_row, P_COPY_ALL, 0x10, 2, W},
    {seq_family_copy_row, P_SEQ_COPY, 0x03, 4, W},
    {seq_family_erase_row, P_SEQ_ERASE, 0x13, 5, W},
    {menu_more_items, P_MORE, 0x06, 7, 0x00},
    {menu_item_close, P_OK, 0x16, 8, 0x00},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

}  // namespace

void area_menu_title() {
    char name[AREA_NAME_LEN + 1];
    int area = globals.Area.value;
    area_get_name(area, name);
    char text[MAX_MENU_MSG + 8];
    int n = snprintf(text, sizeof text, prompt_text(P_TITLE), name, area);
    // snprintf returns the length the whole title would need, so a title that was cut short is
    // caught too.
    ASSERT_TEXT(n <= MAX_MENU_MSG, "strlen(ar) <= MAX_MENU_MSG");
    menu_set_title(text);
}

void user_area_menu() {
    area_menu_title();
    // Passes menu_run a copy, since update_title rewrites the global menu_title while the menu is
    // running.
    char title[MAX_MENU_MSG + 1];
    snprintf(title, sizeof title, "%s", menu_title);
    menu_run(kUserAreaMenu, int(sizeof kUserAreaMenu / sizeof kUserAreaMenu[0]), title, 1, 1, 0);
}
