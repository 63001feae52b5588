// Notebooks to and from PC text files. The bytes go across unchanged: a notebook file holds
// the editor's text as it is.

#include "access/qvt.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "access/serial.h"
#include "host/quorvel.h"
#include "platform/file.h"
#include "platform/filedialog.h"
#include "platform/path.h"
#include "platform/text.h"
#include "runtime/crt.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "ui/debug.h"
#include "ui/menu.h"
#include "ui/notebook.h"
#include "vocabulary/dbase.h"

// Moves notebook text between the device's folder and files the user picks, and keeps a nesting
// count for device file operations. Loading reads the whole file, asks for a name, writes the
// notebook's text file and then creates the record that refers to it. Saving goes the other way
// and needs an existing record. Both do nothing while RandomKeysMarker is set, and an empty path
// from the dialog ends them quietly.
int doing_qvt = 0;

namespace {
int g_busy = 0;
}  // namespace

void qvt_busy_enter() {
    g_busy++;
}

void qvt_busy_leave() {
    // A leave without a matching enter is ignored, so the count cannot drop below 0.
    if (g_busy > 0) g_busy--;
}

int qvt_busy_count() {
    return g_busy;
}

namespace {

enum {
    P_WAIT = 260,
    P_COMPLETE = 272,
    P_TRANSFER_ERROR = 273,
    P_ALL_FILES = 284,
    P_TITLE = 304,  // "KV"
    P_NOTEBOOK_FILES = 336,
    P_ERROR_OPENING = 1102,
};
// The notebook editor's capacity: a larger file cannot be a notebook.
constexpr size_t kNotebookFileCap = 1000000;

void message(const char *text) {
    if (in_menu)
        msgbox(MSGBOX_OK, text);
    else
        show_status_msg(text);
}

void error_opening(const std::string &host_path) {
    char text[MAX_MSGBOX_LEN + 1];
    // The path is UTF-8 while the message text is Windows-1252, hence the conversion; a long path
    // is cut to the buffer.
    snprintf(text, sizeof text, prompt_text(P_ERROR_OPENING), utf8_to_cp1252(host_path).c_str());
    io_beep();
    message(text);
}

std::vector<FileFilter> text_filters() {
    return {{std::string(prompt_text(P_NOTEBOOK_FILES)) + " (*.txt)", "*.txt"},
            {std::string(prompt_text(P_ALL_FILES)) + " (*.*)", "*.*"}};
}

// The file's base name without its extension, at most 13 characters (Windows-1252).
std::string default_name(const std::string &host_path) {
    size_t slash = host_path.find_last_of('/');
    std::string base = host_path.substr(slash == std::string::npos ? 0 : slash + 1);
    size_t dot = base.find_last_of('.');
    // Only the last extension goes: "my.list.txt" gives "my.list". A leading dot is no extension,
    // so ".txt" stays whole.
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    base = utf8_to_cp1252(base);
    // Cut after the conversion, when each character is one byte; cutting UTF-8 could split a
    // character.
    if (base.size() > size_t(NB_NAME_TYPED)) base.resize(NB_NAME_TYPED);
    return base;
}

}  // namespace

void qvt_load_notebook_file() {
    if (RandomKeysMarker) return;
    OpenFileRequest req;
    req.title = prompt_text(P_TITLE);
    req.filters = text_filters();
    std::string chosen = plat_open_file_dialog(req);
    if (chosen.empty()) return;
    std::vector<uint8_t> data;
    if (!file_read_all(chosen, data, nullptr, kNotebookFileCap)) {
        error_opening(chosen);
        return;
    }
    uint8_t rec[NB_RECORD_SIZE];
    // Fills in the record with the name the user settles on; leaving the prompt ends the load
    // before anything is written.
    if (!nb_save_prompt(rec, default_name(chosen).c_str())) return;
    // The notebook's size is the file's size, so that opening it reads it all.
    nbrec::set_i32(rec, nbrec::TEXTLEN, int32_t(data.size()));
    const char *p = nb_file_name(nbrec::name(rec), rec[nbrec::TYPE], globals.Area.value);
    if (!p) return;
    std::string path = p;
    nb_make_folder_of(path.c_str());
    // The text goes first, so a failed write leaves no record pointing at a missing file.
    if (!file_write_atomic(path_host(path.c_str()), data.data(), data.size())) {
        error_opening(path_host(path.c_str()));
        return;
    }
    nb_build_index(0);
    if (nb_create_record(rec) < 2) {
        // Without a record the new text file would be an orphan, so it is removed again.
        crt_remove(path.c_str());
        qvt_beeps(3);
        message(prompt_text(P_TRANSFER_ERROR));
        return;
    }
    // The dirty mark is cleared only after a successful save.
    if (db_save_area(NB_AREA)) db_dirty[NB_AREA] = 0;
    message(prompt_text(P_COMPLETE));
}

void qvt_save_notebook_text(int id) {
    if (RandomKeysMarker) return;
    uint8_t rec[NB_RECORD_SIZE];
    if (!nb_get_record(rec, id)) return;
    const char *p = nb_file_name(nbrec::name(rec), rec[nbrec::TYPE], globals.Area.value);
    if (!p) return;
    std::string src = path_host(p);
    SaveFileRequest req;
    req.title = prompt_text(P_TITLE);
    req.default_name = std::string(nbrec::name(rec)) + ".txt";
    req.filters = text_filters();
    std::string chosen = plat_save_file_dialog(req);
    if (chosen.empty()) return;
    size_t slash = chosen.find_last_of('/');
    // Looks for a dot after the last slash alone, so a dot in a folder name does not count:
    // "/a.b/list" becomes "/a.b/list.txt", while "list.doc" is kept.
    if (chosen.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos)
        chosen += ".txt";
    reg_set_recent_folder(utf8_to_cp1252(chosen).c_str(), 32716);
    Notice notice;
    notice.Open(prompt_text(P_WAIT), 0);
    doing_qvt = 2;
    std::vector<uint8_t> data;
    // The target is not written when the source cannot be read.
    bool ok = file_read_all(src, data) && file_write_atomic(chosen, data.data(), data.size());
    doing_qvt = 0;
    notice.Close();
    if (!ok) error_opening(chosen);
    FlushKeys();
    serial_set_baud_idx(status.get(133, 0, 3), 0);
}
