// The vocabulary-building commands: Play WAV File with Save As, the speech-dictionary dump
// and load, the exports of the Icon Tutor index and the search database, Load All Vocab,
// View Dump Files, the dump files under VocabReview and the time stamp.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "access/qvt.h"
#include "access/qvt_rec.h"
#include "host/VocList.h"
#include "host/quorvel.h"
#include "language/tutor.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/file.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "platform/path.h"
#include "platform/text.h"
#include "platform/window.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/crt.h"
#include "runtime/globals.h"
#include "runtime/prompts.h"
#include "runtime/toolbox.h"
#include "speech/Speech.h"
#include "speech/digspch.h"
#include "speech/spch_say.h"
#include "ui/menu.h"
#include "ui/resources.h"
#include "vocabulary/activity.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"
#include "vocabulary/smblx_modes.h"
#include "vocabulary/user_area.h"

namespace {

// Serves the commands that turn the current user area's vocabulary into text files and back, and
// plays or saves recordings. The dictionary dump and the exports gather their whole text in
// memory, then write and commit it through the file from vocabreview_create, while
// vocabreview_open finds a dump again through the small name file beside it. Load All erases the
// area and strings the vr_load functions together in an order their data depends on. The Play WAV
// File dialog and its procedure share g_wav_rows, which must be filled before the dialog opens.
constexpr int kExportLimit = 8192;
constexpr int kDictLine = 255;
constexpr int P_PLEASE_WAIT = 236;

// The suffix is joined straight to the name: in user area 3, "DECTALK" with ".txt" gives
// VocabReview\3\DECTALK.txt, and with "filename.txt" it gives VocabReview\3\DECTALKfilename.txt.
std::string dump_dev(const char *name, const char *suffix) {
    char buf[MAX_PATH + 40];
    snprintf(buf, sizeof buf, "%s%d\\%s%s", "VocabReview\\", int(globals.Area.value), name, suffix);
    return buf;
}

void box(const char *text, const char *caption) {
    app_message_box(text, caption, PMB_OK);
}

// Collects all keys before returning, so a caller can read or delete the records without
// disturbing the db_first and db_next walk. No match gives an empty list.
std::vector<std::vector<uint8_t>> keys_with(int area, uint8_t first) {
    std::vector<std::vector<uint8_t>> out;
    uint8_t prefix[1] = {first};
    if (db_first(prefix, 1, nullptr, area) <= 0) return out;
    uint8_t key[DB_MAX_WORD];
    int klen = 0;
    while (db_next(prefix, 1, key, &klen) == 1) out.emplace_back(key, key + klen);
    return out;
}

// ---- Play WAV File ----

// The entry of the recording list behind each row: a missing file gives no row.
std::vector<int> g_wav_rows;

// Play and Stop are kept opposite from spch_busy. The dialog procedure calls this for events it
// doesn't name, which is how the buttons turn back after a recording ends by itself.
void wav_buttons(PlayListDialog &d) {
    bool busy = spch_busy != 0;
    d.enable(PL_PLAY, !busy);
    d.enable(PL_STOP, busy);
}

// Translates a dialog row to an index in vl_wav_list, or -1 without a valid selection. If only
// entries 0 and 2 had files, row 1 gives 2.
int selected_entry(PlayListDialog &d) {
    int row = d.selected();
    return row >= 0 && size_t(row) < g_wav_rows.size() ? g_wav_rows[size_t(row)] : -1;
}

void play(PlayListDialog &d, int entry) {
    if (entry < 0) return;
    d.enable(PL_STOP, true);
    d.enable(PL_PLAY, false);
    const WavEntry &e = vl_wav_list[entry];
    spch_queue_recording(e.code, int(e.count), int(e.letter));
}

}  // namespace

// ---- dump files ----

std::unique_ptr<AtomicFile> vocabreview_create(const char *name) {
    if (!vr_make_folders()) return nullptr;
    // The host path is kept because it is also what goes into the name file, from which
    // vocabreview_open later takes it.
    std::string dump = path_host(dump_dev(name, ".txt").c_str());
    auto f = std::make_unique<AtomicFile>();
    if (!f->open(dump)) return nullptr;
    // Without the name file the dump is still written.
    file_write_atomic(path_host(dump_dev(name, "filename.txt").c_str()), dump.data(), dump.size());
    return f;
}

