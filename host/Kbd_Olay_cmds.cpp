// The Keyboard Overlay commands: dialog 119, Set, Restore Default, Customize, Delete
// Unused, the print instructions, the overlay editor, and the overlay of a vocabulary set
// as it is loaded.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "access/qvt.h"
#include "access/scan_menu.h"
#include "host/Kbd_Olay.h"
#include "host/VocList.h"
#include "host/face.h"
#include "host/quorvel.h"
#include "language/Icon.h"
#include "language/tutor.h"
#include "language/wpdbase.h"
#include "platform/dialog.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/path.h"
#include "platform/text.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/toolbox.h"
#include "ui/Editor.h"
#include "ui/display.h"
#include "ui/iconpic.h"
#include "ui/maint.h"
#include "ui/menu.h"
#include "ui/resources.h"
#include "vocabulary/activity_frame.h"
#include "vocabulary/dbase.h"
#include "vocabulary/qaps.h"
#include "vocabulary/smblx_modes.h"
#include "vocabulary/store.h"
#include "vocabulary/store_text.h"
#include "vocabulary/user_area.h"

// Runs the Keyboard Overlay commands and swaps the overlay when a vocabulary set is loaded. Each
// dialog command gets a bitmap name from olay_choose_bitmap, then copies, edits or deletes the
// picture in OverlayBMP and its "Icons.txt" index, and reloads the overlay if the current one was
// touched. The editor works on g_edit_table and, in mode 0, on TEMPFILE.BMP, and writes results
// when the user finishes. For vocabulary sets, olay_voc_load_ask puts the erase question early and
// leaves the answer in g_asked_folder, where olay_on_voc_load or olay_take_voc_overlay uses it up.
int olay_editing = 0;
// Set by olay_choose_bitmap to the option index plus 1: 1 for 128 keys, 2 for 64, 3 for 32. The
// modes that offer no size options leave it at 1.
int olay_edit_size = 0;
// Points into g_chosen_listed, so the text changes with the next successful choice. It is null
// until the first one, and a cancelled dialog leaves the previous value.
const char *olay_chosen_list_name = nullptr;

