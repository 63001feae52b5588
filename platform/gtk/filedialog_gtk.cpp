#include "platform/gtk/filedialog_gtk.h"

#include <stdlib.h>

#include "platform/path.h"
#include "platform/text.h"
#include "platform/window.h"

namespace {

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
    g_list_free(all);
    return found;
}

// GTK matches "*.*" literally (names with a dot); the DOS pattern means every file.
std::string gtk_pattern(const std::string &dos) {
    if (dos.empty() || dos == "*.*") return "*";
    return cp1252_to_utf8(dos);
}

}  // namespace

std::string GtkFileDialog::save(const SaveFileRequest &req) {
    GtkWindow *parent = parent_ ? parent_ : active_toplevel();
    std::string title = cp1252_to_utf8(req.title);
    GtkWidget *dlg =
        gtk_file_chooser_dialog_new(title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
                                    GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser *fc = GTK_FILE_CHOOSER(dlg);
    gtk_window_set_modal(GTK_WINDOW(dlg), TRUE);
    gtk_file_chooser_set_local_only(fc, TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(fc, req.confirm_overwrite ? TRUE : FALSE);

    // The chooser wants an absolute folder.
    std::string folder = req.start_folder.empty() ? path_data_folder() : req.start_folder;
    if (char *abs = realpath(folder.c_str(), nullptr)) {
        gtk_file_chooser_set_current_folder(fc, abs);
        free(abs);
    }

    if (!req.filter_pattern.empty()) {
        GtkFileFilter *filter = gtk_file_filter_new();
        std::string name =
            cp1252_to_utf8(req.filter_name.empty() ? req.filter_pattern : req.filter_name);
        gtk_file_filter_set_name(filter, name.c_str());
        gtk_file_filter_add_pattern(filter, gtk_pattern(req.filter_pattern).c_str());
        gtk_file_chooser_add_filter(fc, filter);  // the chooser takes the reference
    }
    if (!req.default_name.empty())
        gtk_file_chooser_set_current_name(fc, cp1252_to_utf8(req.default_name).c_str());

    std::string chosen;
    if (!plat_terminating() && gtk_dialog_run(GTK_DIALOG(dlg)) == GTK_RESPONSE_ACCEPT) {
        if (char *fn = gtk_file_chooser_get_filename(fc)) {
            chosen = fn;  // the file system's own bytes: a host path as it is
            g_free(fn);
        }
    }
    gtk_widget_destroy(dlg);
    return chosen;
}

void gtk_file_dialog_install(GtkWindow *parent) {
    static GtkFileDialog dialog;
    dialog.set_parent(parent);
    plat_set_file_dialog(&dialog);
}
