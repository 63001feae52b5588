// The TRANSFER MEMORY MENU and the services the file organizer and the notebook menu take
// from the transfer code: the medium, the file-name entry, the add-on vocabulary load and
// the categories of icons loaded without one.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "access/import.h"
#include "access/qvt.h"
#include "access/qvt_rec.h"
#include "access/serial.h"
#include "host/Kbd_Olay.h"
#include "host/quorvel.h"
#include "language/Icon.h"
#include "language/imprtico.h"
#include "language/wpdbase.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/path.h"
#include "runtime/assert.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "speech/audp.h"
#include "ui/Editor.h"
#include "ui/debug.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/dbase.h"
#include "vocabulary/store_text.h"
#include "vocabulary/user_area.h"

namespace {

// Prompt ids for this menu. They reach prompt_text, area_select or a menu row, so a changed number
// changes the wording the user sees, not the behaviour.
enum {
    P_ERASE_ALL = 184,
    P_ERASE_OLD = 257,
    P_LOAD_AREA_PICK = 262,
    P_SAVE_AREA_PICK = 263,
    P_BAUD = 264,
    P_LOAD_ALL = 265,
    P_SAVE_ALL = 266,
    P_LOAD_ONE = 267,
    P_TITLE = 268,
    P_SAVE_ONE = 270,
    P_MERGE_REPLACE = 271,
    P_MERGE_KEEP = 274,
    P_IMPORT_ICONS = 275,
    P_LOAD_ICONS = 276,
    P_LOAD_HALVRIN = 277,
    P_LOOKING_DRIVE = 320,
    P_ICONS_SAME = 332,
    P_CAT_ONE = 333,
    P_CAT_ALL = 334,
    P_LEXIFORGE = 372,
    P_LOAD_DORNIVOX = 376,
    P_ERASE_AREA = 407,
    P_MORE = 583,
    P_PLEASE_WAIT = 169,
    P_BAD_CHAR = 1106,
};
// Index of the status entry whose bits 0 to 3 hold the link speed. The stored value is an index
// into baud_tab, not a rate.
constexpr int BAUD_NIBBLE = 135;

// The file organizer's medium, remembered for nested brackets.
int g_medium = 0;

// Only 6, the yes answer of a Yes/No box, gives true, so any other way of leaving the box counts
// as no.
int ask(int prompt_id) {
    return msgbox(MSGBOX_YESNO, prompt_text(prompt_id)) == 6;
}

// After a load row: the loaded areas take their overlays, the link speed comes back, and a
// load that ended well asks for icon categories and reminds of the overlays.
void after_load(int ok, int area, unsigned baud) {
    // The overlay and speed steps run whether or not the load ended well; ok decides only about
    // the icon question and the reminder.
    olay_set_area_overlays_from_voc(area, 1);
    status.set(BAUD_NIBBLE, 0, 3, baud);
    if (ok) {
        qvt_icon_temp_file();
        olay_qvt_reminder();
    }
}

// Like the other action rows, this one ignores events other than activation, because a row is also
// called to speak or draw itself, as baud_row shows.
void load_all(int event, int) {
    if (event != ME_ACTIVATE) return;
    if (!ask(P_ERASE_ALL)) return;
    // The speed must be read before the load, since after_load writes this value back.
    unsigned baud = status.get(BAUD_NIBBLE, 0, 3);
    // 1 is the erase option, the same value option_erase stores; the user has just agreed to it
    // above.
    qvt_option = 1;
    int ok = qvt_load(0, 0);
    after_load(ok, 0, baud);
    menu_redraw(1);
}

void save_all(int event, int) {
    if (event != ME_ACTIVATE) return;
    // qvt_save takes the option from this global, not as an argument, so it is set right before
    // the call. Otherwise the value of an earlier load would still stand.
    qvt_option = 6;
    qvt_save(0);
    menu_redraw(1);
}

void load_one(int event, int) {
    if (event != ME_ACTIVATE) return;
    // A loaded demo vocabulary has to be erased before a single area can be loaded; refusing that
    // ends the row with nothing changed.
    if (olay_demo_voc_loaded(0, 0, 1)) {
        if (app_message_box(prompt_text(P_LEXIFORGE), "Erase Lexiforge", PMB_YESNO) != IDYES) {
            menu_redraw(1);
            return;
        }
        db_erase_vocabulary(1, 1);
        wp_dict_load_default();
    }
    // The option menu leaves qvt_option at 0 when it is cancelled, which is tested next.
    qvt_load_options();
    if (!qvt_option) {
        menu_redraw(1);
        return;
    }
    // A pick below 1 means no area. It must not go on to qvt_load, where load_all uses area 0 for
    // a load of everything.
    int area = area_select(P_LOAD_AREA_PICK);
    if (area < 1) {
        menu_redraw(1);
        return;
    }
    // Only the erase option asks once more, naming the area. The two merge options, 2 and 3, go
    // straight on.
    if (qvt_option == 1) {
        char name[AREA_NAME_LEN + 1], text[MAX_MSGBOX_LEN + 1];
        area_get_name(area, name);
        snprintf(text, sizeof text, prompt_text(P_ERASE_AREA), name);
        if (msgbox(MSGBOX_YESNO, text) != 6) {
            menu_redraw(1);
            return;
        }
    }
    unsigned baud = status.get(BAUD_NIBBLE, 0, 3);
    int ok = qvt_load(area, 0);
    after_load(ok, area, baud);
    menu_redraw(1);
}

void save_one(int event, int) {
    if (event != ME_ACTIVATE) return;
    int area = area_select(P_SAVE_AREA_PICK);
    if (area >= 1) {
        qvt_option = 6;
        qvt_save(area);
    }
    menu_redraw(1);
}

void import_icons_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    io_release_mouse_key();
    import_icons();
    qvt_icon_temp_file();
    menu_redraw(1);
}

