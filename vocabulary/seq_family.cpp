// Sequence families: copying every sequence that begins with some icons to the same
// sequence with other icons in front, and erasing such a family, with their links.

#include "vocabulary/seq_family.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/path.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/exec.h"
#include "runtime/io.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "speech/digspch.h"
#include "ui/menu.h"
#include "vocabulary/activity.h"
#include "vocabulary/dbase.h"
#include "vocabulary/smblx.h"
#include "vocabulary/smblx_modes.h"
#include "vocabulary/store_menu.h"
#include "vocabulary/user_area_menu.h"

namespace {

enum {
    P_ERASE_ASK = 368,
    P_SELECT_SEQUENCE = 476,
    P_NO_ROOM = 480,
    P_COPY_FROM = 489,
    P_COPY_TO = 490,
    P_SAME_ICONS = 491,
    P_OVERWRITE = 492,
    P_WOULD_HIDE = 493,
    P_TOO_MANY = 494,
    P_HIDDEN = 495,
};
constexpr uint8_t LINK_LEAD = 'L';
constexpr int LINK_KEY_MAX = 5;  // link keys shorter than 6 bytes
constexpr size_t RECORDING_CAP = size_t(64) << 20;

using Key = std::vector<uint8_t>;

// Every key of an area that begins with prefix, in key order.
std::vector<Key> keys_beginning(int area, const Key &prefix) {
    std::vector<Key> out;
    if (prefix.empty()) return out;
    if (db_first(prefix.data(), int(prefix.size()), nullptr, area) < 0) return out;
    uint8_t k[DB_MAX_WORD];
    int klen = 0;
    while (db_next(prefix.data(), int(prefix.size()), k, &klen) == 1) out.emplace_back(k, k + klen);
    return out;
}

bool exists(int area, const Key &k) {
    int r = db_find(area, k.data(), int(k.size()));
    return r > 0 && (r & 2);
}

// A stored record, kept to be stored again.
struct Record {
    uint8_t *msg = nullptr;
    int len = -1;
    int flag = 0;
    char label[DB_MAX_LABEL + 1] = "";
    char icon[DB_MAX_ICON_NAME + 1] = "";
    Record() = default;
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;
    ~Record() {
        if (msg) buf_free(&msg);
    }
    bool read(int area, const Key &k) {
        len = db_read_raw(area, k.data(), int(k.size()), &msg, label, icon, &flag);
        return len >= 0 && msg;
    }
    int store(int area, const Key &k) const {
        return db_store(area, k.data(), int(k.size()), msg, len, label[0] ? label : nullptr,
                        icon[0] ? icon : nullptr, flag);
    }
};

// The icon names of a sequence joined by blanks.
std::string names_of(const Key &seq) {
    char text[MAX_MSGBOX_LEN + 1] = "";
    char *p = text;
    for (uint8_t icon : seq) p = key_icon_name(p, text, sizeof text, icon);
    size_t n = strlen(text);
    while (n > 0 && text[n - 1] == ' ') text[--n] = 0;
    return text;
}

const char *recording_name(const Key &seq) {
    return rsp_file_name(seq.data(), int(seq.size()), 'M', 0);
}

// Reads a sequence's recording; false when it has none that can be read.
bool read_recording(const Key &seq, std::vector<uint8_t> &data) {
    return file_read_all(path_host(recording_name(seq)), data, nullptr, RECORDING_CAP);
}

bool write_recording(const Key &seq, const std::vector<uint8_t> &data) {
    std::string dev = recording_name(seq);
    size_t cut = dev.rfind('\\');
    if (cut != std::string::npos) path_make_dirs(dev.substr(0, cut).c_str());
    return file_write_atomic(path_host(dev.c_str()), data.data(), data.size());
}

// Selects a sequence into out; false when cancelled or empty.
bool select_sequence(int prompt, Key &out) {
    if (!smblx_select(prompt_text(prompt), FN_OK, 1, 0) || smblx_seq_len <= 0) return false;
    int n = smblx_seq_len < DB_MAX_ICONS ? smblx_seq_len : DB_MAX_ICONS;
    out.assign(smblx_seq, smblx_seq + n);
    return true;
}

// The frame both rows run in: entry mode 0 and the menu left while sequences are chosen;
// afterwards the menu comes back on its first page with its title.
struct FamilyFrame {
    const DevMenuRow *table = menutab;
    int rows = menu_rows;
    int first = menu_first;  // the row's page: the next one is the first
    unsigned mode = status.get(10, 1, 2);
    FamilyFrame() {
        status.set(10, 1, 2, 0);
        io_key_highlight_off();
        in_menu = 0;
    }
    ~FamilyFrame() {
        menutab = table;
        menu_rows = rows;
        menu_first = first;
        in_menu = 1;
        menu_refresh_screen();
        menu_more_items(ME_ACTIVATE, 0);
        status.set(10, 1, 2, mode);
        smblx_clear(1, 1);
        area_menu_title();
    }
};

// Whether some stored sequence other than the copy's targets is longer than a beginning
// and begins with it. The copy stores and deletes only targets, so an answer holds for the
// whole copy and is kept per beginning.
struct HiddenCheck {
    std::set<Key> targets;
    std::map<Key, bool> seen;

