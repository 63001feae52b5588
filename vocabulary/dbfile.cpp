// Area files: writing the vocabulary of the current user area, loading a user area into
// the empty database, the shared speech dictionary and infrared files, erasing.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/Kbd_Olay.h"
#include "language/imprtico.h"
#include "language/tutor.h"
#include "language/wpdbase.h"
#include "platform/file.h"
#include "platform/path.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/crt.h"
#include "runtime/globals.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "speech/digspch.h"
#include "ui/menu.h"
#include "ui/notebook.h"
#include "vocabulary/activity.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"
#include "vocabulary/overlay.h"

const char *const db_area_files[10] = {"SEMBLEX.X", "SPELL.X", "ICONTAB.X", "KEYTAB.X", "STATUS.X",
                                       "DECTALK",   "IR",      "NB.X",      "ACT.X",    "AREA.X"};
char db_subdir[DB_SUBDIR_MAX + 2] = "";
int db_tables_dirty = 0;
int db_name_dirty = 0;
char area_name[AREA_NAME_LEN + 1] = "";

namespace {

enum { F_SEMBLEX, F_SPELL, F_ICONTAB, F_KEYTAB, F_STATUS, F_DECTALK, F_IR, F_NB, F_ACT, F_AREA };

constexpr long kBlock = 8192;
constexpr char kOldDatabase[] = "Old database! Load aborted! Call TVN Service!";

const char *area_template(int area) {
    static const int files[DB_AREAS + 1] = {-1, F_SEMBLEX, F_SPELL, F_DECTALK, F_IR, F_NB, F_ACT};
    return db_area_files[files[area]];
}

int current_digit() {
    int a = globals.Area.value;
    return (a >= 1 && a <= NUM_USER_AREAS) ? a : 1;
}

// Device path of a template with the digit after its '.' replaced.
std::string file_path(const char *tmpl, int digit) {
    std::string name = db_file_name(tmpl);
    const char *dot = strchr(tmpl, '.');
    if (dot && dot[1]) {
        size_t at = name.size() - strlen(tmpl) + size_t(dot - tmpl) + 1;
        name[at] = char('0' + digit);
    }
    return name;
}

void report_write_failure() {
    ASSERT_TEXT(false, "hfile != INVALID_HANDLE_VALUE");
}

void show_old_database() {
    if (in_menu)
        msgbox(MSGBOX_OK, kOldDatabase);
    else
        show_status_msg(kOldDatabase);
}

// A vocabulary folder under VOC: one or more plain names joined by '\', at most 18 bytes.
bool subdir_ok(const char *subdir) {
    size_t n = strlen(subdir);
    ASSERT_TEXT(n < sizeof(db_subdir) - 1, "strlen(subdir) < sizeof(db_subdir)-1");
    if (n == 0 || n >= sizeof(db_subdir) - 1) return false;
    std::string s(subdir);
    size_t from = 0;
    for (;;) {
        size_t to = s.find('\\', from);
        std::string part = s.substr(from, to == std::string::npos ? std::string::npos : to - from);
        if (!path_is_plain_name(part.c_str())) return false;
        if (to == std::string::npos) return true;
        from = to + 1;
    }
}

// Writes bytes as the whole new content of a device file. 1 written, 0 failed (reported).
int write_file(const std::string &dev_path, const uint8_t *data, long n) {
    AtomicFile f;
    if (!f.open(path_host(dev_path.c_str()))) {
        report_write_failure();
        return 0;
    }
    return db_write_file_block(f, data, n);
}

bool is_missing(const std::string &dev_path) {
    return file_probe(path_host(dev_path.c_str()), SIZE_MAX) == FileStatus::missing;
}

// A file that is there but was not taken: the save that would replace it keeps it first.
void refuse(const std::string &dev_path) {
    file_note_refused(path_host(dev_path.c_str()));
}

// Reads a whole table file of exactly size bytes into out. -1 missing, 0 refused (damaged,
// of another size, or not readable), 1 read.
int read_table(const std::string &dev_path, uint8_t *out, long size) {
    HFILE_T f = crt_open(dev_path.c_str(), "r", size_t(size));
    if (!f) {
        if (is_missing(dev_path)) {
            ASSERT_TEXT(false, "hfile != INVALID_HANDLE_VALUE");
            return -1;
        }
        return 0;
    }
    long n = db_read_file_block(f, out, size);
    return n == size ? 1 : 0;
}

// The settings records; false when the file is there but cannot be read.
bool load_status(int digit) {
    HFILE_T f = crt_open(file_path(db_area_files[F_STATUS], digit).c_str(), "r");
    if (!f) return false;
    DeviceSettings *records[4] = {&status, &saved_settings[0], &saved_settings[1],
                                  &saved_settings[2]};
    for (int i = 0; i < 4; i++) {
        DeviceSettings rec;
        if (crt_read(f, rec.b, SETTINGS_SIZE) != long(SETTINGS_SIZE)) break;
        *records[i] = rec;
        // The language stays as the area's file holds it: nothing else ever chooses French
        // or German, so clearing it here would make every area English.
        settings_validate(records[i]);
    }
    crt_close(f);
    return true;
}

int save_status() {
    uint8_t image[4 * SETTINGS_SIZE];
    memcpy(image, status.b, SETTINGS_SIZE);
    for (int i = 0; i < 3; i++)
        memcpy(image + (i + 1) * SETTINGS_SIZE, saved_settings[i].b, SETTINGS_SIZE);
    std::string host = path_host(file_path(db_area_files[F_STATUS], current_digit()).c_str());
    // Settings as the file already holds them leave it alone: its sync and rename are most
    // of what an exit costs.
    std::vector<uint8_t> held;
    if (file_read_all(host, held, nullptr, sizeof image) && held.size() == sizeof image &&
        memcmp(held.data(), image, sizeof image) == 0)
        return 1;
    AtomicFile f;
    if (!f.open(host)) {
        report_write_failure();
        return 0;
    }
    if (!(f.write(image, sizeof image) && f.commit())) {
        report_write_failure();
        return 0;
    }
    return 1;
}

int save_tables() {
    int digit = current_digit();
    olay_clear_key_icon_names(icontab);
    return write_file(file_path(db_area_files[F_ICONTAB], digit), &icontab[0][0], ICONTAB_SIZE) &&
           write_file(file_path(db_area_files[F_KEYTAB], digit), &keytab[0][0], KEYTAB_SIZE);
}

int save_name() {
    long n = long(strnlen(area_name, AREA_NAME_LEN));
    uint8_t field[AREA_NAME_LEN] = {};
    memcpy(field, area_name, size_t(n));
    if (n == 0) n = AREA_NAME_LEN;
    return write_file(file_path(db_area_files[F_AREA], current_digit()), field, n);
}

void load_name(int digit) {
    memset(area_name, 0, sizeof area_name);
    std::string dev = file_path(db_area_files[F_AREA], digit);
    HFILE_T f = crt_open(dev.c_str(), "r");
    if (!f) {
        if (!is_missing(dev)) refuse(dev);
        return;
    }
    long n = crt_read(f, area_name, AREA_NAME_LEN);
    area_name[n > 0 ? n : 0] = 0;
    crt_close(f);
}

void delete_search_file() {
    char name[16];
    snprintf(name, sizeof name, "VOC\\DASEARCH.%d", current_digit());
    crt_remove(name);
}

void load_from_default(int area) {
    db_clear_area(area);
    snprintf(db_subdir, sizeof db_subdir, "%s", "Default");
    db_load_area(area, 0);
    db_subdir[0] = 0;
    db_dirty[area] = 1;
}

void reload(int area) {
    db_clear_area(area);
    db_subdir[0] = 0;
    db_load_area(area, 0);
    db_dirty[area] = 0;
}

}  // namespace

