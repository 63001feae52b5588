// Saving the Vocabulary Display as a document, and the word processor that opens it.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "host/VocList.h"
#include "host/quorvel.h"
#include "platform/file.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "platform/path.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {

// Each value is named by an extension and holds the program, a blank, a caret and the extension
// again.
const char kExtensionsKey[] =
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Extensions";
const char kRtfMime[] = "application/rtf";

void info_box(const char *text) {
    app_message_box(text, app_class_name().c_str(), PMB_OK | PMB_ICONINFORMATION);
}

// The save dialog's filters, in the order whose 1-based index is the format.
std::vector<FileFilter> document_filters() {
    // The order matters in two places: app_save_display turns the chosen position into a format,
    // and app_open_in_word_processor picks entries by position.
    return {{"Text Files (*.TXT)", "*.TXT"},
            {"Rich Text Format  (*.RTF)", "*.RTF"},
            {"RTF w/o Objects  (*.RTF)", "*.RTF"},
            {"Textized (*.TXT)", "*.TXT"}};
}

// The folder of documents: MyDocsDir when it names one, else the data folder.
std::string docs_folder() {
    // 260 bytes and the terminator, the limit reg_my_docs_dir cuts to. The registry holds the path
    // in code page 1252, so it is converted before stat sees it.
    char buf[261];
    if (!reg_my_docs_dir(1, buf)) return "";
    std::string host = cp1252_to_utf8(buf);
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? host : "";
}

void remember_docs_folder(const std::string &file) {
    size_t slash = file.rfind('/');
    if (slash == std::string::npos) return;
    // A file directly below the root has its slash at 0; keeping one character then gives "/"
    // instead of an empty folder.
    std::string folder = utf8_to_cp1252(file.substr(0, slash ? slash : 1));
    char buf[261];
    // A folder that does not fit is not stored at all, as a cut path would name another folder.
    if (folder.size() >= sizeof buf) return;
    memcpy(buf, folder.c_str(), folder.size() + 1);
    reg_my_docs_dir(0, buf);
}

