// Vocabulary text dumps and loads: the key table, the icon table, the core vocabulary, the
// dependent icons and sequences, the activities and the dynamic activities of the current
// user area as tab-separated text under VocabReview\<area>\, and back.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "host/Kbd_Olay.h"
#include "host/VocList.h"
#include "host/quorvel.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/path.h"
#include "runtime/buffer.h"
#include "runtime/crt.h"
#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/getnext_split.h"
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "ui/tokens.h"
#include "vocabulary/activity.h"
#include "vocabulary/activity_frame.h"
#include "vocabulary/activity_keys.h"
#include "vocabulary/activity_list.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"

namespace {

// Writes the current user area's tables and records as tab-separated text and stores such text
// back. A dump gathers everything in a Dump and writes it in one step. A load splits the file with
// read_lines, checks each line, stores it through db_store or act_replace_record, and reports
// failure if any line was ignored, though the good lines stay loaded. Messages leave through
// vr_write_field and return through to_message. Sequences name their icons by text, so the icon
// table must be right before they are loaded. The core vocabulary commands also run those for
// dynamic activities.
constexpr int kKeytabLimit = 8192;
// DepIcons and ActivitiesVocab get the core vocabulary's limit: a smaller one would cut
// messages that the device stores whole, and Load All erases before it loads.
constexpr int kFieldLimit = 8249;
// A longer line is never stored cut: the rest is skipped and the line is ignored.
constexpr size_t kLineLimit = 65536;
constexpr unsigned DUMP_BUF_CALLER = 146;

// First bytes of special keys in COMM_AREA: {128, icon, base icon} holds a dependent icon's
// message, and {129, icons...} a dependent sequence.
constexpr uint8_t DEP_ICON_KEY = 128, DEP_SEQ_KEY = 129;

// ---- files ----

std::string area_folder() {
    // User area 3 gives VocabReview\3, with no backslash at the end; dump_path adds it.
    char buf[40];
    snprintf(buf, sizeof buf, "VocabReview\\%d", int(globals.Area.value));
    return buf;
}

std::string dump_path(const char *name) {
    return path_host((area_folder() + "\\" + name).c_str());
}

void box(const char *text, const char *caption) {
    app_message_box(text, caption, PMB_OK);
}

// A dump being written: the text is gathered and written through a temporary file.
struct Dump {
    std::string text;
    void add(const char *s) { text += s; }
    void add(const std::string &s) { text += s; }
    // For short pieces only: the format must take exactly one int, and the result is cut to the
    // 24-byte buffer.
    void addf(const char *fmt, int a) {
        char b[24];
        snprintf(b, sizeof b, fmt, a);
        text += b;
    }
    bool write(const char *name) const {
        if (!vr_make_folders()) return false;
        return file_write_atomic(dump_path(name), text.data(), text.size());
    }
};

// The lines of a dump after its header, each split at its TABs.
struct Line {
    // Holds at least one field, since an empty line splits into one empty string. The loads pass
    // over blank lines by testing for fewer than two.
    std::vector<std::string> f;
    bool cut = false;  // longer than kLineLimit
    // A field the line doesn't have reads as empty, so a short line takes the defaults instead of
    // reading out of range.
    const std::string &at(size_t i) const {
        static const std::string empty;
        return i < f.size() ? f[i] : empty;
    }
};

// The first line is dropped without being looked at. False means the file couldn't be read; an
// empty file gives true and no lines.
bool read_lines(const char *name, std::vector<Line> *out) {
    std::vector<uint8_t> bytes;
    if (!file_read_all(dump_path(name), bytes)) return false;
    out->clear();
    size_t i = 0, n = bytes.size();
    bool header = true;
    while (i < n) {
        size_t end = i;
        while (end < n && bytes[end] != '\n') end++;
        // Lines may end in LF or CR LF. A last line with no line end still counts.
        size_t stop = end;
        if (stop > i && bytes[stop - 1] == '\r') stop--;
        if (!header) {
            Line l;
            // An overlong line is handed on with its mark rather than dropped, so that the load
            // can count it as ignored.
            l.cut = stop - i > kLineLimit;
            if (l.cut) stop = i + kLineLimit;
            std::string s(bytes.begin() + long(i), bytes.begin() + long(stop));
            size_t p = 0;
            for (;;) {
                size_t t = s.find('\t', p);
                // Empty fields are kept, so columns hold their places: "a", TAB, TAB, "b" gives
                // three fields, the middle one empty.
                l.f.push_back(s.substr(p, t == std::string::npos ? std::string::npos : t - p));
                if (t == std::string::npos) break;
                p = t + 1;
            }
            out->push_back(std::move(l));
        }
        header = false;
        i = end + 1;
    }
    return true;
}

// A decimal number that fills the field, else -1 (never a negative value of the file).
long number(const std::string &s) {
    // Nine digits at most: 999999999 still fits a 32-bit long, so the sum below can't overflow.
    if (s.empty() || s.size() > 9) return -1;
    long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// A key record takes the values the key table's own check takes, so what is loaded is
// never refused when the table is read back.
bool key_record_ok(const uint8_t *rec) {
    uint8_t table[KEYTAB_SIZE] = {};
    // keytab_image_valid judges a whole table, so the record is tried as the first key of an
    // otherwise blank one.
    memcpy(table, rec, KEY_REC_SIZE);
    return keytab_image_valid(table);
}

// ---- text fields ----

const char *icon_name(int icon) {
    // One buffer serves all calls, so a result must be used before the next call. The names in the
    // table may fill their field without a terminating zero, which is added here.
    static char name[ICON_NAME_SIZE];
    if (icon < 0 || icon >= N_ICONS) return "";
    memcpy(name, &icontab[icon][ICONREC_NAME], ICON_NAME_SIZE - 1);
    name[ICON_NAME_SIZE - 1] = 0;
    return name;
}

// The icon named so, without regard to case; 0 when none is.
uint8_t icon_by_name(const std::string &name) {
    // Cut as the table's own names are, so a longer text can still match. When two icons share a
    // name, the lower number wins.
    std::string n = name.substr(0, DB_MAX_ICON_NAME);
    for (int i = 0; i < N_ICONS; i++)
        if (crt_stricmp(icon_name(i), n.c_str()) == 0) return uint8_t(i);
    return 0;
}

std::string cut(const std::string &s, size_t max) {
    return s.size() > max ? s.substr(0, max) : s;
}

// A field's text turned into a stored message: false when it does not fit one.
bool to_message(const std::string &text, std::vector<uint8_t> *msg) {
    std::vector<char> t(text.begin(), text.end());
    t.push_back(0);
    // The tokens are turned into bytes in place, so the limit below applies to the stored form and
    // not to the length of the text in the file. Empty text succeeds and gives an empty message.
    parse_function_tokens(t.data());
    size_t n = strlen(t.data());
    if (n > size_t(DB_MAX_MESSAGE)) return false;
    msg->assign(t.begin(), t.begin() + long(n));
    return true;
}

struct Record {
    std::vector<uint8_t> msg;
    char label[DB_MAX_LABEL + 1] = "";
    char icon[DB_MAX_ICON_NAME + 1] = "";
    // Written as 0 or 1 in the DIGITIZED column.
    int flag = 0;
    bool found = false;
};

Record read_record(int area, const std::vector<uint8_t> &key) {
    Record r;
    uint8_t *buf = nullptr;
    // The buffer db_read hands back is copied into msg and freed here, so callers own nothing but
    // the Record.
    int n = db_read(area, key.data(), int(key.size()), &buf, r.label, r.icon, &r.flag);
    r.found = n > 0 || (db_find(area, key.data(), int(key.size())) & 2);
    if (n > 0 && buf) r.msg.assign(buf, buf + n);
    if (buf) buf_free(&buf);
    return r;
}

// The keys of an area's records that begin with one byte, in database order.
std::vector<std::vector<uint8_t>> keys_with(int area, uint8_t first) {
    std::vector<std::vector<uint8_t>> out;
    uint8_t prefix[1] = {first};
    if (db_first(prefix, 1, nullptr, area) <= 0) return out;
    uint8_t key[DB_MAX_WORD];
    int klen = 0;
    while (db_next(prefix, 1, key, &klen) == 1) out.emplace_back(key, key + klen);
    return out;
}

void field(const std::vector<uint8_t> &msg, int limit, std::string &out) {
    std::vector<uint8_t> m(msg);
    // vr_write_field stops at a zero byte, which a stored message doesn't carry.
    m.push_back(0);
    vr_write_field(m.data(), limit, out);
}

// ---- key table ----

// One layer of a key: byte, function flag, area-2 key prefix.
void key_layer(int k, uint8_t byte, bool is_fn, uint8_t prefix, bool tab, Dump &d) {
    // Writes two columns, a function number and a text. A function gives its number and name, or
    // its long text from area 2; a plain character gives 0 and itself; an unused layer gives 0 and
    // nothing.
    if (is_fn) {
        d.addf("%d\t", byte);
        std::string t;
        if (byte == LONG_FUNC) {
            field(read_record(SPELL_AREA, {prefix, uint8_t(k)}).msg, kKeytabLimit, t);
        } else {
            // A message made of just this one function, so that vr_write_field can spell out its
            // name.
            uint8_t item[3] = {0xA4, byte, 0};
            vr_write_field(item, kKeytabLimit, t);
        }
        d.add(t);
    } else if (byte) {
        d.add("0\t");
        d.text += char(byte);
    } else {
        d.add("0\t");
    }
    // Left out for the last layer of a line, where CR LF follows.
    if (tab) d.add("\t");
}

// A long assignment's text stored in area 2: 1 stored (or nothing to store), 0 the text is
// too long, -1 the area is full.
int store_long(uint8_t prefix, int k, const std::string &text) {
    if (text.empty()) return 1;
    std::vector<uint8_t> msg;
    if (!to_message(text, &msg)) return 0;
    // The prefix keeps the layers apart: 0 for SEMBLEX, 4 for SPELL and 8 for COMP. The long SPELL
    // text of key 12 is stored under {4, 11}.
    uint8_t key[2] = {prefix, uint8_t(k)};
    int r =
        act_replace_record(SPELL_AREA, key, 2, msg.data(), int(msg.size()), nullptr, nullptr, 0);
    return r == DB_OK ? 1 : -1;
}

// ---- activities ----

struct ActLoad {
    int number = -1;
    bool loading = false;  // its header was new, so its lines are loaded
    // Counted while the lines are read and put into the header by finish_activity.
    int frames = 0;
    // Row of the last line read, from 0. A different row in the next line means a new frame.
    int row = 0;
    uint32_t active = 0;
};

// The reloads after a load's save read back what was just written; an area whose save
// failed keeps what memory holds.
void reload_area(int area) {
    if (db_dirty[area]) return;
    db_clear_area(area);
    db_load_area(area, int(globals.Area.value));
}

// One area or table that is still unsaved cancels the whole reload, because it starts the database
// afresh and the unsaved changes would be lost.
void reload_user_area() {
    for (int a = COMM_AREA; a <= ACT_AREA; a++)
        if (db_dirty[a]) return;
    if (db_tables_dirty) return;
    db_init(0);
    db_load_user_area(nullptr);
}

void finish_activity(ActLoad &a) {
    // Makes the call harmless before the first activity and for one that was skipped.
    if (!a.loading) return;
    act_dir_insert(a.number, 0);
    char label[DB_MAX_LABEL + 1], icon[DB_MAX_ICON_NAME + 1];
    uint32_t shown = 0;
    act_read_header(a.number, &shown, label, icon);
    // The frame count is known only after the activity's last line, so the header is written
    // again. The low byte keeps the active value and the next byte takes the count: active 1 with
    // 3 frames gives 0x0301.
    act_write_header(a.number, uint16_t((shown & 0xFF) | (a.frames << 8)), label, icon);
    a.loading = false;
}

}  // namespace

// ---- shared ----

bool vr_make_folders() {
    // The folders of every user area come only with a new VocabReview folder.
    struct stat st;
    std::string root = path_host("VocabReview");
    if (stat(root.c_str(), &st) != 0) {
        if (mkdir(root.c_str(), 0755) != 0) return false;
        for (int a = 1; a <= NUM_USER_AREAS; a++) {
            char sub[32];
            snprintf(sub, sizeof sub, "VocabReview\\%d", a);
            path_make_dirs(sub);
        }
    }
    // Checked on each call, so a folder of the current area that was deleted comes back. Only this
    // result decides for an existing VocabReview folder.
    return path_make_dirs(area_folder().c_str());
}

// Appends a stored message as readable text, function names included, and returns the number of
// bytes added. The message must end in a zero byte; a null pointer adds nothing.
int vr_write_field(const uint8_t *msg, int limit, std::string &out) {
    std::string t;
    // split_next_input reports through the shared fn_code and cur_char, so the keeper is held for
    // the whole walk.
    InputItemKeeper keep;
    const uint8_t *p = msg;
    bool cut_here = false;
    while (p && *p) {
        p = split_next_input(p);
        if (fn_code) {
            char piece[104];
            int len = func_code_name(piece, 101, 0);
            t.append(piece, size_t(len));
        } else if (cur_char) {
            t += char(cur_char);
        } else {
            break;
        }
        // Reaching the limit already counts as cut. At 8192, a text of 8191 bytes stays whole,
        // while one of 8192 or more keeps 8191 and ends in the 0x85 mark.
        if (t.size() >= size_t(limit)) {
            cut_here = true;
            break;
        }
    }
    if (cut_here && limit > 0) {
        t.resize(size_t(limit));
        t.back() = char(0x85);
    }
    out += t;
    return int(t.size());
}

// ---- key table ----

void vr_dump_keys() {
    const char *caption = "Dump Keys";
    Dump d;
    d.add("INDEX\tICON #\tSMBFUN?\tSEMBLEX\tSPELLFUN?\tSPELL\tCOMPFUN?\tCOMP\r\n");
    for (int k = 0; k < N_KEYS; k++) {
        const uint8_t *r = keytab[k];
        // Keys are numbered from 1 in the file, but the icon beside them is the table's own value,
        // from 0. The load takes 1 off the key alone.
        d.addf("%d\t", k + 1);
        d.addf("%d\t", r[KEYREC_ICON]);
        if (r[KEYREC_SEMBLEX]) {
            key_layer(k, r[KEYREC_SEMBLEX], true, 0, true, d);
        } else {
            d.add("0\t");
            // The icon's name is there for the reader only: the load takes this column just for a
            // long function.
            d.add(icon_name(r[KEYREC_ICON]));
            d.add("\t");
        }
        key_layer(k, r[KEYREC_SPELL], (r[KEYREC_FLAGS] & KEYF_SPELLFUN) != 0, 4, true, d);
        key_layer(k, r[KEYREC_COMP], (r[KEYREC_FLAGS] & KEYF_COMPFUN) != 0, 8, false, d);
        d.add("\r\n");
    }
    box(d.write("KEYTAB.txt") ? "Dump Keys complete!" : "Dump Keys failed!", caption);
}

void vr_load_keys() {
    const char *caption = "Load Core Keys";
    std::vector<Line> lines;
    // Read before the table is cleared, so a missing file leaves the keys as they are. After that,
    // a key with no good line ends up blank.
    if (!read_lines("KEYTAB.txt", &lines)) {
        box("Load Core Keys failed!", caption);
        return;
    }
    memset(keytab, 0, sizeof keytab);
    bool ignored = false;
    for (const Line &l : lines) {
        if (l.f.size() < 2) continue;
        long k = number(l.at(0));
        if (l.cut || k < 1 || k > N_KEYS) {
            ignored = true;
            continue;
        }
        // The whole line is checked before anything of it is kept.
        long icon = l.at(1).empty() ? 0 : number(l.at(1));
        long smb = l.at(2).empty() ? 0 : number(l.at(2));
        long spell = l.at(4).empty() ? 0 : number(l.at(4));
        long comp = l.at(6).empty() ? 0 : number(l.at(6));
        if (icon < 0 || icon > 255 || smb < 0 || smb > 255 || spell < 0 || spell > 255 ||
            comp < 0 || comp > 255) {
            ignored = true;
            continue;
        }
        uint8_t rec[KEY_REC_SIZE] = {};
        rec[KEYREC_ICON] = uint8_t(icon);
        rec[KEYREC_SEMBLEX] = uint8_t(smb);
        // A number other than 0 makes the layer a function. With 0 the first byte of the text
        // column is the character, the reverse of what key_layer writes.
        if (spell) {
            rec[KEYREC_FLAGS] |= KEYF_SPELLFUN;
            rec[KEYREC_SPELL] = uint8_t(spell);
        } else {
            rec[KEYREC_SPELL] = uint8_t(l.at(5).empty() ? 0 : l.at(5)[0]);
        }
        if (comp) {
            rec[KEYREC_FLAGS] |= KEYF_COMPFUN;
            rec[KEYREC_COMP] = uint8_t(comp);
        } else {
            rec[KEYREC_COMP] = uint8_t(l.at(7).empty() ? 0 : l.at(7)[0]);
        }
        if (!key_record_ok(rec)) {
            ignored = true;
            continue;
        }
        // Each layer is stored only if the one before went well, so r ends as the first result
        // that isn't 1.
        int r = 1;
        if (smb == LONG_FUNC) r = store_long(0, int(k - 1), l.at(3));
        if (r == 1 && spell == LONG_FUNC) r = store_long(4, int(k - 1), l.at(5));
        if (r == 1 && comp == LONG_FUNC) r = store_long(8, int(k - 1), l.at(7));
        if (r < 0) {
            ignored = true;
            break;  // the area is full: nothing more can be stored
        }
        if (r == 0) {
            ignored = true;
            continue;
        }
        // Copied last, so the table never names a long text that couldn't be stored.
        memcpy(keytab[k - 1], rec, KEY_REC_SIZE);
    }
    // Marked so that db_save_all writes the tables. If the mark is still set afterwards the save
    // failed, and memory isn't replaced by the older file.
    db_tables_dirty = 1;
    db_save_all(0, 1);
    if (!db_tables_dirty) db_load_keytab(int(globals.Area.value));
    reload_area(SPELL_AREA);
    box(ignored ? "Load Core Keys failed!" : "Load Core Keys complete!", caption);
}

// ---- icon table and dependent icons ----

void vr_dump_icons() {
    const char *caption = "Dump Icons";
    Dump d, dep;
    d.add(
        "ICON #\tICON NAME\tFILE NAME\tKEY #\tONE SHOT(T/F)\tDEP TARGET(T/F)\tDEP ICON(T/F)\t "
        "DEPENDS ON(ICON #)\r\n");
    dep.add("MACRO\tICON #\tICON NAME\tDEPENDENT #\tDEPENDENT NAME\r\n");
    for (int i = 0; i < N_ICONS; i++) {
        const uint8_t *r = icontab[i];
        char file[ICON_NAME_SIZE];
        memcpy(file, r + ICONREC_FILE, ICON_NAME_SIZE - 1);
        file[ICON_NAME_SIZE - 1] = 0;
        uint8_t fl = r[ICONREC_FLAGS];
        char line[96];
        // Only the icon's own number is counted from 1. The key and the base icon are written as
        // stored, so a base of 4 is 4 here but 5 in DepIcons.txt.
        snprintf(line, sizeof line, "%d\t%s\t%s\t%d\t%d\t%d\t%d\t%d\r\n", i + 1, icon_name(i), file,
                 r[ICONREC_KEY], (fl & ICONF_ONE_SHOT) ? 1 : 0, (fl & ICONF_DEP_TARGET) ? 1 : 0,
                 (fl & ICONF_DEP_ICON) ? 1 : 0, r[ICONREC_BASE]);
        d.add(line);
        if (fl & ICONF_DEP_ICON) {
            uint8_t base = r[ICONREC_BASE];
            Record m = read_record(COMM_AREA, {DEP_ICON_KEY, uint8_t(i), base});
            field(m.msg, kFieldLimit, dep.text);
            // A base of 255 comes out as 256, which the load accepts and turns back into 255.
            snprintf(line, sizeof line, "\t%d\t%s\t%d\t", i + 1, icon_name(i), base + 1);
            dep.add(line);
            // Added apart from the line above because icon_name has a single buffer: two calls in
            // one snprintf would print the same name twice.
            dep.add(icon_name(base));
            dep.add("\r\n");
        }
    }
    bool ok = d.write("ICONTAB.txt");
    if (ok) dep.write("DepIcons.txt");  // optional: skipped without a message
    box(ok ? "Dump Icons complete!" : "Dump Icons failed!", caption);
}

void vr_load_icons() {
    const char *caption = "Load Core Icons";
    std::vector<Line> lines;
    if (!read_lines("ICONTAB.txt", &lines)) {
        box("Load Core Icons failed!", caption);
        return;
    }
    memset(icontab, 0, sizeof icontab);
    bool ignored = false;
    for (const Line &l : lines) {
        if (l.f.size() < 2) continue;
        long i = number(l.at(0));
        long key = l.at(3).empty() ? 0 : number(l.at(3));
        long base = l.at(7).empty() ? 0 : number(l.at(7));
        long flags[3];
        // Besides real keys, 255 is taken as a key value, and NO_BASE_ICON as a base.
        bool ok = !l.cut && i >= 1 && i <= N_ICONS && ((key >= 0 && key < N_KEYS) || key == 255) &&
                  ((base >= 0 && base < N_ICONS) || base == NO_BASE_ICON);
        for (int b = 0; b < 3; b++) {
            // A flag that isn't a number spoils the line. Of a valid one just the lowest bit
            // counts, so 1 sets it and 2 doesn't.
            flags[b] = l.at(size_t(4 + b)).empty() ? 0 : number(l.at(size_t(4 + b)));
            if (flags[b] < 0) ok = false;
        }
        if (!ok) {
            ignored = true;
            continue;
        }
        uint8_t *r = icontab[i - 1];
        std::string name = cut(l.at(1), DB_MAX_ICON_NAME), file = cut(l.at(2), DB_MAX_ICON_NAME);
        // No terminating zero is copied. Shorter names end properly because the table was cleared
        // above.
        memcpy(r + ICONREC_NAME, name.data(), name.size());
        memcpy(r + ICONREC_FILE, file.data(), file.size());
        r[ICONREC_KEY] = uint8_t(key);
        r[ICONREC_FLAGS] = uint8_t(((flags[0] & 1) ? ICONF_ONE_SHOT : 0) |
                                   ((flags[1] & 1) ? ICONF_DEP_TARGET : 0) |
                                   ((flags[2] & 1) ? ICONF_DEP_ICON : 0));
        r[ICONREC_BASE] = uint8_t(base);
    }
    std::vector<Line> deps;
    // The file is optional: without it the load goes on and isn't counted as failed.
    if (read_lines("DepIcons.txt", &deps)) {
        for (const Line &l : deps) {
            if (l.f.size() < 2) continue;
            long i = number(l.at(1)), dep = number(l.at(3));
            std::vector<uint8_t> msg;
            if (l.cut || i < 1 || i > N_ICONS || !((dep >= 1 && dep <= N_ICONS) || dep == 256) ||
                !to_message(l.at(0), &msg)) {
                ignored = true;
                continue;
            }
            // An icon with no message is a valid line with nothing to store.
            if (l.at(0).empty()) continue;
            // The file counts from 1 and the key from 0: icon 12 depending on icon 5 gives {128,
            // 11, 4}.
            uint8_t key[3] = {DEP_ICON_KEY, uint8_t(i - 1), uint8_t(dep - 1)};
            int r = db_store(COMM_AREA, key, 3, msg.data(), int(msg.size()), nullptr, nullptr, 0);
            if (r == DB_NO_MEMORY) {
                ignored = true;
                break;
            }
        }
    }
    db_tables_dirty = 1;
    db_dirty[COMM_AREA] = 1;
    db_save_all(0, 1);
    if (!db_tables_dirty) db_load_icontab(int(globals.Area.value));
    reload_area(COMM_AREA);
    box(ignored ? "Load Core Icons failed!" : "Load Core Icons complete!", caption);
}

// ---- core vocabulary and dependent sequences ----

void vr_dump_core_vocab() {
    const char *caption = "Dump Core Vocabulary";
    Dump d, seq;
    d.add("DATA\tICON NAME\tICON NAME\tICON NAME\tICON NAME\tICON NAME\tDIGITIZED(T/F)\r\n");
    seq.add("DATA\tTARGET ICON\tICON NAME\tICON NAME\tICON NAME\tICON NAME\tICON NAME\r\n");
    for (int first = 0; first < N_ICONS; first++)
        for (const std::vector<uint8_t> &key : keys_with(COMM_AREA, uint8_t(first))) {
            Record r = read_record(COMM_AREA, key);
            field(r.msg, kFieldLimit, d.text);
            // All DB_MAX_ICONS columns are written, empty ones too, so the flag keeps a fixed
            // place that the load can count on.
            for (size_t p = 0; p < DB_MAX_ICONS; p++) {
                d.add("\t");
                if (p < key.size()) d.add(icon_name(key[p]));
            }
            d.addf("\t%d\r\n", r.flag ? 1 : 0);
        }
    for (const std::vector<uint8_t> &key : keys_with(COMM_AREA, DEP_SEQ_KEY)) {
        Record r = read_record(COMM_AREA, key);
        field(r.msg, kFieldLimit, seq.text);
        // Every key byte after the marker, the last one included, so a load gives the
        // same key back.
        for (size_t p = 1; p < key.size(); p++) {
            seq.add("\t");
            seq.add(icon_name(key[p]));
        }
        // The number of icons varies here, so the flag is simply the last field and the load finds
        // it from the end of the line.
        seq.addf("\t%d\r\n", r.flag ? 1 : 0);
    }
    bool ok = d.write("CoreVocab.txt");
    if (ok) seq.write("DepSeq.txt");  // optional: skipped without a message
    vr_dump_dyn_activities();
    box(ok ? "Dump Core Vocabulary complete!" : "Dump Core Vocabulary failed!", caption);
}

void vr_load_core_vocab() {
    const char *caption = "Load Core Vocabulary";
    std::vector<Line> lines;
    if (!read_lines("CoreVocab.txt", &lines)) {
        box("Load Core Vocabulary failed!", caption);
        return;
    }
    // full also keeps the dependent sequences from being tried once the area has no room.
    bool ignored = false, full = false;
    for (const Line &l : lines) {
        if (l.f.size() < 2) continue;
        std::vector<uint8_t> key, msg;
        for (size_t p = 1; p <= DB_MAX_ICONS; p++)
            if (!l.at(p).empty()) key.push_back(icon_by_name(l.at(p)));
        const std::string &flag = l.at(DB_MAX_ICONS + 1);
        // A missing flag passes and counts as 0, but a flag starting with anything other than 0 or
        // 1 drops the line.
        if (l.cut || key.empty() || (flag.size() && flag[0] != '0' && flag[0] != '1') ||
            !to_message(l.at(0), &msg)) {
            ignored = true;
            continue;
        }
        // Replaces a record that has the same key, so the file wins over what the area holds.
        int r =
            act_replace_record(COMM_AREA, key.data(), int(key.size()), msg.data(), int(msg.size()),
                               nullptr, nullptr, flag.size() && flag[0] == '1');
        if (r == DB_NO_MEMORY) {
            ignored = full = true;
            break;
        }
    }
    std::vector<Line> seqs;
    if (!full && read_lines("DepSeq.txt", &seqs)) {
        for (const Line &l : seqs) {
            if (l.f.size() < 2) continue;
            // The last field is the flag; the fields between DATA and it name the icons.
            std::vector<uint8_t> key = {DEP_SEQ_KEY}, msg;
            for (size_t p = 1; p + 1 < l.f.size(); p++)
                if (!l.f[p].empty()) key.push_back(icon_by_name(l.f[p]));
            // The key needs the marker and at least one icon, and may hold up to DB_MAX_ICONS + 1
            // icons after the marker.
            if (l.cut || key.size() < 2 || key.size() > size_t(DB_MAX_ICONS + 2) ||
                !to_message(l.at(0), &msg)) {
                ignored = true;
                continue;
            }
            int r = db_store(COMM_AREA, key.data(), int(key.size()), msg.data(), int(msg.size()),
                             nullptr, nullptr, 0);
            if (r == DB_NO_MEMORY) {
                ignored = true;
                break;
            }
        }
    }
    // Has to run before the save below, as it stores records without saving or reloading anything
    // itself.
    vr_load_dyn_activities();
    db_dirty[COMM_AREA] = 1;
    db_save_all(0, 1);
    reload_user_area();
    olay_load_bitmap(1);
    box(ignored ? "Load Core Vocabulary failed!" : "Load Core Vocabulary complete!", caption);
}

// ---- activities ----

void vr_dump_activities() {
    const char *caption = "Dump Activities";
    uint8_t dir_key[1] = {'D'};
    if (!(db_find(ACT_AREA, dir_key, 1) & 2)) {
        box("Dump Activities failed!  No Activities?", caption);
        return;
    }
    Dump d;
    d.add(
        "DATA\tINDEX\tACTIVITY ID\tACTIVITY LABEL\tACTIVITY ICON\tACTIVE(T/F)\tROW\tKEY\tKEY "
        "LABEL\tKEY ICON\tDIGITIZED(T/F)\r\n");
    int index = 0;
    // Written from the last position to the first. A load puts each finished activity in at
    // position 0, so the reverse order restores the original one: C, B, A in the file becomes A,
    // B, C.
    for (int pos = NumberOfActivities() - 1; pos >= 0; pos--) {
        int a = act_at_position(pos);
        if (a < 0 || a >= MAX_ACTIVITIES) continue;
        char label[DB_MAX_LABEL + 1], icon[DB_MAX_ICON_NAME + 1];
        uint32_t shown = 0;
        act_read_header(a, &shown, label, icon);
        char line[160];
        // The header line has an empty DATA field and no ROW or KEY. It must come before the
        // activity's keys, since the load takes the first line of a new ID as the header.
        snprintf(line, sizeof line, "\t%d\t%d\t%s\t%s\t%d\r\n", ++index, a, label, icon,
                 shown ? 1 : 0);
        d.add(line);
        int frames = act_frame_count(a);
        for (int f = 0; f < frames && f < MAX_FRAMES; f++)
            for (int k = 0; k < KEYS_PER_FRAME; k++) {
                // The key is activity high byte, low byte, frame and key, the last two from 0.
                // Activity 300 begins with 1, 44.
                Record r = read_record(
                    ACT_AREA, {uint8_t(a >> 8), uint8_t(a & 0xFF), uint8_t(f), uint8_t(k)});
                field(r.msg, kFieldLimit, d.text);
                // Every key gets a line even when it is empty, so that frames without any messages
                // are still counted on loading.
                snprintf(line, sizeof line, "\t%d\t%d\t\t\t\t%d\t%d\t%s\t%s\t%d\r\n", ++index, a,
                         f + 1, k + 1, r.label, r.icon, r.flag ? 1 : 0);
                d.add(line);
            }
    }
    box(d.write("ActivitiesVocab.txt") ? "Dump Activities complete!" : "Dump Activities failed!",
        caption);
}

void vr_load_activities() {
    const char *caption = "Load Activities";
    std::vector<Line> lines;
    if (!read_lines("ActivitiesVocab.txt", &lines)) {
        box("Load Activities failed!", caption);
        return;
    }
    bool ignored = false;
    ActLoad a;
    long previous = -1;
    for (const Line &l : lines) {
        if (l.f.size() < 3) continue;
        long id = number(l.at(2));
        if (l.cut || id < 0 || id >= MAX_ACTIVITIES) {
            ignored = true;
            continue;
        }
        // A change of ID closes the activity before and opens the next one, so the lines of an
        // activity must stand together.
        if (id != previous) {
            finish_activity(a);
            previous = id;
            a = ActLoad();
            a.number = int(id);
            a.active = l.at(5) == "1";
            std::string label = cut(l.at(3), DB_MAX_LABEL), icon = cut(l.at(4), DB_MAX_ICON_NAME);
            uint8_t key[3] = {'H', uint8_t(id >> 8), uint8_t(id & 0xFF)};
            // The new header starts with one frame, which is why a.frames begins at 1 and row 1
            // adds none.
            uint8_t msg[4] = {uint8_t(a.active), 1, 0, 0};
            int r = db_store(ACT_AREA, key, 3, msg, 4, label.c_str(), icon.c_str(), 0);
            if (r == DB_NO_MEMORY) {
                ignored = true;
                break;
            }
            // An activity that exists stays as it is: none of its lines is loaded.
            a.loading = r == DB_OK;
            a.frames = 1;
            continue;
        }
        if (!a.loading) continue;
        long row = number(l.at(6)), k = number(l.at(7));
        std::vector<uint8_t> msg;
        if (row < 1 || row > MAX_FRAMES || k < 1 || k > KEYS_PER_FRAME ||
            !to_message(l.at(0), &msg)) {
            ignored = true;
            continue;
        }
        // Each change of row adds exactly one frame, so rows must rise one at a time, as the dump
        // writes them. Rows 1, 1, 2 give two frames.
        if (row - 1 != a.row) {
            if (act_add_frame(a.number) < 1) {
                ignored = true;
                break;
            }
            a.frames++;
            a.row = int(row - 1);
        }
        // Skipped only after the row check, so a row of empty keys still makes its frame.
        if (l.at(0).empty()) continue;
        std::string label = cut(l.at(8), DB_MAX_LABEL), icon = cut(l.at(9), DB_MAX_ICON_NAME);
        uint8_t key[4] = {uint8_t(id >> 8), uint8_t(id & 0xFF), uint8_t(row - 1), uint8_t(k - 1)};
        int r =
            db_store(ACT_AREA, key, 4, msg.data(), int(msg.size()), label.c_str(), icon.c_str(), 0);
        if (r == DB_NO_MEMORY) {
            ignored = true;
            break;
        }
    }
    // The last activity has no next ID to close it. This also completes one that was broken off
    // when the area became full.
    finish_activity(a);
    box(ignored ? "Load Activities failed!" : "Load Activities complete!", caption);
    db_dirty[ACT_AREA] = 1;
    db_save_all(0, 1);
    reload_area(ACT_AREA);
    act_dynamic = -1;
    status.set_bit(31, 0, true);
    // The old position may no longer exist, so the display starts at the first activity, or at -1
    // when there is none.
    act_first_shown = NumberOfActivities() > 0 ? 0 : -1;
    act_build_list();
    act_frame_drawn = 0;
}

// ---- dynamic activities ----

void vr_dump_dyn_activities() {
    const char *caption = "Dump Dynamic Activities";
    Dump d;
    d.add(
        "ACTIVITY ID\tACTIVITY LABEL\tICON NAME\tICON NAME\tICON NAME\tICON NAME\tICON "
        "NAME\r\n");
    for (const std::vector<uint8_t> &key : keys_with(ACT_AREA, 'L')) {
        Record r = read_record(ACT_AREA, key);
        // The message is just the activity number, high byte first: 1 and 44 give 300. Records of
        // another size are left out.
        if (r.msg.size() != 2) continue;
        int a = r.msg[0] * 256 + r.msg[1];
        char label[DB_MAX_LABEL + 1] = "";
        bool exists = a < MAX_ACTIVITIES && act_read_header(a, nullptr, label, nullptr) >= 0;
        d.addf("%d\t", a);
        // The label is for the reader. The load goes by the number alone, so a line marked UNKNOWN
        // can still be loaded.
        d.add(exists ? label : "UNKNOWN");
        for (size_t p = 1; p < key.size(); p++) {
            d.add("\t");
            d.add(icon_name(key[p]));
        }
        d.add("\r\n");
    }
    box(d.write("DynActsVocab.txt") ? "Dump Dynamic Activities complete!"
                                    : "Dump Dynamic Activities failed!",
        caption);
}

void vr_load_dyn_activities() {
    const char *caption = "Load Dynamic Activities";
    std::vector<Line> lines;
    if (!read_lines("DynActsVocab.txt", &lines)) {
        box("Load Dynamic Activities failed!", caption);
        return;
    }
    bool ignored = false;
    for (const Line &l : lines) {
        if (l.f.size() < 2) continue;
        long id = number(l.at(0));
        // Rebuilds the key as 'L' and the icons from the third field on, passing over empty ones.
        // A key of one byte means that no icon was named, and the line is ignored.
        std::vector<uint8_t> key = {'L'};
        for (size_t p = 2; p < 2 + DB_MAX_ICONS; p++)
            if (!l.at(p).empty()) key.push_back(icon_by_name(l.at(p)));
        if (l.cut || id < 0 || id >= MAX_ACTIVITIES || key.size() < 2) {
            ignored = true;
            continue;
        }
        uint8_t msg[2] = {uint8_t(id >> 8), uint8_t(id & 0xFF)};
        int r =
            act_replace_record(ACT_AREA, key.data(), int(key.size()), msg, 2, nullptr, nullptr, 0);
        if (r == DB_NO_MEMORY) {
            ignored = true;
            break;
        }
    }
    box(ignored ? "Load Dynamic Activities failed!" : "Load Dynamic Activities complete!", caption);
}
