// The reports of the Vocabulary Display: the Activities and Core Icons dialogs, Core Key
// Assignments, Specific Activity with the places that link to it, and the core sequences
// and dynamic activities that start with, end with or contain an icon.

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/Kbd_Olay.h"
#include "host/VocList.h"
#include "host/VocList_text.h"
#include "host/quorvel.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "runtime/buffer.h"
#include "runtime/crt.h"
#include "runtime/function.h"
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "speech/digspch.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/activity.h"
#include "vocabulary/activity_fn.h"
#include "vocabulary/activity_keys.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"
#include "vocabulary/user_area.h"

// Head of the list of keys, filled by build_key_list in location order. The nodes and their
// rationales belong to the list and are released by vl_free_keys.
VlKeyNode *vl_key_list = nullptr;
VlActivity *vl_activity_list = nullptr;

namespace vl {

// Formats into a fixed buffer, so a result longer than 8191 characters is cut. Strings must be
// passed as C strings, because the arguments go through a variable argument list.
std::string fmt(const char *format, ...) {
    char buf[8192];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return buf;
}

void put(const char *format, ...) {
    char buf[8192];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    vl_put_text(buf);
}

bool instructions_on() {
    return pref_show_instructions(1) != 0;
}
bool labels_on() {
    return bShowLabels != 0;
}
int area_number() {
    return globals.Area.value;
}
std::string area_name_text() {
    // The buffer is zeroed, so an area for which no name is written gives an empty string.
    char name[AREA_NAME_LEN + 8] = {};
    area_get_name(area_number(), name);
    return name;
}

namespace {
// The length is bounded because a name that fills its field need not have a terminator. Numbers
// outside the table give "", so callers can pass -1 for no icon.
std::string field(int icon, int offset) {
    if (icon < 0 || icon >= N_ICONS) return "";
    const char *p = reinterpret_cast<const char *>(icontab[icon] + offset);
    return std::string(p, strnlen(p, ICON_NAME_SIZE - 1));
}
}  // namespace

std::string icon_name(int icon) {
    return field(icon, ICONREC_NAME);
}
std::string icon_file(int icon) {
    return field(icon, ICONREC_FILE);
}
std::string icon_key_label(int icon) {
    if (icon < 0 || icon >= N_ICONS) return "";
    int key = icontab[icon][ICONREC_KEY];
    // Key 35 gives "(D3) ": 35 % 16 = 3 is the column letter D, and 35 / 16 + 1 = 3 is the row.
    return fmt("(%c%d) ", 'A' + key % 16, key / 16 + 1);
}
bool recording_exists(const char *dev_path) {
    return dev_path && _access(dev_path, 0) == 0;
}

// Draws the key on the device screen and copies its 73 by 62 pixels from there. The drawing stays
// on the screen, which is why the selection dialogs save the device picture before they ask for
// any.
RtPicture dialog_key_picture(const char *label, const char *icon) {
    int was_in_menu = in_menu;
    // The flag is cleared just for the drawing and put back at once, so the caller's menu state is
    // not changed.
    in_menu = 0;
    act_draw_key(2, 0, label, icon);
    in_menu = was_in_menu;
    RtPicture pic;
    pic.w = 73;
    pic.h = 62;
    pic.px.resize(size_t(pic.w) * size_t(pic.h));
    int sx = 54, sy = status.bit(30, 7) ? 158 : 186;
    ScreenDC dc;
    const uint32_t *face = dc.px();
    for (int y = 0; y < pic.h; y++)
        for (int x = 0; x < pic.w; x++)
            pic.px[size_t(y * pic.w + x)] = face[size_t(sy + y) * SCREEN_W + size_t(sx + x)];
    return pic;
}

std::string display_text(const std::string &msg, int max) {
    // One byte more than max, all zero, so the text is terminated even when it fills the limit.
    std::vector<char> out(size_t(max) + 1, 0);
    msg_to_text(reinterpret_cast<const uint8_t *>(msg.c_str()), max, out.data(), 2);
    return out.data();
}

KeyData read_key(int number, int frame, int key) {
    KeyData d;
    uint8_t *buf = nullptr;
    uint32_t recorded = 0;
    int n = act_read_key(number, frame, key, &buf, d.label, d.icon, &recorded);
    // A key may exist with an empty message, where n is 0. Callers have to test exists and not
    // whether msg is empty.
    d.exists = n >= 0;
    if (n > 0 && buf) d.msg.assign(reinterpret_cast<char *>(buf), size_t(n));
    if (buf) buf_free(&buf);
    return d;
}

}  // namespace vl