HFILE_T vocabreview_open(const char *name) {
    std::vector<uint8_t> bytes;
    if (!file_read_all(path_host(dump_dev(name, "filename.txt").c_str()), bytes, nullptr,
                       size_t(1) << 16))
        return CRT_INVALID_HANDLE;
    // At most MAX_PATH bytes count, and the path ends at the first zero byte if there is one.
    std::string path(bytes.begin(), bytes.begin() + long(std::min(bytes.size(), MAX_PATH)));
    path = path.substr(0, path.find('\0'));
    if (path.empty()) return CRT_INVALID_HANDLE;
    return crt_open(utf8_to_cp1252(path).c_str(), "r");
}

// The buffer needs at least 15 bytes: 14 digits and the terminating zero. The remainders hold each
// field to its width, so the stamp can't grow. A tm_year of 99 becomes 1999 and a tm_mon of 0
// becomes 01.
char *vl_time_stamp(char *buf) {
    struct tm t = clock_local();
    snprintf(buf, 15, "%04d%02d%02d%02d%02d%02d", (t.tm_year + 1900) % 10000, (t.tm_mon + 1) % 100,
             t.tm_mday % 100, t.tm_hour % 100, t.tm_min % 100, t.tm_sec % 100);
    return buf;
}

// ---- speech dictionary ----

void vl_dump_speech_dictionary() {
    const char *caption = "Dump Speech Dictionary";
    std::unique_ptr<AtomicFile> f = vocabreview_create("DECTALK");
    if (!f) {
        box("Dump Speech Dictionary failed!", caption);
        return;
    }
    std::string text;
    // Keys are fetched one first byte at a time, from 'A' up to 254. The load deletes over the
    // same range, so the two loops must be changed together.
    for (int first = 'A'; first <= 254; first++)
        for (const std::vector<uint8_t> &key : keys_with(DICT_AREA, uint8_t(first))) {
            ASSERT_TEXT(key.size() < 34, "slen < 34");
            uint8_t *buf = nullptr;
            int n =
                db_read(DICT_AREA, key.data(), int(key.size()), &buf, nullptr, nullptr, nullptr);
            if (n > 0 && buf) {
                // One record is one line: word, TAB, spoken text, CR LF. A record that reads back
                // empty gets no line.
                text.append(key.begin(), key.end());
                text += '\t';
                text.append(reinterpret_cast<char *>(buf), size_t(n));
                text += "\r\n";
            }
            // Freed outside the length test, so a buffer handed back with no text is released too.
            if (buf) buf_free(&buf);
        }
    bool ok = f->write(text.data(), text.size()) && f->commit();
    box(ok ? "Dump Speech Dictionary complete!" : "Dump Speech Dictionary failed!", caption);
}

// Replaces rather than merges: entries in the dumped range are deleted first, so a word missing
// from the file is gone afterwards.
void vl_load_speech_dictionary() {
    const char *caption = "Load Speech Dictionary";
    HFILE_T f = vocabreview_open("DECTALK");
    if (!f) {
        box("Load Speech Dictionary failed!", caption);
        return;
    }
    // Only the entries a dump holds give way: a word that begins with a digit is never
    // dumped, so it stays.
    for (int first = 'A'; first <= 254; first++)
        for (const std::vector<uint8_t> &key : keys_with(DICT_AREA, uint8_t(first)))
            db_delete(DICT_AREA, key.data(), int(key.size()));
    char line[kDictLine + 1];
    while (crt_fgets_handle(line, kDictLine, f)) {
        char *tab = strchr(line, '\t');
        if (!tab) continue;
        // The word is what stands before the first TAB, and must be 1 to DB_MAX_WORD bytes long.
        // Later TABs stay part of the spoken text.
        size_t wlen = size_t(tab - line);
        if (wlen < 1 || wlen > size_t(DB_MAX_WORD)) continue;
        const char *said = tab + 1;
        db_store(DICT_AREA, reinterpret_cast<const uint8_t *>(line), int(wlen),
                 reinterpret_cast<const uint8_t *>(said), int(strlen(said)), nullptr, nullptr, 0);
    }
    crt_close(f);
    box("Load Speech Dictionary complete!", caption);
}

// ---- exports of the word-search image ----