namespace {

constexpr int kMaxList = 100;
constexpr size_t kSmallCap = size_t(1) << 20;
constexpr size_t kBmpCap = size_t(16) << 20;

struct ListEntry {
    std::string name;     // without extension
    std::string display;  // the vocabulary that uses it, empty for none
};
// Rebuilt by build_list for each dialog; it also holds entries that the dialog hides, so its
// indexes are not row numbers.
std::vector<ListEntry> g_list;
int olay_dialog_mode = 0;
std::string g_chosen, g_chosen_listed;
// The icon index of the overlay being edited, indexed by grid position and not by key number. It
// stays apart from icontab, so cancelling the editor leaves the live table alone.
uint8_t g_edit_table[N_KEYS][ICON_REC_SIZE];

// Compares byte by byte after text_fold_byte, so both texts must have the same length in bytes.
bool same_text(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (text_fold_byte(uint8_t(a[i])) != text_fold_byte(uint8_t(b[i]))) return false;
    return true;
}
bool starts_with_folded(const std::string &s, const char *prefix) {
    size_t n = strlen(prefix);
    return s.size() >= n && same_text(s.substr(0, n), prefix);
}

// The first max bytes of a small file up to a NUL; false when it cannot be read.
bool read_small(const std::string &dev_path, size_t max, std::string *out) {
    std::vector<uint8_t> b;
    // The output string is left as it was on failure, so callers start with an empty one or test
    // the result.
    if (file_read(path_host(dev_path.c_str()), b, nullptr, kSmallCap) != FileStatus::ok)
        return false;
    std::string s(b.begin(), b.end());
    *out = s.substr(0, std::min(max, strnlen(s.c_str(), s.size())));
    return true;
}

// The source is read whole before the target is opened for writing, so source and target need no
// common lifetime and a failed read returns 0 with the target unchanged.
int copy_replace(const std::string &dev_src, const std::string &dev_dst) {
    std::vector<uint8_t> bytes;
    if (file_read(path_host(dev_src.c_str()), bytes, nullptr, kBmpCap) != FileStatus::ok) return 0;
    return file_write_atomic(path_host(dev_dst.c_str()), bytes.data(), bytes.size()) ? 1 : 0;
}

void remove_file(const std::string &dev_path) {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing; a file that does not exist is
    // simply ignored.
    std::filesystem::remove(path_host(dev_path.c_str()), ec);
}

// The display name of a bitmap: the name of the first vocabulary folder whose OVERLAY.1
// names it.
std::string display_name_of(const std::string &name) {
    for (const char *base : {"VOC\\", "VOC\\DemoVOC\\"}) {
        for (const PathEntry &e : path_list((std::string(base) + "*").c_str())) {
            // Skipping names with a dot leaves out "." and ".." as well as folders with an
            // extension.
            if (!e.is_dir || e.name.find('.') != std::string::npos) continue;
            std::string folder = base + e.name, overlay, area;
            if (!read_small(folder + "\\OVERLAY.1", 49, &overlay)) continue;
            // OVERLAY.1 holds a file name such as "FARM.BMP", while the list uses names without
            // extension, so the text is cut at its first dot to "FARM" before comparing.
            overlay = overlay.substr(0, overlay.find('.'));
            if (!same_text(overlay, name)) continue;
            read_small(folder + "\\AREA.1", AREA_NAME_LEN, &area);
            return area;
        }
    }
    return "";
}

void build_list(int mode) {
    g_list.clear();
    // Restore lists the DEFAULT folder, so that a bitmap is offered there only if it has a factory
    // copy.
    const char *pattern = mode == 3 ? "OverlayBMP\\DEFAULT\\*" : "OverlayBMP\\*";
    for (const PathEntry &e : path_list(pattern)) {
        if (int(g_list.size()) >= kMaxList) break;
        // The last dot decides the extension: "A.B.bmp" is listed as "A.B", and a name without a
        // dot is passed over.
        size_t dot = e.name.find_last_of('.');
        if (e.is_dir || dot == std::string::npos || !same_text(e.name.substr(dot), ".bmp"))
            continue;
        ListEntry le;
        le.name = e.name.substr(0, dot);
        le.display = display_name_of(le.name);
        g_list.push_back(le);
    }
}

// Indexed directly by the dialog mode, 1 to 5; the empty entry 0 only keeps the numbers aligned.
const char *kModePrompts[6] = {
    "",
    "Select Keyboard Overlay Bitmap to work with",
    "Select Keyboard Overlay Bitmap to Display",
    "Select Keyboard Overlay Bitmap to Restore",
    "Select Keyboard Overlay to Use as Template",
    "Select Overlay Bitmap to Delete",
};

// Gives an empty string when no current name can be read, which matches no chosen bitmap, so
// callers then skip the reload.
std::string current_without_ext() {
    if (!olay_read_current_name()) return "";
    std::string c = olay_current_name;
    size_t dot = c.find_last_of('.');
    return dot == std::string::npos ? c : c.substr(0, dot);
}

bool write_area_overlay(const std::string &text) {
    // The text is written without a closing NUL; read_small takes the end of the file as the end
    // of the name.
    return file_write_atomic(path_host(olay_area_file_name()), text.data(), text.size());
}

}  // namespace

