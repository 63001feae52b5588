// Notebooks to and from PC text files. The bytes go across unchanged: a notebook file holds
// the editor's text as it is.

#include "access/qvt.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/filedialog.h"
#include "platform/path.h"
#include "platform/text.h"
#include "runtime/crt.h"
#include "runtime/globals.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/status.h"
#include "ui/menu.h"
#include "ui/notebook.h"
#include "vocabulary/dbase.h"

int doing_qvt = 0;

namespace {
int g_busy = 0;
}  // namespace

void qvt_busy_enter() {
    g_busy++;
}

void qvt_busy_leave() {
    if (g_busy > 0) g_busy--;
}

int qvt_busy_count() {
    return g_busy;
}

namespace {

enum { P_LOAD_TITLE = 1021, P_SAVE_TITLE = 1022, P_ERROR_OPENING = 1102 };
// The notebook editor's capacity: a larger file cannot be a notebook.
constexpr size_t kNotebookFileCap = 1000000;

void error_opening(const std::string &host_path) {
    char text[MAX_MSGBOX_LEN + 1];
    snprintf(text, sizeof text, prompt_text(P_ERROR_OPENING), utf8_to_cp1252(host_path).c_str());
    io_beep();
    if (in_menu)
        msgbox(MSGBOX_OK, text);
    else
        show_status_msg(text);
}

// The file's base name without its extension, at most 13 characters (Windows-1252).
std::string default_name(const std::string &host_path) {
    size_t slash = host_path.find_last_of('/');
    std::string base = host_path.substr(slash == std::string::npos ? 0 : slash + 1);
    size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    base = utf8_to_cp1252(base);
    if (base.size() > size_t(NB_NAME_TYPED)) base.resize(NB_NAME_TYPED);
    return base;
}

}  // namespace

void qvt_load_notebook_file() {
    OpenFileRequest req;
    req.title = prompt_text(P_LOAD_TITLE);
    req.filters = {{"Notebook Files (*.txt)", "*.txt"}, {"All Files (*.*)", "*.*"}};
    std::string chosen = plat_open_file_dialog(req);
    if (chosen.empty()) return;
    std::vector<uint8_t> data;
    if (!file_read_all(chosen, data, nullptr, kNotebookFileCap)) {
        error_opening(chosen);
        return;
    }
    uint8_t rec[NB_RECORD_SIZE];
    if (!nb_save_prompt(rec, default_name(chosen).c_str())) return;
    // The notebook's size is the file's size, so that opening it reads it all.
    nbrec::set_i32(rec, nbrec::TEXTLEN, int32_t(data.size()));
    const char *p = nb_file_name(nbrec::name(rec), rec[nbrec::TYPE], globals.Area.value);
    if (!p) return;
    std::string path = p;
    nb_make_folder_of(path.c_str());
    if (!file_write_atomic(path_host(path.c_str()), data.data(), data.size())) {
        error_opening(path_host(path.c_str()));
        return;
    }
    nb_build_index(0);
    if (nb_create_record(rec) < 0) {
        crt_remove(path.c_str());
        io_beep();
        return;
    }
    if (db_save_area(NB_AREA)) db_dirty[NB_AREA] = 0;
}

void qvt_save_notebook_text(int id) {
    uint8_t rec[NB_RECORD_SIZE];
    if (!nb_get_record(rec, id)) return;
    const char *p = nb_file_name(nbrec::name(rec), rec[nbrec::TYPE], globals.Area.value);
    if (!p) return;
    std::string src = path_host(p);
    SaveFileRequest req;
    req.title = prompt_text(P_SAVE_TITLE);
    req.default_name = std::string(nbrec::name(rec)) + ".txt";
    req.filter_name = "Text Files (*.txt)";
    req.filter_pattern = "*.txt";
    std::string chosen = plat_save_file_dialog(req);
    if (chosen.empty()) return;
    size_t slash = chosen.find_last_of('/');
    if (chosen.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos)
        chosen += ".txt";
    std::vector<uint8_t> data;
    if (!file_read_all(src, data) || !file_write_atomic(chosen, data.data(), data.size()))
        error_opening(chosen);
}