char *db_file_name(const char *tmpl) {
    static char fname[60];
    std::string s = "VOC\\";
    if (db_subdir[0]) {
        s += db_subdir;
        s += '\\';
    }
    s += tmpl;
    ASSERT_TEXT(s.size() < sizeof(fname) - 1, "strlen(fname) < sizeof(fname) - 1");
    snprintf(fname, sizeof fname, "%s", s.c_str());
    return fname;
}

long db_read_file_block(HFILE_T f, uint8_t *dst, long max) {
    uint8_t *buf = static_cast<uint8_t *>(buf_get(22, kBlock));
    if (!buf) {
        crt_close(f);
        return -1;
    }
    long total = 0;
    bool bad = false;
    for (;;) {
        long n = crt_read(f, buf, size_t(kBlock));
        if (n < 0) bad = true;
        if (n <= 0) break;
        if (total + n > max) {
            bad = true;
            break;
        }
        db_mem_write(dst + total, buf, size_t(n));
        total += n;
    }
    crt_close(f);
    buf_free(&buf);
    return bad ? -1 : total;
}

int db_write_file_block(AtomicFile &f, const uint8_t *src, long count) {
    ASSERT_TEXT(count > 0, "bytes > 0");
    uint8_t *buf = static_cast<uint8_t *>(buf_get(76, kBlock));
    bool ok = buf != nullptr;
    for (long done = 0; ok && done < count;) {
        long n = count - done < kBlock ? count - done : kBlock;
        db_mem_read(buf, src + done, size_t(n));
        ok = f.write(buf, size_t(n));
        done += n;
    }
    if (buf) buf_free(&buf);
    if (!(ok && f.commit())) {
        f.abandon();
        report_write_failure();
        return 0;
    }
    return 1;
}