// Returns the bitmap name without extension, or null on cancel or a mode outside 1 to 5. The
// pointer refers to g_chosen, which the next choice overwrites, so callers copy it into a string
// of their own first.
const char *olay_choose_bitmap(int mode) {
    if (mode < 1 || mode > 5) return nullptr;
    olay_dialog_mode = mode;
    disp_update_window();
    if (!vl_shown) vl_device_picture.Save(0, 0, SCREEN_W, SCREEN_H);
    build_list(mode);

    ListRequest req;
    req.title = "Keyboard Overlay Bitmaps";
    req.prompt = kModePrompts[mode];
    if (mode == 1) {
        req.group = "Keyboard Size";
        req.options = {"128 keys", "64 keys", "32 keys"};
    }
    std::vector<const ListEntry *> shown;
    for (const ListEntry &e : g_list) {
        // TEMPFILE is the editor's working picture and must not be picked as an overlay; TOOLBOX
        // is kept out in the same way.
        if (same_text(e.name, "TOOLBOX") || same_text(e.name, "TEMPFILE")) continue;
        // Delete offers neither the BLANK templates nor a bitmap that shows a vocabulary name,
        // since that one is in use.
        if (mode == 5 && (starts_with_folded(e.name, "BLANK") || !e.display.empty())) continue;
        req.rows.push_back(e.display.empty() ? e.name : e.display);
    }
    DialogBackend *d = plat_dialogs();
    int option = 0;
    // With no dialog backend, or one that answers at once, the row is -1 and the call ends like a
    // cancel.
    int row = d && !plat_dialogs_answering_at_once() ? d->choose_row(req, &option) : -1;
    if (row < 0 || row >= int(req.rows.size())) {
        if (!vl_shown) vl_device_picture.Restore(0, 0);
        return nullptr;
    }
    olay_edit_size = option + 1;
    const std::string &text = req.rows[size_t(row)];
    // Rows were filtered, so the row number does not index g_list. The chosen text is looked up
    // again, by vocabulary name if there is one, else by bitmap name; the first match wins.
    for (const ListEntry &e : g_list) {
        if (!same_text(e.display.empty() ? e.name : e.display, text)) continue;
        g_chosen_listed = text;
        g_chosen = e.name;
        olay_chosen_list_name = g_chosen_listed.c_str();
        return g_chosen.c_str();
    }
    return nullptr;
}

void olay_cmd_set() {
    const char *chosen = olay_choose_bitmap(2);
    if (!chosen) return;
    std::string name = chosen;
    if (name.size() > 8) {
        app_message_box("Overlay BMP names  must be 8 or fewer characters in length!", "", PMB_OK);
        return;
    }
    // The old overlay name is kept so that a bitmap that fails to load can be undone: the name is
    // written back and the former overlay loaded again.
    std::string kept;
    read_small(olay_area_file_name(), 49, &kept);
    write_area_overlay(name + ".BMP");
    if (!olay_load_bitmap(1)) {
        write_area_overlay(kept);
        olay_load_bitmap(1);
    }
}

void olay_cmd_restore_default() {
    const char *chosen = olay_choose_bitmap(3);
    if (!chosen) return;
    std::string name = chosen;
    // A missing factory copy changes nothing; a copy replaces its target in one step.
    copy_replace("OverlayBMP\\DEFAULT\\" + name + ".BMP", "OverlayBMP\\" + name + ".BMP");
    // The icon index is restored along with the picture, because the labels drawn on the keys and
    // the icon names stored for them belong together.
    copy_replace("IconIndexes\\" + name + "Icons.txt", name + "Icons.txt");
    if (same_text(current_without_ext(), name)) olay_load_bitmap(1);
}

void olay_cmd_customize() {
    const char *chosen = olay_choose_bitmap(4);
    if (!chosen) return;
    std::string name = chosen;
    char program[PROGRAM_PATH_SIZE] = "";
    bool registered = find_bmp_program(program);
    // Looks for a graphics program in three steps: the registered one, a paint program found by
    // search, then one chosen by the user. An empty path after that means none was found.
    if (!registered && !find_paint_program(program, 1)) choose_graphics_program(program);
    if (!program[0]) {
        app_message_box("Cannot locate graphics program to display screen print bitmap.",
                        app_class_name().c_str(), PMB_OK | PMB_ICONINFORMATION);
        return;
    }
    // A program found or chosen here is registered, so the next call finds it in the first step.
    if (!registered) set_bmp_program(program);
    std::string bitmap = path_host(("OverlayBMP\\" + name + ".BMP").c_str());
    if (app_run_program({program, bitmap}) < 0) {
        app_message_box("Cannot open graphics program to display screen print bitmap.",
                        app_class_name().c_str(), PMB_OK | PMB_ICONINFORMATION);
        return;
    }
    if (same_text(current_without_ext(), name)) olay_load_bitmap(0);
}