void load_icons(int event, int) {
    if (event != ME_ACTIVATE) return;
    // Option 5 limits this load to icons. The result can be ignored, because qvt_icon_temp_file
    // returns at once when no icons are pending.
    qvt_option = 5;
    qvt_load(0, 0);
    qvt_icon_temp_file();
    menu_redraw(1);
}

// "9600" .. "115200": indexes 5..9 of the link speeds.
void baud_row(int event, int position) {
    int v = int(status.get(BAUD_NIBBLE, 0, 3));
    // Activate steps up and back steps down, wrapping inside 5 to 9: from 9 on to 5, from 5 back
    // to 9. The default event sets 8. Other events leave the stored index alone and only show it.
    if (event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT) {
        bool back = event == ME_BACK;
        if (event == ME_DEFAULT)
            v = 8;
        else if (back)
            v = v - 1 < 5 ? 9 : v - 1;
        else
            v = v + 1 > 9 ? 5 : v + 1;
        status.set(BAUD_NIBBLE, 0, 3, unsigned(v));
    }
    // An index outside 5 to 9 is shown as 8 without being written back, which also keeps the
    // baud_tab lookup within the known speeds.
    if (v < 5 || v > 9) v = 8;
    char text[12];
    snprintf(text, sizeof text, "%d", baud_tab[v]);
    if (event == ME_SPEAK)
        menu_speak_text(text);
    else if (event == ME_PROMPT)
        audp_set_item_text(text);
    else
        menu_draw_value(position, text);
}

// This differs from load_all in the second argument to qvt_load and in skipping after_load, so no
// overlays are set and no icon categories are asked for here.
void load_dornivox(int event, int) {
    if (event != ME_ACTIVATE) return;
    if (!ask(P_ERASE_ALL)) return;
    unsigned baud = status.get(BAUD_NIBBLE, 0, 3);
    qvt_option = 1;
    qvt_load(0, 1);
    status.set(BAUD_NIBBLE, 0, 3, baud);
    menu_redraw(1);
}

