// Notebook records in area 5, the notebook index, the text files and the copy file that
// carries notebooks from one user area to another.

#include "ui/notebook.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/path.h"
#include "runtime/buffer.h"
#include "runtime/crt.h"
#include "runtime/globals.h"
#include "runtime/prompts.h"
#include "ui/Editor.h"
#include "ui/menu.h"
#include "vocabulary/dbase.h"

// Keeps notebooks as database records, each with a text file in a folder per user area, and moves
// them between areas through a copy file. nb_index mirrors the records: a slot with type 0 is
// free, and slots 0 and 1 are not used. nb_build_index must run before ids are allocated or slots
// looked up, since those calls trust the index, while name searches read the records themselves.
// Creating stores the record first and then updates the index and the last id. Copying writes the
// selected records in one area and reads them back in the other, bringing the text files along.
NbIndexEntry nb_index[MAX_NOTEBOOKS + 1];

namespace {

enum {
    P_PLEASE_WAIT = 236,
    P_REPLACE = 324,
    P_ALL_BLANKS = 974,
    P_NO_NAME = 975,
    P_INVALID = 998,
    P_UNTITLED = 1018,
};

// The last allocated id: area 2, one-byte key 0x40.
const uint8_t kLastIdKey[1] = {0x40};
const char *const kCopyFile = "Notebooks\\NoteCopy.%d";

int current_area() {
    return globals.Area.value;
}

bool bad_name_char(uint8_t c) {
    // strchr would also match the terminating zero, but c < 32 has already caught it.
    return c < 32 || strchr("\\/:*?\"<>|", c) != nullptr;
}

// The record's text file in its own folder; empty when its name gives no path.
std::string record_path(const uint8_t *rec, int area) {
    const char *p = nb_file_name(nbrec::name(rec), rec[nbrec::TYPE], area);
    return p ? std::string(p) : std::string();
}

void make_folder_of(const std::string &dev_path) {
    nb_make_folder_of(dev_path.c_str());
}

// Reads the whole source before touching the target, so an unreadable source leaves the target as
// it was.
bool copy_file(const std::string &dev_src, const std::string &dev_dst) {
    std::vector<uint8_t> data;
    if (!file_read_all(path_host(dev_src.c_str()), data)) return false;
    make_folder_of(dev_dst);
    return file_write_atomic(path_host(dev_dst.c_str()), data.data(), data.size());
}

}  // namespace

void nb_make_folder_of(const char *dev_path) {
    std::string p(dev_path);
    // A path without a backslash has no folder part, and nothing is made.
    size_t cut = p.find_last_of('\\');
    if (cut != std::string::npos) path_make_dirs(p.substr(0, cut).c_str());
}

// ---- records ----

int nbrec::name_len(const uint8_t *r) {
    for (int i = 0; i < NB_NAME_FIELD; i++)
        if (r[NAME + i] == 0) return i;
    return -1;
}

void nbrec::set_name(uint8_t *r, const char *name) {
    memset(r + NAME, 0, NB_NAME_FIELD);
    size_t n = name ? strlen(name) : 0;
    // Cutting to one less than the field keeps its last byte zero, so name_len finds an end. A
    // null name gives an empty one.
    if (n > size_t(NB_NAME_FIELD - 1)) n = NB_NAME_FIELD - 1;
    if (n) memcpy(r + NAME, name, n);
}

// Splits the id into two six-bit halves, low half first, each with 0x40 set so that no key byte is
// zero. Id 100 gives 36 | 0x40 = 0x64 and 1 | 0x40 = 0x41; nb_key_to_id turns these back into 36 +
// 64 = 100.
int nb_id_to_key(int id, uint8_t *key) {
    if (id < 0 || id > MAX_NOTEBOOKS || !key) return 0;
    key[0] = uint8_t((id & 63) | 0x40);
    key[1] = uint8_t(((id >> 6) & 63) | 0x40);
    return 1;
}