int db_save_area(int area) {
    if (area < COMM_AREA || area > ACT_AREA || !db_area_start(area)) {
        ASSERT_TEXT(false, "FALSE");
        return 0;
    }
    AtomicFile f;
    if (!f.open(path_host(file_path(area_template(area), current_digit()).c_str()))) {
        report_write_failure();
        return 0;
    }
    uint8_t *start = db_area_start(area);
    long n = long(db_area_end(area) - start);
    const uint8_t version = DB_FILE_VERSION;
    if (!f.write(&version, 1)) {
        report_write_failure();
        return 0;
    }
    if (n > 0) return db_write_file_block(f, start, n);
    if (!f.commit()) {
        report_write_failure();
        return 0;
    }
    return 1;
}

void db_save_all(int force_all, int show_wait) {
    Notice notice;
    // A data folder made by hand may lack VOC (and a set's folder): the files go there.
    path_make_dirs(db_subdir[0] ? (std::string("VOC\\") + db_subdir).c_str() : "VOC");
    if (db_check()) {
        bool any = db_tables_dirty || db_name_dirty || wp_dict_changed;
        for (int a = COMM_AREA; a <= ACT_AREA; a++) any = any || db_dirty[a];
        if (show_wait && any) notice.Open(prompt_text(169), 0);
        for (int a = COMM_AREA; a <= ACT_AREA; a++)
            if ((db_dirty[a] || force_all) && db_save_area(a)) db_dirty[a] = 0;
        if ((db_tables_dirty || force_all) && save_tables()) db_tables_dirty = 0;
        if ((db_name_dirty || force_all) && save_name()) db_name_dirty = 0;
        // A failed write keeps the flag, so a later save tries again.
        if (wp_dict_changed) wp_dict_save();
        if (search_db_stale) {
            it_rebuild_search_db();
            if (it_is_search_db) {
                it_save();
                search_db_stale = 0;
            }
            // The rebuild recounts the activities' frames; a header it corrected goes out
            // now, or the area would stay changed after its save.
            if (db_dirty[ACT_AREA] && db_save_area(ACT_AREA)) db_dirty[ACT_AREA] = 0;
        }
    }
    save_status();
    globals.Save(force_all);
    notice.Close();
}

