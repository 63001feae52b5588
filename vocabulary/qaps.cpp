// Default vocabulary sets from Qaps.def, the factory load of them, and the demo
// vocabularies under VOC\DemoVOC with their menu.

#include "vocabulary/qaps.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/path.h"
#include "runtime/assert.h"
#include "runtime/globals.h"
#include "runtime/prompts.h"
#include "speech/audp.h"
#include "ui/menu.h"
#include "vocabulary/dbase.h"
#include "vocabulary/overlay.h"
#include "vocabulary/user_area.h"
#include "vocabulary/user_area_refresh.h"

// Keeps the table of default vocabulary sets read from Qaps.def, loads those sets for a factory
// reset, and finds and offers the demo vocabularies. The table is first filled during static
// construction, when a report can only be held; qaps_def_report_held raises it later. demovoc_row
// scans the folders, runs a menu whose nine fixed rows show six entries at a time from
// g_demo_start, and loads the entry left in g_demo_choice. Both kinds of set are loaded through
// ovl_load_blank in its quiet form.
QapsEntry qaps_table[QAPS_MAX] = {};
int qaps_count = 0;
int qaps_buttons = 0;
int qaps_start_area = 1;
DemoVoc demovoc_table[DEMOVOC_MAX] = {};
int demovoc_count = 0;

namespace {

constexpr size_t kLineMax = 500;  // a line's bytes, its terminator included
constexpr size_t kFileCap = size_t(1) << 20;
constexpr char kStartIn[] = "StartInArea=";
constexpr int P_OVERLAY_TITLE = 366;

// A report raised while the program is still being constructed waits for start-up, when
// the assertion handler can show it.
bool g_holding = false;
// Only the first held report is kept; later ones are dropped until it has been raised.
const char *g_held = nullptr;
int g_held_line = 0;

void report(const char *text, int line) {
    if (g_holding) {
        if (!g_held) {
            g_held = text;
            g_held_line = line;
        }
        return;
    }
    AssertFail(text, __FILE__, line);
}

// Allocated with malloc because qaps_def_free releases it with free. The result is null when
// memory runs out.
char *copy_text(const std::string &s) {
    char *p = static_cast<char *>(malloc(s.size() + 1));
    if (p) memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// The codes are what ovl_load_blank takes as its size. A count other than 128, 64 or 32 raises an
// assertion and gives 0.
int size_code_of(int locations) {
    switch (locations) {
        case 128:
            return KEYS128;
        case 64:
            return 2;
        case 32:
            return 3;
        default:
            ASSERT_TEXT(false, "FALSE");
            return 0;
    }
}

// The file's lines, each cut to what one read takes, without their CR LF or LF.
std::vector<std::string> read_lines(const std::vector<uint8_t> &data) {
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < data.size()) {
        size_t end = i;
        while (end < data.size() && data[end] != '\n') end++;
        size_t n = end - i;
        if (n > 0 && data[i + n - 1] == '\r') n--;
        // Keeps at most 499 bytes. The rest of a longer line is dropped, not carried into the next
        // one, so the four-line grouping of entries holds.
        if (n > kLineMax - 1) n = kLineMax - 1;
        lines.emplace_back(reinterpret_cast<const char *>(data.data() + i), n);
        i = end + 1;
    }
    return lines;
}

void read_table(const std::string &host_path);

// The table is read while the program is constructed, from the folder that is current at
// start (the data folder; the path helper's own state may not exist yet).
struct TableOwner {
    // g_holding is set only around this read, so a later qaps_def_read reports at once.
    TableOwner() {
        g_holding = true;
        read_table("Qaps.def");
        g_holding = false;
    }
    ~TableOwner() { qaps_def_free(); }
};
TableOwner g_owner;

// ---- the demo menu ----

const uint8_t kDemoPos[6] = {0x00, 0x10, 0x20, 0x03, 0x13, 0x23};
int g_demo_start = 0;  // first entry of the shown page
int g_demo_rows = 0;   // entries on the shown page
int g_demo_choice = -1;

// The same nine rows serve every page: only g_demo_start moves, and menu_rows shrinks to cut off
// unused entry rows. With 14 entries, start 12 leaves 2 entries and 5 rows.
void show_demo_page(int start) {
    g_demo_start = start;
    int left = demovoc_count - start;
    g_demo_rows = left < 6 ? left : 6;
    menu_rows = 3 + g_demo_rows;
    menu_first = 0;
    menu_redraw(1);
}

void demo_more(int event, int) {
    if (event != ME_ACTIVATE) return;
    int next = g_demo_start + 6;
    // Going on from the last page wraps to the first.
    show_demo_page(next >= demovoc_count ? 0 : next);
}

void demo_prev(int event, int) {
    if (event != ME_ACTIVATE) return;
    if (g_demo_start > 0) {
        // Page starts are multiples of 6, so this cannot fall below 0.
        show_demo_page(g_demo_start - 6);
        return;
    }
    // Going back from the first page wraps to the last. 14 entries give 14 % 6 = 2 and a start of
    // 12; 12 entries give 0, taken as a full page of 6, and a start of 6.
    int last = demovoc_count % 6;
    if (last == 0) last = 6;
    show_demo_page(demovoc_count - last);
}

int demo_index(int position) {
    for (int i = 0; i < 6; i++)
        if (kDemoPos[i] == position) return i;
    return -1;
}

int table_row(int position) {
    for (int i = 0; menutab && i < menu_rows; i++)
        if (menutab[i].position == position) return i;
    return -1;
}

void demo_entry(int event, int position) {
    int i = demo_index(position);
    if (i < 0) return;
    // The cell's place in kDemoPos plus the page start: position 0x13 is cell 4, so on the page
    // starting at 6 it stands for entry 10.
    int entry = g_demo_start + i;
    if (event == ME_DRAW && entry >= demovoc_count) {
        if (i == 0 && g_demo_start > 0) {
            g_demo_start = 0;  // an empty later page goes back to the first
            entry = 0;
        } else {
            // A cell without an entry is painted over, so no label from the page before stays
            // visible. Position 0x13 covers x 327 to 593 and y 120 to 187.
            int x = 54 + 91 * (position & 15), y = 48 + 72 * (position >> 4);
            disp_fill_rect(x, y, x + 267 - 1, y + 68 - 1, 247);
            return;
        }
    }
    if (entry >= demovoc_count) return;
    const char *name = demovoc_table[entry].name[0] ? demovoc_table[entry].name : "UNKNOWN";
    switch (event) {
        case ME_DRAW:
            menu_draw_label(table_row(position), name, 0, 0);
            break;
        case ME_SPEAK:
            menu_speak_key_text(i + 1, name);
            break;
        case ME_PROMPT:
            audp_set_item_text(name);
            break;
        case ME_ACTIVATE:
            // Only records the choice and ends the menu; demovoc_row does the load once menu_run
            // has returned.
            g_demo_choice = entry;
            in_menu = 0;
            break;
        default:
            break;
    }
}

// The three control rows come first, so that a shorter row count drops entry rows from the end and
// never the way out. The entry positions must match kDemoPos.
const DevMenuRow kDemoMenu[9] = {
    {demo_more, 583, 0x06, 7, 0x00},
    {demo_prev, 651, 0x16, 8, 0x00},
    {menu_item_close, P_CANCEL, 0x26, 9, 0x00},
    {demo_entry, -1, 0x00, 1, 7},
    {demo_entry, -1, 0x10, 2, 7},
    {demo_entry, -1, 0x20, 3, 7},
    {demo_entry, -1, 0x03, 4, 7},
    {demo_entry, -1, 0x13, 5, 7},
    {demo_entry, -1, 0x23, 6, 7},
};

}  // namespace