int nb_key_to_id(int k1, int k2) {
    return (k1 & 63) | ((k2 & 63) << 6);
}

// Fills out only on success, always with NB_RECORD_SIZE bytes; a shorter stored record is padded
// with zeros.
int nb_get_record(uint8_t *out, int id) {
    uint8_t key[2];
    if (!out || id < 1 || !nb_id_to_key(id, key)) return 0;
    uint8_t *buf = nullptr;
    int n = db_read(NB_AREA, key, 2, &buf, nullptr, nullptr, nullptr);
    int ok = 0;
    if (n >= nb_stored_size(0) && buf) {
        uint8_t rec[NB_RECORD_SIZE] = {};
        memcpy(rec, buf, size_t(std::min(n, NB_RECORD_SIZE)));
        int len = nbrec::name_len(rec);
        // The zero padding can supply the end of a name that was cut short, so the stored length
        // is checked again for the name found.
        if (len >= 0 && n >= nb_stored_size(len)) {
            memcpy(out, rec, NB_RECORD_SIZE);
            ok = 1;
        }
    }
    if (buf) buf_free(&buf);
    return ok;
}

int nb_get_name(int id, char *out, int max) {
    if (!out || max <= 0) return 0;
    out[0] = 0;
    const char *name = nullptr;
    // Declared out here because name may point into it until the copy below.
    uint8_t rec[NB_RECORD_SIZE];
    if (id == NB_UNTITLED)
        name = prompt_text(P_UNTITLED);
    else if (nb_get_record(rec, id))
        name = nbrec::name(rec);
    if (!name) return 0;
    // A name longer than the buffer is cut, and the returned length is that of the cut text.
    snprintf(out, size_t(max), "%s", name);
    return int(strlen(out));
}

namespace {

// Reads records in id order and returns the lowest matching id, or -1. It goes to the database, so
// the order of nb_index does not matter.
int find_name(const char *name, bool fold) {
    if (!name) return -1;
    uint8_t rec[NB_RECORD_SIZE];
    for (int id = 2; id <= MAX_NOTEBOOKS; id++) {
        if (!nb_get_record(rec, id)) continue;
        const char *n = nbrec::name(rec);
        if (fold ? crt_stricmp(n, name) == 0 : strcmp(n, name) == 0) return id;
    }
    return -1;
}

}  // namespace

int nb_find_by_name(const char *name) {
    return find_name(name, false);
}

int nb_find_by_name_folded(const char *name) {
    return find_name(name, true);
}

bool nb_name_used(const char *name) {
    return nb_find_by_name_folded(name) >= 2;
}

// Deletes any record under the key first, so one call serves both new and existing ids.
int nb_store_record(int id, const uint8_t *record, int bytes) {
    uint8_t key[2];
    if (!nb_id_to_key(id, key)) return DB_BAD_KEY;
    db_delete(NB_AREA, key, 2);
    return db_store(NB_AREA, key, 2, record, bytes, nullptr, nullptr, 0);
}

void nb_store_last_id(int id) {
    // Low byte first: 300 is stored as 0x2C, 0x01, the order in which nb_free_id reads it.
    uint8_t v[2] = {uint8_t(id), uint8_t(id >> 8)};
    db_delete(SPELL_AREA, kLastIdKey, 1);
    db_store(SPELL_AREA, kLastIdKey, 1, v, 2, nullptr, nullptr, 0);
}

// ---- the index ----