using namespace vl;

namespace {

// First byte of the dynamic activity link records in ACT_AREA; the icons of the sequence follow
// it.
constexpr uint8_t LINK_LEAD = 'L';
// The SET ACTIVITY function item and the MORE-ITEMS one.
constexpr uint8_t FN_LEAD = 0xA4, FN_LEAD_PARAMS = 0xA6;
constexpr uint8_t FN_SET_ACTIVITY = 'N', FN_MORE_ITEMS = ',';

using Key = std::vector<uint8_t>;

// The icon the Core Icons dialog chose for the sequence reports.
int s_report_icon = -1;

// Every key of an area that begins with prefix, in key order.
std::vector<Key> keys_beginning(int area, const Key &prefix) {
    // The walk is finished before the list is returned, so the reads that callers make for each
    // key do not fall between db_first and db_next.
    std::vector<Key> out;
    if (db_first(prefix.data(), int(prefix.size()), nullptr, area) < 0) return out;
    uint8_t k[DB_MAX_WORD];
    int klen = 0;
    while (db_next(prefix.data(), int(prefix.size()), k, &klen) == 1) out.emplace_back(k, k + klen);
    return out;
}

// Every area-1 core sequence (first byte 0..127), in key order.
std::vector<Key> core_sequences() {
    // One walk for each first byte from 0 to 127. Keys that start with 128 or more, such as the
    // messages of dependent icons, are left out.
    std::vector<Key> out;
    for (int b = 0; b < 128; b++)
        for (Key &k : keys_beginning(COMM_AREA, Key{uint8_t(b)})) out.push_back(std::move(k));
    return out;
}

// A record's message (empty when absent) and its flag.
std::string read_message(int area, const uint8_t *key, int len, int *flag = nullptr,
                         char *label = nullptr, char *icon = nullptr) {
    uint8_t *buf = nullptr;
    int f = 0;
    int n = db_read(area, key, len, &buf, label, icon, &f);
    std::string msg = n > 0 && buf ? std::string(reinterpret_cast<char *>(buf), size_t(n)) : "";
    if (buf) buf_free(&buf);
    // The flag is forced to 0 for a missing record. An existing record with an empty message can
    // still have it set, which vl_sequence_icons uses to tell the two apart.
    if (flag) *flag = n >= 0 ? f : 0;
    return msg;
}

// Header of an activity. Bit 0 of shown is set when the activity is visible; for one that cannot
// be read, exists is false.
struct Header {
    bool exists = false;
    uint32_t shown = 0;
    char label[DB_MAX_LABEL + 1] = {}, icon[DB_MAX_ICON_NAME + 1] = {};
};
Header read_header(int number) {
    Header h;
    h.exists = act_read_header(number, &h.shown, h.label, h.icon) >= 0;
    return h;
}

// Looks for the bytes at every offset, without regard to where the items of a message begin.
// Lengths are used throughout, so zero bytes in the message do not stop the search.
bool holds(const std::string &msg, const uint8_t *pattern, size_t n) {
    if (msg.size() < n) return false;
    for (size_t i = 0; i + n <= msg.size(); i++)
        if (memcmp(msg.data() + i, pattern, n) == 0) return true;
    return false;
}

bool holds_more_items(const std::string &msg) {
    const uint8_t more[2] = {FN_LEAD, FN_MORE_ITEMS};
    return holds(msg, more, 2);
}

bool letter_or_digit(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

void free_links(VlActivity *a) {
    for (VlKeyLink *l = a->links; l;) {
        // The next pointer has to be read before the node is deleted. The head is cleared at the
        // end, so the activity can be filled again.
        VlKeyLink *next = l->next;
        delete l;
        l = next;
    }
    a->links = nullptr;
}

void copy_name(char *dst, size_t size, const char *src) {
    snprintf(dst, size, "%s", src ? src : "");
}

// The key list of the current keyboard size: one node per key's top-left location.
void build_key_list() {
    unsigned size = status.get(9, 0, 2);
    // New nodes are appended from the head on, so the old list must have been freed first, as
    // vl_report_core_keys does.
    VlKeyNode **tail = &vl_key_list;
    for (int row = 0; row < 8; row++)
        for (int col = 0; col < 16; col++) {
            int loc = row * 16 + col;
            // A large key covers several locations, and all but its top-left one map to another
            // location. Skipping those gives one node for each key.
            if (olay_key_to_grid(loc, int(size), nullptr, nullptr) != loc) continue;
            VlKeyNode *n = new VlKeyNode{
                row,     col,    keytab[loc][KEYREC_ICON], keytab[loc][KEYREC_SEMBLEX] != 0 ? 1 : 0,
                nullptr, nullptr};
            if (n->icon < N_ICONS) {
                std::string r = vl_read_rationale(n->icon);
                if (!r.empty()) {
                    // Room for the 254 characters that vl_read_rationale returns at most, and the
                    // terminator. It must come from new[], as it is released with delete[].
                    n->rationale = new char[255];
                    copy_name(n->rationale, 255, r.c_str());
                }
            }
            *tail = n;
            tail = &n->next;
        }
}

// Tells the user that the report found nothing and closes the display; the reports call it only
// after their wait notice is gone.
void no_match(const std::string &title) {
    std::string text = fmt("No %s for Area %d", title.c_str(), area_number());
    app_message_box(text.c_str(), "", PMB_OK);
    vl_close(0);
}

}  // namespace

// ---- emptiness of the user area

int vl_area_lacks_vocab(int kind) {
    // Returns 1 when there is nothing to report: kind 3 asks for activities, 8 for core sequences
    // and 7 for dynamic activity links. Any other kind counts as lacking.
    switch (kind) {
        case 3:
            return NumberOfActivities() == 0 ? 1 : 0;
        case 8:
            for (int b = 0; b < 128; b++) {
                uint8_t k = uint8_t(b);
                if (db_first(&k, 1, nullptr, COMM_AREA) > 0) return 0;
            }
            return 1;
        case 7: {
            uint8_t k = LINK_LEAD;
            return db_first(&k, 1, nullptr, ACT_AREA) > 0 ? 0 : 1;
        }
    }
    return 1;
}

// ---- the selection dialogs

namespace {

struct SortEntry {
    int position;
    char name[DB_MAX_LABEL + 1];
    char icon[DB_MAX_ICON_NAME + 1];
};

// Names compare from their first letter or digit; one with neither compares whole.
const char *sort_key(const char *name) {
    // Leading signs and spaces do not affect the order, so "*Zoo" sorts as "Zoo". The result
    // points into the name passed in and lives only as long as that does.
    for (const char *p = name; *p; p++)
        if (letter_or_digit(uint8_t(*p))) return p;
    return name;
}

// Puts the device picture back when the dialog took it, and runs the report.
void after_dialog(int chosen, bool saved, int command) {
    if (chosen < 0) {
        if (saved) vl_device_picture.Restore(0, 0);
        return;
    }
    if (vl_display_options(command) == 0) vl_paint_device = 1;
}

}  // namespace

// Rebuilds vl_activity_list in name order and returns its nodes in the same order. The nodes
// belong to the list, so the returned pointers are dead after the next vl_free_activities.
std::vector<VlActivity *> vl_sorted_activities() {
    static SortEntry table[MAX_ACTIVITIES];
    for (int i = 0; i < MAX_ACTIVITIES; i++) {
        SortEntry &e = table[i];
        // A position of -1 marks an unused slot. The table is static, so each slot has to be reset
        // on every call; the sort and the copy below skip those still at -1.
        e.position = -1;
        e.name[0] = e.icon[0] = 0;
        int number = act_at_position(i);
        if (number < 0) continue;
        uint32_t shown = 0;
        if (act_read_header(number, &shown, e.name, e.icon) < 0 || !e.name[0]) continue;
        e.position = i;
    }
    // An exchange sort: equal names keep no particular order.
    for (int i = 0; i < MAX_ACTIVITIES; i++) {
        if (table[i].position < 0) continue;
        for (int j = i + 1; j < MAX_ACTIVITIES; j++) {
            if (table[j].position < 0) continue;
            // The comparison ignores case. Whole entries are swapped, so the position goes along
            // with its name and icon.
            if (crt_stricmp(sort_key(table[i].name), sort_key(table[j].name)) > 0)
                std::swap(table[i], table[j]);
        }
    }
    vl_free_activities();
    std::vector<VlActivity *> out;
    VlActivity **tail = &vl_activity_list;
    for (const SortEntry &e : table) {
        if (e.position < 0) continue;
        int number = act_at_position(e.position);
        // An activity without frames has no keys to show and is left out of the list.
        if (number < 0 || act_frame_count(number) < 1) continue;
        VlActivity *a = new VlActivity{number, -1, {}, {}, nullptr, nullptr};
        copy_name(a->name, sizeof a->name, e.name);
        copy_name(a->icon, sizeof a->icon, e.icon);
        *tail = a;
        tail = &a->next;
        out.push_back(a);
    }
    return out;
}

void vl_activities_dialog(int command) {
    // Making the key pictures draws on the device screen, so it is saved first, unless the report
    // is already shown.
    bool saved = !vl_shown;
    if (saved) vl_device_picture.Save(0, 0, SCREEN_W, SCREEN_H);
    PictureListRequest req;
    req.title = "Select an activity ";
    std::vector<VlActivity *> list = vl_sorted_activities();
    for (VlActivity *a : list) {
        Header h = read_header(a->number);
        req.rows.push_back({a->name, dialog_key_picture(h.label, h.icon)});
    }
    DialogBackend *d = plat_dialogs();
    int chosen = d ? d->choose_picture_row(req) : -1;
    // The row number is the index into list, since one row was added for each entry. Anything
    // outside it, or having no dialog backend, counts as cancelled.
    if (chosen >= 0 && size_t(chosen) < list.size())
        vl_chosen_activity = list[size_t(chosen)];
    else
        chosen = -1;
    after_dialog(chosen, saved, command);
}

void vl_core_icons_dialog(int command) {
    bool saved = !vl_shown;
    if (saved) vl_device_picture.Save(0, 0, SCREEN_W, SCREEN_H);
    // Called without a display, this writes nothing and just builds the key list afresh for the
    // loop below.
    vl_report_core_keys(nullptr);
    PictureListRequest req;
    req.title = "Select a Core Icon ";
    std::vector<int> icons;
    // Tool keys are skipped, so a row number is not a place in the key list; icons holds the icon
    // number for each row. At most 128 rows are offered.
    for (VlKeyNode *n = vl_key_list; n && icons.size() < 128; n = n->next) {
        if (n->tool) continue;
        std::string name = icon_name(n->icon);
        std::string text = name.empty() ? fmt("Icon %d", n->icon) : fmt(" %s ", name.c_str());
        req.rows.push_back({text, dialog_key_picture("", icon_file(n->icon).c_str())});
        icons.push_back(n->icon);
    }
    DialogBackend *d = plat_dialogs();
    int chosen = d ? d->choose_picture_row(req) : -1;
    if (chosen >= 0 && size_t(chosen) < icons.size())
        s_report_icon = icons[size_t(chosen)];
    else
        chosen = -1;
    after_dialog(chosen, saved, command);
}

void vl_set_report_icon(int icon) {
    s_report_icon = icon;
}

// ---- the lists

void vl_free_keys() {
    for (VlKeyNode *n = vl_key_list; n;) {
        VlKeyNode *next = n->next;
        delete[] n->rationale;
        delete n;
        n = next;
    }
    vl_key_list = nullptr;
}

void vl_free_activities() {
    for (VlActivity *a = vl_activity_list; a;) {
        VlActivity *next = a->next;
        free_links(a);
        delete a;
        a = next;
    }
    vl_activity_list = nullptr;
    // The chosen activity points into the list just freed, so it must not outlive it.
    vl_chosen_activity = nullptr;
}

// ---- Core Key Assignments

int vl_report_core_keys(RichText *display) {
    // Without a display only the key list is rebuilt. With one, the instructions, the heading, the
    // overlay picture and the details of each key are written in that order.
    vl_free_keys();
    Notice *notice = nullptr;
    if (display) {
        notice = vl_notice_wait("Please wait for Icons info display.");
        if (instructions_on()) {
            vl_put_text(kInstructionsKeys);
            vl_put_text(kInstructionsSave);
            vl_put_text(kReadOnly);
        }
        vl_body_start = vl_caret_pos();
        put("%s - Core Key Assignment Information\r\n\r\n ", area_name_text().c_str());
        // The overlay picture is placed at the caret, so its position has to be taken before it is
        // drawn.
        vl_overlay_pos = vl_caret_pos();
        olay_show_named(nullptr, 1);
    }
    vl_paint_device = 0;
    build_key_list();
    // The details are read from the nodes, so this must follow build_key_list. The 0 starts a new
    // listing at the end instead of replacing an earlier one.
    if (display && vl_key_list) vl_list_key_details(0);
    if (notice) vl_notice_close(notice);
    vl_paint_device = 1;
    return display || vl_key_list ? 1 : 0;
}

// ---- Specific Activity

int vl_report_activity(VlActivity *activity, RichText *display, int full) {
    // Rebuilds the links of one activity from the database and, with a display, writes its keys as
    // rows, one for each frame that has keys. The full report adds the heading, the details of the
    // keys and the title for the links.
    if (!activity) return 0;
    Notice *notice = nullptr;
    if (display && full) {
        notice = vl_notice_wait("Please wait for Activities info display.");
        if (instructions_on()) {
            vl_put_text(kInstructionsActivity);
            vl_put_text(kInstructionsKeys);
            vl_put_text(kInstructionsSave);
            vl_put_text(kReadOnly);
        }
        vl_body_start = vl_caret_pos();
        put("%s - Activity %s Definition\r\n\r\n ", area_name_text().c_str(), activity->name);
    }
    vl_paint_device = 0;
    if (notice) vl_notice_close(notice);
    // The links are appended below, so a second report on the same activity would otherwise hold
    // each key twice.
    free_links(activity);
    Header h = read_header(activity->number);
    if (display) {
        activity->pos = vl_put_icon(h.label, h.icon);
        if (h.exists && !(h.shown & 1))
            put("  (%s)\r\n ", kHidden);
        else
            vl_put_text("\r\n ");
    }
    VlKeyLink **tail = &activity->links;
    int frames = h.exists ? act_frame_count(activity->number) : 0;
    // The frame whose row is being written, -1 before the first, and the number of cells that row
    // has so far.
    int row_frame = -1, cells = 0;
    // Fills the row with empty cells up to KEYS_PER_FRAME and ends it. It does nothing before the
    // first row, so an activity without keys gets none.
    auto end_row = [&] {
        if (!display || row_frame < 0) return;
        for (; cells < KEYS_PER_FRAME; cells++) vl_put_cell(nullptr);
        vl_put_text("\r\n ");
    };
    for (int f = 0; f < frames; f++)
        for (int k = 0; k < KEYS_PER_FRAME; k++) {
            KeyData d = read_key(activity->number, f, k);
            if (!d.exists) continue;
            // A key without a label is shown with the first 32 bytes of its message instead.
            if (!d.label[0]) copy_name(d.label, sizeof d.label, d.msg.substr(0, 32).c_str());
            if (f != row_frame) {
                end_row();
                row_frame = f;
                cells = 0;
            }
            // A link that is not displayed keeps -1, which vl_find_link passes over.
            long pos = -1;
            if (display) {
                // Empty cells keep the keys in their columns: with one cell written and k = 3, two
                // are added for keys 1 and 2.
                for (; cells < k; cells++) vl_put_cell(nullptr);
                pos = vl_put_icon(d.label, d.icon);
                cells++;
            }
            VlKeyLink *l = new VlKeyLink{pos, {}, {}, f, k, nullptr};
            copy_name(l->label, sizeof l->label, d.label);
            copy_name(l->icon, sizeof l->icon, d.icon);
            *tail = l;
            tail = &l->next;
        }
    // The loop ends a row only when the next frame begins, so the last one has to be ended here.
    end_row();
    if (full && display) {
        vl_put_text("\r\n ");
        memset(vl_wav_list, 0, sizeof vl_wav_list);
        int count = 0;
        for (VlKeyLink *l = activity->links; l; l = l->next)
            vl_activity_key_info(l->pos, activity, l, 1, &count);
        put("\r\n\r\nLinks to Activity %s\r\n ", activity->name);
    }
    vl_paint_device = 1;
    return 1;
}

// Writes the places that lead to an activity in three passes: dynamic activity links, core
// sequences, then activity keys. Returns 1 when at least one was written.
int vl_activity_links(VlActivity *activity) {
    if (!activity) return 0;
    int n = act_find_by_name(activity->name);
    if (n < 0) return 0;
    // The activity number is written as two base-64 digits, the low one first, each with 0x40
    // added. Activity 200 gives 0x48 and 0x43, as 200 = 3 * 64 + 8.
    const uint8_t pattern[4] = {FN_LEAD_PARAMS, FN_SET_ACTIVITY, uint8_t(0x40 + n % 64),
                                uint8_t(0x40 + n / 64)};
    Header own = read_header(n);
    std::string heading = fmt("\r\n\r\nSet Activity %s\r\n", own.label);
    int found = 0;

    // Dynamic activity links that show it.
    for (const Key &k : keys_beginning(ACT_AREA, Key{LINK_LEAD})) {
        std::string m = read_message(ACT_AREA, k.data(), int(k.size()));
        // A link record holds just the activity number, as two bytes with the high one first.
        if (m.size() != 2 || ((uint8_t(m[0]) << 8) | uint8_t(m[1])) != n) continue;
        if (vl_link_line(k.data(), int(k.size()), 1)) found = 1;
    }

    // Core sequences that set it.
    bool first = true;
    for (const Key &k : core_sequences()) {
        std::string m = read_message(COMM_AREA, k.data(), int(k.size()));
        if (!holds(m, pattern, 4)) continue;
        // The headings wait for the first match, so a pass that finds nothing leaves no empty
        // section.
        if (first) {
            vl_put_text(heading.c_str());
            vl_put_text("\r\n\r\nFound in Core Vocabulary:\r\n ");
            first = false;
        }
        vl_sequence_line(k.data(), int(k.size()), -1);
        found = 1;
    }
    if (!first) vl_put_text("\r\n ");

    // Activity keys that set it.
    bool any = false;
    for (int pos = 0; pos < MAX_ACTIVITIES; pos++) {
        int a = act_at_position(pos);
        // The first position without an activity ends the search.
        if (a < 0) break;
        Header h = read_header(a);
        int frames = act_frame_count(a);
        bool first_of_activity = true;
        for (int f = 0; f < frames; f++)
            for (int k = 0; k < KEYS_PER_FRAME; k++) {
                KeyData d = read_key(a, f, k);
                if (!d.exists || !holds(d.msg, pattern, 4)) continue;
                if (!any) {
                    vl_put_text(heading.c_str());
                    vl_put_text("\r\n\r\nFound in Activities:\r\n ");
                    any = true;
                }
                if (first_of_activity) {
                    if (h.shown & 1)
                        put("%s:\r\n ", h.label);
                    else
                        put("%s: (%s)\r\n ", h.label, kHidden);
                    vl_put_icon(h.label, h.icon);
                    first_of_activity = false;
                } else {
                    // The way there: each earlier frame's MORE key, then the key itself.
                    for (int e = 0; e < f; e++) {
                        for (int m = 0; m < KEYS_PER_FRAME; m++) {
                            KeyData more = read_key(a, e, m);
                            if (more.exists && holds_more_items(more.msg)) {
                                // One picture for each earlier frame: the first key there that
                                // holds MORE-ITEMS. A match in frame 2 is preceded by one from
                                // frame 0 and one from frame 1.
                                vl_put_icon(nullptr, more.icon);
                                break;
                            }
                        }
                        vl_put_text(" ");
                    }
                    vl_put_icon(d.label, d.icon);
                }
                vl_put_text("\r\n ");
                found = 1;
            }
    }
    if (any) vl_put_text("\r\n ");
    return found;
}

// ---- core sequences and dynamic activities by icon

namespace {

const char *title_format(int command) {
    switch (command) {
        case 32730:
            return "Core Vocabulary Sequences Starting With %s";
        case 32731:
            return "Core Vocabulary Sequences Ending With %s";
        case 32732:
            return "Core Vocabulary Sequences Containing %s";
        case 32733:
            return "Dynamic Activities Starting With %s";
        case 32734:
            return "Dynamic Activities Ending With %s";
        default:
            return "Dynamic Activities Containing %s";
    }
}

bool icon_matches(int command, const uint8_t *icons, int n, int c) {
    if (n < 1) return false;
    // The remainder folds both groups of commands onto the same three tests: 32730 and 32733 give
    // 0, starts with; 32731 and 32734 give 1, ends with; 32732 gives 2, contains.
    switch (command % 32730 % 3) {
        case 0:
            return icons[0] == c;
        case 1:
            return icons[n - 1] == c;
    }
    for (int i = 0; i < n; i++)
        if (icons[i] == c) return true;
    return false;
}

}  // namespace

int vl_report_core_sequences(int command) {
    Notice *notice = vl_notice_wait("Please wait for Core Vocabulary info display.");
    memset(vl_wav_list, 0, sizeof vl_wav_list);
    // count is the next free slot of vl_wav_list; it moves on only for sequences that have a
    // recording.
    int count = 0, c = s_report_icon;
    std::string title = fmt(title_format(command), icon_name(c).c_str());
    bool any = false;
    for (const Key &k : core_sequences()) {
        if (!icon_matches(command, k.data(), int(k.size()), c)) continue;
        if (!any) {
            if (instructions_on()) vl_put_text(kInstructionsSave);
            vl_body_start = vl_caret_pos();
            put("%s - %s\r\n\r\n ", area_name_text().c_str(), title.c_str());
            any = true;
        }
        // Once the list is full, the remaining sequences are still written, but without an entry
        // or the path of a recording.
        if (count >= WAV_LIST_SIZE - 1) {
            vl_sequence_line(k.data(), int(k.size()), -1);
            vl_put_text("\r\n ");
            continue;
        }
        // This also writes the name into slot count, so it has to come before the entry is
        // completed, and the entry must not be cleared in between.
        vl_sequence_line(k.data(), int(k.size()), count);
        WavEntry &e = vl_wav_list[count];
        int n = int(k.size()) < DB_MAX_ICONS ? int(k.size()) : DB_MAX_ICONS;
        memcpy(e.code, k.data(), size_t(n));
        e.count = uint32_t(n);
        e.letter = 'M';
        const char *path = rsp_file_name(k.data(), n, 'M', 0);
        if (recording_exists(path)) {
            vl_put_text(path);
            vl_put_text("\r\n\r\n ");
            count++;
        } else {
            vl_put_text("\r\n ");
            // Without a recording the slot is wiped, name included, and the next sequence uses it
            // again.
            e = WavEntry{};
        }
    }
    vl_notice_close(notice);
    if (!any) {
        no_match(title);
        return 0;
    }
    return 1;
}

int vl_report_dynamic_activities(int command) {
    Notice *notice = vl_notice_wait("Please wait for Dynamic Activity info display.");
    int c = s_report_icon;
    std::string title = fmt(title_format(command), icon_name(c).c_str());
    bool any = false;
    for (const Key &k : keys_beginning(ACT_AREA, Key{LINK_LEAD})) {
        // The lead byte is skipped, so the comparison sees only the icons. A key with nothing
        // after it has length 0 and does not match.
        if (!icon_matches(command, k.data() + 1, int(k.size()) - 1, c)) continue;
        if (!any) {
            if (instructions_on()) vl_put_text(kInstructionsSave);
            vl_body_start = vl_caret_pos();
            put("%s - %s\r\n\r\n ", area_name_text().c_str(), title.c_str());
            any = true;
        }
        vl_link_line(k.data(), int(k.size()), 0);
    }
    vl_notice_close(notice);
    if (!any) {
        no_match(title);
        return 0;
    }
    return 1;
}

// ---- line writers

int vl_sequence_icons(std::string *msg_out, const uint8_t *seq, int len, int with_heading,
                      int always, int with_labels) {
    int flag = 0;
    std::string msg = read_message(COMM_AREA, seq, len, &flag);
    if (msg_out) *msg_out = msg;
    // Unless always is set, a sequence with neither a message nor a flag writes nothing.
    if (!always && msg.empty() && !flag) return 0;
    if (with_heading && with_labels) put("\r\n\r\n%s\r\n ", "\r\n\r\nDynamic Activity\r\n ");
    for (int i = 0; i < len; i++) {
        int icon = seq[i];
        std::string file = icon_file(icon), name = icon_name(icon);
        // An icon is shown by its picture, or by its name when it has no file; one with neither
        // adds no picture or name.
        if (!file.empty())
            vl_put_icon(" ", file.c_str());
        else if (!name.empty())
            put("%s ", name.c_str());
        if (labels_on() && with_labels && icon < N_ICONS) {
            int key = icontab[icon][ICONREC_KEY];
            put(" (%c%d)  ", 'A' + key % 16, key / 16 + 1);
        }
    }
    return int(msg.size());
}

void vl_sequence_line(const uint8_t *seq, int len, int rec_index) {
    std::string msg;
    vl_sequence_icons(&msg, seq, len, 0, 0, 1);
    if (!msg.empty()) {
        vl_put_text("\r\n ");
        std::string text = display_text(msg, 8192);
        vl_put_text(text.c_str());
        // The first 32 bytes of the text become the name in the WAV list. A rec_index of -1 writes
        // the line without touching the list.
        if (rec_index >= 0 && rec_index < WAV_LIST_SIZE)
            copy_name(vl_wav_list[rec_index].name, sizeof vl_wav_list[rec_index].name,
                      text.substr(0, 32).c_str());
    }
    vl_put_text("\r\n\r\n ");
}

int vl_link_line(const uint8_t *key, int len, int with_heading) {
    std::string m = read_message(ACT_AREA, key, len);
    if (m.size() != 2) return 0;
    int n = (uint8_t(m[0]) << 8) | uint8_t(m[1]);
    // A link to an activity that no longer has a position is passed over.
    if (act_position_of(n) < 0) return 0;
    // The icons after the lead byte are looked up as a core sequence. With a heading, the link
    // counts only if that sequence has a message; without one, the icons are written in any case.
    int shown = vl_sequence_icons(nullptr, key + 1, len - 1, with_heading, !with_heading, 1);
    if (with_heading && shown == 0) return 0;
    Header h = read_header(n);
    vl_put_text(kActivity);
    vl_put_icon(h.label, h.icon);
    vl_put_text("\r\n\r\n ");
    return 1;
}