void olay_cmd_delete_unused() {
    const char *chosen = olay_choose_bitmap(5);
    if (!chosen) return;
    std::string name = chosen;
    // The name becomes part of two paths to delete, so anything but a plain file name ends the
    // command before a file is touched.
    if (!path_is_plain_name(name.c_str())) return;
    remove_file("OverlayBMP\\" + name + ".BMP");
    remove_file(name + "Icons.txt");
}

void olay_print_instructions() {
    DialogBackend *d = plat_dialogs();
    if (!d || plat_dialogs_answering_at_once()) return;
    d->info("Keyboard Overlay Print Instructions",
            {"Printer setup to print out a rough overlay\nfor your Kelvador device:",
             "With the Keyboard Overlay bitmap open in your\nGraphics program, go to File -> Page "
             "Setup.\n\n1. Select paper size Legal\n2. Select Landscape Orientation\n3. Set Image "
             "size to 11.306 inches x 5.681 inches\n4. DO NOT Maintain Aspect Ratio\n5. DO NOT "
             "Use Full Page",
             "NOTE:   These instructions may not apply to the\n\tgraphics program you are using."});
}

// ---- the overlay editor ----

namespace {

constexpr int kPickPrompt = 429;

// menu_rows in olay_pick_key must equal the number of rows here.
const DevMenuRow kPickRows[] = {
    {menu_item_close, P_OK, 0x08, 8, 0},
    {menu_item_close, P_CANCEL, 0x09, 9, MS_PAGE_END},
};

}  // namespace

// Reads a key of the face for the editor: 0..127, 128 done (OK, Enter), 129 cancelled (Cancel,
// Esc). Other codes beep.
int olay_pick_key() {
    MenuCtx ctx;
    // The caller's menu state is saved before the picker installs its own table and title, and
    // restored on the single way out, after both input flags are cleared.
    menu_ctx_save(&ctx, 1);
    menutab = kPickRows;
    menu_rows = 2;
    menu_first = 0;
    menu_set_title(prompt_text(kPickPrompt));
    in_menu = 1;
    accept_every_key = 1;
    menu_redraw(1);
    int key;
    for (;;) {
        key = WaitForInput(0);
        if (key < 0 || (key & 0x8000)) continue;  // releases are not choices
        // Key 0 is also a valid key location, so a zero counts as a PC key only when last_pc_key
        // is set.
        if (key == 0 && last_pc_key) {
            // A PC key is no key location.
            if (last_pc_key == 13) {
                key = 128;
                break;
            }
            if (last_pc_key == 27) {
                key = 129;
                break;
            }
            io_beep();
            continue;
        }
        // Codes 0 to 127 are face keys, and 128 and 129 are the done and cancel results, so all of
        // these leave the loop.
        if (key < 130) break;
        io_beep();
    }
    accept_every_key = 0;
    in_menu = 0;
    menu_ctx_restore(&ctx);
    return key;
}

