// Loading a vocabulary set or a blank overlay into the current user area, and the
// OVERLAY MENU that offers them.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "access/scan_restart.h"
#include "host/Kbd_Olay.h"
#include "host/VocList.h"
#include "host/quorvel.h"
#include "language/tutor.h"
#include "language/wpdbase.h"
#include "platform/msgbox.h"
#include "platform/path.h"
#include "runtime/assert.h"
#include "runtime/crt.h"
#include "runtime/globals.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "ui/Editor.h"
#include "ui/debug.h"
#include "ui/maint.h"
#include "ui/menu.h"
#include "vocabulary/dbase.h"
#include "vocabulary/overlay.h"
#include "vocabulary/qaps.h"
#include "vocabulary/user_area.h"
#include "vocabulary/user_area_menu.h"

namespace {

// Replaces the current user area with a vocabulary set or a blank overlay, and builds and runs the
// menu that offers both. ovl_load_blank asks its questions first, then saves, erases, loads and
// refreshes; a refusal therefore comes before the erase, and a set that fails to load is undone
// from the files just saved. ovl_menu_rows lays the items out in pages of six, and the row
// handlers turn a cell position back into an item number, which counts through the entries of
// qaps_table first and the blank sizes after them.
enum : int {
    P_OVERLAY_TITLE = 366,
    P_ERASE_ADDON = 372,
    P_BLANK_128 = 394,
    P_BLANK_64 = 395,
    P_BLANK_32 = 396,
    P_DEMO = 383,
    P_ERASE_AREA = 609,
    P_MORE = 583,
    P_ADDON_CAPTION = 431,
    P_OPEN_ERROR = 1102,
};
constexpr int MSG_YES = 6;
constexpr char kBlankHelp[] =
    "Refer to the manual for instructions on customizing a blank overlay.";
constexpr char kBlankCaption[] = "Blank Overlay";
constexpr char kDemoPrefix[] = "DemoVOC\\";

// Both parts must occur in the folder. set_folder_ok accepts such a set without a STATUS.1 file.
bool is_addon_demo(const char *folder) {
    return strstr(folder, kDemoPrefix) && strstr(folder, "LXFG");
}

// A set's folder: one plain name, or "DemoVOC\" and one, that fits the vocabulary folder
// name and holds the set's settings file.
bool set_folder_ok(const char *folder, std::string *settings_file) {
    *settings_file = std::string("VOC\\") + folder + "\\STATUS.1";
    size_t n = strlen(folder);
    if (n == 0 || n > size_t(DB_SUBDIR_MAX)) return false;
    const char *name = folder;
    // sizeof counts the terminator, hence the minus one. "DemoVOC\Abc" skips 8 characters and
    // leaves "Abc" to pass as a plain name.
    if (strncmp(folder, kDemoPrefix, sizeof kDemoPrefix - 1) == 0) name += sizeof kDemoPrefix - 1;
    if (!path_is_plain_name(name)) return false;
    if (is_addon_demo(folder)) return true;  // it loads from its transfer file
    return _access(settings_file->c_str(), 0) == 0;
}

// Every refusal a load can meet, asked before anything is erased. 1 to go on.
int ask_before_erasing(const char *folder, int size, int quiet, int demo) {
    if (!io_check_memory()) return 0;
    // With demo set, this gate and the area question are passed over. A blank overlay then asks
    // its own pair further down, even in a quiet load, while a set goes straight to its folder
    // test.
    if (!quiet && !demo && !confirm_pattern_gate()) return 0;
    ASSERT_TEXT(size >= KEYS128 && size < OVERLAY_SIZES,
                "(locations >= KEYS128) && (locations < OVERLAY_SIZES)");
    // Tested again in plain code, so that a size out of range is refused even if the assertion
    // returns.
    if (size < KEYS128 || size >= OVERLAY_SIZES) return 0;
    if (!quiet && !demo) {
        char text[MAX_MSGBOX_LEN + 1];
        int n = snprintf(text, sizeof text, prompt_text(P_ERASE_AREA), globals.Area.value);
        ASSERT_TEXT(n <= MAX_MSGBOX_LEN, "strlen(buf) <= MAX_MSGBOX_LEN");
        if (msgbox(MSGBOX_YESNO, text) != MSG_YES) return 0;
    }
    if (!folder) {
        if (demo) {
            if (app_message_box(prompt_text(P_ERASE_ADDON), prompt_text(P_ADDON_CAPTION),
                                PMB_YESNO) != MSG_YES)
                return 0;
            if (!confirm_pattern_gate()) return 0;
        }
        return 1;
    }
    std::string settings_file;
    if (!set_folder_ok(folder, &settings_file)) {
        io_beep();
        char text[MAX_MSGBOX_LEN + 1];
        snprintf(text, sizeof text, prompt_text(P_OPEN_ERROR), settings_file.c_str());
        msgbox(MSGBOX_OK, text);
        return 0;
    }
    return olay_voc_load_ask(folder);
}

// Any of the area's changed flags still set after its save.
bool changes_unsaved() {
    for (int a = COMM_AREA; a <= ACT_AREA; a++)
        if (db_dirty[a]) return true;
    return db_tables_dirty || db_name_dirty;
}

// A set that failed to load after the erase: the area comes back from the files that were
// saved just before, so memory and disk agree.
void reload_saved_area() {
    // The load runs on an emptied database, and the keyboard size is updated last because it has
    // to follow the settings that came back.
    db_init(0);
    db_load_user_area(nullptr);
    kbd_update_size();
}

}  // namespace