void nb_build_index(int with_list) {
    // Without a list the notice is never opened, and its destructor then does nothing.
    Notice wait;
    if (with_list) wait.Open(prompt_text(P_PLEASE_WAIT), 0);
    memset(nb_index, 0, sizeof nb_index);
    // Gather the keys first: reading a record must not disturb the walk.
    std::vector<int> ids;
    uint8_t key[DB_MAX_WORD];
    // Walks the area by first key byte, one prefix at a time; keys that are not two bytes long are
    // no notebook keys and are passed over.
    for (int first = 0; first < 256; first++) {
        uint8_t prefix[1] = {uint8_t(first)};
        if (db_first(prefix, 1, nullptr, NB_AREA) <= 0) continue;
        int klen = 0;
        while (db_next(prefix, 1, key, &klen) == 1)
            if (klen == 2) ids.push_back(nb_key_to_id(key[0], key[1]));
    }
    std::vector<std::pair<std::string, int>> names;
    uint8_t rec[NB_RECORD_SIZE];
    for (int id : ids) {
        // nb_key_to_id drops the top bits, so two keys can give the same id; the first one wins.
        if (id < 2 || id > MAX_NOTEBOOKS || nb_index[id].type) continue;
        if (!nb_get_record(rec, id)) continue;
        int type = rec[nbrec::TYPE] == NB_TYPE_FORM ? NB_TYPE_FORM : NB_TYPE_NOTEBOOK;
        nb_index[id] = {uint16_t(id), uint8_t(type), 0};
        if (with_list) {
            std::string n(nbrec::name(rec));
            // The extension takes part in the sorting: a form comes before a notebook of the same
            // name, and "Log 2" before "Log", since a blank sorts before the dot.
            names.push_back({n + (type == NB_TYPE_FORM ? ".frm.txt" : ".nbk.txt"), id});
        }
    }
    if (with_list) {
        // The used slots keep being the used slots; their entries go into name order.
        std::vector<int> slots;
        // nb_free_id takes an empty slot for a free id, so sorting may only swap entries among
        // used slots. With ids 2 and 5 named "b" and "a", slot 2 gets id 5 and slot 5 gets id 2,
        // while 3 and 4 stay empty.
        for (int s = 2; s <= MAX_NOTEBOOKS; s++)
            if (nb_index[s].type) slots.push_back(s);
        std::stable_sort(names.begin(), names.end(), [](const auto &a, const auto &b) {
            return crt_stricmp(a.first.c_str(), b.first.c_str()) < 0;
        });
        // Collected apart first, because writing straight into nb_index would overwrite entries
        // still to be read.
        std::vector<NbIndexEntry> sorted;
        for (auto &n : names) sorted.push_back(nb_index[n.second]);
        for (size_t i = 0; i < slots.size() && i < sorted.size(); i++)
            nb_index[slots[i]] = sorted[i];
        wait.Close();
    }
}

// Searches, because after a build with a list the slot number need not be the id.
int nb_slot_of(int id) {
    if (id < 1) return -1;
    for (int s = 2; s <= MAX_NOTEBOOKS; s++)
        if (nb_index[s].id == id && nb_index[s].type) return s;
    return -1;
}

int nb_free_id() {
    int start = 2;
    uint8_t *buf = nullptr;
    int n = db_read(SPELL_AREA, kLastIdKey, 1, &buf, nullptr, nullptr, nullptr);
    if (n >= 2 && buf) {
        int v = buf[0] | buf[1] << 8;
        // The search goes on after the last allocated id and then wraps: after 10 it tries 11 to
        // the end, then 2 to 10. If the last id was MAX_NOTEBOOKS, only the second loop runs.
        start = (v >= 3 && v <= MAX_NOTEBOOKS) ? v + 1 : 2;
    } else if (!(db_find(SPELL_AREA, kLastIdKey, 1) & 2)) {
        for (int i = 2; i <= MAX_NOTEBOOKS; i++)
            if (nb_index[i].type == 0) {
                start = i;
                break;
            }
    }
    if (buf) buf_free(&buf);
    for (int i = start; i <= MAX_NOTEBOOKS; i++)
        if (nb_index[i].type == 0) return i;
    for (int i = 2; i < start; i++)
        if (nb_index[i].type == 0) return i;
    return -1;
}