// Records the icon for a key in g_edit_table and, in mode 0, also draws it on the face. A key with
// no grid position at this size is ignored.
void olay_draw_key_label(int key, int size, const char *icon, int mode) {
    int row = 0, col = 0;
    int pos = olay_key_to_grid(key, size, &row, &col);
    if (pos < 0) return;
    if (mode == 0 && size >= 0 && size <= 3) {
        int res, x, y, w, h, ix, iy;
        double scale;
        // The steps are one pixel larger than the key, which leaves a gap between neighbours. At
        // size 2, column 3, row 1, the key is at x = 92 * 3 + 4 = 280, y = 39 + 265 = 304, and its
        // icon at 306, 307.
        if (size <= 1)
            res = RES_BLANK_KEY_1, w = 45, h = 38, x = 46 * col + 4, y = 39 * row + 265, ix = 4,
            iy = 3, scale = 0.5;
        else if (size == 2)
            res = RES_BLANK_KEY_2, w = 91, h = 38, x = 92 * col + 4, y = 39 * row + 265, ix = 26,
            iy = 3, scale = 0.5;
        else
            res = RES_BLANK_KEY_4, w = 91, h = 77, x = 92 * col + 4, y = 78 * row + 265, ix = 3,
            iy = 3, scale = 1.15;
        draw_bitmap_res(x, y, w, h, res, 0, 0, 0);
        draw_icon(x + ix, y + iy, icon, scale);
        disp_invalidate(x, y, w, h);
        disp_update_window();
    }
    uint8_t *field = &g_edit_table[pos][ICONREC_FILE];
    // The whole field is cleared first so no bytes of a longer earlier name remain; at most 8
    // characters of the icon name are kept.
    memset(field, 0, ICON_NAME_SIZE);
    snprintf(reinterpret_cast<char *>(field), ICON_NAME_SIZE, "%.8s", icon);
}

// Mode 0 edits the picture and the icon index; mode 1 changes the index alone. The toolbox, the
// editor window and the input mode are put aside first and brought back at the end, also when no
// bitmap is chosen.
void olay_cmd_create_edit(int mode) {
    if (in_menu || in_get_entry) {
        io_beep();
        return;
    }
    bool toolbox = status.bit(10, 3);
    if (toolbox) close_toolbox();
    Editor *ed = crntedit;
    if (ed) ed->Hide();
    InputModeRec saved;
    // Saved before the special scan mode is ended, so the restore at the end goes back to the mode
    // in force on entry.
    input_mode_save(&saved);
    scan_end_special_mode(1);
    olay_editing = 1;
    olay_edit_size = 0;

    const char *chosen = olay_choose_bitmap(1);
    if (chosen) {
        std::string name = chosen;
        int size = olay_edit_size;
        olay_show_named(name.c_str(), 0);
        memset(g_edit_table, 0, sizeof g_edit_table);
        olay_read_icon_index(g_edit_table, 0, name.c_str());
        if (mode == 0) copy_replace("OverlayBMP\\" + name + ".BMP", "OverlayBMP\\TEMPFILE.BMP");
        int end;
        for (;;) {
            if (mode == 0) {
                disp_update_window();
                // Each pass stores the picture so far, including the label drawn in the pass
                // before. That file is shown again after the icon choice, and the next label is
                // drawn on top of it.
                olay_capture_to_bmp("TEMPFILE.BMP");
            } else {
                olay_show_named(name.c_str(), 0);
            }
            int key = olay_pick_key();
            if (key >= 128) {
                end = key;
                break;
            }
            char icon[ICON_NAME_SIZE] = "";
            // Without an icon the key keeps its old entry and the loop asks for another key.
            if (!icon_choose(-1, icon, nullptr)) continue;
            if (mode == 0) olay_show_named("TEMPFILE", 0);
            olay_draw_key_label(key, size, icon, mode);
        }
        olay_read_current_name();
        std::string current = olay_current_name;
        size_t dot = current.find_last_of('.');
        bool is_current =
            same_text(dot == std::string::npos ? current : current.substr(0, dot), name);
        // Cancel drops the working picture and writes no index, so the chosen overlay's files stay
        // as they were.
        if (end == 129) {
            remove_file("OverlayBMP\\TEMPFILE.BMP");
        } else if (mode == 1) {
            olay_write_icon_index(name.c_str(), g_edit_table);
            // The live table is refreshed only when the edited overlay is the current one;
            // otherwise icontab belongs to a different overlay.
            if (is_current) olay_read_icon_index(icontab, 0, name.c_str());
        } else {
            olay_capture_to_bmp("TEMPFILE.BMP");
            char buf[16] = "";
            std::string target;
            for (;;) {
                int len = 0;
                memset(buf, 0, sizeof buf);
                int r = store_enter_text(8, buf, &len, FN_OK,
                                         "Enter name for new overlay; Cancel to keep same name", 0,
                                         0, 1, 1);
                std::string typed = r > 0 ? std::string(buf, strnlen(buf, 8)) : "";
                // An empty or cancelled entry leaves target empty, which means saving under the
                // old name.
                if (typed.empty()) break;
                // A new name must be a new plain file name.
                std::string file = "OverlayBMP\\" + typed + ".BMP";
                if (!path_is_plain_name(typed.c_str()) ||
                    std::filesystem::exists(path_host(file.c_str()))) {
                    io_beep();
                    continue;
                }
                target = typed;
                break;
            }
            // A new name creates a second overlay and does not make it current. Keeping the name
            // replaces the old picture, so it is reloaded if it is the one in use.
            if (!target.empty()) {
                olay_write_icon_index(target.c_str(), g_edit_table);
                copy_replace("OverlayBMP\\TEMPFILE.BMP", "OverlayBMP\\" + target + ".BMP");
            } else {
                olay_write_icon_index(name.c_str(), g_edit_table);
                copy_replace("OverlayBMP\\TEMPFILE.BMP", "OverlayBMP\\" + name + ".BMP");
                if (is_current) olay_load_bitmap(1);
            }
            remove_file("OverlayBMP\\TEMPFILE.BMP");
        }
    }

    olay_editing = 0;
    if (toolbox) open_toolbox();
    io_key_highlight_off();
    // The editor is shown again only if it is still the current one, as crntedit may have changed
    // meanwhile.
    if (ed && crntedit == ed) ed->Show();
    input_mode_restore(&saved);
    act_frame_drawn = 0;
    draw_status_line();
    // Whatever the editor drew over the face, the current overlay comes back.
    olay_load_bitmap(0);
}

