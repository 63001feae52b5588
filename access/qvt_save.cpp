// The memory-transfer save: the whole device or one user area written as a stream of
// records into a .qvt file.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "access/qvt.h"
#include "access/qvt_rec.h"
#include "access/serial.h"
#include "host/quorvel.h"
#include "language/imprtico.h"
#include "language/language.h"
#include "language/wpdbase.h"
#include "platform/file.h"
#include "platform/filedialog.h"
#include "platform/path.h"
#include "platform/text.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "runtime/timers.h"
#include "speech/digspch.h"
#include "ui/debug.h"
#include "ui/menu.h"
#include "ui/notebook.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"
#include "vocabulary/user_area.h"

namespace {

// These are numbers for prompt_text. qvt_save keeps one of them in msg and fetches the text only
// when it shows the message.
enum {
    P_COMPLETE = 272,
    P_TRANSFER_ERROR = 273,
    P_QVT_FILES = 283,
    P_ALL_FILES = 284,
    P_SAVE_TITLE = 285,
    P_DISK_FULL = 289,
    P_DISK_ERROR = 303,
    P_ERROR_OPENING = 1102,
};
// Three walks share the letter 'm', so the key's first byte tells their records apart. COMM_AREA
// keys go without a mark, and as walk stops that area at first byte 129 they cannot be taken for a
// marked key.
constexpr uint8_t AREA4_MARK = 255, AREA6_MARK = 254;
// A file item's blocks are numbered in 16 bits: a larger file cannot be sent.
constexpr size_t kItemMax = size_t(65536) * QVT_BLOCK;

// Long records of areas 2 and 3 that the stream cannot carry (their area would be lost).
int g_left_out = 0;
// Imported icons already sent in this save.
std::set<std::string> g_icons_sent;

// The record set of the current save is stopped by the first result below 1.
struct Stop {};
// The result that check stopped on. It stays 0 when a sender gave up with 0 or when area_switch
// failed, so only a negative value tells qvt_save a reason.
int g_failed = 0;

// Turns a failed send into a Stop exception, so the nested senders need not hand results back.
// qvt_save catches it and still runs its closing steps.
void check(int r) {
    if (r < 1) {
        g_failed = r;
        throw Stop{};
    }
}

// Sends a file's bytes as an item: nothing for an empty or missing file.
void send_file_item(const std::string &host_path, uint8_t subtype, const uint8_t *fields, int n) {
    // Reading comes before the header, so a file that is missing, empty or over the limit leaves
    // no header without blocks in the stream. The limit is 65536 * 32 = 2097152 bytes, which makes
    // 65535 the highest block number.
    std::vector<uint8_t> data;
    if (!file_read_all(host_path, data, nullptr, kItemMax) || data.empty()) return;
    check(qvt_send_item(subtype, fields, n));
    // A file of 70 bytes goes as blocks 0 and 1 of 32 bytes and block 2 of 6 bytes.
    for (size_t at = 0, block = 0; at < data.size(); at += QVT_BLOCK, block++) {
        int len = int(std::min<size_t>(QVT_BLOCK, data.size() - at));
        check(qvt_send_block(int(block), data.data() + at, len));
    }
}

// The import list's names with their categories, read once for each save.
std::vector<ImportLine> g_imports;
const std::vector<ImportLine> &imports() {
    return g_imports;
}

// An icon counts as imported when its picture file exists and may be written, and its name
// is a line of the import list.
bool icon_is_imported(const std::string &name, std::string *category) {
    // The name becomes part of a path below, so one that is not a plain file name is refused
    // before the path is built.
    if (!path_is_plain_name(name.c_str())) return false;
    for (const ImportLine &l : imports()) {
        // The first line with this name decides the answer; a later duplicate is not looked at.
        if (l.name != name) continue;
        const char *dev = icon_file_path(name.c_str());
        if (!*dev) return false;
        std::string host = path_host(dev);
        if (access(host.c_str(), F_OK) != 0 || access(host.c_str(), W_OK) != 0) return false;
        if (category) *category = l.category;
        return true;
    }
    return false;
}

// Sends an icon's picture once in a save, however many keys or import lines name it. The name is
// noted before the file is read, so a file that cannot be read is not tried again either.
void send_icon_file(const std::string &name, const std::string &category) {
    if (!g_icons_sent.insert(name).second) return;
    // The name takes 8 bytes, cut or filled up with 0, and the category follows without a
    // terminator, its length known only from n. A category of 5 characters gives n = 13; one over
    // 246 characters is cut, so n ends at 254.
    uint8_t fields[8 + 255] = {};
    memcpy(fields, name.data(), std::min<size_t>(8, name.size()));
    int n = 8 + int(std::min<size_t>(category.size(), 254 - 8));
    memcpy(fields + 8, category.data(), size_t(n - 8));
    send_file_item(path_host(icon_file_path(name.c_str())), QVT_ITEM_ICON, fields, n);
}

// Every record of an area, walked by first key byte and in database order within a group.
void walk(int area, char letter) {
    // The highest first key byte looked for. A key of the area that starts with a higher byte
    // would not be sent.
    int last = area == COMM_AREA ? 129 : area == SPELL_AREA ? 128 : 255;
    for (int g = 0; g <= last; g++) {
        uint8_t prefix[1] = {uint8_t(g)};
        if (db_first(prefix, 1, nullptr, area) <= 0) continue;
        // The group's keys are all collected before the first one is read or sent, so no other
        // database call and no send comes between two db_next calls.
        std::vector<std::vector<uint8_t>> keys;
        uint8_t key[DB_MAX_WORD];
        int klen = 0;
        while (db_next(prefix, 1, key, &klen) == 1) keys.emplace_back(key, key + klen);
        for (const auto &k : keys) {
            uint8_t *msg = nullptr;
            char label[DB_MAX_LABEL + 1] = "", icon[DB_MAX_ICON_NAME + 1] = "";
            int flag = 0;
            int len = db_read_raw(area, k.data(), int(k.size()), &msg, label, icon, &flag);
            std::vector<uint8_t> data;
            if (len > 0 && msg) {
                if (area == COMM_AREA) data.push_back(uint8_t(flag));
                // Keys that start with 'H' or a byte below 64 carry a prefix before the message:
                // flag, label length, label, icon length, icon. Flag 1, label "Hi", no icon and
                // the message "A" give the six bytes 1, 2, 'H', 'i', 0, 'A'.
                if (area == ACT_AREA && (k[0] == 'H' || k[0] < 64)) {
                    data.push_back(uint8_t(flag));
                    data.push_back(uint8_t(strlen(label)));
                    data.insert(data.end(), label, label + strlen(label));
                    data.push_back(uint8_t(strlen(icon)));
                    data.insert(data.end(), icon, icon + strlen(icon));
                }
                data.insert(data.end(), msg, msg + len);
            } else if (len == 0 && area == ACT_AREA && (k[0] == 'H' || k[0] < 64) &&
                       (flag || label[0] || icon[0])) {
                // A key with an empty message can still have a flag, a label or an icon, so the
                // prefix goes alone. The loader would otherwise get nothing for that key.
                data = {uint8_t(flag), uint8_t(strlen(label))};
                data.insert(data.end(), label, label + strlen(label));
                data.push_back(uint8_t(strlen(icon)));
                data.insert(data.end(), icon, icon + strlen(icon));
            }
            // The message was copied into data, and freeing it here covers the paths below that
            // skip the record.
            if (msg) buf_free(&msg);
            if (data.empty()) continue;
            ASSERT_TEXT(data.size() < QVT_DATA_BUF, "s_len <= BUF8K");
            // The reader's data buffer keeps its last byte for a NUL, so 8191 bytes is the most a
            // record can hold.
            if (data.size() >= QVT_DATA_BUF) continue;
            // Only 'm' records may be split into chunks. A 'P' or 'd' record of 250 bytes still
            // goes; one of 251 is counted for the closing message and skipped, and the save goes
            // on.
            if (int(data.size()) > QVT_MAX_DATA && (area == SPELL_AREA || area == DICT_AREA)) {
                g_left_out++;
                continue;
            }
            std::vector<uint8_t> sent;
            if (area == IR_AREA) sent.push_back(AREA4_MARK);
            if (area == ACT_AREA) sent.push_back(AREA6_MARK);
            sent.insert(sent.end(), k.begin(), k.end());
            // A one-area stream ends before the import list is sent, so the picture goes here,
            // just ahead of the key that uses it. In a save of the entire device send_stream sends
            // the imported icons later.
            if (area == ACT_AREA && qvt_one_area && icon[0]) {
                std::string category;
                if (icon_is_imported(icon, &category)) send_icon_file(icon, category);
            }
            check(qvt_send_vocab(letter, sent.data(), int(sent.size()), data.data(),
                                 int(data.size())));
            io_restart_backlight_timer();
        }
    }
}

// Works in two passes: it gathers every notebook record of the database, then sends each one as an
// item header followed by the blocks of the notebook's file.
void send_notebooks(int area) {
    std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> books;
    for (int g = 0; g <= 255; g++) {
        uint8_t prefix[1] = {uint8_t(g)};
        if (db_first(prefix, 1, nullptr, NB_AREA) <= 0) continue;
        uint8_t key[DB_MAX_WORD];
        int klen = 0;
        std::vector<std::vector<uint8_t>> keys;
        // The item header has room for a key of exactly two bytes, so keys of another length are
        // passed over.
        while (db_next(prefix, 1, key, &klen) == 1)
            if (klen == 2) keys.emplace_back(key, key + 2);
        for (const auto &k : keys) {
            uint8_t *msg = nullptr;
            int len = db_read_raw(NB_AREA, k.data(), 2, &msg, nullptr, nullptr, nullptr);
            // The record in the stream has a fixed size: a shorter one is filled up with 0 and a
            // longer one is cut.
            std::vector<uint8_t> rec(NB_RECORD_SIZE, 0);
            if (len > 0 && msg) memcpy(rec.data(), msg, size_t(std::min(len, NB_RECORD_SIZE)));
            if (msg) buf_free(&msg);
            if (len > 0) books.emplace_back(k, rec);
        }
    }
    for (const auto &b : books) {
        const uint8_t *rec = b.second.data();
        // The file name is made from the notebook's name, so a record whose name cannot be
        // measured is left out whole, header included.
        if (nbrec::name_len(rec) < 0) continue;
        uint8_t fields[2 + NB_RECORD_SIZE];
        memcpy(fields, b.first.data(), 2);
        memcpy(fields + 2, rec, NB_RECORD_SIZE);
        // The header goes before the file is looked for. A notebook with a missing or empty file
        // is therefore still in the stream, with no blocks after it.
        check(qvt_send_item(QVT_ITEM_NOTEBOOK, fields, 2 + NB_RECORD_SIZE));
        const char *dev = nb_file_name(nbrec::name(rec), rec[nbrec::TYPE], area);
        if (!dev) continue;
        std::vector<uint8_t> data;
        if (!file_read_all(path_host(dev), data, nullptr, kItemMax)) continue;
        for (size_t at = 0, block = 0; at < data.size(); at += QVT_BLOCK, block++) {
            int len = int(std::min<size_t>(QVT_BLOCK, data.size() - at));
            check(qvt_send_block(int(block), data.data() + at, len));
        }
    }
}

// The recordings of an area, in byte order of their names.
void send_recordings(int area) {
    char pattern[50];
    snprintf(pattern, sizeof pattern, "RSP\\%d\\*.*", area);
    std::vector<PathEntry> files = path_list(pattern);
    std::sort(files.begin(), files.end(),
              [](const PathEntry &a, const PathEntry &b) { return a.name < b.name; });
    for (const PathEntry &e : files) {
        if (e.is_dir || e.name.empty()) continue;
        // The fields are the name's first character, a count, and up to five bytes read from hex
        // pairs. "K4142.X" gives 'K', 2, 0x41, 0x42 and three zeros; a name without a pair is
        // skipped.
        uint8_t fields[7] = {uint8_t(e.name[0])};
        int count = 0;
        size_t i = 1;
        while (count < 5 && i + 1 < e.name.size() && e.name[i] != '.') {
            fields[2 + count++] = uint8_t(qvt_hex_value(e.name[i]) << 4 | qvt_hex_value(e.name[i + 1]));
            i += 2;
        }
        fields[1] = uint8_t(count);
        if (count < 1) continue;
        // Dropping the three characters "*.*" leaves the folder with its backslash, as in "RSP\2\"
        // for area 2.
        std::string dev = std::string(pattern, strlen(pattern) - 3) + e.name;
        send_file_item(path_host(dev.c_str()), QVT_ITEM_RECORDING, fields, 7);
    }
}

void send_wp_files() {
    // The mask keeps the index within 0..7 whatever the language setting holds.
    const char *ext = lang_def[status.language() & 7].extension;
    std::string dict = std::string("VOC\\WP_DICT") + ext, rec = std::string("VOC\\WP_REC") + ext;
    // The dictionary in memory is what the device holds.
    if (wp_dict_changed) wp_dict_save();
    std::vector<uint8_t> probe;
    // Both files are probed before either is sent, so the stream does not get one of the pair when
    // the other cannot be used.
    for (const std::string &dev : {dict, rec}) {
        if (file_probe(path_host(dev.c_str()), kItemMax) != FileStatus::ok) {
            ASSERT_TEXT(false, "hFile != INVALID_HANDLE_VALUE");
            return;
        }
    }
    // With an empty dictionary neither file goes. send_file_item alone would skip the dictionary
    // but still send the second file.
    if (!file_read_all(path_host(dict.c_str()), probe, nullptr, kItemMax) || probe.empty()) return;
    send_file_item(path_host(dict.c_str()), QVT_ITEM_WP_DICT, nullptr, 0);
    send_file_item(path_host(rec.c_str()), QVT_ITEM_WP_REC, nullptr, 0);
}

// Reads the live settings, key table and icon table, so the area must already be the current one;
// send_stream switches to it first.
void send_area(int area) {
    char name[AREA_NAME_LEN + 1];
    area_get_name(area, name);
    // A stream of one area calls it number 1 whichever area it came from, but keeps its own name.
    check(qvt_send_area(qvt_one_area ? 1 : area, name));
    // Block 0 is the settings in use, and blocks 1 to 3 are the saved sets 0 to 2.
    check(qvt_send_settings(0, status.b));
    for (int i = 0; i < 3; i++) check(qvt_send_settings(i + 1, saved_settings[i].b));
    check(qvt_send_keytab(&keytab[0][0]));
    for (int i = 0; i < N_ICONS; i++) check(qvt_send_icon(i, icontab[i]));
    walk(SPELL_AREA, 'P');
    walk(COMM_AREA, 'm');
    walk(ACT_AREA, 'm');
    send_notebooks(area);
    send_recordings(area);
}

// Sends the header, then each wanted area, then what the areas share. The dictionary goes in both
// kinds of save; the IR_AREA records, the imported icons and the word-prediction files go only
// with the entire device.
void send_stream(int area) {
    check(qvt_send_header(area ? 1 : 6));
    for (int a = 1; a <= NUM_USER_AREAS; a++) {
        if (area && a != area) continue;
        // A failed switch stops the save without setting g_failed, since sending on would store
        // another area's data under this number.
        if (a != globals.Area.value && !area_switch(a, 0, 0)) throw Stop{};
        send_area(a);
    }
    walk(DICT_AREA, 'd');
    if (area) return;
    walk(IR_AREA, 'm');
    for (const ImportLine &l : imports())
        if (icon_is_imported(l.name, nullptr)) send_icon_file(l.name, l.category);
    send_wp_files();
}

void message(const char *text) {
    if (in_menu)
        msgbox(MSGBOX_OK, text);
    else
        show_status_msg(text);
}

}  // namespace