// Returns -1 for an unterminated name, a full index or a failed store; the index and the last id
// change only once the record is stored.
int nb_create_record(const uint8_t *record) {
    int len = nbrec::name_len(record);
    if (len < 0) return -1;
    int id = nb_free_id();
    if (id < 0) return -1;
    if (nb_store_record(id, record, nb_stored_size(len)) != DB_OK) return -1;
    int type = record[nbrec::TYPE] == NB_TYPE_FORM ? NB_TYPE_FORM : NB_TYPE_NOTEBOOK;
    nb_index[id] = {uint16_t(id), uint8_t(type), 0};
    nb_store_last_id(id);
    return id;
}

void nb_delete_notebook(int id) {
    uint8_t rec[NB_RECORD_SIZE];
    // The record must be read before it is deleted, since the path of the text file comes from its
    // name and type.
    if (nb_get_record(rec, id)) {
        std::string path = record_path(rec, current_area());
        if (!path.empty()) crt_remove(path.c_str());
    }
    uint8_t key[2];
    if (nb_id_to_key(id, key)) db_delete(NB_AREA, key, 2);
    int slot = nb_slot_of(id);
    if (slot >= 0) nb_index[slot] = {0, 0, 0};
    if (nb_open_id() == id) {
        hide_notebook();
        nb_set_mode(nb_mode_word() & 3, 0);
        nb_locked = 0;
    }
}

// ---- names and paths ----

const char *nb_file_name(const char *name, int type, int area) {
    static char path[NB_PATH_MAX];
    if (!name || !*name || !path_is_plain_name(name)) return nullptr;
    for (const char *p = name; *p; p++)
        if (bad_name_char(uint8_t(*p))) return nullptr;
    char buf[NB_PATH_MAX + 64];
    int n =
        snprintf(buf, sizeof buf,
                 type == NB_TYPE_FORM ? "Notebooks\\%d\\%s.frm.txt" : "Notebooks\\%d\\%s.nbk.txt",
                 area, name);
    if (n < 0 || n >= NB_PATH_MAX) return nullptr;
    memcpy(path, buf, size_t(n) + 1);
    return path;
}

// Edits name in place, updates len and sets the record's type. A message means refusal. Null means
// the name can be used, or that it is already taken, which the caller has to tell apart.
const char *nb_validate_name(char *name, int *len, uint8_t *record) {
    int n = len ? *len : int(strlen(name));
    name[n] = 0;
    if (n == 0) return prompt_text(P_NO_NAME);
    record[nbrec::TYPE] = NB_TYPE_NOTEBOOK;
    if (name[0] == ',') {
        record[nbrec::TYPE] = NB_TYPE_FORM;
        // n still counts the comma, so n bytes cover the rest and its zero. ",  Tax" becomes "
        // Tax" here and "Tax" once the blanks are gone.
        memmove(name, name + 1, size_t(n));
        n--;
    }
    if (char *frm = strstr(name, ".frm")) {
        record[nbrec::TYPE] = NB_TYPE_FORM;
        *frm = 0;
        n = int(frm - name);
    }
    int blanks = 0;
    while (name[blanks] == ' ') blanks++;
    if (blanks) {
        memmove(name, name + blanks, size_t(n - blanks) + 1);
        n -= blanks;
    }
    if (len) *len = n;
    // "   " is reported as all blanks, a lone "," as no name.
    if (n == 0) return prompt_text(blanks ? P_ALL_BLANKS : P_NO_NAME);
    if (nb_name_used(name)) return nullptr;
    if (!nb_file_name(name, record[nbrec::TYPE], current_area())) return prompt_text(P_INVALID);
    return nullptr;
}

// ---- files of the user areas ----

void nb_delete_area_files(int area) {
    hide_notebook();
    // Area 0 stands for the current area.
    if (area == 0) area = current_area();
    char folder[32];
    snprintf(folder, sizeof folder, "Notebooks\\%d\\", area);
    for (const PathEntry &e : path_list((std::string(folder) + "*.txt").c_str()))
        if (!e.is_dir) crt_remove((folder + e.name).c_str());
}