// ---- vocabulary sets and their overlays ----

namespace {

constexpr int kDemoPrompt = 384, kEraseAllPrompt = 430;
std::string g_asked_folder;  // the load whose question was answered already

bool is_addon_demo(const char *folder) {
    // Both parts must occur, in exactly this case, for a folder to count as an add-on demo.
    return strstr(folder, "DemoVOC\\") && strstr(folder, "LXFG");
}

// The question of an add-on demo load: prompt 384 and the confirmation gate.
int ask_addon_demo() {
    if (app_message_box(prompt_text(kDemoPrompt), prompt_text(kEraseAllPrompt), PMB_YESNO) != IDYES)
        return 0;
    return confirm_pattern_gate();
}

// The question before another overlay replaces the add-on demo set.
int ask_erase_lexiforge() {
    if (app_message_box("Loading a different overlay will\nERASE ALL Lexiforge vocabulary.\n\nDo "
                        "you want to do this?",
                        "Erase Lexiforge", PMB_YESNO) != IDYES)
        return 0;
    return confirm_pattern_gate();
}

// Uses up the remembered answer, so it serves one load. An answer given for another folder does
// not count and stays stored.
bool asked_for(const char *folder) {
    if (g_asked_folder.empty() || g_asked_folder != folder) return false;
    g_asked_folder.clear();
    return true;
}

}  // namespace

// Returns 1 at the first user area, or the given area if it is not 0, whose name is in the demo
// table. A quiet call shows nothing and counts only names containing "Lexiforge"; otherwise one
// message names the set, so the prompt text must take one string.
int olay_demo_voc_loaded(int area, int prompt_id, int quiet) {
    if (!demovoc_scan()) return 0;
    for (int n = 1; n <= NUM_USER_AREAS; n++) {
        if (area && n != area) continue;
        char name[AREA_NAME_LEN + 1];
        area_get_name(n, name);
        for (int i = 0; i < demovoc_count; i++) {
            if (strcmp(name, demovoc_table[i].name) != 0) continue;
            if (quiet && !strstr(name, "Lexiforge")) continue;
            if (!quiet) {
                char text[512];
                snprintf(text, sizeof text, prompt_text(prompt_id), name);
                app_message_box(text, "", PMB_OK);
            }
            return 1;
        }
    }
    return 0;
}

