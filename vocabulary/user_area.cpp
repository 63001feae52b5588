// User areas: their names, the list menu that picks one, switching the current area and
// re-applying its settings to the device.

#include "vocabulary/user_area.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "access/learnir.h"
#include "access/scan.h"
#include "access/scan_restart.h"
#include "access/serial.h"
#include "host/Kbd_Olay.h"
#include "host/VocList.h"
#include "language/tutor.h"
#include "platform/file.h"
#include "platform/path.h"
#include "runtime/assert.h"
#include "runtime/globals.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "speech/Speech.h"
#include "speech/audp.h"
#include "ui/Editor.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "ui/notebook.h"
#include "vocabulary/activity_list.h"
#include "vocabulary/dbase.h"
#include "vocabulary/overlay.h"
#include "vocabulary/smblx.h"
#include "vocabulary/user_area_refresh.h"

namespace {

constexpr int P_AREA_N = 410;
constexpr int P_PLEASE_WAIT = 236;

std::string area_file(int area) {
    char name[16];
    snprintf(name, sizeof name, "VOC\\AREA.%d", area);
    return name;
}

// ---- the user-area list menu ----

const uint8_t kAreaPos[NUM_USER_AREAS] = {0x00, 0x10, 0x20, 0x03, 0x13, 0x23};
// Carries the pick out of the modal menu: area_row sets it, and area_select reads it once menu_run
// returns. 0 means nothing was picked.
int g_chosen = 0;

// A position packs the row in its high four bits and the column in its low four. 0x13 is entry 4
// of kAreaPos and so gives area 5; a position outside the table gives 0, which area_row ignores.
int area_of_position(int position) {
    for (int i = 0; i < NUM_USER_AREAS; i++)
        if (kAreaPos[i] == position) return i + 1;
    return 0;
}

// Row handlers receive only a position, while menu_draw_label wants an index into the running
// menu, so the row is looked up from menu_first on. -1 when no menu is set or no row matches.
int row_of(int position) {
    for (int i = menu_first; menutab && i < menu_rows; i++)
        if (menutab[i].position == position) return i;
    return -1;
}

// One handler serves the six area rows and tells them apart by position. The name is fetched anew
// on each event, so a renamed area shows correctly at the next redraw.
void area_row(int event, int position) {
    int area = area_of_position(position);
    if (area == 0) return;
    char name[AREA_NAME_LEN + 1];
    area_get_name(area, name);
    switch (event) {
        case ME_DRAW:
            menu_draw_label(row_of(position), name, 0, 0);
            break;
        case ME_SPEAK:
            menu_speak_key_text(area, name);
            break;
        case ME_PROMPT:
            audp_set_item_text(name);
            break;
        case ME_ACTIVATE:
            g_chosen = area;
            in_menu = 0;
            break;
        default:
            break;
    }
}

// Label -1 stands in rows whose text area_row supplies at run time. The area positions must match
// kAreaPos, or the row does nothing.
const DevMenuRow kAreaList[] = {
    {area_row, -1, 0x00, 1, 7},
    {area_row, -1, 0x10, 2, 7},
    {area_row, -1, 0x20, 3, 7},
    {area_row, -1, 0x03, 4, 7},
    {area_row, -1, 0x13, 5, 7},
    {area_row, -1, 0x23, 6, 7},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

// Any of the area's changed flags still set after its save.
bool save_left_changes() {
    for (int a = COMM_AREA; a <= ACT_AREA; a++)
        if (db_dirty[a]) return true;
    return db_tables_dirty || db_name_dirty;
}

}  // namespace

// out must hold AREA_NAME_LEN + 1 bytes. The current area's name comes from memory, another area's
// from its file, cut to AREA_NAME_LEN bytes.
void area_get_name(int area, char *out) {
    ASSERT(area > 0 && area <= NUM_USER_AREAS);
    out[0] = 0;
    if (area == globals.Area.value) {
        snprintf(out, AREA_NAME_LEN + 1, "%s", area_name);
    } else {
        std::vector<uint8_t> bytes;
        if (file_read_all(path_host(area_file(area).c_str()), bytes, nullptr, 4096)) {
            size_t n = bytes.size() < size_t(AREA_NAME_LEN) ? bytes.size() : AREA_NAME_LEN;
            memcpy(out, bytes.data(), n);
            out[n] = 0;
        }
    }
    // Covers a missing or empty name file as well as the blank area_name that area_switch leaves
    // after a failed load.
    if (!out[0]) snprintf(out, AREA_NAME_LEN + 1, prompt_text(P_AREA_N), area);
}

// A null name stores the numbered default as ordinary text. The file is written for the current
// area too, because area_get_name reads it from there once another area is current.
void area_set_name(int area, const char *name) {
    ASSERT(area > 0 && area <= NUM_USER_AREAS);
    char text[AREA_NAME_LEN + 1];
    if (name) {
        ASSERT(strlen(name) <= AREA_NAME_LEN);
        snprintf(text, sizeof text, "%s", name);
    } else {
        snprintf(text, sizeof text, prompt_text(P_AREA_N), area);
    }
    if (area == globals.Area.value) {
        memcpy(area_name, text, sizeof area_name);
        area_name[AREA_NAME_LEN] = 0;
    }
    path_make_dirs("VOC");
    if (!file_write_atomic(path_host(area_file(area).c_str()), text, strlen(text)))
        ASSERT_TEXT(false, "hfile != INVALID_HANDLE_VALUE");
}

// Only reports the choice, 1 to NUM_USER_AREAS or 0; switching is left to the caller. Clearing
// g_chosen first keeps an earlier pick from being returned after Cancel.
int area_select(int prompt_id) {
    g_chosen = 0;
    menu_run(kAreaList, int(sizeof kAreaList / sizeof kAreaList[0]), prompt_text(prompt_id), 1, 1,
             0);
    return g_chosen;
}

// Saves the old area, changes the number, loads the new area, then applies its settings; this
// order matters. A return of 0 means the current area is unchanged, though after a failed save the
// notebook has already been closed.
int area_switch(int area, int full, int show_wait) {
    if (area < 1 || area > NUM_USER_AREAS) return 0;
    if (full) vl_close(1);
    nb_close_for_power_off(1);
    Notice wait;
    if (show_wait) wait.Open(prompt_text(P_PLEASE_WAIT), 0);
    scan_restart();
    db_save_all(0, 0);
    // A write that failed keeps the area's changed flags: leaving now would lose them.
    if (db_check() && save_left_changes()) return 0;
    globals.Area.Set(area, 1);
    db_init(0);
    // A failed load does not cancel the switch: the area starts with factory settings and a blank
    // name, and the result is still 1.
    if (!db_load_user_area(nullptr)) {
        memset(area_name, 0, sizeof area_name);  // shown as "Area %d"
        settings_factory_defaults(1);
        ovl_reset();
        db_reload_ir();
        db_mark_all_dirty();
    }
    // Cleared in the live settings and in each saved copy, so that bringing back a saved copy
    // cannot revive the loaded value.
    status.set(187, 0, 3, 0);
    for (DeviceSettings &s : saved_settings) s.set(187, 0, 3, 0);
    act_first_shown = -1;
    settings_validate(&status);
    for (DeviceSettings &s : saved_settings) settings_validate(&s);
    show_text_area(0);
    area_refresh_device(full);
    wait.Close();
    olay_load_bitmap(1);
    it_is_search_db = 0;
    return 1;
}

// Reads status, so the area's settings must be loaded and validated first. Only a full refresh
// touches the serial speed and can drop the infrared connection.
void area_refresh_device(int full) {
    IrdaLink::Reset();
    check_colour_settings();
    scan_reconfigure(1);
    if (full) {
        int baud = int(status.get(133, 0, 3));
        // The four-bit field can hold 0 to 15; a value such as 12 leaves the current speed alone.
        if (baud <= 9) serial_set_baud_idx(baud, 0);
        if (status.get(134, 4, 5) == 3) IrdaLink::Disconnect();
    }
    smblx_clear(1, 0);
    io_refresh_levels();
    io_refresh_lights();
    tts_refresh_voices();
}

// The target follows globals.Area, so with area 2 current the files go to Notebooks\2\. Switch
// areas before calling this.
int area_copy_notebook_dirs(const char *folder) {
    std::string src = std::string("VOC\\") + folder + "\\Notebooks\\";
    char dst[32];
    snprintf(dst, sizeof dst, "Notebooks\\%d\\", globals.Area.value);
    path_make_dirs(dst);
    int found = 0;
    for (const PathEntry &e : path_list((src + "*.txt").c_str())) {
        if (e.is_dir) continue;
        // Set before the read, so the result 1 says that a text file was listed, not that its copy
        // succeeded.
        found = 1;
        std::vector<uint8_t> data;
        if (file_read_all(path_host((src + e.name).c_str()), data))
            file_write_atomic(path_host((dst + e.name).c_str()), data.data(), data.size());
    }
    return found;
}