int db_load_area(int area, int digit) {
    if (area < COMM_AREA || area > ACT_AREA || !db_area_start(area)) return -1;
    if (digit == 0) digit = 1;
    std::string dev = file_path(area_template(area), digit);
    // The size is checked against the block below, before anything is read.
    HFILE_T f = crt_open(dev.c_str(), "r", SIZE_MAX);
    if (!f) {
        if (is_missing(dev)) return -1;
        // There but unreadable (no permission, a folder, a device): a failed load, never
        // taken for a missing file, so the area is not written over it unchanged.
        db_dirty[area] = 0;
        refuse(dev);
        show_old_database();
        return -1;
    }
    db_dirty[area] = 0;
    uint8_t version = 0;
    long size = crt_seek(f, 0, SEEK_END) - 1;
    if (crt_seek(f, 0, SEEK_SET) != 0 || crt_read(f, &version, 1) != 1 ||
        version != DB_FILE_VERSION) {
        crt_close(f);
        refuse(dev);
        show_old_database();
        return area - 1;
    }
    if (size <= 0) {
        crt_close(f);
        return area - 1;
    }
    if (size > db_block_room(area)) {
        crt_close(f);
        refuse(dev);
        if (area == IR_AREA)
            ASSERT_TEXT(false, "ir_mem_used + size <= IRDB_MAX_MEM");
        else
            ASSERT_TEXT(false, "mem_used + size <= DB_MAX_MEM");
        return area - 1;
    }
    uint8_t *at = db_area_start(area);
    db_open_gap(at, size);
    long got = db_read_file_block(f, at, size);
    long sorted =
        got == size && !db_image_valid(area, at, size) ? db_image_sort(area, at, size) : size;
    if (got != size || sorted < 0) {
        // A damaged image is taken out again: the area stays as it was.
        db_close_gap(at, size);
        refuse(dev);
        show_old_database();
        return area - 1;
    }
    // Records stored out of order are put where a store would have put them; merging
    // repeated groups may have freed a few bytes.
    if (sorted < size) db_close_gap(at + sorted, size - sorted);
    if (area == IR_AREA)
        ir_mem_used += sorted;
    else
        mem_used += sorted;
    return area - 1;
}

int db_load_icontab(int digit) {
    if (digit == 0) digit = 1;
    uint8_t image[ICONTAB_SIZE];
    std::string dev = file_path(db_area_files[F_ICONTAB], digit);
    int r = read_table(dev, image, ICONTAB_SIZE);
    if (r < 0) return 0;
    if (r == 0 || !icontab_image_valid(image)) {
        refuse(dev);
        show_old_database();
        return 0;
    }
    memcpy(icontab, image, sizeof image);
    return 1;
}

int db_load_keytab(int digit) {
    if (digit == 0) digit = 1;
    uint8_t image[KEYTAB_SIZE];
    std::string dev = file_path(db_area_files[F_KEYTAB], digit);
    int r = read_table(dev, image, KEYTAB_SIZE);
    if (r < 0) return 0;
    if (r == 0 || !keytab_image_valid(image)) {
        refuse(dev);
        show_old_database();
        return 0;
    }
    memcpy(keytab, image, sizeof image);
    return 1;
}

int db_load_user_area(const char *subdir) {
    int digit;
    if (subdir) {
        if (!subdir_ok(subdir)) return 0;
        snprintf(db_subdir, sizeof db_subdir, "%s", subdir);
        digit = 1;
    } else {
        db_subdir[0] = 0;
        digit = current_digit();
    }
    std::string status_file = file_path(db_area_files[F_STATUS], digit);
    if (is_missing(status_file)) {
        db_subdir[0] = 0;
        return 0;
    }
    if (!load_status(digit)) {
        // There but unreadable: the area is still the user's. Its settings start from the
        // factory values, and the old file is kept aside before it is written again.
        refuse(status_file);
        settings_factory_defaults(0);
        show_old_database();
    }
    db_load_area(COMM_AREA, digit);
    db_load_area(SPELL_AREA, digit);
    if (!subdir) {
        db_load_area(DICT_AREA, digit);
        db_load_area(IR_AREA, digit);
    }
    db_load_area(NB_AREA, digit);
    db_load_area(ACT_AREA, digit);
    int icons_ok = db_load_icontab(digit);
    int keys_ok = db_load_keytab(digit);
    if (icons_ok && keys_ok && !icontab_keys_valid(&icontab[0][0], &keytab[0][0])) {
        refuse(file_path(db_area_files[F_ICONTAB], digit));
        show_old_database();
        icons_ok = 0;
    }
    // The tables of the area that was loaded before must not stay in use.
    if (!icons_ok || !keys_ok) {
        int size_code = int(status.get(9, 0, 2));
        ovl_blank_tables(size_code ? size_code : KEYS128);
    }
    load_name(digit);
    ovl_find_hit_key();
    act_build_list();
    db_subdir[0] = 0;
    return 1;
}