void qaps_def_free() {
    // Relies on qaps_count covering exactly the entries whose texts were allocated. Clearing the
    // table and counts afterwards makes a second call harmless, as when read_table calls it before
    // each read.
    for (int i = 0; i < qaps_count; i++) {
        free(qaps_table[i].folder);
        free(qaps_table[i].button);
    }
    memset(qaps_table, 0, sizeof qaps_table);
    qaps_count = qaps_buttons = 0;
    qaps_start_area = 1;
}

namespace {

void read_table(const std::string &host_path) {
    qaps_def_free();
    qaps_start_area = 1;
    std::vector<uint8_t> data;
    if (!file_read_all(host_path, data, nullptr, kFileCap)) {
        report("\"No Qaps.def\" && 0", __LINE__);
        return;
    }
    std::vector<std::string> lines = read_lines(data);
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string &l = lines[i];
        // Blank and ';' lines are skipped only between entries. Inside an entry the next three
        // lines are taken as they stand, so a comment there would be read as a field.
        if (l.empty() || l[0] == ';') continue;
        if (l.compare(0, sizeof kStartIn - 1, kStartIn) == 0) {
            int a = atoi(l.c_str() + sizeof kStartIn - 1);
            // A number outside the range leaves the earlier start area in force.
            if (a >= 1 && a <= NUM_USER_AREAS) qaps_start_area = a;
            continue;
        }
        if (qaps_count == QAPS_MAX) {
            report("\"Too many QAPs in Qaps.def\" && 0", __LINE__);
            break;
        }
        // An entry is four consecutive lines; one cut short by the end of the file is
        // dropped.
        if (i + 3 >= lines.size()) break;
        QapsEntry &e = qaps_table[qaps_count];
        e.folder = copy_text(l);
        e.button = copy_text(lines[i + 1]);
        e.size_code = size_code_of(atoi(lines[i + 2].c_str()));
        e.reset_area = atoi(lines[i + 3].c_str());
        qaps_count++;
        // The OVERLAY MENU indexes qaps_table directly with items below this count, so entries
        // with a button have to precede the "nobutton" ones in the file.
        if (lines[i + 1] != "nobutton") qaps_buttons++;
        // The loop's own step adds the fourth line.
        i += 3;
    }
}

}  // namespace