int vl_export_items(const uint8_t *data, int len, std::string &out, int limit) {
    // The caller's string already holds text, so the start is remembered to return just the number
    // of bytes added here.
    size_t start = out.size();
    int items = 0;
    // One string per sequence. A byte of 255 opens the next one, and those left empty are dropped
    // when the result is written.
    std::vector<std::string> seqs(1);
    for (int i = 0; i < len;) {
        uint8_t e = data[i];
        if (e == 255) {
            seqs.emplace_back();
            i++;
        } else if (e >= 240 && i + 3 < len) {
            int frame = e - 240;
            // The activity number is two base-64 digits, low one first, each stored plus one so
            // that no byte is zero. The bytes 242, 6, 2, 10 mean frame 2, activity 5 + 1 * 64 = 69
            // and key 9, which is printed as Key10.
            int activity = (data[i + 1] - 1) + (data[i + 2] - 1) * 64;
            int key = data[i + 3] - 1;
            // Starts empty so that an activity number out of range still prints its item, with no
            // label.
            char label[DB_MAX_LABEL + 1] = "";
            if (activity >= 0 && activity < MAX_ACTIVITIES)
                act_read_header(activity, nullptr, label, nullptr);
            // The frame number is shown as that many presses of "More Items" before the activity's
            // key.
            for (int f = 0; f < frame; f++) seqs.back() += "More Items ";
            char item[DB_MAX_LABEL + 40];
            snprintf(item, sizeof item, "%s <ACTIVITY(Key%d)> ", label, key + 1);
            seqs.back() += item;
            i += 4;
        } else {
            // Icons are stored plus one, so a zero byte gives -1 and is passed over.
            int icon = e - 1;
            if (icon >= 0 && icon < N_ICONS) {
                int k = icontab[icon][ICONREC_KEY];
                const char *name = reinterpret_cast<const char *>(&icontab[icon][ICONREC_NAME]);
                // The k < N_KEYS test must come first, since an icon's key field may be 255 and
                // would index past keytab. An icon is listed if its key has no function of its own
                // and the icon has a name.
                if (k < N_KEYS && keytab[k][KEYREC_SEMBLEX] == 0 && name[0]) {
                    char item[40];
                    // Keys lie in rows of 16: k = 17 gives column 'A' + 1 and row 2, so B2. The
                    // precision of 8 also bounds a name that has no terminating zero.
                    snprintf(item, sizeof item, "%.8s <ICON(%c%d)> ", name, 'A' + k % 16,
                             k / 16 + 1);
                    seqs.back() += item;
                }
            }
            i++;
        }
    }
    for (const std::string &s : seqs) {
        if (s.empty()) continue;
        // Sequences are added whole or not at all, each costing a TAB plus its length, with one
        // byte kept spare. At a limit of 8192 with 8000 used, a sequence of 190 bytes fits and one
        // of 191 ends the list.
        if (items + 1 + int(s.size()) + 1 > limit) break;
        out += '\t';
        out += s;
        items += 1 + int(s.size());
    }
    return int(out.size() - start);
}