// This load has its own routine and sets no qvt_option, but the link speed is still kept across
// it.
void load_halvrin(int event, int) {
    if (event != ME_ACTIVATE) return;
    if (!ask(P_ERASE_ALL)) return;
    unsigned baud = status.get(BAUD_NIBBLE, 0, 3);
    halvrin_load();
    status.set(BAUD_NIBBLE, 0, 3, baud);
    menu_redraw(1);
}

// Two pages in one array, nine rows and then six, each closed by MS_PAGE_END. The size here and
// the 15 passed in qvt_menu must change together with the rows.
const DevMenuRow kTransferMenu[15] = {
    {load_all, P_LOAD_ALL, 0x00, 1, 0x07},
    {save_all, P_SAVE_ALL, 0x10, 2, 0x07},
    {load_one, P_LOAD_ONE, 0x20, 3, 0x07},
    {save_one, P_SAVE_ONE, 0x03, 4, 0x07},
    {import_icons_row, P_IMPORT_ICONS, 0x13, 5, 0x07},
    {load_icons, P_LOAD_ICONS, 0x23, 6, 0x07},
    {menu_more_items, P_MORE, 0x06, 7, 0x00},
    {menu_item_close, P_OK, 0x16, 8, 0x00},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
    {baud_row, P_BAUD, 0x00, 1, 0x17},
    {load_dornivox, P_LOAD_DORNIVOX, 0x10, 2, 0x07},
    {load_halvrin, P_LOAD_HALVRIN, 0x20, 3, 0x07},
    {menu_more_items, P_MORE, 0x06, 7, 0x00},
    {menu_item_close, P_OK, 0x16, 8, 0x00},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

// Clearing in_menu ends the menu, so one press both chooses the option and returns to
// qvt_load_options.
void option_row(int event, int option) {
    if (event != ME_ACTIVATE) return;
    qvt_option = option;
    in_menu = 0;
}
void option_erase(int event, int) {
    option_row(event, 1);
}
void option_keep(int event, int) {
    option_row(event, 3);
}
void option_replace(int event, int) {
    option_row(event, 2);
}

// The cancel row stores nothing, so qvt_option keeps the 0 that qvt_load_options set beforehand.
const DevMenuRow kOptionMenu[4] = {
    {option_erase, P_ERASE_OLD, 0x00, 1, 0x07},
    {option_keep, P_MERGE_KEEP, 0x10, 2, 0x07},
    {option_replace, P_MERGE_REPLACE, 0x20, 3, 0x07},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

// The host handshake: nothing answers on this platform. With its notice the wait ends with
// a cancel key.
int qvt_find_host(int storage) {
    // With RandomKeysMarker set, the function must return before the loop, which nothing but a
    // cancel key ends.
    if (RandomKeysMarker) return 0;
    Notice notice;
    notice.Open(prompt_text(storage ? P_LOOKING_DRIVE : 330), 1);
    for (;;) {
        int key = ReadKey(1);
        if (key >= 0 && key_is_cancel(key)) break;
        IdlePump();
    }
    notice.Close();
    return 0;
}

}  // namespace

void qvt_menu() {
    menu_run(kTransferMenu, 15, prompt_text(P_TITLE), 1, 1, 1);
    show_text_area(0);
}

void qvt_load_options() {
    qvt_option = 0;
    // This menu runs while the transfer menu is still active, so the outer menu's context is put
    // aside and brought back afterwards.
    MenuCtx ctx;
    menu_ctx_save(&ctx, 1);
    menu_run(kOptionMenu, 4, prompt_text(P_TITLE), 0, 1, 1);
    menu_ctx_restore(&ctx);
}

// A busy count above 1 means an enclosing bracket has already chosen the medium, so that answer is
// returned without a second search. Media other than 0 and 1 are files.
int qvt_connect(int, int storage) {
    qvt_to_file = 0;
    if (qvt_busy_count() > 1) return g_medium;
    g_medium = qvt_find_host(storage);
    if (g_medium && g_medium != 1) qvt_to_file = 1;
    return g_medium;
}

// Returns 1 with a terminated name in buf, or 0 when the entry is cancelled or empty. A forbidden
// character is reported and the entry starts again. buf needs maxlen + 1 bytes, because the
// terminator goes after the text.
int qvt_spell_file_name(char *buf, int maxlen, int prompt_id) {
    static const char valid[] = "$\x91^&-_{}~!#()";
    for (;;) {
        int len = 0;
        if (!store_enter_text(maxlen, buf, &len, FN_OK, prompt_text(prompt_id), 0, 0, 1, 1)) return 0;
        buf[len] = 0;
        if (len == 0) return 0;
        int bad = 0;
        for (int i = 0; i < len && !bad; i++) {
            // Unsigned, so that codes above 127 stay positive in the comparisons and in the
            // message. The test for nonzero c matters, since strchr would find the terminator of
            // valid for 0.
            unsigned char c = uint8_t(buf[i]);
            bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                      c == ' ' || (c && strchr(valid, c));
            if (!ok) bad = c;
        }
        if (!bad) return 1;
        char text[MAX_MSGBOX_LEN + 1];
        snprintf(text, sizeof text, prompt_text(P_BAD_CHAR), bad, valid);
        msgbox(MSGBOX_OK, text);
    }
}

// Gives each pending icon a category and appends it to the imports list as name, tab, category, CR
// LF. Entries already in the list are kept, because it is read first and written back whole.
void qvt_icon_temp_file() {
    if (import_pending_count <= 0) return;
    int count = import_pending_count;
    int same = 0;
    if (count > 1) {
        char text[MAX_MSGBOX_LEN + 1];
        snprintf(text, sizeof text, prompt_text(P_ICONS_SAME), count);
        same = msgbox(MSGBOX_YESNO, text) == 6;
    }
    std::vector<uint8_t> pending;
    file_read_all(path_host(IMPORTS_PENDING_PATH), pending);
    std::vector<uint8_t> list;
    file_read_all(path_host(IMPORTS_PATH), list);
    std::string text(pending.begin(), pending.end());
    char category[ICON_ENTRY_NAME] = "";
    bool first = true;
    size_t at = 0;
    while (at < text.size()) {
        // A run of CR and LF counts as one separator. For "CAT", CR LF CR LF, "DOG", end is 3 and
        // the next name starts at 7. Only line ends at the very start give an empty name.
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        std::string name = text.substr(at, end - at);
        at = text.find_first_not_of("\r\n", end);
        if (at == std::string::npos) at = text.size();
        if (name.empty()) continue;
        // Names are cut to 8 characters, so "FIREENGINE" is listed as "FIREENGI".
        if (name.size() > 8) name.resize(8);
        // With one category for all, the picker opens for the first name only, and the buffer
        // keeps its answer for the rest.
        if (!same || first) {
            char title[MAX_MSGBOX_LEN + 1];
            if (same)
                snprintf(title, sizeof title, prompt_text(P_CAT_ALL), count);
            else
                snprintf(title, sizeof title, prompt_text(P_CAT_ONE), name.c_str());
            // A cancelled pick still lists the icon, with nothing after the tab.
            if (!icon_pick_category(category, title)) category[0] = 0;
        }
        first = false;
        std::string line = name + "\t" + category + "\r\n";
        list.insert(list.end(), line.begin(), line.end());
    }
    path_make_dirs("ICONS\\CATS");
    file_write_atomic(path_host(IMPORTS_PATH), list.data(), list.size());
    std::remove(path_host(IMPORTS_PENDING_PATH).c_str());
    menu_refresh_screen();
    // Zero makes a later call return at once instead of asking again about the same icons.
    import_pending_count = 0;
}

int qvt_load_addon() {
    // The transfer state is shared, so the add-on load must not start inside another transfer.
    ASSERT(!doing_qvt);
    Notice notice;
    notice.Open(prompt_text(P_PLEASE_WAIT), 0);
    int ok = qvt_load_file("VOC\\DemoVOC\\LXFG\\LexiforgeVocKV");
    notice.Close();
    return ok;
}