void qaps_def_read() {
    read_table(path_host("Qaps.def"));
}

void qaps_def_report_held() {
    if (!g_held) return;
    const char *text = g_held;
    // Cleared before the report is raised, so that it is raised only once.
    g_held = nullptr;
    AssertFail(text, __FILE__, g_held_line);
}

void qaps_factory_load() {
    int start = qaps_start_area;
    for (int i = 0; i < qaps_count; i++) {
        const QapsEntry &e = qaps_table[i];
        if (e.reset_area == 0) continue;
        // A failed switch ends the whole run: loading on would put the set into whichever area is
        // current.
        if (!area_switch(e.reset_area, 0, 0)) return;
        // The result is not looked at, so a set that cannot be loaded does not keep the following
        // ones from their areas.
        ovl_load_blank(e.folder, e.size_code, 1);
    }
    if (start != globals.Area.value) area_switch(start, 0, 0);
}

int demovoc_scan() {
    memset(demovoc_table, 0, sizeof demovoc_table);
    demovoc_count = 0;
    std::vector<PathEntry> dirs = path_list("VOC\\DemoVOC\\*");
    for (const PathEntry &d : dirs) {
        if (demovoc_count == DEMOVOC_MAX) break;
        if (!d.is_dir || strchr(d.name.c_str(), '.') || !path_is_plain_name(d.name.c_str()))
            continue;
        // The set loads through the vocabulary folder name, which has to hold the path.
        if (d.name.size() + 8 > size_t(DB_SUBDIR_MAX)) continue;
        DemoVoc &v = demovoc_table[demovoc_count++];
        snprintf(v.folder, sizeof v.folder, "%s", d.name.c_str());
        std::string area = "VOC\\DemoVOC\\" + d.name + "\\Area.1";
        std::vector<uint8_t> bytes;
        if (file_read_all(path_host(area.c_str()), bytes, nullptr, 4096)) {
            size_t n = bytes.size() < size_t(AREA_NAME_LEN) ? bytes.size() : AREA_NAME_LEN;
            memcpy(v.name, bytes.data(), n);
            v.name[n] = 0;
            v.name[strnlen(v.name, AREA_NAME_LEN)] = 0;
        } else {
            // Without a readable Area.1 the folder name stands in, cut to the 25 characters that
            // fit with the terminator.
            snprintf(v.name, sizeof v.name, "%.25s", d.name.c_str());
        }
    }
    g_demo_rows = demovoc_count < 6 ? demovoc_count : 6;
    return demovoc_count > 0 ? 1 : 0;
}

void demovoc_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    char area_title[MAX_MENU_MSG + 1], title[MAX_MENU_MSG + 32];
    snprintf(area_title, sizeof area_title, prompt_text(P_OVERLAY_TITLE), globals.Area.value);
    int n = snprintf(title, sizeof title, "Demo Overlay Menu - %s", area_title);
    ASSERT_TEXT(n <= MAX_MENU_MSG, "strlen(menu_title) <= MAX_MENU_MSG");
    // The buffer has room beyond the menu's limit, so a long area title is cut here to the length
    // menu_run is given.
    title[MAX_MENU_MSG] = 0;
    // Stays -1 unless demo_entry records a choice, which is how leaving by another row is told
    // apart.
    g_demo_choice = -1;
    g_demo_start = 0;
    if (!demovoc_scan()) return;
    // Two demo folders give 5 rows: the three controls and two entries. From six folders on, all
    // nine are used.
    int rows = demovoc_count + 3 < 9 ? demovoc_count + 3 : 9;
    menu_run(kDemoMenu, rows, title, 1, 1, 0);
    if (g_demo_choice < 0) return;
    std::string folder = std::string("DemoVOC\\") + demovoc_table[g_demo_choice].folder;
    // The quiet form skips the question about erasing the area and keeps the settings that come
    // with the set.
    ovl_load_blank(folder.c_str(), KEYS128, 1);
    area_refresh_device(1);
}