int ovl_load_blank(const char *folder, int size, int quiet) {
    int demo = olay_demo_voc_loaded(0, 0, 1);
    if (!ask_before_erasing(folder, size, quiet, demo)) return 0;

    scan_restart();
    // Must precede the erase: these files are what reload_saved_area reads if the set then fails
    // to load.
    db_save_all(0, 0);
    // A write that failed keeps its flag: erasing now would lose those changes.
    if (db_check() && changes_unsaved()) return 0;
    db_erase_vocabulary(0, 0);
    // Set ahead of the copy into kept below, so that putting kept back after a set's load also
    // puts back the requested size.
    status.set(9, 0, 2, unsigned(size));
    kbd_update_size();

    if (folder) {
        DeviceSettings kept = status;
        // quiet goes in by address, so the load can change it; the tests of quiet after this call
        // use the value it leaves.
        if (!olay_on_voc_load(folder, &quiet)) {
            reload_saved_area();
            return 0;
        }
        area_copy_notebook_dirs(folder);
        if (!quiet) {
            DeviceSettings loaded = status;
            // When not quiet, the device keeps its own settings: the whole block returns to kept
            // and only bytes 174 to 178 are taken from the set. A quiet load keeps everything the
            // set brought.
            status = kept;
            memcpy(status.b + 174, loaded.b + 174, 5);
            status.set(187, 0, 3, 0);
            memset(status.b + 12, 0xFF, 16);
        }
    } else {
        if (!quiet)
            memset(status.b + 12, 0xFF, 16);
        else
            settings_factory_defaults(0);
        if (demo) {
            // Erasing every area walks the areas; the current one stays current.
            int area = globals.Area.value;
            db_erase_vocabulary(1, 1);
            globals.Area.Set(area, 1);
            // Written again because the wider erase has run since the size was first set.
            status.set(9, 0, 2, unsigned(size));
            wp_dict_load_default();
        }
        olay_load_bitmap(1);
        if (!quiet && !RandomKeysMarker) {
            io_beep();
            app_message_box(kBlankHelp, kBlankCaption, PMB_OK | PMB_ICONINFORMATION);
        }
        ovl_reset();
        area_set_name(globals.Area.value, nullptr);
    }
    db_reload_dictionary();
    db_reload_ir();
    db_mark_all_dirty();
    // Keeps the top two bits and replaces the other fourteen with the value 2: 0xC123 becomes
    // 0xC002.
    status.set_u16(166, uint16_t((status.u16(166) & 0xC000) | 2));
    show_text_area(0);
    vl_close(1);
    search_db_stale = 1;
    return 1;
}

// ---- OVERLAY MENU ----