void vl_export_tutor(int kind) {
    const char *caption = kind == 1 ? "Export Icon Tutor" : "Export ZAVO Search Database Tutor";
    const char *failed =
        kind == 1 ? "Export Icon Tutor failed!" : "Export ZAVO  Search Database failed!";
    std::unique_ptr<AtomicFile> f = vocabreview_create(kind == 1 ? "IconTutorDB" : "ZAVO SearchDB");
    if (!f) {
        box(failed, caption);
        return;
    }
    // Both databases are read from the same image, and it_is_search_db tells which one it holds.
    // It is rebuilt only when the other kind is wanted, and stays that way after the export.
    if (kind == 2) {
        if (!it_is_search_db) it_rebuild_search_db();
    } else if (it_is_search_db) {
        it_rebuild_tutor();
    }
    // The lengths count the literal's terminating zero: 15 letters and spaces, CR LF and the zero
    // make 18. The header line is therefore followed by a zero byte in the file.
    std::string text = kind == 1 ? std::string("Icon Tutor Data\r\n", 18)
                                 : std::string("ZAVO Search Data\r\n", 19);
    const uint8_t *p = ITAreaStart;
    const uint8_t *end = EndOfIT;
    // A group starts with a mark, the first byte of its words and a four-byte distance to the next
    // group, low byte first. Distance bytes 0x20, 0x01, 0, 0 lead 288 bytes on.
    while (p && p + 6 <= end && p[0] == DB_GROUP_MARK) {
        uint32_t dist =
            uint32_t(p[2]) | uint32_t(p[3]) << 8 | uint32_t(p[4]) << 16 | uint32_t(p[5]) << 24;
        const uint8_t *next = p + dist;
        if (dist < 6 || next > end) break;  // a broken link ends the walk
        const uint8_t *r = p + 6;
        while (r + 4 <= next) {
            // The top bit of the two-byte size marks the group's last record and is masked off.
            // Bytes 0x14, 0x80 mean a last record of 20 bytes, its own 4-byte head included.
            int size = (r[0] | r[1] << 8) & 0x7FFF;
            bool last = (r[1] & 0x80) != 0;
            int tail = r[3] & 0x1F;
            // A size below 4 is refused here too, which guarantees that r moves forward and the
            // loop ends.
            if (size < 4 + tail || r + size > next) break;
            // Records hold the word without its first byte, which the group supplies.
            std::string word(1, char(p[1]));
            word.append(reinterpret_cast<const char *>(r + 4), size_t(tail));
            for (char &c : word) {
                if (c == char(0xAB)) c = '<';
                if (c == char(0xBB)) c = '>';
            }
            text += word;
            text += '\t';
            // What remains after head and tail are the items: a size of 20 with a tail of 5 leaves
            // 11 bytes.
            vl_export_items(r + 4 + tail, size - 4 - tail, text, kExportLimit);
            text += "\r\n";
            if (last) break;
            r += size;
        }
        p = next;
    }
    bool ok = f->write(text.data(), text.size()) && f->commit();
    if (!ok)
        box(failed, caption);
    else
        box(kind == 1 ? "Export Icon Tutor complete!" : "Export ZAVO Search Database complete!",
            caption);
}

// ---- Load All ----

void vl_load_all() {
    int area = int(globals.Area.value);
    int r = app_message_box(
        "QVT vocabulary before LOAD ALL?\nYES to QVT;\nNO to continue LOAD ALL "
        "with NO QVT;\nCANCEL to QUIT LOAD ALL",
        "Load All", PMB_YESNOCANCEL);
    if (r == IDCANCEL) return;
    // Without a backup written whole, nothing is erased.
    if (r == IDYES) {
        qvt_option = 6;  // as the transfer menu's save rows set it
        if (!qvt_save(area) || qvt_last_error() != 0) return;
    }
    // The last way out: any answer but OK leaves the vocabulary untouched.
    if (app_message_box("All vocabulary in this user area will be deleted.", "Erase vocabulary",
                        PMB_OKCANCEL) != IDOK)
        return;
    act_build_enabled = 0;
    // Erasing has to come before the loads, because vr_load_activities leaves an activity that
    // already exists as it is.
    db_erase_vocabulary(0, 1);
    smblx_mode_semblex(0);
    vr_load_keys();
    // Icons must be in place before the core vocabulary, whose dump names icons by text that is
    // looked up in icontab.
    vr_load_icons();
    act_build_enabled = 1;
    vr_load_activities();
    act_build_enabled = 0;
    vr_load_core_vocab();
    char stamp[16];
    area_set_name(area, vl_time_stamp(stamp));
    // Switches to the next area and back so the area is entered afresh. The remainder wraps the
    // last area round to area 1.
    area_switch(area % NUM_USER_AREAS + 1, 0, 0);
    area_switch(area, 0, 0);
    toggle_toolbox();
    smblx_mode_semblex(0);
    Notice wait;
    wait.Open(prompt_text(P_PLEASE_WAIT), 0);
    it_rebuild_tutor();
    box("Load All complete.", "Load All");
    // The flag goes back on before act_build_list is called.
    act_build_enabled = 1;
    act_build_list();
    wait.Close();
}

// ---- View Dump Files ----

void vl_view_dump_files(int area) {
    char folder[40];
    snprintf(folder, sizeof folder, "%s%d", "VocabReview\\", area);
    OpenFileRequest req;
    req.title = "Choose Vocabulary Dump file and drag it into an Excel spreadsheet";
    req.filters.push_back({"Vocab Dump Files (*.txt)", "*.txt"});
    req.start_folder = path_host(folder);
    plat_open_file_dialog(req);  // the dialog only lets the user find a dump
}