void nb_copy_area_files(int from, int to) {
    char src[32], dst[32];
    snprintf(src, sizeof src, "Notebooks\\%d\\", from);
    snprintf(dst, sizeof dst, "Notebooks\\%d\\", to);
    for (const PathEntry &e : path_list((std::string(src) + "*.txt").c_str()))
        if (!e.is_dir) copy_file(src + e.name, dst + e.name);
}

void nb_write_copy_list(int to) {
    char path[40];
    snprintf(path, sizeof path, kCopyFile, to);
    std::vector<uint8_t> out;
    uint8_t rec[NB_RECORD_SIZE];
    for (int s = 2; s <= MAX_NOTEBOOKS; s++) {
        if (!nb_index[s].selected || !nb_get_record(rec, nb_index[s].id)) continue;
        // An entry is the id, low byte first, then the full record; nb_read_copy_list steps
        // through the file in this layout.
        out.push_back(uint8_t(nb_index[s].id));
        out.push_back(uint8_t(nb_index[s].id >> 8));
        out.insert(out.end(), rec, rec + NB_RECORD_SIZE);
    }
    make_folder_of(path);
    file_write_atomic(path_host(path), out.data(), out.size());
}

// Clears the way for a notebook of this name: 0 if there is none, -1 if the existing one stays,
// otherwise the id just freed for reuse. With all set, locked notebooks stay without a question;
// otherwise the user decides, 6 being Yes.
int nb_copy_one(const char *name, int all) {
    int id = nb_find_by_name_folded(name);
    if (id < 2) return 0;
    uint8_t rec[NB_RECORD_SIZE];
    if (!nb_get_record(rec, id)) return 0;
    if (all && rec[nbrec::LOCKED]) return -1;
    if (!all) {
        char text[MAX_MSGBOX_LEN + 1];
        snprintf(text, sizeof text, prompt_text(P_REPLACE), nbrec::name(rec));
        if (msgbox(MSGBOX_YESNO, text) != 6) return -1;
    }
    nb_delete_notebook(id);
    return id;
}

void nb_read_copy_list(int from, int to, int all) {
    // Built without a list so that slot and id agree, which the checks and writes by id below
    // depend on. Area to should be the current one, as nb_copy_one deletes files there.
    nb_build_index(0);
    char path[40];
    snprintf(path, sizeof path, kCopyFile, to);
    std::vector<uint8_t> data;
    bool opened =
        file_read_all(path_host(path), data, nullptr, size_t(NB_COPY_RECORD) * (MAX_NOTEBOOKS + 1));
    // An incomplete entry at the end of the file is ignored.
    for (size_t at = 0; opened && at + NB_COPY_RECORD <= data.size(); at += NB_COPY_RECORD) {
        const uint8_t *cr = data.data() + at;
        const uint8_t *rec = cr + 2;
        if (nbrec::name_len(rec) < 0) continue;
        std::string src = record_path(rec, from), dst;
        const char *d = nb_file_name(nbrec::name(rec), NB_TYPE_NOTEBOOK, to);
        if (src.empty() || !d) continue;
        // Copied now, because nb_copy_one may delete a notebook and so reuse the buffer d points
        // into.
        dst = d;
        int r = nb_copy_one(nbrec::name(rec), all);
        if (r < 0) continue;
        int id = r;
        if (r == 0) {
            id = cr[0] | cr[1] << 8;
            // The original id is kept if it is valid and free here; otherwise a new one is
            // allocated and remembered as the last id.
            if (id < 2 || id > MAX_NOTEBOOKS || (nb_index[id].type && nb_index[id].id)) {
                id = nb_free_id();
                if (id < 0) break;
                nb_store_last_id(id);
            }
        }
        int stored = nb_store_record(id, rec, NB_RECORD_SIZE);
        // Running out of memory ends the copying; any other store error skips just this notebook.
        if (stored == DB_NO_MEMORY) break;
        if (stored != DB_OK) continue;
        nb_index[id] = {uint16_t(id), NB_TYPE_NOTEBOOK, 0};
        copy_file(src, dst);
    }
    crt_remove(path);
}