namespace {

constexpr int kFixedItems = 4;
constexpr int kItemsPerPage = 6;
std::vector<DevMenuRow> g_rows;

// The item a position stands for on the shown page.
int item_at(int position) {
    // The rows of all pages lie in one table, so the page number is the count of page-end rows
    // ahead of the first shown row.
    int page = 0;
    for (int i = 0; i < menu_first && i < menu_rows; i++)
        if (menutab[i].style & MS_PAGE_END) page++;
    // The high half of a position is the row and the low half the column, 0 or 3. Position 0x13
    // gives 1 + 3 * 1 = 4, which on the second page is item 6 + 4 = 10.
    int on_page = (position >> 4) + 3 * ((position & 15) / 3);
    return kItemsPerPage * page + on_page;
}

int row_at(int position) {
    // Starts at the shown page because positions repeat on each page; a search from row 0 would
    // find the first page's row.
    for (int i = menu_first; menutab && i < menu_rows; i++)
        if (menutab[i].position == position) return i;
    return -1;
}

void set_item(int event, int position) {
    int item = item_at(position);
    if (item >= qaps_buttons) return;
    const QapsEntry &e = qaps_table[item];
    switch (event) {
        case ME_DRAW:
            menu_draw_label(row_at(position), e.button, 0, 0);
            break;
        case ME_SPEAK: {
            int r = row_at(position);
            menu_speak_key_text(r >= 0 ? menutab[r].key : 0, e.button);
            break;
        }
        case ME_ACTIVATE:
            // The menu closes only after a load that went through; a refused or failed one leaves
            // it open for another choice.
            if (ovl_load_blank(e.folder, e.size_code, 0)) in_menu = 0;
            break;
        default:
            break;
    }
}

void blank_item(int event, int position) {
    if (event != ME_ACTIVATE) return;
    // The blank rows follow the set buttons, so the first gives 1, the second 2 and the third 3.
    // The last two are the codes that size_code_of gives for 64 and 32 locations.
    int size = item_at(position) - qaps_buttons + 1;
    ovl_load_blank(nullptr, size, 0);
}

}  // namespace

int ovl_menu_rows(std::vector<DevMenuRow> *rows) {
    int n = qaps_buttons;
    int items = n + kFixedItems;
    // With 2 set buttons there are 6 items on a single page. A third makes 7, which needs a second
    // page and a row to reach it.
    bool paged = items >= 7;
    rows->clear();
    for (int i = 0; i < items; i++) {
        int k = i % kItemsPerPage;
        // Fills the first column downwards, then the second: k = 4 gives 0x13. item_at reverses
        // this, so the two must change together.
        uint8_t pos = uint8_t(((k % 3) << 4) | ((k / 3) * 3));
        DevMenuRow r;
        if (i < n)
            r = {set_item, -1, pos, uint8_t(k + 1), 7};
        else if (i - n < 3)
            r = {blank_item, P_BLANK_128 + (i - n), pos, uint8_t(k + 1), 7};
        else
            r = {demovoc_row, P_DEMO, pos, uint8_t(k + 1), 7};
        rows->push_back(r);
        // Each page closes with its own OK and Cancel rows, also when the last page is short.
        // Cancel carries MS_PAGE_END, which item_at counts, so it has to stay the last row of the
        // page.
        if (k == kItemsPerPage - 1 || i == items - 1) {
            if (paged) rows->push_back({menu_more_items, P_MORE, 0x06, 7, 0x00});
            rows->push_back({menu_item_close, P_OK, 0x16, 8, 0x00});
            rows->push_back({menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END});
        }
    }
    return int(rows->size());
}

void ovl_menu() {
    // The rows live in g_rows rather than in a local because the handlers go on looking them up
    // through menutab while the menu runs.
    int count = ovl_menu_rows(&g_rows);
    char title[MAX_MENU_MSG + 1];
    snprintf(title, sizeof title, prompt_text(P_OVERLAY_TITLE), globals.Area.value);
    menu_run(g_rows.data(), count, title, 1, 1, 0);
    area_menu_title();
    olay_load_bitmap(0);
}