void vl_view_dump_files_cmd() {
    vl_view_dump_files(int(globals.Area.value));
}

// ---- Play WAV File ----

void vl_save_wav(int entry) {
    // Also catches the -1 that selected_entry gives when no row is selected.
    if (entry < 0 || entry >= WAV_LIST_SIZE || vl_wav_list[entry].count == 0) return;
    const WavEntry &e = vl_wav_list[entry];
    std::string source = path_host(rsp_file_name(e.code, int(e.count), int(e.letter), 0));
    SaveFileRequest req;
    req.title = "Save WAV File";
    req.filter_name = "";
    req.filter_pattern = "*.wav";
    req.confirm_overwrite = true;
    char docs[261];
    if (reg_my_docs_dir(1, docs) && docs[0]) req.start_folder = cp1252_to_utf8(docs);
    std::string chosen = plat_save_file_dialog(req);
    if (chosen.empty()) return;
    std::string folder = chosen.substr(0, chosen.rfind('/'));
    snprintf(docs, sizeof docs, "%s", utf8_to_cp1252(folder).c_str());
    reg_my_docs_dir(0, docs);
    // The file the user agreed to replace is replaced whole, or left as it was.
    std::vector<uint8_t> bytes;
    std::string err;
    // Cleared so that an old error number isn't reported. A failure that sets none is shown as
    // EIO.
    errno = 0;
    if (!file_read_all(source, bytes, &err) ||
        !file_write_atomic(chosen, bytes.data(), bytes.size(), &err)) {
        char text[80];
        snprintf(text, sizeof text, "Error saving WAV file. [%ld]", long(errno ? errno : EIO));
        app_message_box(text, "", PMB_OK);
    }
}

// Every way of starting a recording goes through play, and both OK and Cancel stop the speech
// before the dialog ends.
void vl_play_wav_proc(PlayListDialog &d, int event, int param) {
    switch (event) {
        case PL_INIT:
            d.enable(PL_STOP, false);
            if (!g_wav_rows.empty()) d.select(0);
            break;
        case PL_SELECT:
            d.enable(PL_PLAY, true);
            break;
        case PL_ACTIVATE:
            play(d, selected_entry(d));
            break;
        case PL_COMMAND:
            if (param == PL_PLAY) {
                play(d, selected_entry(d));
            } else if (param == PL_STOP) {
                d.enable(PL_PLAY, true);
                spch_stop();
            } else if (param == PL_SAVE_AS) {
                vl_save_wav(selected_entry(d));
            } else if (param == PL_OK || param == PL_CANCEL) {
                spch_stop();
                d.end();
            }
            break;
        default:
            wav_buttons(d);
            break;
    }
}

void vl_play_wav_dialog() {
    PlayListRequest req;
    req.title = "Play WAV File";
    req.list_label = "Available WAV Files";
    g_wav_rows.clear();
    for (int i = 0; i < WAV_LIST_SIZE; i++) {
        const WavEntry &e = vl_wav_list[i];
        if (e.count == 0) continue;
        const char *file = rsp_file_name(e.code, int(e.count), int(e.letter), 0);
        struct stat st;
        // A recording listed in memory whose file is missing, or is no regular file, gets no row.
        if (!file || stat(path_host(file).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        std::string item = std::string(file) + "  " + e.name;
        size_t slash = std::string(file).rfind('\\');
        // The folder is cut from the display text. The backslash is searched for in the file name
        // alone, so one in the recording's label doesn't matter.
        req.rows.push_back(slash == std::string::npos ? item : item.substr(slash + 1));
        // Pushed together with the row above; selected_entry relies on both lists having the same
        // order and length.
        g_wav_rows.push_back(i);
    }
    if (req.rows.empty()) {
        plat_menu_enable(32706, false);
        return;
    }
    const RgbImage &on = res_bitmap(RES_PLAY), &off = res_bitmap(RES_STOP);
    req.picture_w = on.w;
    req.picture_h = on.h;
    req.play_picture = on.px;
    req.stop_picture = off.px;
    if (DialogBackend *b = plat_dialogs()) b->play_list(req, vl_play_wav_proc);
    g_wav_rows.clear();
}