// The Exec= line of a desktop entry as words: blanks separate them, double quotes group,
// a backslash inside quotes takes the next character as it is.
std::vector<std::string> exec_words(const std::string &exec) {
    // For example, "/opt/my app/w" in double quotes followed by --new %U gives three words:
    // /opt/my app/w, --new and %U.
    std::vector<std::string> words;
    std::string word;
    bool in_word = false, quoted = false;
    for (size_t i = 0; i < exec.size(); i++) {
        char c = exec[i];
        if (quoted) {
            if (c == '\\' && i + 1 < exec.size())
                word += exec[++i];
            else if (c == '"')
                quoted = false;
            else
                word += c;
        } else if (c == '"') {
            // An opening quote already counts as a word, so an empty pair of quotes yields an
            // empty argument.
            quoted = in_word = true;
        } else if (c == ' ' || c == '\t') {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    // The last word has no blank after it to end it.
    if (in_word) words.push_back(word);
    return words;
}

// The program a desktop entry's command starts, as a full path; empty when none.
std::string exec_program(const std::vector<std::string> &words) {
    // A bare name is looked up on the path; a name with a slash must be an existing regular file.
    if (words.empty()) return "";
    if (words[0].find('/') == std::string::npos) return app_find_on_path(words[0].c_str());
    struct stat st;
    return stat(words[0].c_str(), &st) == 0 && S_ISREG(st.st_mode) ? words[0] : "";
}

// The desktop's word processor: its program, name and command words.
bool default_word_processor(std::string *program, std::string *name,
                            std::vector<std::string> *words) {
    // On false the outputs may be partly filled, for instance a name whose program was not found,
    // so callers must not rely on them.
    std::string exec;
    if (!app_default_application(kRtfMime, name, &exec)) return false;
    *words = exec_words(exec);
    *program = exec_program(*words);
    return !program->empty();
}

}  // namespace

// The buffer must hold PROGRAM_PATH_SIZE bytes. A path that does not fit with its terminator is
// refused and leaves the buffer untouched.
bool app_copy_program_path(char *buf, const std::string &path) {
    if (path.size() >= PROGRAM_PATH_SIZE) return false;
    memcpy(buf, path.c_str(), path.size() + 1);
    return true;
}

std::string app_choose_program_file(const char *title, const char *filter_name) {
    OpenFileRequest req;
    req.title = title;
    FileFilter programs;
    programs.name = filter_name;
    programs.executables_only = true;
    req.filters.push_back(programs);
    char root[261];
    reg_install_root(root);
    struct stat st;
    std::string start = cp1252_to_utf8(root);
    // Starts at the install root when that folder exists on this machine.
    req.start_folder =
        !start.empty() && stat(start.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? start : "/usr/bin";
    return plat_open_file_dialog(req);
}

std::vector<std::string> app_word_processor_command(const std::string &program,
                                                    const std::string &file) {
    std::string dprog, name;
    std::vector<std::string> words;
    // The desktop entry's options suit only its own program; any other one gets just the file.
    if (!default_word_processor(&dprog, &name, &words) || dprog != program) {
        if (file.empty()) return {program};
        return {program, file};
    }
    // The entry's own command: its field codes take the file, or go without one.
    std::vector<std::string> argv = {program};
    // Word 0 is the entry's program, already replaced by its full path. With words writer, --new,
    // %U and the file a.rtf, the result is the program, --new, a.rtf.
    for (size_t i = 1; i < words.size(); i++) {
        const std::string &w = words[i];
        if (w == "%f" || w == "%F" || w == "%u" || w == "%U") {
            if (!file.empty()) argv.push_back(file);
            continue;
        }
        if (w.size() == 2 && w[0] == '%' && w[1] != '%') continue;  // %i, %c, %k and the like
        std::string arg;
        for (size_t k = 0; k < w.size(); k++) {
            // Inside a longer word a doubled percent sign becomes one and any other code
            // disappears with its letter: "--x=%f%%" becomes "--x=%". A single percent sign at the
            // very end stays.
            if (w[k] == '%' && k + 1 < w.size()) {
                if (w[k + 1] == '%') arg += '%';
                k++;
            } else {
                arg += w[k];
            }
        }
        argv.push_back(arg);
    }
    return argv;
}

// Leaves its outcome in bAssocFound as well, which app_find_word_processor and
// app_choose_word_processor read afterwards. On failure the buffer is empty.
int app_get_association(const char *ext, char *buf) {
    bAssocFound = 0;
    buf[0] = 0;
    std::string value, program;
    if (!registry().get_string(kExtensionsKey, ext, value)) return 0;
    if (!app_program_of_registration(value, &program) || !app_copy_program_path(buf, program))
        return 0;
    bAssocFound = 1;
    return 1;
}

int app_set_association(const char *ext, const char *path) {
    bAssocFound = 0;
    // "/usr/bin/writer" and ".RTF" are stored as "/usr/bin/writer ^.RTF".
    std::string value = utf8_to_cp1252(path) + " ^" + ext;
    if (!registry().set_string(kExtensionsKey, ext, value)) return 0;
    bAssocFound = 1;
    return 1;
}

int app_get_rtf_association(char *buf) {
    return app_get_association(".RTF", buf);
}

int app_set_rtf_association(const char *path) {
    return app_set_association(".RTF", path);
}

// With ask 0 the default is stored without a question. With ask 1 the user may choose another
// program, and a result of 1 does not promise one: after Yes and then Cancel the buffer is empty,
// so the caller must test it.
int app_find_word_processor(char *buf, int ask) {
    buf[0] = 0;
    std::string program, name;
    std::vector<std::string> words;
    if (!default_word_processor(&program, &name, &words)) {
        // No desktop default: the desktop's opener hands the document to whatever it likes.
        program = app_find_on_path("xdg-open");
        name.clear();
    }
    if (program.empty() || !app_copy_program_path(buf, program)) return 0;
    if (!ask) return app_set_rtf_association(buf);
    std::string text = (name.empty() ? std::string("The desktop's document viewer") : name) +
                       " is the default Word Processor.\n\nDo you want to choose your own Word "
                       "Processor to use?";
    int answer =
        app_message_box(text.c_str(), app_class_name().c_str(), PMB_YESNO | PMB_ICONINFORMATION);
    if (answer == IDYES) {
        // Emptied first, so a cancelled choice does not leave the declined default behind.
        buf[0] = 0;
        app_choose_word_processor(buf);
        return 1;
    }
    return !bAssocFound && app_set_rtf_association(buf) ? 1 : 0;
}

int app_choose_word_processor(char *buf) {
    char current[PROGRAM_PATH_SIZE] = "";
    if (!buf) {
        // The menu command: with no program set yet, the desktop's default is set.
        if (!app_get_rtf_association(current) && app_find_word_processor(current, 0)) return 1;
        // The search may have copied a path that could not then be stored. Clearing it keeps a
        // choice of that same program from passing as already set below.
        if (!bAssocFound) current[0] = 0;
    }
    std::string chosen = app_choose_program_file("Select a Word Processor", "Word Processor");
    if (chosen.empty()) return 0;
    // Choosing the program already set needs no write. With a buffer given, current is still
    // empty, so the choice goes on to be stored.
    if (chosen == current) return 1;
    if (chosen.size() >= PROGRAM_PATH_SIZE) return 0;
    if (buf) app_copy_program_path(buf, chosen);
    return app_set_rtf_association(chosen.c_str());
}

// Settles the program first, from the registration, then the desktop's default, then the user's
// choice, and only then the document. Mode 1 asks for the document; otherwise file is used, and
// null starts the program without one.
void app_open_in_word_processor(int mode, const char *file) {
    char program[PROGRAM_PATH_SIZE] = "";
    bool registered = app_get_rtf_association(program);
    if (!registered && !app_find_word_processor(program, 1)) app_choose_word_processor(program);
    // "Yes, choose my own" followed by Cancel leaves no program either.
    if (!program[0]) {
        info_box("Cannot locate Word Processor.");
        return;
    }
    if (!registered) app_set_rtf_association(program);
    std::string document = file ? file : "";
    if (mode == 1) {
        OpenFileRequest req;
        req.title = "Open Vocabulary Display Document";
        // The rich-text filter comes first, as it is the one chosen at first.
        std::vector<FileFilter> f = document_filters();
        req.filters = {f[1], f[2], f[0], f[3]};
        req.start_folder = docs_folder();
        document = plat_open_file_dialog(req);
        if (document.empty()) return;
        remember_docs_folder(document);
    }
    if (app_run_program(app_word_processor_command(program, document)) < 0)
        info_box("Cannot open Word Processor.");
}

int app_save_display(int open_after) {
    // Nothing has been changed yet here, so these early returns need no clean-up.
    if (bVocabDisplayDisabled) return 0;
    RichText *c = vl_richedit;
    if (!c) return 0;
    int was_read_only = vl_read_only;
    if (was_read_only) c->set_read_only(false);
    long end = c->length();
    // Keeps the start within the text: a negative body start becomes 0, and 600 in a text of
    // length 500 becomes 500, an empty range.
    long start = vl_body_start < 0 ? 0 : vl_body_start > end ? end : vl_body_start;
    c->set_sel(start, end);
    // Every return below must run this first, or the text stays selected and a read-only display
    // stays editable.
    auto finish = [&] {
        c->set_sel(end, end);
        if (was_read_only) c->set_read_only(true);
    };

    SaveFileRequest req;
    req.title = "Save Selection As";
    req.filters = document_filters();
    req.filter_index = 1;
    req.start_folder = docs_folder();
    req.confirm_overwrite = true;
    int chosen = 1;
    std::string path = plat_save_file_dialog(req, &chosen);
    if (path.empty()) {
        finish();
        return 0;
    }
    remember_docs_folder(path);
    vl_set_cursor(IDC_WAIT);
    // The position counts from 0 and the formats from 1: position 1, rich text, gives format 2.
    // Anything out of range falls back to rich text.
    int format = chosen + 1;
    if (format < RT_PLAIN || format > RT_TEXTIZED) format = RT_RTF;
    // A name without an extension gets the filter's.
    size_t slash = path.rfind('/');
    // Only the last component is searched for a dot, so "/data/v1.2/list" saved as rich text still
    // becomes "/data/v1.2/list.rtf".
    std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (base.find('.') == std::string::npos)
        path += format == RT_RTF || format == RT_RTF_NO_PICS ? ".rtf" : ".txt";

    std::string data = c->write(start, end, format);
    // Through a temporary file: a failed write keeps the old document.
    std::string err;
    // Cleared so that an older error is not reported; if the failed write sets none, EIO is shown.
    errno = 0;
    if (!file_write_atomic(path, data.data(), data.size(), &err)) {
        long code = errno ? errno : EIO;
        char text[64];
        snprintf(text, sizeof text, "Error saving document [%ld]", code);
        app_message_box(text, "", PMB_OK);
        finish();
        vl_set_cursor(IDC_ARROW);
        return 0;
    }
    // Recorded only after a successful write. The id selects the RTFfile entry, whichever format
    // was chosen.
    reg_set_recent_folder(utf8_to_cp1252(path).c_str(), 32736);
    finish();
    vl_set_cursor(IDC_ARROW);
    // Runs after the display and the cursor are restored, as it may open dialogs of its own.
    if (open_after) app_open_in_word_processor(0, path.c_str());
    return 1;
}
