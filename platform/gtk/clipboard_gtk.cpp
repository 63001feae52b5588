/*
 * Carries UTF-8 text between the program and the desktop's CLIPBOARD selection through GTK.
 * gtk_clipboard_install registers the single static backend with the platform layer, which then
 * reaches it through the ClipboardBackend interface. Text set here is marked as storable, and a
 * later store call asks for it to be kept after the program ends.
 */
#include "platform/gtk/clipboard_gtk.h"

#include <gtk/gtk.h>

#include "platform/clipboard.h"

namespace {

class GtkClipboardBackend : public ClipboardBackend {
  public:
    bool set_text(const std::string &utf8, std::string *error) override {
        GtkClipboard *cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
        if (!cb) {
            *error = "The clipboard cannot be opened.";
            return false;
        }
        gtk_clipboard_set_text(cb, utf8.data(), gint(utf8.size()));
        // Every target may be stored, so the text outlives the program.
        gtk_clipboard_set_can_store(cb, nullptr, 0);
        return true;
    }
    // A clipboard without text is not an error: *has becomes false, *utf8 stays as it was and the
    // result is true.
    bool get_text(std::string *utf8, bool *has, std::string *error) override {
        GtkClipboard *cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
        if (!cb) {
            *error = "The clipboard cannot be opened.";
            return false;
        }
        // Runs the main context until the owner answers; the device's waits allow that.
        gchar *t = gtk_clipboard_wait_for_text(cb);
        *has = t != nullptr;
        if (t) {
            *utf8 = t;
            g_free(t);
        }
        return true;
    }
    void store() override {
        if (GtkClipboard *cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD)) gtk_clipboard_store(cb);
    }
};

GtkClipboardBackend g_clipboard;

}  // namespace

void gtk_clipboard_install() {
    plat_set_clipboard(&g_clipboard);
}