int olay_voc_load_ask(const char *folder) {
    if (!folder) return 1;
    int ok = 1;
    if (is_addon_demo(folder))
        ok = ask_addon_demo();
    else if (olay_demo_voc_loaded(0, 0, 1))
        ok = ask_erase_lexiforge();
    // Also stored when no question was needed, so the load that follows does not ask; a refusal
    // stores nothing. A null folder is accepted without being remembered.
    if (ok) g_asked_folder = folder;
    return ok;
}

int olay_take_voc_overlay(const char *folder) {
    // Taken before the test for a loaded demo set, so the answer is used up even if it turns out
    // not to be needed and cannot carry over to a later load.
    bool asked = asked_for(folder);
    if (olay_demo_voc_loaded(0, 0, 1)) {
        if (!asked && !ask_erase_lexiforge()) return 0;
        // The area number is noted before the erase so the same area can be selected again
        // afterwards.
        int area = globals.Area.value;
        db_erase_vocabulary(1, 1);
        area_switch(area, 0, 0);
        wp_dict_load_default();
    }
    db_subdir[0] = 0;
    // Must come before olay_load_bitmap, which is to load the set's overlay. A set without an
    // OVERLAY.1 leaves the area's present overlay name in place.
    copy_replace(std::string("VOC\\") + folder + "\\OVERLAY.1", olay_area_file_name());
    db_load_user_area(folder);
    // The area's own files are named without the set's folder from here on.
    db_subdir[0] = 0;
    olay_load_bitmap(1);
    olay_read_current_name();
    return 1;
}

// Returns 1 when the load went through, 0 for a null folder or a refused question. Add-on demos
// fill several areas at once; other sets go through olay_take_voc_overlay.
int olay_on_voc_load(const char *folder, int *loaded) {
    it_is_search_db = 0;
    if (!folder) return 0;
    if (is_addon_demo(folder)) {
        if (!asked_for(folder) && !ask_addon_demo()) return 0;
        qvt_load_addon();
        // Scanned again after the add-on load, because the loop below matches area names against
        // this table.
        demovoc_scan();
        const char *last = strrchr(folder, '\\');
        last = last ? last + 1 : folder;
        for (int n = 1; n <= NUM_USER_AREAS; n++) {
            char name[AREA_NAME_LEN + 1];
            area_get_name(n, name);
            if (!strstr(name, "Lexiforge")) continue;
            for (int i = 0; i < demovoc_count; i++) {
                if (strcmp(demovoc_table[i].name, name) != 0) continue;
                // Each matching area gets the overlay name of its own demo set: area 2 writes
                // VOC\OVERLAY.2. The number is a single character, so n must stay within 1 to 9.
                std::string dst = std::string("VOC\\OVERLAY.") + char('0' + n);
                copy_replace(
                    std::string("VOC\\DemoVOC\\") + demovoc_table[i].folder + "\\OVERLAY.1", dst);
                // The area whose set folder equals the last part of the requested path becomes the
                // current one.
                if (same_text(demovoc_table[i].folder, last)) area_switch(n, 0, 0);
                break;
            }
        }
        wp_dict_load(nullptr);
        return 1;
    }
    if (!olay_take_voc_overlay(folder)) return 0;
    // Reported only for sets outside DemoVOC; otherwise the caller's value is left as it was.
    if (!strstr(folder, "DemoVOC\\") && loaded) *loaded = 1;
    return 1;
}

void olay_qvt_reminder() {
    app_message_box(
        "QVT loads vocabulary, but not an Overlay.\n\nRemember to go to Tools -> "
        "Keyboard Overlay\nto create, edit, or set an overlay to use with this "
        "vocabulary.",
        "Reminder", PMB_OK | PMB_ICONINFORMATION);
    search_db_stale = 1;
}
