/*
 * Runs GTK file choosers for opening one file, opening several, or picking a save name, and hands
 * back host paths. Each method builds a modal dialog, sets its folder and filters from the
 * request, runs it in a nested loop and destroys it before returning. Titles, labels and patterns
 * are converted from cp1252 to UTF-8 on the way in, while the chosen paths come back as the file
 * system's bytes. An empty result means nothing was chosen. The install function must run before
 * the rest of the program asks for a file dialog.
 */
#include "platform/gtk/filedialog_gtk.h"

#include <stdlib.h>

#include "platform/path.h"
#include "platform/text.h"
#include "platform/window.h"

namespace {

// An active visible window wins at once; failing that, the first visible one in GTK's list is
// used. Returns null when no window is visible, and the dialog then has no parent.
GtkWindow *active_toplevel() {
    GtkWindow *found = nullptr;
    GList *all = gtk_window_list_toplevels();
    for (GList *l = all; l; l = l->next) {
        GtkWindow *w = GTK_WINDOW(l->data);
        if (!gtk_widget_get_visible(GTK_WIDGET(w))) continue;
        if (gtk_window_is_active(w)) {
            found = w;
            break;
        }
        if (!found) found = w;
    }
    // Only the list belongs to the caller; the windows in it carry no extra reference.
    g_list_free(all);
    return found;
}

// GTK matches "*.*" literally (names with a dot); the DOS pattern means every file. DOS
// patterns ignore case, GTK's do not: each ASCII letter becomes a class of both cases.
std::string gtk_pattern(const std::string &dos) {
    // An empty pattern also stands for every file. Otherwise "*.wav" comes out as
    // "*.[wW][aA][vV]".
    if (dos.empty() || dos == "*.*") return "*";
    std::string out;
    for (char c : cp1252_to_utf8(dos)) {
        unsigned char u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are parts of a UTF-8 sequence and must pass through unchanged, so
        // accented letters keep their case.
        if (u < 0x80 && g_ascii_isalpha(c)) {
            out += '[';
            out += g_ascii_tolower(c);
            out += g_ascii_toupper(c);
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

// The regular-file test comes with the executable one because folders usually carry the execute
// bit too.
gboolean is_executable_file(const GtkFileFilterInfo *info, gpointer) {
    return info->filename && g_file_test(info->filename, G_FILE_TEST_IS_REGULAR) &&
           g_file_test(info->filename, G_FILE_TEST_IS_EXECUTABLE);
}

void set_start_folder(GtkFileChooser *fc, const std::string &start) {
    // The chooser wants an absolute folder.
    std::string folder = start.empty() ? path_data_folder() : start;
    // realpath returns null for a folder that does not exist, and the chooser then keeps its own
    // default. Its buffer comes from malloc, hence free rather than g_free.
    if (char *abs = realpath(folder.c_str(), nullptr)) {
        gtk_file_chooser_set_current_folder(fc, abs);
        free(abs);
    }
}

// An empty label shows the pattern instead. With executables_only the pattern plays no part in
// matching; the file's mode decides.
void add_filter(GtkFileChooser *fc, const std::string &label, const std::string &pattern,
                bool executables_only = false) {
    GtkFileFilter *filter = gtk_file_filter_new();
    std::string name = cp1252_to_utf8(label.empty() ? pattern : label);
    gtk_file_filter_set_name(filter, name.c_str());
    if (executables_only) {
        gtk_file_filter_add_custom(filter, GTK_FILE_FILTER_FILENAME, is_executable_file, nullptr,
                                   nullptr);
        gtk_file_chooser_add_filter(fc, filter);
        return;
    }
    // A DOS filter may list patterns separated by ';' ("*.wav;*.mp3").
    size_t start = 0;
    // For "*.wav;*.mp3" the first pass takes 0 to 5, the second starts at 6, finds no ';' and
    // takes the rest. An empty piece after the first is skipped, so a trailing ';' does not turn
    // the filter into "every file".
    for (;;) {
        size_t end = pattern.find(';', start);
        std::string one = pattern.substr(start, end == std::string::npos ? end : end - start);
        if (!one.empty() || start == 0) gtk_file_filter_add_pattern(filter, gtk_pattern(one).c_str());
        if (end == std::string::npos) break;
        start = end + 1;
    }
    gtk_file_chooser_add_filter(fc, filter);  // the chooser takes the reference
}

// Takes over the dialog and destroys it on every path, so callers must not touch it afterwards.
// While the program is ending the dialog is not run and the answer is empty, as for Cancel.
std::string run_chooser(GtkWidget *dlg) {
    std::string chosen;
    if (!plat_terminating() && gtk_dialog_run(GTK_DIALOG(dlg)) == GTK_RESPONSE_ACCEPT) {
        if (char *fn = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dlg))) {
            chosen = fn;  // the file system's own bytes: a host path as it is
            g_free(fn);
        }
    }
    gtk_widget_destroy(dlg);
    return chosen;
}

}  // namespace

std::string GtkFileDialog::open(const OpenFileRequest &req) {
    GtkWindow *parent = parent_ ? parent_ : active_toplevel();
    std::string title = cp1252_to_utf8(req.title);
    GtkWidget *dlg =
        gtk_file_chooser_dialog_new(title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                    GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser *fc = GTK_FILE_CHOOSER(dlg);
    gtk_window_set_modal(GTK_WINDOW(dlg), TRUE);
    gtk_file_chooser_set_local_only(fc, TRUE);
    set_start_folder(fc, req.start_folder);
    // A filter with neither a pattern nor the executables flag is left out, since an empty pattern
    // would match everything.
    for (const FileFilter &f : req.filters)
        if (!f.pattern.empty() || f.executables_only)
            add_filter(fc, f.name, f.pattern, f.executables_only);
    // Preselected after the folder is set, so that the file's own folder is the one shown. A
    // missing file is ignored and the start folder stands.
    if (!req.start_file.empty() && g_file_test(req.start_file.c_str(), G_FILE_TEST_IS_REGULAR)) {
        if (char *abs = realpath(req.start_file.c_str(), nullptr)) {
            gtk_file_chooser_select_filename(fc, abs);
            free(abs);
        }
    }
    gtk_dialog_set_default_response(GTK_DIALOG(dlg), GTK_RESPONSE_ACCEPT);
    return run_chooser(dlg);
}

// For callers that do not care which filter was picked; the index is dropped.
std::string GtkFileDialog::save(const SaveFileRequest &req) {
    int chosen;
    return save_choose(req, &chosen);
}

// *chosen starts as the requested index and changes only on an accepted dialog, so after Cancel
// the caller still holds a usable value.
std::string GtkFileDialog::save_choose(const SaveFileRequest &req, int *chosen) {
    *chosen = req.filter_index;
    GtkWindow *parent = parent_ ? parent_ : active_toplevel();
    std::string title = cp1252_to_utf8(req.title);
    GtkWidget *dlg =
        gtk_file_chooser_dialog_new(title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
                                    GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser *fc = GTK_FILE_CHOOSER(dlg);
    gtk_window_set_modal(GTK_WINDOW(dlg), TRUE);
    gtk_file_chooser_set_local_only(fc, TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(fc, req.confirm_overwrite ? TRUE : FALSE);
    // Enter in the name saves, as it opens in the open dialogs.
    gtk_dialog_set_default_response(GTK_DIALOG(dlg), GTK_RESPONSE_ACCEPT);

    set_start_folder(fc, req.start_folder);
    if (!req.filter_pattern.empty()) add_filter(fc, req.filter_name, req.filter_pattern);
    for (const FileFilter &f : req.filters) add_filter(fc, f.name, f.pattern, f.executables_only);
    // The list is a fresh copy but the filters in it belong to the chooser: free the list only,
    // and do not use its entries once the dialog is destroyed.
    GSList *filters = gtk_file_chooser_list_filters(fc);
    if (!req.filters.empty()) {
        // g_slist_nth gives null for an index past the end, and a negative one turns into a huge
        // guint, so a bad index just leaves the choice of filter to GTK.
        if (GSList *first = g_slist_nth(filters, guint(req.filter_index)))
            gtk_file_chooser_set_filter(fc, GTK_FILE_FILTER(first->data));
    }
    if (!req.default_name.empty())
        gtk_file_chooser_set_current_name(fc, cp1252_to_utf8(req.default_name).c_str());
    std::string chosen_path;
    // Not done through run_chooser, because the active filter has to be read after the answer but
    // before the dialog is destroyed.
    if (!plat_terminating() && gtk_dialog_run(GTK_DIALOG(dlg)) == GTK_RESPONSE_ACCEPT) {
        if (char *fn = gtk_file_chooser_get_filename(fc)) {
            chosen_path = fn;
            g_free(fn);
        }
        int at = g_slist_index(filters, gtk_file_chooser_get_filter(fc));
        if (at >= 0 && !req.filters.empty()) *chosen = at;
    }
    g_slist_free(filters);
    gtk_widget_destroy(dlg);
    return chosen_path;
}

// Returns the paths in the order GTK lists them, or an empty vector on Cancel.
std::vector<std::string> GtkFileDialog::open_files(const OpenFilesRequest &req) {
    GtkWindow *parent = parent_ ? parent_ : active_toplevel();
    std::string title = cp1252_to_utf8(req.title);
    GtkWidget *dlg =
        gtk_file_chooser_dialog_new(title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                    GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser *fc = GTK_FILE_CHOOSER(dlg);
    gtk_window_set_modal(GTK_WINDOW(dlg), TRUE);
    gtk_file_chooser_set_local_only(fc, TRUE);
    gtk_file_chooser_set_select_multiple(fc, TRUE);
    std::string folder = req.start_folder.empty() ? path_data_folder() : req.start_folder;
    if (char *abs = realpath(folder.c_str(), nullptr)) {
        gtk_file_chooser_set_current_folder(fc, abs);
        free(abs);
    }
    for (const FileFilter &f : req.filters) {
        GtkFileFilter *filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, cp1252_to_utf8(f.name).c_str());
        size_t from = 0;
        for (;;) {
            size_t semi = f.pattern.find(';', from);
            std::string one =
                f.pattern.substr(from, semi == std::string::npos ? semi : semi - from);
            // DOS patterns are case-blind.
            if (one == "*.*" || one.empty()) {
                gtk_file_filter_add_pattern(filter, "*");
            } else {
                std::string glob;
                for (char c : cp1252_to_utf8(one)) {
                    // g_ascii_isalpha is false for bytes above 0x7F, so UTF-8 sequences pass
                    // through whole.
                    if (g_ascii_isalpha(c)) {
                        glob += '[';
                        glob += g_ascii_tolower(c);
                        glob += g_ascii_toupper(c);
                        glob += ']';
                    } else {
                        glob += c;
                    }
                }
                gtk_file_filter_add_pattern(filter, glob.c_str());
            }
            if (semi == std::string::npos) break;
            from = semi + 1;
        }
        gtk_file_chooser_add_filter(fc, filter);
    }
    std::vector<std::string> chosen;
    if (gtk_dialog_run(GTK_DIALOG(dlg)) == GTK_RESPONSE_ACCEPT) {
        GSList *files = gtk_file_chooser_get_filenames(fc);
        for (GSList *l = files; l; l = l->next) {
            // push_back copies the name into a std::string, so GTK's string can be freed right
            // away and the list cells after the loop.
            chosen.push_back(static_cast<char *>(l->data));
            g_free(l->data);
        }
        g_slist_free(files);
    }
    gtk_widget_destroy(dlg);
    return chosen;
}

void gtk_file_dialog_install(GtkWindow *parent) {
    // Static because the platform keeps using the pointer after this returns. A second call reuses
    // the same object and only changes its parent.
    static GtkFileDialog dialog;
    dialog.set_parent(parent);
    plat_set_file_dialog(&dialog);
}