void db_load_default_dict() {
    load_from_default(DICT_AREA);
}
void db_load_default_ir() {
    load_from_default(IR_AREA);
}
void db_reload_dictionary() {
    reload(DICT_AREA);
}
void db_reload_ir() {
    reload(IR_AREA);
}

void db_mark_all_dirty() {
    for (int a = COMM_AREA; a <= ACT_AREA; a++) db_dirty[a] = 1;
    db_tables_dirty = 1;
    db_name_dirty = 1;
    wp_dict_changed = 1;
    search_db_stale = 1;
}

void db_erase_vocabulary(int all_areas, int blank_tables) {
    db_init(0);
    ASSERT(mem_used == 0);
    if (!all_areas) {
        delete_search_file();
        if (blank_tables) ovl_reset();
        rsp_delete_all(0, -1, 0);
        nb_delete_area_files(0);
        act_build_list();
        return;
    }
    settings_factory_defaults(0);
    for (int area = NUM_USER_AREAS; area >= 1; area--) {
        globals.Area.Set(area, 1);
        delete_search_file();
        snprintf(area_name, sizeof area_name, prompt_text(410), area);
        ovl_reset();
        db_save_all(1, 0);
        rsp_delete_all(0, -1, 0);
        nb_delete_area_files(0);
    }
    icon_delete_all_imports();
    act_build_list();
}

int db_copy_file(const char *dev_src, const char *dev_target) {
    if (_access(dev_target, 0) == 0) {
        ASSERT_TEXT(false, "_access(target, 0)");
        ASSERT_TEXT(false, "result");
        return 0;
    }
    std::vector<uint8_t> data;
    bool ok = file_read_all(path_host(dev_src), data) &&
              file_write_atomic(path_host(dev_target), data.data(), data.size());
    ASSERT_TEXT(ok, "result");
    return ok ? 1 : 0;
}

void db_load_found_files() {
    int digit = current_digit();
    db_subdir[0] = 0;
    for (int a = COMM_AREA; a <= ACT_AREA; a++) {
        if (is_missing(file_path(area_template(a), digit))) continue;
        db_clear_area(a);  // the factory infrared codes give way to the user's
        db_load_area(a, digit);
        db_dirty[a] = 0;
    }
    bool icons = !is_missing(file_path(db_area_files[F_ICONTAB], digit));
    bool keys = !is_missing(file_path(db_area_files[F_KEYTAB], digit));
    if (icons) db_load_icontab(digit);
    if (keys) db_load_keytab(digit);
    // The two tables are written together: only when one of them is missing.
    if (icons && keys) db_tables_dirty = 0;
    if (!is_missing(file_path(db_area_files[F_AREA], digit))) {
        load_name(digit);
        db_name_dirty = 0;
    }
    wp_dict_load_working_if_present();
    ovl_find_hit_key();
    act_build_list();
}

int db_startup_load() {
    if (db_load_user_area(nullptr)) {
        wp_dict_load(nullptr);
        return 1;
    }
    settings_factory_defaults(1);
    ovl_reset();
    db_load_default_ir();
    wp_dict_load_default();
    db_mark_all_dirty();
    // Without its settings file the area's other files still hold the user's vocabulary:
    // what is there is loaded and kept; only what is missing is written anew.
    db_load_found_files();
    return 0;
}