int qvt_last_error() {
    return qvt_last_result;
}

// The pause comes before each beep but the first, so three beeps hold the caller for 1400 ms of
// delay.
void qvt_beeps(int n) {
    for (int i = 0; i < n; i++) {
        if (i) timer_delay_ms(700);
        io_beep();
    }
}

// Area 0 saves the entire device. A return of 1 means that a stream was attempted, not that it
// succeeded; the outcome is in qvt_last_result.
int qvt_save(int area) {
    int was_area = globals.Area.value;
    qvt_one_area = area;
    if (RandomKeysMarker) return 0;
    // An error left from an earlier transfer would keep the reply from being ACK, and the first
    // record would fail.
    qvt_error = 0;
    qvt_to_file = 1;
    io_release_mouse_key();

    SaveFileRequest req;
    req.title = prompt_text(P_SAVE_TITLE);
    std::string qvt = std::string(prompt_text(P_QVT_FILES)) + " (*.qvt)";
    std::string all = std::string(prompt_text(P_ALL_FILES)) + " (*.*)";
    req.filters = {{qvt, "*.qvt"}, {all, "*.*"}};
    std::string path = plat_save_file_dialog(req);
    // This result stands for a cancelled dialog and for an output that cannot be opened; it is
    // replaced once the stream is closed.
    qvt_last_result = QVT_CANCELLED;
    if (path.empty()) return 0;
    // The dot is looked for only after the last slash: "/a.b/save" gets ".qvt" added, while
    // "/a.b/save.txt" stays as it is.
    size_t slash = path.find_last_of('/');
    if (path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos)
        path += ".qvt";
    if (!qvt_open_output(path)) {
        char text[MAX_MSGBOX_LEN + 1];
        snprintf(text, sizeof text, prompt_text(P_ERROR_OPENING), utf8_to_cp1252(path).c_str());
        message(text);
        return 0;
    }

    doing_qvt = 1;
    // These live outside the function and must start fresh. A name left in g_icons_sent would keep
    // that icon out of this file.
    g_left_out = 0;
    g_icons_sent.clear();
    g_imports = icon_read_imports();
    g_failed = 0;
    bool ok = true;
    try {
        send_stream(area);
    } catch (const Stop &) {
        ok = false;
    }
    int msg = P_COMPLETE;
    if (!ok) {
        qvt_beeps(3);
        msg = P_TRANSFER_ERROR;
    }
    // The close also runs after a failure, to drop the partial file. It flushes the buffer, which
    // can itself set qvt_error, so the error is looked at only afterwards.
    int kept = qvt_close(ok);
    if (qvt_error == QVT_DISK_FULL)
        msg = P_DISK_FULL;
    else if (qvt_error == QVT_DISK_ERROR)
        msg = P_DISK_ERROR;
    else if (ok && !kept)
        msg = P_DISK_ERROR;
    if (kept) reg_set_recent_folder(utf8_to_cp1252(path).c_str(), 32716);
    // The transfer error comes first, then the result that stopped the stream. A sender that gave
    // up after 20 wrong replies returned 0, which would read as success here, so it becomes
    // QVT_TIMEOUT.
    qvt_last_result = kept ? 0 : qvt_error ? qvt_error : g_failed < 0 ? g_failed : QVT_TIMEOUT;

    doing_qvt = 0;
    FlushKeys();
    serial_set_baud_idx(status.get(133, 0, 3), 0);
    // Saving the entire device leaves the last area visited as the current one.
    if (globals.Area.value != was_area) area_switch(was_area, 1, 0);
    message(prompt_text(msg));
    // Left-out records do not make the save fail, so they are reported in a message of their own
    // after the result.
    if (g_left_out) {
        char text[MAX_MSGBOX_LEN + 1];
        snprintf(text, sizeof text,
                 "%d key assignments or dictionary entries longer than 250 bytes were not saved.",
                 g_left_out);
        message(text);
    }
    return 1;
}