    bool hides(const Key &prefix) {
        auto it = seen.find(prefix);
        if (it != seen.end()) return it->second;
        bool found = false;
        for (const Key &k : keys_beginning(COMM_AREA, prefix))
            if (k.size() > prefix.size() && !targets.count(k)) {
                found = true;
                break;
            }
        seen[prefix] = found;
        return found;
    }
    // Entering seq would stop at one of its beginnings.
    bool hidden(const Key &seq) {
        for (size_t p = 1; p <= seq.size(); p++)
            if (hides(Key(seq.begin(), seq.begin() + long(p)))) return true;
        return false;
    }
};

Key with_new_start(const Key &k, size_t skip, const Key &start, size_t lead = 0) {
    Key out(k.begin(), k.begin() + long(lead));
    out.insert(out.end(), start.begin(), start.end());
    out.insert(out.end(), k.begin() + long(lead + skip), k.end());
    return out;
}

void box(int prompt, const std::string &arg) {
    char text[MAX_MSGBOX_LEN + 1];
    snprintf(text, sizeof text, prompt_text(prompt), arg.c_str());
    msgbox(MSGBOX_OK, text);
}

void copy_family() {
    Key from, to;
    if (!select_sequence(P_COPY_FROM, from)) return;
    if (!select_sequence(P_COPY_TO, to)) return;
    if (from == to) {
        msgbox_id(MSGBOX_OK, P_SAME_ICONS);
        return;
    }
    std::vector<Key> sources = keys_beginning(COMM_AREA, from);
    if (sources.empty()) return;
    if (exists(COMM_AREA, to)) {
        msgbox_id(MSGBOX_OK, P_WOULD_HIDE);
        return;
    }
    HiddenCheck check;
    for (const Key &k : sources) {
        Key t = with_new_start(k, from.size(), to);
        if (t.size() <= size_t(DB_MAX_ICONS)) check.targets.insert(t);
    }
    int hidden_count = 0;
    int overwrite = 0;  // 0 not asked, 6 Yes, 7 No
    for (const Key &src : sources) {
        Key seq = with_new_start(src, from.size(), to);
        if (seq.size() > size_t(DB_MAX_ICONS)) {
            io_beep();
            box(P_TOO_MANY, names_of(seq));
            continue;
        }
        if (check.hidden(seq)) {
            hidden_count++;
            continue;
        }
        Record old;
        bool replacing = exists(COMM_AREA, seq);
        if (replacing) {
            if (!overwrite) overwrite = msgbox_id(MSGBOX_YESNO, P_OVERWRITE) == 6 ? 6 : 7;
            if (overwrite != 6) continue;
            old.read(COMM_AREA, seq);
            db_delete(COMM_AREA, seq.data(), int(seq.size()));
        }
        Record rec;
        if (!rec.read(COMM_AREA, src)) continue;
        rec.label[0] = rec.icon[0] = 0;
        // The recording goes with the message; without a file the copy is a plain one.
        std::vector<uint8_t> sound;
        if (rec.flag && !read_recording(src, sound)) rec.flag = 0;
        if (rec.store(COMM_AREA, seq) != DB_OK) {
            if (replacing && old.msg) old.store(COMM_AREA, seq);
            show_status_msg_id(P_NO_ROOM);
            io_beep();
            return;
        }
        if (rec.flag)
            write_recording(seq, sound);
        else if (replacing && old.flag)
            rsp_delete(seq.data(), int(seq.size()), 'M');
    }
    if (hidden_count) {
        char text[MAX_MSGBOX_LEN + 1];
        snprintf(text, sizeof text, prompt_text(P_HIDDEN), hidden_count, int(sources.size()));
        msgbox(MSGBOX_OK, text);
    }
    // The links of the FROM beginnings.
    Key link_from = from;
    link_from.insert(link_from.begin(), LINK_LEAD);
    for (const Key &k : keys_beginning(ACT_AREA, link_from)) {
        Key nk = with_new_start(k, from.size(), to, 1);
        if (nk.size() > size_t(LINK_KEY_MAX)) continue;
        Record link, replaced;
        if (!link.read(ACT_AREA, k) || link.len != 2) continue;
        bool replacing = exists(ACT_AREA, nk);
        if (replacing) {
            if (overwrite != 6) continue;
            replaced.read(ACT_AREA, nk);
            db_delete(ACT_AREA, nk.data(), int(nk.size()));
        }
        if (db_store(ACT_AREA, nk.data(), int(nk.size()), link.msg, 2, nullptr, nullptr, 0) !=
                DB_OK &&
            replacing && replaced.msg)
            replaced.store(ACT_AREA, nk);
    }
}

void erase_family() {
    Key prefix;
    if (!select_sequence(P_SELECT_SEQUENCE, prefix)) return;
    std::string names = names_of(prefix);
    if (names.size() < 255) names += '?';
    char text[MAX_MSGBOX_LEN + 1];
    snprintf(text, sizeof text, prompt_text(P_ERASE_ASK), names.c_str());
    if (msgbox(MSGBOX_YESNO, text) != 6) return;
    for (;;) {
        std::vector<Key> left = keys_beginning(COMM_AREA, prefix);
        if (left.empty()) break;
        const Key &k = left.front();
        if (k.size() > size_t(DB_MAX_ICONS)) break;
        memcpy(smblx_seq, k.data(), k.size());
        smblx_seq_len = int(k.size());
        store_erase(1);
        if (exists(COMM_AREA, k)) {
            io_beep();  // the record stayed: stop rather than try it again
            break;
        }
    }
    Key links = prefix;
    links.insert(links.begin(), LINK_LEAD);
    for (const Key &k : keys_beginning(ACT_AREA, links))
        db_delete(ACT_AREA, k.data(), int(k.size()));
}

}  // namespace

void seq_family_copy_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    FamilyFrame frame;
    copy_family();
}

void seq_family_erase_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    FamilyFrame frame;
    erase_family();
}
